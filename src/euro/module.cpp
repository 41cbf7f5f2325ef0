// Per-instance creation and release of this module's state.
#include "frame/hooks.h"

namespace tvstd {

bool EuroModuleCreate(TvInstanceRecord*) { return true; }

}  // namespace tvstd
