// On Windows the system keeps the clipboard and the devices: nothing to let go.
#include "system/desktop_session.h"

namespace tvstd::sys {

void EndDesktopSession() {}

}  // namespace tvstd::sys
