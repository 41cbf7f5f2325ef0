// Currency: an exact fixed-point decimal of ten bytes, five little-endian 16-bit
// words forming one 80-bit two's-complement integer that holds the amount times
// 1,000,000 (six implied decimals). The host passes it by address in this form.
//
// Every operation that can fail answers false and leaves in *out what it had
// computed so far (callers of the conversion routines ignore the failures).
#pragma once

#include <cstdint>
#include <string>

namespace tvstd {

struct Currency {
  uint16_t words[5] = {0, 0, 0, 0, 0};

  static Currency FromBytes(const void* tenBytes);
  void ToBytes(void* tenBytes) const;

  // n × 1,000,000.
  static Currency FromLong(int32_t n);
  // A raw count of millionths (for rates and tests).
  static Currency FromMillionths(int64_t millionths);

  bool IsNegative() const { return (words[4] & 0x8000u) != 0; }
  bool IsZero() const;
  // Two's complement over the five words (the most negative value stays itself).
  Currency Negated() const;

  friend bool operator==(const Currency& a, const Currency& b);
};

bool CurrencyAdd(const Currency& a, const Currency& b, Currency* out);
bool CurrencySubtract(const Currency& a, const Currency& b, Currency* out);
// Exact 160-bit product divided by 1,000,000, rounded half away from zero.
bool CurrencyMultiply(const Currency& a, const Currency& b, Currency* out);
// (a × 1,000,000) / b, rounded half away from zero; false when b is 0 or the
// quotient does not fit.
bool CurrencyDivide(const Currency& a, const Currency& b, Currency* out);
// Division by 1,000,000 rounded half away from zero, then the low 32 bits.
bool CurrencyToLong(const Currency& a, int32_t* out);
// Through the decimal text, read as a real.
bool CurrencyToReal(const Currency& a, double* out);
// Spaces, an optional sign, digits, optionally '.' and up to six decimals; the
// first other character ends the number. False on overflow.
bool CurrencyFromText(const char* text, Currency* out);
// "-123.456789": the sign when negative, the integer part, a point and six decimals.
std::string CurrencyToText(const Currency& a);
// Rounding to 0..5 decimals, half away from zero; 6 or more leaves the value as
// it is, a negative count counts as 0.
bool CurrencyRound(const Currency& a, int decimals, Currency* out);

}  // namespace tvstd
