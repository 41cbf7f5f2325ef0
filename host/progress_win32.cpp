// On Windows the window is a real one of the host's own, message-only: never
// shown, never listed among the desktop's windows, reached by the component's
// SendMessage like any other.
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "progress.h"

namespace tvhost {
namespace {

constexpr char kClassName[] = "TvHostProgress";

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == kProgressMessage) {
    OnProgress(static_cast<int>(w));
    return 0;
  }
  return DefWindowProcA(window, message, w, l);
}

}  // namespace

tv_addr_t OpenProgressWindow(void*, bool forceDrawing) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kClassName;
  if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return 0;
  HWND window = CreateWindowExA(0, kClassName, "tvhost progress", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, instance, nullptr);
  if (!window) return 0;
  const bool terminal = _isatty(_fileno(stderr)) != 0;
  if (terminal || forceDrawing) StartDrawing(terminal);
  return reinterpret_cast<tv_addr_t>(window);
}

void CloseProgressWindow(tv_addr_t window) {
  if (!window) return;
  // Reports posted rather than sent are drawn before the window goes.
  MSG msg;
  HWND hwnd = reinterpret_cast<HWND>(window);
  while (PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  DestroyWindow(hwnd);
  StopDrawing();
}

}  // namespace tvhost
