// Currency arithmetic. Values are taken apart into a sign and a magnitude held in
// a 192-bit unsigned integer, which covers the 160-bit products and the scaled
// dividends; results are put back into 80-bit two's complement.
#include "euro/currency.h"

#include <charconv>
#include <cstring>

#include "frame/bytes.h"

namespace tvstd {
namespace {

// An amount of 1.00 is stored as 1,000,000. A product of two stored values therefore carries this
// factor twice and is divided by it once, while a quotient loses it and needs the dividend
// multiplied first.
constexpr uint32_t kScale = 1000000;

struct U192 {
  // Least significant limb first: bit n of the number is bit n % 32 of l[n / 32].
  uint32_t l[6] = {0, 0, 0, 0, 0, 0};
};

bool IsZero(const U192& a) {
  for (uint32_t v : a.l)
    if (v) return false;
  return true;
}

int Compare(const U192& a, const U192& b) {
  for (int i = 5; i >= 0; --i) {
    if (a.l[i] != b.l[i]) return a.l[i] < b.l[i] ? -1 : 1;
  }
  return 0;
}

void AddTo(U192& a, const U192& b) {
  uint64_t carry = 0;
  for (int i = 0; i < 6; ++i) {
    uint64_t s = uint64_t{a.l[i]} + b.l[i] + carry;
    a.l[i] = static_cast<uint32_t>(s);
    carry = s >> 32;
  }
}

void SubFrom(U192& a, const U192& b) {  // a >= b
  uint64_t borrow = 0;
  for (int i = 0; i < 6; ++i) {
    uint64_t d = uint64_t{a.l[i]} - b.l[i] - borrow;
    a.l[i] = static_cast<uint32_t>(d);
    // A negative difference wraps to a 64-bit value whose upper half is all ones, so bit 32 is the
    // borrow for the next limb.
    borrow = (d >> 32) & 1;
  }
}

U192 FromU64(uint64_t v) {
  U192 r;
  r.l[0] = static_cast<uint32_t>(v);
  r.l[1] = static_cast<uint32_t>(v >> 32);
  return r;
}

U192 Multiply(const U192& a, const U192& b) {  // truncated to 192 bits
  U192 r;
  for (int i = 0; i < 6; ++i) {
    uint64_t carry = 0;
    for (int j = 0; i + j < 6; ++j) {
      // This cannot overflow: with all three terms at their largest, (2^32 − 1)² + 2 × (2^32 − 1)
      // is exactly 2^64 − 1.
      uint64_t t = uint64_t{a.l[i]} * b.l[j] + r.l[i + j] + carry;
      r.l[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
  }
  return r;
}

// a /= d, returning the remainder.
uint32_t DivSmall(U192& a, uint32_t d) {
  uint64_t rem = 0;
  for (int i = 5; i >= 0; --i) {
    // rem is below d, so the quotient of this step fits in one limb. d must not be 0.
    uint64_t cur = (rem << 32) | a.l[i];
    a.l[i] = static_cast<uint32_t>(cur / d);
    rem = cur % d;
  }
  return static_cast<uint32_t>(rem);
}

int HighestBit(const U192& a) {
  for (int i = 5; i >= 0; --i) {
    if (a.l[i]) {
      int b = 31;
      while (!(a.l[i] >> b)) --b;
      return i * 32 + b;
    }
  }
  // For zero the result is −1, which lets the loop of DivideRounded run no step and leave a
  // quotient of 0.
  return -1;
}

bool Bit(const U192& a, int bit) { return (a.l[bit / 32] >> (bit % 32)) & 1u; }

void ShiftLeft1(U192& a) {
  // Works from the top limb down, because each limb needs the top bit of its lower neighbour
  // before that one is shifted.
  for (int i = 5; i > 0; --i) a.l[i] = (a.l[i] << 1) | (a.l[i - 1] >> 31);
  a.l[0] <<= 1;
}

// Long division of magnitudes, rounded half away from zero: the quotient rises
// by one when twice the remainder reaches the divisor. (Comparing the remainder
// with the divisor halved and rounded down would round up 4 / 3 and every
// division by 1.) d must not be 0.
U192 DivideRounded(const U192& n, const U192& d) {
  U192 q;
  U192 r;
  // One quotient bit per step, from the top. r is below d before each shift, so afterwards it is
  // below 2d and a single subtraction is enough.
  for (int bit = HighestBit(n); bit >= 0; --bit) {
    ShiftLeft1(r);
    r.l[0] |= Bit(n, bit) ? 1u : 0u;
    if (Compare(r, d) >= 0) {
      SubFrom(r, d);
      q.l[bit / 32] |= 1u << (bit % 32);
    }
  }
  // 5 / 2 leaves q = 2 and r = 1; twice r reaches 2, so the result is 3. 4 / 3 leaves r = 1, and 2
  // is below 3, so the result stays 1.
  U192 twice = r;
  ShiftLeft1(twice);
  if (Compare(twice, d) >= 0) AddTo(q, FromU64(1));
  return q;
}

void Split(const Currency& c, U192* mag, bool* negative) {
  U192 v;
  v.l[0] = c.words[0] | (uint32_t{c.words[1]} << 16);
  v.l[1] = c.words[2] | (uint32_t{c.words[3]} << 16);
  v.l[2] = c.words[4];
  *negative = c.IsNegative();
  if (*negative) {
    // 2^80 − v
    U192 full;
    full.l[2] = 0x10000;
    SubFrom(full, v);
    v = full;
  }
  *mag = v;
}

// Puts sign and magnitude back. False when the value does not fit in 80 bits
// with its sign; the low 80 bits are stored all the same.
bool Join(const U192& mag, bool negative, Currency* out) {
  U192 limit;  // 2^79
  limit.l[2] = 0x8000;
  int cmp = Compare(mag, limit);
  // The range is lopsided, as in any two's complement: −2^79 can be stored, +2^79 cannot.
  bool fits = negative ? cmp <= 0 : cmp < 0;
  U192 v = mag;
  if (negative && !IsZero(mag)) {
    // Two's complement within 192 bits, of which the low 80 are kept.
    for (uint32_t& w : v.l) w = ~w;
    AddTo(v, FromU64(1));
  }
  out->words[0] = static_cast<uint16_t>(v.l[0]);
  out->words[1] = static_cast<uint16_t>(v.l[0] >> 16);
  out->words[2] = static_cast<uint16_t>(v.l[1]);
  out->words[3] = static_cast<uint16_t>(v.l[1] >> 16);
  out->words[4] = static_cast<uint16_t>(v.l[2]);
  return fits;
}

U192 Pow10(int n) {
  U192 r = FromU64(1);
  for (int i = 0; i < n; ++i) r = Multiply(r, FromU64(10));
  return r;
}

}  // namespace

Currency Currency::FromBytes(const void* tenBytes) {
  Currency c;
  const auto* b = static_cast<const uint8_t*>(tenBytes);
  for (int i = 0; i < 5; ++i) c.words[i] = LoadLe16(b + 2 * i);
  return c;
}

void Currency::ToBytes(void* tenBytes) const {
  auto* b = static_cast<uint8_t*>(tenBytes);
  for (int i = 0; i < 5; ++i) StoreLe16(b + 2 * i, words[i]);
}

Currency Currency::FromLong(int32_t n) { return FromMillionths(int64_t{n} * kScale); }

Currency Currency::FromMillionths(int64_t millionths) {
  Currency c;
  uint64_t u = static_cast<uint64_t>(millionths);
  for (int i = 0; i < 4; ++i) c.words[i] = static_cast<uint16_t>(u >> (16 * i));
  // Extends the sign into the fifth word; with 0 there, a negative count would read as a large
  // positive amount.
  c.words[4] = millionths < 0 ? 0xFFFF : 0;
  return c;
}

bool Currency::IsZero() const {
  for (uint16_t w : words)
    if (w) return false;
  return true;
}

Currency Currency::Negated() const {
  Currency r;
  uint32_t carry = 1;
  for (int i = 0; i < 5; ++i) {
    // The complement is computed as an int, so it is cut back to 16 bits before the carry is
    // added; otherwise its upper ones would spoil the carry. For zero, each word gives 0xFFFF + 1
    // and passes the carry on, and the last carry is dropped.
    uint32_t v = static_cast<uint16_t>(~words[i]) + carry;
    r.words[i] = static_cast<uint16_t>(v);
    carry = v >> 16;
  }
  return r;
}

bool operator==(const Currency& a, const Currency& b) {
  return std::memcmp(a.words, b.words, sizeof a.words) == 0;
}

bool CurrencyAdd(const Currency& a, const Currency& b, Currency* out) {
  Currency r;
  uint32_t carry = 0;
  for (int i = 0; i < 5; ++i) {
    uint32_t v = uint32_t{a.words[i]} + b.words[i] + carry;
    r.words[i] = static_cast<uint16_t>(v);
    carry = v >> 16;
  }
  *out = r;
  // Overflow shows only when both operands have the same sign and the sum has the other one.
  return !(a.IsNegative() == b.IsNegative() && r.IsNegative() != a.IsNegative());
}

bool CurrencySubtract(const Currency& a, const Currency& b, Currency* out) {
  Currency nb = b.Negated();
  bool ok = CurrencyAdd(a, nb, out);
  // The most negative value has no negation: a − it overflows exactly when a ≥ 0.
  if (nb == b && !b.IsZero()) return a.IsNegative();
  return ok;
}

bool CurrencyMultiply(const Currency& a, const Currency& b, Currency* out) {
  U192 ma, mb;
  bool na, nb;
  Split(a, &ma, &na);
  Split(b, &mb, &nb);
  // Magnitudes reach at most 2^79, so the product stays within 2^158. For 1.5 × 2, 1,500,000 ×
  // 2,000,000 / 1,000,000 gives 3,000,000.
  U192 q = DivideRounded(Multiply(ma, mb), FromU64(kScale));
  return Join(q, na != nb, out);
}

bool CurrencyDivide(const Currency& a, const Currency& b, Currency* out) {
  // Returns before anything is written, so *out keeps its previous value.
  if (b.IsZero()) return false;
  U192 ma, mb;
  bool na, nb;
  Split(a, &ma, &na);
  Split(b, &mb, &nb);
  U192 q = DivideRounded(Multiply(ma, FromU64(kScale)), mb);
  return Join(q, na != nb, out);
}

bool CurrencyToLong(const Currency& a, int32_t* out) {
  U192 m;
  bool neg;
  Split(a, &m, &neg);
  U192 q = DivideRounded(m, FromU64(kScale));
  // Higher limbs are dropped and the answer is still true: 3,000,000,000.00 comes out as
  // −1,294,967,296.
  uint32_t low = q.l[0];
  if (neg) low = ~low + 1u;
  *out = static_cast<int32_t>(low);
  return true;
}

std::string CurrencyToText(const Currency& a) {
  U192 m;
  bool neg;
  Split(a, &m, &neg);
  // Leaves the integer part in m and returns the six decimals as one number.
  uint32_t frac = DivSmall(m, kScale);
  char digits[40];
  int n = 0;
  // The body runs at least once, so an integer part of zero still prints "0".
  do {
    digits[n++] = static_cast<char>('0' + DivSmall(m, 10));
  } while (!IsZero(m));
  std::string s;
  if (neg) s += '-';
  while (n) s += digits[--n];
  char f[8];
  // Filled from the right with a fixed width, which keeps leading zeros: 42 becomes "000042".
  for (int i = 5; i >= 0; --i) {
    f[i] = static_cast<char>('0' + frac % 10);
    frac /= 10;
  }
  s += '.';
  s.append(f, 6);
  return s;
}

bool CurrencyToReal(const Currency& a, double* out) {
  std::string text = CurrencyToText(a);
  double d = 0;
  // from_chars reads the text the same way whatever the process locale.
  auto res = std::from_chars(text.data(), text.data() + text.size(), d);
  *out = d;
  return res.ec == std::errc();
}

bool CurrencyFromText(const char* text, Currency* out) {
  *out = Currency{};
  // A null text counts as zero and succeeds, as does a text without digits.
  if (!text) return true;
  const char* p = text;
  while (*p == ' ') ++p;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = *p++ == '-';
  U192 limit;  // 2^79: the largest magnitude, negative only
  limit.l[2] = 0x8000;
  U192 m;
  bool overflow = false;
  auto push = [&](int digit) {
    if (overflow) return;
    m = Multiply(m, FromU64(10));
    AddTo(m, FromU64(static_cast<uint64_t>(digit)));
    // Stops long before 192 bits could wrap, so a very long number cannot come back as a small
    // one. The exact limit of 80 bits is checked after the last digit.
    if (HighestBit(m) > 100) overflow = true;
  };
  for (; *p >= '0' && *p <= '9'; ++p) push(*p - '0');
  int decimals = 0;
  if (*p == '.') {
    ++p;
    // Digits after the sixth decimal are ignored, not rounded: "1.2345678" gives 1,234,567.
    for (; decimals < 6 && *p >= '0' && *p <= '9'; ++p, ++decimals) push(*p - '0');
  }
  // Pads to six decimals so that m counts millionths: "1.5" arrives as 15 and becomes 1,500,000.
  for (; decimals < 6; ++decimals) push(0);
  if (overflow) return false;
  int cmp = Compare(m, limit);
  if (neg ? cmp > 0 : cmp >= 0) return false;
  return Join(m, neg, out);
}

bool CurrencyRound(const Currency& a, int decimals, Currency* out) {
  if (decimals >= 6) {
    *out = a;
    return true;
  }
  if (decimals < 0) decimals = 0;
  U192 m;
  bool neg;
  Split(a, &m, &neg);
  U192 unit = Pow10(6 - decimals);
  U192 half = unit;
  DivSmall(half, 2);
  // Adding half a unit to the magnitude and then cutting the remainder rounds both signs away from
  // zero. With 2 decimals the unit is 10,000, so 1.005 goes from 1,005,000 to 1,010,000, and
  // −1.005 becomes −1.01.
  AddTo(m, half);
  U192 rest = m;
  // DivSmall replaces its operand with the quotient, hence the copy. The unit is at most
  // 1,000,000, so its low limb holds all of it.
  uint32_t cut = DivSmall(rest, static_cast<uint32_t>(unit.l[0]));
  SubFrom(m, FromU64(cut));
  return Join(m, neg, out);
}

}  // namespace tvstd
