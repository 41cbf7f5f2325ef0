// The request goes through the desktop, which is user32 on Windows and the
// component's own window system elsewhere.
#include "euro/round_difference.h"

#include "system/desktop.h"

namespace tvstd {

bool AskRoundDifference(tv_addr_t window, uint8_t* tenBytes) {
  if (!DeskIsWindow(window)) return false;
  DeskSendMessage(window, kRoundDifferenceMessage, 0, reinterpret_cast<TvLParam>(tenBytes));
  return true;
}

}  // namespace tvstd
