// Windows-1252 against UTF-16; see cp1252.h.
#include "frame/cp1252.h"

namespace tvstd::util {
namespace {

// 0x80 to 0x9F; 0 where the code page has no character.
const uint16_t k80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                          0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

// The order of tests keeps the table index in range: codes below 0x80 have returned before c -
// 0x80 is formed. The zero entries cannot match in the loop for the same reason. 0x20AC is found
// at index 0 and gives byte 0x80.
char Cp1252FromUtf16(uint16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  // The five bytes the code page leaves undefined stand for themselves both ways.
  if (c < 0xA0 && k80[c - 0x80] == 0) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i)
    if (k80[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

uint16_t Cp1252ToUtf16(unsigned char c) {
  if (c >= 0x80 && c < 0xA0) return k80[c - 0x80] ? k80[c - 0x80] : c;
  return c;
}

std::u16string Cp1252ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char ch : text) out += static_cast<char16_t>(Cp1252ToUtf16(static_cast<unsigned char>(ch)));
  return out;
}

// No character of the code page lies above 0xFFFF, so three bytes are enough: 0x80 maps to 0x20AC
// and is written as E2 82 AC.
std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const uint16_t c = Cp1252ToUtf16(static_cast<unsigned char>(ch));
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t n = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text is taken as a single byte, which keeps the loop
    // below within bounds.
    if (b < 0x80 || n > text.size() - i) n = 1;
    // The mask drops the length bits of the lead byte. For C3 A9, n is 2, 0xC3 & 0x1F is 3, and
    // adding the low six bits of A9 gives 0xE9.
    uint32_t c = n == 1 ? b : (b & (0x7F >> n));
    bool valid = n > 1;
    for (size_t k = 1; k < n && valid; ++k) {
      const auto t = static_cast<unsigned char>(text[i + k]);
      valid = (t & 0xC0) == 0x80;
      c = c << 6 | (t & 0x3F);
    }
    // Only the lead byte is copied, so decoding resumes at the next byte, which may itself start a
    // valid sequence.
    if (n > 1 && !valid) {
      out += text[i];
      ++i;
      continue;
    }
    out += n == 1 ? static_cast<char>(b)
                  : (c <= 0xFFFF ? Cp1252FromUtf16(static_cast<uint16_t>(c)) : '?');
    i += n;
  }
  return out;
}

}  // namespace tvstd::util
