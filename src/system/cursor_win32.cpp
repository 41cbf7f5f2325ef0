/*
 * Implements the cursor calls on Windows by passing them to user32. Handles cross the interface as
 * plain addresses, and the two small casts at the top convert them in each direction. Nothing is
 * stored here: the current cursor and the pointer position belong to the system.
 */
#include <windows.h>

#include <cstring>

#include "system/cursor.h"

namespace tvstd::cursor {

namespace {

tv_addr_t A(HCURSOR c) { return reinterpret_cast<tv_addr_t>(c); }
HCURSOR C(tv_addr_t c) { return reinterpret_cast<HCURSOR>(c); }

}  // namespace

tv_addr_t LoadStandard(int number) {
  static const LPCSTR kNames[11] = {IDC_ARROW,   IDC_CROSS,    IDC_IBEAM,  IDC_ARROW,
                                    IDC_SIZEALL, IDC_SIZENESW, IDC_SIZENS, IDC_SIZENWSE,
                                    IDC_SIZEWE,  IDC_UPARROW,  IDC_WAIT};
  // Checked before the pointer is hidden, so that the early return leaves ShowCursor's display
  // counter balanced.
  if (number < 0 || number > 10) return 0;
  ShowCursor(FALSE);
  HCURSOR c = LoadCursorA(nullptr, kNames[number]);
  ShowCursor(TRUE);
  return A(c);
}

tv_addr_t Create(tv_addr_t module, const Shape& shape) {
  // Without a module the cursor belongs to the executable of the process.
  HINSTANCE owner = module ? reinterpret_cast<HINSTANCE>(module) : GetModuleHandleA(nullptr);
  return A(CreateCursor(owner, shape.hotX, shape.hotY, 32, 32, shape.andMask, shape.xorMask));
}

bool Destroy(tv_addr_t cursor) { return DestroyCursor(C(cursor)) != 0; }

// Fills shape only when the cursor is monochrome and 32 x 32; otherwise shape stays untouched.
bool Describe(tv_addr_t cursor, Shape* shape) {
  ICONINFO info = {};
  if (!GetIconInfo(C(cursor), &info)) return false;
  bool ok = false;
  // A monochrome cursor's mask bitmap is 32 x 64: the AND mask above the XOR.
  BITMAP bm = {};
  // 32 pixels at one bit each make 4 bytes a row, and 64 rows make the 256 bytes read below.
  if (!info.hbmColor && GetObjectA(info.hbmMask, sizeof bm, &bm) && bm.bmWidth == 32 &&
      bm.bmHeight == 64 && bm.bmWidthBytes == 4) {
    uint8_t bits[256];
    if (GetBitmapBits(info.hbmMask, sizeof bits, bits) == sizeof bits) {
      std::memcpy(shape->andMask, bits, 128);
      std::memcpy(shape->xorMask, bits + 128, 128);
      shape->hotX = static_cast<int>(info.xHotspot);
      shape->hotY = static_cast<int>(info.yHotspot);
      ok = true;
    }
  }
  // GetIconInfo creates these bitmaps for the caller, so they must be deleted whether or not the
  // masks could be read.
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  return ok;
}

tv_addr_t Current() { return A(GetCursor()); }
tv_addr_t SetCurrent(tv_addr_t cursor) { return A(SetCursor(C(cursor))); }

bool GetPos(DeskPoint* point) {
  POINT p = {};
  if (!GetCursorPos(&p)) return false;
  *point = {p.x, p.y};
  return true;
}

bool SetPos(int32_t x, int32_t y) { return SetCursorPos(x, y) != 0; }

bool AdjustWindowRect(DeskRect* rect, uint32_t style, bool menu) {
  RECT r = {rect->left, rect->top, rect->right, rect->bottom};
  // The leading :: picks the user32 function; without it the name would find this function's own
  // namespace first. Working on a copy leaves rect unchanged on failure.
  if (!::AdjustWindowRect(&r, style, menu ? TRUE : FALSE)) return false;
  *rect = {r.left, r.top, r.right, r.bottom};
  return true;
}

}  // namespace tvstd::cursor
