// Per-instance creation and release of this module's state: the table of
// open archives, whose destruction closes every archive still open.
#include "archive/module.h"

#include "frame/hooks.h"

namespace tvstd {

bool ArchiveModuleCreate(TvInstanceRecord* inst) {
  if (!inst) return false;
  ArchiveModuleRelease(inst);
  // Out of memory leaves no table (the archive functions then refuse their
  // calls) but never stops the instance from being created.
  inst->archiveTable = reinterpret_cast<tv_addr_t>(new (std::nothrow) archive::ArchiveTable());
  return true;
}

void ArchiveModuleRelease(TvInstanceRecord* inst) {
  if (!inst || !inst->archiveTable) return;
  delete reinterpret_cast<archive::ArchiveTable*>(inst->archiveTable);
  inst->archiveTable = 0;
}

archive::ArchiveTable* ArchiveTableOf(TvInstanceRecord* inst) {
  return inst ? reinterpret_cast<archive::ArchiveTable*>(inst->archiveTable) : nullptr;
}

}  // namespace tvstd
