// Per-instance creation and release of this module's state: the last MCI
// error and result text.
#include <cstring>

#include "frame/hooks.h"

namespace tvstd {

bool MciModuleCreate(TvInstanceRecord* inst) {
  inst->mciError = 0;
  std::memset(inst->mciResult, 0, sizeof inst->mciResult);
  return true;
}

void MciModuleRelease(TvInstanceRecord*) {}

}  // namespace tvstd
