// Per-instance creation and release of this module's state.
#include "frame/hooks.h"

namespace tvstd {

bool SystemModuleCreate(TvInstanceRecord*) { return true; }
void SystemModuleRelease(TvInstanceRecord*) {}

}  // namespace tvstd
