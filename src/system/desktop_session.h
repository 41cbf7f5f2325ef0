// What the component holds of the real desktop for the whole process (the
// display's clipboard, the sound device on Linux), let go when the last
// instance is released.
#pragma once

namespace tvstd::sys {

void EndDesktopSession();

}  // namespace tvstd::sys
