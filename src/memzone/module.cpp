// Per-instance state of the memory zones, held in the instance record: no
// zones at creation; at release every zone goes with its spill file.
#include "frame/hooks.h"
#include "memzone/store.h"

namespace tvstd {

bool MemzoneModuleCreate(TvInstanceRecord* inst) {
  ZoneStoreInit(inst);
  return true;
}

void MemzoneModuleRelease(TvInstanceRecord* inst) { ZoneStoreRelease(inst); }

}  // namespace tvstd
