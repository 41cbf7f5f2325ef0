// Per-instance creation and release of this module's state.
#include "frame/hooks.h"

namespace tvstd {

bool MciModuleCreate(TvInstanceRecord*) { return true; }
void MciModuleRelease(TvInstanceRecord*) {}

}  // namespace tvstd
