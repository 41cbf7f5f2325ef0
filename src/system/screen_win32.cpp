// Screen, metrics and colours on Windows, and the colour chooser of the
// common dialogs.
#include <windows.h>
// After windows.h:
#include <commdlg.h>

#include "system/handles_win32.h"
#include "system/services.h"

namespace tvstd::sys {

int32_t GetMetric(int index) { return GetSystemMetrics(index); }

int ScreenColourBits() {
  HDC screen = ::GetDC(nullptr);
  if (!screen) return 0;
  int bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
  ::ReleaseDC(nullptr, screen);
  return bits;
}

uint32_t GetSysColour(int index) { return GetSysColor(index); }

bool SetSysColour(int index, uint32_t rgb) {
  INT element = index;
  COLORREF value = rgb;
  return SetSysColors(1, &element, &value) != 0;
}

// ---------------------------------------------------------------------------
// The colour chooser.

bool ChooseColour(DeskWnd owner, uint32_t* colour, uint32_t flags, uint32_t* custom16) {
  CHOOSECOLORA cc = {};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = H(owner);
  cc.rgbResult = *colour;
  cc.lpCustColors = reinterpret_cast<COLORREF*>(custom16);
  cc.Flags = flags;
  if (!ChooseColorA(&cc)) return false;
  *colour = cc.rgbResult;
  return true;
}

}  // namespace tvstd::sys
