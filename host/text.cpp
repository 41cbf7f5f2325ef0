// The host's text conversions. The code page's table is the component's own
// (src/frame/cp1252.cpp, compiled into the host: it has no dependencies), so
// both sides agree on every byte; the host adds a strict UTF-8 reader for
// script text and the folding of names.
#include "text.h"

#include <cstdint>

#include "frame/cp1252.h"

namespace tvhost {
namespace {

using tvstd::util::Cp1252FromUtf16;
using tvstd::util::Cp1252ToUtf16;

// Decodes one UTF-8 sequence at s[i]; advances i. An invalid byte decodes as
// itself (its Windows-1252 meaning) and sets *raw.
char32_t Decode(std::string_view s, size_t& i, bool* raw) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  *raw = false;
  if (c < 0x80) {
    ++i;
    return c;
  }
  int len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (len && i + len <= s.size()) {
    char32_t cp = c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      if ((b(i + k) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    const char32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
    if (ok && cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
      i += len;
      return cp;
    }
  }
  ++i;
  *raw = true;
  return Cp1252ToUtf16(c);
}

// Does no checking of its own; 0x20AC, for example, becomes E2 82 AC.
void Encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Base letters of U+00C0 to U+00FF ('\0': not a letter with an accent).
constexpr char kBase[64 + 1] =
    "aaaaaaaceeeeiiii"    // C0-CF (C6 handled apart)
    "dnooooo\0ouuuuyts"   // D0-DF (D7 is the multiplication sign, DF apart)
    "aaaaaaaceeeeiiii"    // E0-EF
    "dnooooo\0ouuuuyty";  // F0-FF

}  // namespace

std::string Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    bool raw = false;
    size_t start = i;
    char32_t cp = Decode(utf8, i, &raw);
    if (raw) {
      out += utf8[start];
      continue;
    }
    // The unassigned bytes come back from the control characters they became.
    out += cp <= 0xFFFF ? Cp1252FromUtf16(static_cast<uint16_t>(cp)) : '?';
  }
  return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) { return tvstd::util::Cp1252ToUtf8(bytes); }

std::string FoldName(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    bool raw = false;
    char32_t cp = Decode(utf8, i, &raw);
    if (cp < 0x80) {
      out += static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp);
    } else if (cp == 0xC6 || cp == 0xE6) {
      // Must precede the kBase lookup, whose entry for this letter is a single 'a'.
      out += "ae";
    } else if (cp == 0xDF) {
      out += "ss";
    } else if (cp == 0x152 || cp == 0x153) {
      out += "oe";
    } else if (cp == 0x160 || cp == 0x161) {
      out += 's';
    } else if (cp == 0x17D || cp == 0x17E) {
      out += 'z';
    } else if (cp == 0x178) {
      out += 'y';
    } else if (cp >= 0xC0 && cp <= 0xFF && kBase[cp - 0xC0]) {
      out += kBase[cp - 0xC0];
    } else {
      // Keeps other characters as they are, including U+00D7 and U+00F7, whose kBase entry is
      // '\0'.
      Encode(cp, out);
    }
  }
  return out;
}

std::string_view TrimSpace(std::string_view s) {
  const char* space = " \t\r\n\f\v";
  const size_t b = s.find_first_not_of(space);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(space) - b + 1);
}

}  // namespace tvhost
