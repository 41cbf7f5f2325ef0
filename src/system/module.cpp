// Per-instance creation and release of this module's state: the kept device
// context of SysRecupereDC, and the random generator's seed. The last
// instance released lets go of the desktop's clipboard.
#include <atomic>

#include "frame/hooks.h"
#include "system/desktop_session.h"
#include "system/services.h"
#include "util/random.h"

namespace tvstd {

namespace {
std::atomic<int> g_instances{0};
}  // namespace

bool SystemModuleCreate(TvInstanceRecord* inst) {
  // This module keeps no device context of its own from the start.
  inst->sysDC = 0;
  inst->sysDCWindow = 0;
  SeedRandom(0);
  ++g_instances;
  return true;
}

void SystemModuleRelease(TvInstanceRecord* inst) {
  if (inst->sysDC) sys::ReleaseDC(inst->sysDCWindow, inst->sysDC);
  inst->sysDC = 0;
  inst->sysDCWindow = 0;
  if (--g_instances == 0) sys::EndDesktopSession();
}

}  // namespace tvstd
