/*
 * Converts between decimal text and the 10-byte scaled integer by way of an unsigned magnitude in
 * three 32-bit limbs. Parsing builds the magnitude digit by digit, scales it to six decimals,
 * rounds, checks it against the 80-bit range and only then applies the sign. Printing goes the
 * other way: it removes the sign first, then peels off decimal digits from the lowest up.
 */
#include "currency_text.h"

namespace tvhost {
namespace {

// Magnitude of an 80-bit value in three 32-bit limbs, least significant first.
struct Wide {
  uint32_t limb[3] = {0, 0, 0};
};

// value = value * 10 + digit; false when it no longer fits in 96 bits.
bool MulAdd(Wide& w, uint32_t digit) {
  // Each step stays below 2^36, so the 64-bit product cannot overflow. A carry left after the top
  // limb means the value outgrew 96 bits, and w then holds only its low part.
  uint64_t carry = digit;
  for (uint32_t& l : w.limb) {
    uint64_t v = static_cast<uint64_t>(l) * 10 + carry;
    l = static_cast<uint32_t>(v);
    carry = v >> 32;
  }
  return carry == 0;
}

// Divides w by 10 in place and returns the remainder. It works from the top limb down; as rem
// stays below 10, each quotient fits its 32-bit limb.
uint32_t DivMod10(Wide& w) {
  uint64_t rem = 0;
  for (int k = 2; k >= 0; --k) {
    uint64_t v = (rem << 32) | w.limb[k];
    w.limb[k] = static_cast<uint32_t>(v / 10);
    rem = v % 10;
  }
  return static_cast<uint32_t>(rem);
}

bool IsZero(const Wide& w) { return !w.limb[0] && !w.limb[1] && !w.limb[2]; }

// Two's complement over 96 bits.
void Negate(Wide& w) {
  uint64_t carry = 1;
  for (uint32_t& l : w.limb) {
    uint64_t v = static_cast<uint64_t>(static_cast<uint32_t>(~l)) + carry;
    l = static_cast<uint32_t>(v);
    carry = v >> 32;
  }
}

}  // namespace

bool CurrencyFromDecimal(std::string_view text, Currency* out) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  Wide w;
  int intDigits = 0, decimals = 0;
  bool roundUp = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++intDigits)
    if (!MulAdd(w, static_cast<uint32_t>(text[i] - '0'))) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      if (decimals < 6) {
        if (!MulAdd(w, static_cast<uint32_t>(text[i] - '0'))) return false;
      } else if (decimals == 6) {
        // Only the seventh decimal decides the rounding; later ones are checked as digits but
        // otherwise ignored.
        roundUp = text[i] >= '5';
      }
      ++decimals;
    }
  }
  // Digits on one side of the point are enough: "5." and ".5" pass, while "", "-" and "." are
  // refused.
  if (i != text.size() || (intDigits == 0 && decimals == 0)) return false;
  // Brings the scale to six decimals: "15.24" has gathered 1524 and becomes 15240000.
  for (int k = decimals; k < 6; ++k)
    if (!MulAdd(w, 0)) return false;
  if (roundUp) {
    uint64_t carry = 1;
    for (uint32_t& l : w.limb) {
      uint64_t v = static_cast<uint64_t>(l) + carry;
      l = static_cast<uint32_t>(v);
      carry = v >> 32;
    }
  }
  // Magnitude limits of 80 bits: 2^79 - 1, or 2^79 for a negative amount.
  const uint32_t top = w.limb[2];
  const bool atLimit = top == 0x8000 && w.limb[1] == 0 && w.limb[0] == 0;
  if (top > 0x8000 || (top == 0x8000 && !(negative && atLimit))) return false;
  if (negative) Negate(w);
  // Byte k sits in limb k / 4; the upper half of the top limb is dropped, being only sign
  // extension after the range check.
  for (int k = 0; k < 10; ++k) (*out)[k] = static_cast<uint8_t>(w.limb[k / 4] >> (8 * (k % 4)));
  return true;
}

std::string CurrencyToDecimal(const Currency& value) {
  Wide w;
  for (int k = 0; k < 10; ++k) w.limb[k / 4] |= static_cast<uint32_t>(value[k]) << (8 * (k % 4));
  const bool negative = value[9] & 0x80;
  if (negative) {
    w.limb[2] |= 0xFFFF0000u;  // sign-extend to 96 bits before negating
    Negate(w);
  }
  std::string digits;
  // At least six digits are produced so that the point has its place: 500000 gives ".500000",
  // which ends as "0.5".
  for (int k = 0; k < 6 || !IsZero(w); ++k) {
    digits.insert(digits.begin(), static_cast<char>('0' + DivMod10(w)));
    if (k == 5) digits.insert(digits.begin(), '.');
  }
  if (digits[0] == '.') digits.insert(digits.begin(), '0');
  while (digits.back() == '0') digits.pop_back();
  // The zero stripping stops at the point, so "100.000000" has become "100." here.
  if (digits.back() == '.') digits.pop_back();
  if (negative && digits != "0") digits.insert(digits.begin(), '-');
  return digits;
}

}  // namespace tvhost
