// Per-instance creation and release of this module's state: the kept device
// context of SysRecupereDC, and the random generator's seed.
#include "frame/hooks.h"
#include "system/services.h"
#include "util/random.h"

namespace tvstd {

bool SystemModuleCreate(TvInstanceRecord* inst) {
  // This module keeps no device context of its own from the start.
  inst->sysDC = 0;
  inst->sysDCWindow = 0;
  SeedRandom(0);
  return true;
}

void SystemModuleRelease(TvInstanceRecord* inst) {
  if (inst->sysDC) sys::ReleaseDC(inst->sysDCWindow, inst->sysDC);
  inst->sysDC = 0;
  inst->sysDCWindow = 0;
}

}  // namespace tvstd
