// On Linux the component keeps its windows on a desktop of its own: the
// window is made there, through the host services the library exports.
#include <dlfcn.h>
#include <unistd.h>

#include "progress.h"
#include "tvstd/host_desktop.h"

namespace tvhost {
namespace {

TvHostDestroyWindowFn g_destroy = nullptr;
TvHostDispatchPendingFn g_dispatch = nullptr;

intptr_t WindowProc(tv_addr_t, uint32_t message, uintptr_t w, intptr_t) {
  if (message == kProgressMessage) OnProgress(static_cast<int>(w));
  return 0;
}

}  // namespace

tv_addr_t OpenProgressWindow(void* component, bool forceDrawing) {
  if (!component) return 0;
  auto create = reinterpret_cast<TvHostCreateWindowFn>(dlsym(component, TVSTD_HOST_CREATE_WINDOW));
  g_destroy = reinterpret_cast<TvHostDestroyWindowFn>(dlsym(component, TVSTD_HOST_DESTROY_WINDOW));
  g_dispatch =
      reinterpret_cast<TvHostDispatchPendingFn>(dlsym(component, TVSTD_HOST_DISPATCH_PENDING));
  if (!create || !g_destroy) return 0;
  const tv_addr_t window = create("tvhost progress", WindowProc);
  const bool terminal = isatty(STDERR_FILENO) != 0;
  if (window && (terminal || forceDrawing)) StartDrawing(terminal);
  return window;
}

void CloseProgressWindow(tv_addr_t window) {
  if (!window) return;
  // Reports posted rather than sent are drawn before the window goes.
  if (g_dispatch) g_dispatch();
  g_destroy(window);
  StopDrawing();
}

}  // namespace tvhost
