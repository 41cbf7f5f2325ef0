// Text extents and font faces on Windows: the control's own font, and the
// families the screen enumerates through the exported callback nEnumPolice.
#include <windows.h>

#include <string>
#include <vector>

#include "frame/exports.h"
#include "system/handles_win32.h"
#include "system/services.h"

namespace tvstd::sys {

bool TextExtent(DeskWnd control, const std::string& text, int32_t* width, int32_t* height) {
  HDC screen = ::GetDC(nullptr);
  if (!screen) return false;
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(H(control), WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? SelectObject(screen, font) : nullptr;
  SIZE size = {};
  bool ok = GetTextExtentPoint32A(screen, text.c_str(), static_cast<int>(text.size()), &size);
  if (old) SelectObject(screen, old);
  ::ReleaseDC(nullptr, screen);
  *width = size.cx;
  *height = size.cy;
  return ok;
}

bool FontFaces(std::vector<std::string>* out) {
  out->clear();
  HDC screen = ::GetDC(nullptr);
  if (!screen) return false;
  auto callback = reinterpret_cast<FONTENUMPROCA>(reinterpret_cast<void (*)()>(&nEnumPolice));
  EnumFontFamiliesA(screen, nullptr, callback, reinterpret_cast<LPARAM>(out));
  ::ReleaseDC(nullptr, screen);
  return true;
}

}  // namespace tvstd::sys
