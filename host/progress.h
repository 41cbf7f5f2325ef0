// The window that receives the progress messages (1174, percentage done) of
// the component's long operations; its handle goes into every call context.
#pragma once

#include "tvstd/abi.h"

namespace tvhost {

// Creates the progress window; 0 while the platform offers none, and the
// context then carries no window.
tv_addr_t OpenProgressWindow();
void CloseProgressWindow(tv_addr_t window);

}  // namespace tvhost
