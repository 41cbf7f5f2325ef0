// Per-instance creation and release of this module's state.
#include "frame/hooks.h"

namespace tvstd {

bool CursorModuleCreate(TvInstanceRecord*) { return true; }
void CursorModuleRelease(TvInstanceRecord*) {}

}  // namespace tvstd
