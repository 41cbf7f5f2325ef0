// The installation background: a topmost pop-up over the whole screen,
// painted with bands of blue and a two-tone caption.
#include <windows.h>

#include "compact/ui.h"
#include "frame/exports.h"

namespace tvstd::compact {
namespace {

constexpr int kPaletteBlues = 62;
constexpr int kPlainBands = 64;
const char kClass[] = "INSTALLE";
const char kLanguageProp[] = "LANGUE";

HPALETTE g_palette = nullptr;

// The address of this function lies in the module that holds this code, so the handle is that
// module's even when it is a DLL inside another program. The reference count stays unchanged, so
// the handle is not to be freed.
HMODULE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(&ThisModule), &module);
  return module;
}

HWND H(tv_addr_t w) { return reinterpret_cast<HWND>(w); }

void MakePalette() {
  HDC screen = GetDC(nullptr);
  int bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
  ReleaseDC(nullptr, screen);
  // An existing palette is kept, so a second show does not replace a handle that may be in use.
  // With no palette, Paint falls back to plain RGB bands.
  if (bits <= 4 || g_palette) return;
  struct {
    WORD version;
    WORD count;
    PALETTEENTRY entries[kPaletteBlues];
  } lp = {0x300, kPaletteBlues, {}};
  // Blue falls in steps of 4, from 253 to 253 - 4 * 61 = 9. The 64 plain bands in Paint use the
  // same formula and end at 1, still inside a byte.
  for (int i = 0; i < kPaletteBlues; ++i) lp.entries[i] = {0, 0, static_cast<BYTE>(253 - 4 * i), 0};
  g_palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  HPALETTE old = nullptr;
  // PALETTEINDEX colours refer to the palette selected into the device context, so it must be
  // selected before the bands are filled.
  if (g_palette) {
    old = SelectPalette(dc, g_palette, FALSE);
    RealizePalette(dc);
  }
  int bands = g_palette ? kPaletteBlues : kPlainBands;
  int height = client.bottom - client.top;
  for (int i = 0; i < bands; ++i) {
    // Multiplying before dividing spreads the rounding and lets neighbours share an edge: at
    // height 480 with 62 bands the first covers 0 to 7 and the second 7 to 15. The last ends
    // exactly at the client height.
    RECT band = {client.left, client.top + height * i / bands, client.right,
                 client.top + height * (i + 1) / bands};
    COLORREF colour = g_palette ? PALETTEINDEX(i) : RGB(0, 0, 253 - 4 * i);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &band, brush);
    DeleteObject(brush);
  }
  HFONT font =
      CreateFontA(32, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  const char* text =
      BackgroundText(static_cast<int>(reinterpret_cast<uintptr_t>(GetPropA(hwnd, kLanguageProp))));
  RECT shadow = client;
  OffsetRect(&shadow, 3, 3);
  SetTextColor(dc, RGB(0, 0, 0));
  DrawTextA(dc, text, -1, &shadow, DT_CENTER | DT_WORDBREAK);
  SetTextColor(dc, RGB(255, 255, 255));
  RECT front = client;
  DrawTextA(dc, text, -1, &front, DT_CENTER | DT_WORDBREAK);
  // A font still selected into a device context must not be deleted, so the old one goes back
  // first.
  SelectObject(dc, oldFont);
  DeleteObject(font);
  if (old) SelectPalette(dc, old, FALSE);
  EndPaint(hwnd, &ps);
}

}  // namespace

tv_addr_t ShowBackgroundWindow(int language) {
  HMODULE module = ThisModule();
  WNDCLASSA info;
  // The class is registered once per module; later shows find it and skip this.
  if (!GetClassInfoA(module, kClass, &info)) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = reinterpret_cast<WNDPROC>(reinterpret_cast<void (*)()>(&WndProcFond));
    wc.hInstance = module;
    wc.hIcon = LoadIconA(module, "TOPICONE");
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // arrow
    wc.lpszClassName = kClass;
    if (!RegisterClassA(&wc)) return 0;
  }
  MakePalette();
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  HWND hwnd = CreateWindowExA(0, kClass, "Installation", WS_POPUP, 0, 0, cx, cy, nullptr, nullptr,
                              module, nullptr);
  if (!hwnd) return 0;
  // The language must be attached before UpdateWindow, which triggers the first paint, because
  // Paint reads it to choose the caption.
  SetPropA(hwnd, kLanguageProp, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(language)));
  DWORD version = GetVersion();
  if (LOBYTE(LOWORD(version)) == 3 && HIBYTE(LOWORD(version)) == 0)
    BringWindowToTop(hwnd);
  else
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  return reinterpret_cast<tv_addr_t>(hwnd);
}

void HideBackgroundWindow(tv_addr_t window) {
  if (!window) return;
  RemovePropA(H(window), kLanguageProp);
  DestroyWindow(H(window));
  if (g_palette) {
    DeleteObject(g_palette);
    g_palette = nullptr;
  }
}

intptr_t BackgroundWindowProc(tv_addr_t window, uint32_t message, uintptr_t w, intptr_t l) {
  if (message == WM_PAINT) {
    Paint(H(window));
    return 0;
  }
  // Claiming the erase as done avoids a flash, since the bands cover the whole client area.
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcA(H(window), message, w, l);
}

}  // namespace tvstd::compact
