// CRC-16 with the polynomial 0x1021, register starting at 0, the bytes entering
// at the low end of the register (no augmenting zero bytes): "abc" gives 0x1EE4.
#pragma once

#include <cstdint>
#include <string_view>

namespace tvstd {

uint16_t Crc16(std::string_view bytes);

}  // namespace tvstd
