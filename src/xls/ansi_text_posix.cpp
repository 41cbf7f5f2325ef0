// Windows-1252, the ANSI code page of the hosts, by table.
#include "xls/ansi_text.h"

#include "frame/bytes.h"

namespace tvstd::xls {
namespace {

// Code points of bytes 0x80 to 0x9F; 0 where the code page has no character.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char ToAnsi(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

std::string Utf16ToAnsi(const uint8_t* text, size_t units) {
  std::string out;
  out.reserve(units);
  for (size_t i = 0; i < units; ++i)
    out.push_back(ToAnsi(static_cast<char16_t>(LoadLe16(text + 2 * i))));
  return out;
}

}  // namespace tvstd::xls
