// Per-instance creation and release of this module's state.
#include "frame/hooks.h"

namespace tvstd {

// The last error and result text start empty for every instance.
bool MciModuleCreate(TvInstanceRecord* inst) {
  inst->mciError = 0;
  inst->mciResult[0] = '\0';
  return true;
}
void MciModuleRelease(TvInstanceRecord*) {}

}  // namespace tvstd
