// Per-instance creation and release of this module's state: the table of
// open archives, whose destruction closes every archive still open.
#include "archive/module.h"

#include "frame/hooks.h"

namespace tvstd {

bool ArchiveModuleCreate(TvInstanceRecord* inst) {
  if (!inst) return false;
  ArchiveModuleRelease(inst);
  inst->archiveTable = reinterpret_cast<tv_addr_t>(new (std::nothrow) archive::ArchiveTable());
  return inst->archiveTable != 0;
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
