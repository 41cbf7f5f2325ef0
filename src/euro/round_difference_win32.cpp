/*
 * Sends the window a blocking message that carries the address of the caller's buffer.
 */
#include <windows.h>

#include "euro/round_difference.h"

namespace tvstd {

bool AskRoundDifference(tv_addr_t window, uint8_t* tenBytes) {
  SendMessageA(reinterpret_cast<HWND>(window), kRoundDifferenceMessage, 0,
               reinterpret_cast<LPARAM>(tenBytes));
  return true;
}

}  // namespace tvstd
