// Per-instance creation and release of this module's state.
#include "frame/hooks.h"

namespace tvstd {

bool ArchiveModuleCreate(TvInstanceRecord*) { return true; }
void ArchiveModuleRelease(TvInstanceRecord*) {}

}  // namespace tvstd
