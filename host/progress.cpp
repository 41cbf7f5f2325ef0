#include "progress.h"

namespace tvhost {

// No window yet on either platform: the component then reports no progress.
tv_addr_t OpenProgressWindow() { return 0; }
void CloseProgressWindow(tv_addr_t) {}

}  // namespace tvhost
