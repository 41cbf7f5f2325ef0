// Run-time loading of libX11 and libXtst; see x11_posix.h.
#include <cstdlib>
#include <string>

#if TVSTD_HAVE_X11
#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "system/run_time_library_posix.h"
#include "system/x11_posix.h"

namespace tvstd::sys {
namespace {

std::mutex g_displaysLock;
std::vector<Display*> g_displays;
XErrorHandler g_previousHandler = nullptr;
bool g_installed = false;

int OnXError(Display* display, XErrorEvent* error) {
  {
    std::lock_guard<std::mutex> g(g_displaysLock);
    if (std::find(g_displays.begin(), g_displays.end(), display) != g_displays.end()) return 0;
  }
  return g_previousHandler ? g_previousHandler(display, error) : 0;
}

}  // namespace

void AdoptDisplay(const Xlib* x, Display* display) {
  std::lock_guard<std::mutex> g(g_displaysLock);
  g_displays.push_back(display);
  if (!g_installed) {
    g_previousHandler = x->setErrorHandler(OnXError);
    g_installed = true;
  }
}

void ForgetDisplay(Display* display) {
  std::lock_guard<std::mutex> g(g_displaysLock);
  std::erase(g_displays, display);
}

const Xlib* LoadXlib() {
  static const Xlib* loaded = []() -> const Xlib* {
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static Xlib x;
    const bool ok =
        Bind(lib, "XOpenDisplay", x.openDisplay) && Bind(lib, "XCloseDisplay", x.closeDisplay) &&
        Bind(lib, "XConnectionNumber", x.connectionNumber) &&
        Bind(lib, "XDefaultRootWindow", x.defaultRootWindow) &&
        Bind(lib, "XCreateSimpleWindow", x.createSimpleWindow) &&
        Bind(lib, "XDestroyWindow", x.destroyWindow) && Bind(lib, "XSelectInput", x.selectInput) &&
        Bind(lib, "XInternAtom", x.internAtom) &&
        Bind(lib, "XSetSelectionOwner", x.setSelectionOwner) &&
        Bind(lib, "XGetSelectionOwner", x.getSelectionOwner) &&
        Bind(lib, "XConvertSelection", x.convertSelection) &&
        Bind(lib, "XChangeProperty", x.changeProperty) &&
        Bind(lib, "XGetWindowProperty", x.getWindowProperty) &&
        Bind(lib, "XDeleteProperty", x.deleteProperty) && Bind(lib, "XFree", x.free) &&
        Bind(lib, "XSendEvent", x.sendEvent) && Bind(lib, "XPending", x.pending) &&
        Bind(lib, "XNextEvent", x.nextEvent) &&
        Bind(lib, "XCheckTypedWindowEvent", x.checkTypedWindowEvent) &&
        Bind(lib, "XFlush", x.flush) && Bind(lib, "XSync", x.sync) &&
        Bind(lib, "XMaxRequestSize", x.maxRequestSize) &&
        Bind(lib, "XExtendedMaxRequestSize", x.extendedMaxRequestSize) &&
        Bind(lib, "XSetErrorHandler", x.setErrorHandler) &&
        Bind(lib, "XGetInputFocus", x.getInputFocus) &&
        Bind(lib, "XKeysymToKeycode", x.keysymToKeycode) &&
        Bind(lib, "XLookupKeysym", x.lookupKeysym) &&
        Bind(lib, "XRefreshKeyboardMapping", x.refreshKeyboardMapping) &&
        Bind(lib, "XMapRaised", x.mapRaised) && Bind(lib, "XSetInputFocus", x.setInputFocus) &&
        Bind(lib, "XDisplayKeycodes", x.displayKeycodes) &&
        Bind(lib, "XGetKeyboardMapping", x.getKeyboardMapping) &&
        Bind(lib, "XChangeKeyboardMapping", x.changeKeyboardMapping);
    if (!ok) return nullptr;
    if (void* tst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL)) {
      if (!Bind(tst, "XTestQueryExtension", x.testQueryExtension) ||
          !Bind(tst, "XTestFakeKeyEvent", x.testFakeKeyEvent)) {
        x.testQueryExtension = nullptr;
        x.testFakeKeyEvent = nullptr;
      }
    }
    return &x;
  }();
  return loaded;
}

std::string DisplayName() {
  const char* d = std::getenv("DISPLAY");
  return d ? d : "";
}

}  // namespace tvstd::sys
#endif
