// The host's windows on the component's own desktop. Each is an ordinary
// desktop window whose procedure hands the component's messages to the host's
// procedure, kept in a property, and leaves the rest to the default
// processing, so a host never has to know the desktop's system messages.
#include "tvstd/host_desktop.h"

#include <cstring>

#include "system/desktop.h"
#include "system/headless.h"

namespace tvstd {
namespace {

constexpr char kHostClass[] = "TvHostWindow";
constexpr char kHostProcProp[] = "TvHostProc";

TvHostWindowProc HostProcOf(DeskWnd window) {
  return reinterpret_cast<TvHostWindowProc>(DeskGetProp(window, kHostProcProp));
}

TvLResult TVSTD_CALL HostWindowProc(tv_addr_t window, uint32_t message, TvWParam w, TvLParam l) {
  if (message >= kWmUser) {
    // Not yet set while the window is being created.
    if (TvHostWindowProc proc = HostProcOf(window)) return proc(window, message, w, l);
  }
  return DeskDefWindowProc(window, message, w, l);
}

bool IsHostWindow(DeskWnd window) {
  return DeskIsWindow(window) && DeskGetWindowProc(window) == HostWindowProc &&
         DeskGetClassName(window) == kHostClass;
}

}  // namespace
}  // namespace tvstd

extern "C" {

tv_addr_t TVSTD_CALL TvHostCreateWindow(const char* title, TvHostWindowProc proc) {
  using namespace tvstd;
  if (!proc) return 0;
  try {
    DeskCreateParams params;
    params.className = kHostClass;
    params.title = title ? title : "";
    params.style = kWsPopup;  // hidden, and never activated by being shown
    params.rect = {0, 0, 0, 0};
    params.proc = HostWindowProc;
    const DeskWnd window = DeskCreateWindow(params);
    if (window && !DeskSetProp(window, kHostProcProp, reinterpret_cast<uintptr_t>(proc))) {
      DeskDestroyWindow(window);
      return 0;
    }
    return window;
  } catch (...) {
    return 0;
  }
}

int TVSTD_CALL TvHostDestroyWindow(tv_addr_t window) {
  using namespace tvstd;
  try {
    if (!IsHostWindow(window)) return 0;
    DeskRemoveProp(window, kHostProcProp);
    return DeskDestroyWindow(window) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

void TVSTD_CALL TvHostSetMessageBoxAnswerer(TvHostMessageBoxProc answerer) {
  using namespace tvstd;
  try {
    if (!answerer) {
      DeskSetMessageBoxAnswerer(nullptr);
      return;
    }
    DeskSetMessageBoxAnswerer(
        [answerer](DeskWnd, const std::string& text, const std::string& caption, uint32_t type) {
          return answerer(text.c_str(), caption.c_str(), type);
        });
  } catch (...) {
  }
}

int TVSTD_CALL TvHostDispatchPending(void) {
  try {
    return tvstd::DeskDispatchPending();
  } catch (...) {
    return 0;
  }
}

uint32_t TVSTD_CALL TvHostReadScreen(uint32_t* pixels, uint32_t capacity, int32_t* width,
                                     int32_t* height) {
  try {
    const tvstd::headless::ScreenImage image = tvstd::headless::ReadScreen();
    if (width) *width = image.width;
    if (height) *height = image.height;
    const size_t n = image.pixels.size();
    if (pixels && capacity >= n) std::memcpy(pixels, image.pixels.data(), n * sizeof(uint32_t));
    return static_cast<uint32_t>(n);
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
