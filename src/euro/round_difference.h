// The rounding difference a currency edit control holds: the window is sent
// message 1751 with the address of a zeroed 10-byte buffer that it fills.
#pragma once

#include <cstdint>

#include "tvstd/abi.h"

namespace tvstd {

constexpr uint32_t kRoundDifferenceMessage = 0x6D7;

// Sends the request; false when the handle is no window (the buffer then
// stays zero).
bool AskRoundDifference(tv_addr_t window, uint8_t* tenBytes);

}  // namespace tvstd
