// The display's clipboard is handed over, the connections closed and the
// sound devices closed.
#include "system/clipboard_x11_posix.h"
#include "system/desktop_session.h"
#include "system/keys_x11_posix.h"
#include "system/sound_posix.h"

namespace tvstd::sys {

void EndDesktopSession() {
  clip::x11::Shutdown();
  keys::x11::Close();
  EndDesktopSound();
}

}  // namespace tvstd::sys
