// The display's clipboard is handed over and its connection closed.
#include "system/clipboard_x11_posix.h"
#include "system/desktop_session.h"

namespace tvstd::sys {

void EndDesktopSession() { clip::x11::Shutdown(); }

}  // namespace tvstd::sys
