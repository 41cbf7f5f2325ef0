// Windows-1252 against UTF-16; see cp1252.h.
#include "util/cp1252.h"

namespace tvstd::util {
namespace {

// 0x80 to 0x9F; 0 where the code page has no character.
const uint16_t k80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                          0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

// 0x20AC is found at index 0 and gives byte 0x80. Zero entries never match, since 0 returns on the
// first line. Each half of a surrogate pair becomes its own '?'.
char Cp1252FromUtf16(uint16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i)
    if (k80[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

uint16_t Cp1252ToUtf16(unsigned char c) {
  // A byte without a character keeps its number: 0x81 gives 0x0081.
  if (c >= 0x80 && c < 0xA0) return k80[c - 0x80] ? k80[c - 0x80] : c;
  return c;
}

std::u16string Cp1252ToUtf16(std::string_view text) {
  std::u16string out;
  // Every byte yields exactly one unit, so this reservation is enough.
  out.reserve(text.size());
  for (char ch : text) out += static_cast<char16_t>(Cp1252ToUtf16(static_cast<unsigned char>(ch)));
  return out;
}

}  // namespace tvstd::util
