/*
 * Computes a 16-bit CRC one byte at a time from a table of 256 remainders, built by shifting each
 * index through the polynomial bit by bit.
 */
#include "util/crc16.h"

#include <array>

namespace tvstd {
namespace {

using Table = std::array<uint16_t, 256>;

Table BuildTable() {
  Table t{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned c = 0, d = i << 8;
    for (int k = 0; k < 8; ++k) {
      c = ((c ^ d) & 0x8000) ? ((c << 1) ^ 0x1021) : (c << 1);
      c &= 0xFFFF;
      d = (d << 1) & 0xFFFF;
    }
    t[i] = static_cast<uint16_t>(c);
  }
  return t;
}

// Built on first use and kept for the process.
const Table& CrcTable() {
  static const Table table = BuildTable();
  return table;
}

}  // namespace

uint16_t Crc16(std::string_view bytes) {
  const Table& table = CrcTable();
  unsigned crc = 0;
  // The high byte leaving the register selects the remainder; empty input gives 0.
  for (unsigned char b : bytes) crc = (table[crc >> 8] ^ (crc << 8) ^ b) & 0xFFFF;
  return static_cast<uint16_t>(crc);
}

}  // namespace tvstd
