// Per-instance creation and release of this module's state.
#include "frame/hooks.h"

namespace tvstd {

bool MemzoneModuleCreate(TvInstanceRecord*) { return true; }
void MemzoneModuleRelease(TvInstanceRecord*) {}

}  // namespace tvstd
