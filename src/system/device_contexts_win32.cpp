// Device contexts and bitmaps on Windows: the GDI calls themselves.
#include <windows.h>

#include "system/handles_win32.h"
#include "system/services.h"

namespace tvstd::sys {

tv_addr_t GetDC(DeskWnd window) { return A(::GetDC(H(window))); }
bool ReleaseDC(DeskWnd window, tv_addr_t dc) { return ::ReleaseDC(H(window), Dc(dc)) != 0; }
tv_addr_t CreateCompatibleDC(tv_addr_t dc) { return A(::CreateCompatibleDC(Dc(dc))); }
bool DeleteDC(tv_addr_t dc) { return ::DeleteDC(Dc(dc)) != 0; }

tv_addr_t CreateCompatibleBitmap(tv_addr_t dc, int32_t width, int32_t height) {
  HDC screen = nullptr;
  HDC base = Dc(dc);
  if (!base) base = screen = ::GetDC(nullptr);
  HBITMAP b = ::CreateCompatibleBitmap(base, width, height);
  if (screen) ::ReleaseDC(nullptr, screen);
  return A(b);
}

tv_addr_t SelectBitmap(tv_addr_t dc, tv_addr_t bitmap) {
  return A(SelectObject(Dc(dc), reinterpret_cast<HGDIOBJ>(bitmap)));
}

bool DeleteBitmap(tv_addr_t bitmap) { return DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap)); }

bool SurfaceSize(tv_addr_t dc, int32_t* width, int32_t* height) {
  HDC h = Dc(dc);
  if (GetObjectType(h) == OBJ_MEMDC) {
    BITMAP bm = {};
    HGDIOBJ b = GetCurrentObject(h, OBJ_BITMAP);
    if (!b || !GetObjectA(b, sizeof bm, &bm)) return false;
    *width = bm.bmWidth;
    *height = bm.bmHeight;
    return true;
  }
  if (HWND w = WindowFromDC(h)) {
    RECT r;
    if (!GetClientRect(w, &r)) return false;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return true;
  }
  if (GetObjectType(h) != OBJ_DC) return false;
  *width = GetDeviceCaps(h, HORZRES);
  *height = GetDeviceCaps(h, VERTRES);
  return true;
}

uint32_t GetPixel(tv_addr_t dc, int32_t x, int32_t y) { return ::GetPixel(Dc(dc), x, y); }

bool SetPixel(tv_addr_t dc, int32_t x, int32_t y, uint32_t rgb) {
  return ::SetPixel(Dc(dc), x, y, rgb) != CLR_INVALID;
}

bool StretchBlt(tv_addr_t dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, tv_addr_t src,
                int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop) {
  return ::StretchBlt(Dc(dst), dx, dy, dw, dh, Dc(src), sx, sy, sw, sh, rop) != 0;
}

bool BitBlt(tv_addr_t dst, int32_t dx, int32_t dy, int32_t w, int32_t h, tv_addr_t src, int32_t sx,
            int32_t sy, uint32_t rop) {
  return ::BitBlt(Dc(dst), dx, dy, w, h, Dc(src), sx, sy, rop) != 0;
}

}  // namespace tvstd::sys
