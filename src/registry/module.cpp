// Per-instance creation and release of this module's state.
#include "frame/hooks.h"

namespace tvstd {

bool RegistryModuleCreate(TvInstanceRecord*) { return true; }
void RegistryModuleRelease(TvInstanceRecord*) {}

}  // namespace tvstd
