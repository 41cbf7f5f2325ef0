// The mouse on Windows: cursors, their display count and position.
#include <windows.h>

#include "system/handles_win32.h"
#include "system/services.h"

namespace tvstd::sys {

// A null module asks for the predefined cursors, which Windows shares between users; they are not
// to be destroyed.
tv_addr_t LoadSystemCursor(int id) { return A(LoadCursorA(nullptr, MAKEINTRESOURCEA(id))); }

tv_addr_t CreateMonoCursor(tv_addr_t module, int hotX, int hotY, const uint8_t* andMask,
                           const uint8_t* xorMask) {
  // The size is fixed at 32 by 32 with one bit per pixel, so each mask must hold 32 * 32 / 8 = 128
  // bytes.
  return A(
      ::CreateCursor(reinterpret_cast<HINSTANCE>(module), hotX, hotY, 32, 32, andMask, xorMask));
}

bool DestroyCursor(tv_addr_t cursor) {
  return ::DestroyCursor(reinterpret_cast<HCURSOR>(cursor)) != 0;
}

tv_addr_t SetCursor(tv_addr_t cursor) { return A(::SetCursor(reinterpret_cast<HCURSOR>(cursor))); }

tv_addr_t GetCursor() { return A(::GetCursor()); }
int ShowCursor(bool show) { return ::ShowCursor(show); }

bool GetCursorPos(DeskPoint* point) {
  // Read into a local first, so the caller's point stays unchanged on failure.
  POINT p;
  if (!::GetCursorPos(&p)) return false;
  *point = {p.x, p.y};
  return true;
}

bool SetCursorPos(int32_t x, int32_t y) { return ::SetCursorPos(x, y) != 0; }

bool AdjustWindowRect(DeskRect* rect, uint32_t style, bool menu) {
  // Copied into a RECT and back; a failed call leaves the caller's rectangle as it was.
  RECT r{rect->left, rect->top, rect->right, rect->bottom};
  if (!::AdjustWindowRect(&r, style, menu)) return false;
  *rect = {r.left, r.top, r.right, r.bottom};
  return true;
}

}  // namespace tvstd::sys
