/*
 * Assembles each drawing command as one string from escape characters, the caller's text and
 * numbers cut to 16 bits. Colours pass through ColourCode, whose text Shape inserts itself, while
 * Background and Pen take it ready made. Join copies its pieces into the result, so views of
 * temporaries need to last just for that call. The functions share constant tables and no changing
 * state, so they can be called in any order.
 */
#include "drawing/commands.h"

#include <cstdarg>
#include <cstdio>
#include <initializer_list>

namespace tvstd::drawing {
namespace {

struct Standard {
  int32_t value;
  char letter;
};

// Sorted by value for the search by halving.
constexpr Standard kStandard[16] = {
    {0x000000, 'N'}, {0x000080, 'r'}, {0x0000FF, 'R'}, {0x008000, 'v'},
    {0x008080, 'j'}, {0x00FF00, 'V'}, {0x00FFFF, 'J'}, {0x800000, 'b'},
    {0x800080, 'm'}, {0x808000, 'c'}, {0x808080, 'g'}, {0xC0C0C0, 'G'},
    {0xFF0000, 'B'}, {0xFF00FF, 'M'}, {0xFFFF00, 'C'}, {0xFFFFFF, 'W'},
};

// Coordinates and sizes are 16-bit signed values.
int Coordinate(int32_t v) { return static_cast<int16_t>(v); }

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char buf[64];
  va_list ap;
  va_start(ap, format);
  // The text must fit in 63 characters, because vsnprintf returns the length of the whole text and
  // that length sets how much of buf is copied. RVB(255,255,255) takes 16.
  const int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return n < 0 ? std::string() : std::string(buf, static_cast<size_t>(n));
}

// Pieces appended into one string (also keeps the compiler's overlap
// analysis of chained concatenations quiet).
std::string Join(std::initializer_list<std::string_view> pieces) {
  size_t n = 0;
  for (std::string_view p : pieces) n += p.size();
  std::string s;
  s.reserve(n);
  for (std::string_view p : pieces) s.append(p);
  return s;
}

// The length is given explicitly because a single char has no terminating NUL to stop at.
constexpr std::string_view kEscText{&kEsc, 1};
constexpr std::string_view kRsText{&kRs, 1};

}  // namespace

std::string ColourCode(int32_t value) {
  if (value == -1) return "T";
  if (value == -2) return "S";
  // The range closes on one index even without a match, so equality is tested afterwards. For
  // 0x0000FF, high falls to 7 and then 3, low rises to 2, high meets it, and the letter is R.
  int low = 0, high = 15;
  while (low != high) {
    const int mid = (low + high) / 2;
    if (value <= kStandard[mid].value) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  if (kStandard[low].value == value) return std::string(1, kStandard[low].letter);
  // Red is the low byte: 0x00A5FF gives RVB(255,165,0).
  return Printf("RVB(%d,%d,%d)", static_cast<int>(value & 0xFF),
                static_cast<int>((value / 256) & 0xFF), static_cast<int>((value / 65536) & 0xFF));
}

int32_t Rgb(int32_t red, int32_t green, int32_t blue) {
  // No masking: out-of-range components spill into their neighbours, and the
  // sum wraps at 32 bits.
  const uint32_t sum = static_cast<uint32_t>(blue) * 65536u + static_cast<uint32_t>(green) * 256u +
                       static_cast<uint32_t>(red);
  return static_cast<int32_t>(sum);
}

std::string Background(std::string_view code) { return Join({kEscText, "F", code}); }

std::string Pen(std::string_view code) { return Join({kEscText, "T", code}); }

std::string Shape(char letter, std::span<const int32_t> args) {
  std::string s{kEsc, letter, '('};
  // The first four slots are written even when empty, so 10 and 20 give (10,20,,).
  for (size_t i = 0; i < 4; ++i) {
    if (i > 0) s.push_back(',');
    if (i < args.size()) s += std::to_string(Coordinate(args[i]));
  }
  for (size_t i = 4; i < args.size() && i < 6; ++i) {
    s.push_back(',');
    s += ColourCode(args[i]);
  }
  s.push_back(')');
  return s;
}

std::string ImageByName(std::string_view name) { return Join({kEscText, "BN", name, "[]"}); }

std::string ImageByNumber(int32_t a, int32_t b) {
  return Join({kEscText, Printf("B%d[%d]", Coordinate(a), Coordinate(b))});
}

std::string Coord(std::optional<int32_t> x, std::optional<int32_t> y) {
  // With both present X is unpadded: 5 and 7 give X5 and Y0007. X alone is padded, as X0005.
  if (x && y) {
    return Join(
        {kEscText, Printf("X%d", Coordinate(*x)), kEscText, Printf("Y%04d", Coordinate(*y))});
  }
  if (y) return Join({kEscText, Printf("Y%04d", Coordinate(*y))});
  if (x) return Join({kEscText, Printf("X%04d", Coordinate(*x))});
  return {};
}

std::string Alignment(std::string_view a, std::string_view text, std::optional<int32_t> n,
                      std::optional<int32_t> m) {
  std::string tail = ")";
  // Two numbers leave an empty slot between them: 3 and 4 give ",3,,4)". A second number without
  // the first is dropped.
  if (n && m) {
    tail = Printf(",%i,,%i)", Coordinate(*n), Coordinate(*m));
  } else if (n) {
    tail = Printf(",%d)", Coordinate(*n));
  }
  return Join({kEscText, "C", a, "V(", kRsText, text, kRsText, tail});
}

std::string Retrieve(std::string_view text) { return Join({kEscText, "V", text, kEscText, "V"}); }

std::string Link(std::string_view text) { return Join({kEscText, "K", text, kEscText, "K"}); }

}  // namespace tvstd::drawing
