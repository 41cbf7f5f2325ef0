/*
 * Exercises a fixed-point money type that counts millionths in a signed 80-bit integer. Values
 * enter as text through C() and mostly leave through CurrencyToText, so a fault in reading or
 * writing text would also show in the arithmetic and rounding tables. Operations report success as
 * a bool and deliver the value through a pointer, which the tests compare only after a success.
 * The last tests leave the type for 32-bit integers, doubles and the argument conversion of the
 * call frame.
 */
#include "euro/currency.h"

#include <gtest/gtest.h>

#include <cstring>

#include "frame/context.h"

namespace tvstd {
namespace {

// This is 2^79 - 1 millionths. The smallest value is -2^79, one millionth further from zero, so it
// has no positive counterpart.
constexpr const char* kMax = "604462909807314587.353087";
constexpr const char* kMin = "-604462909807314587.353088";

Currency C(const char* text) {
  Currency c;
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns a Currency.
  EXPECT_TRUE(CurrencyFromText(text, &c)) << text;
  return c;
}

// Reading skips leading blanks, takes an optional sign and stops at the first character that does
// not fit, still with success. Extra decimals are cut, not rounded: 12.3456789 gives 12.345678.
// One millionth beyond either limit is a failure.
TEST(CurrencyText, ReadsAndWrites) {
  struct Case {
    const char* in;
    bool ok;
    const char* out;
  } cases[] = {
      {"0", true, "0.000000"},
      {"  +12.3456789x", true, "12.345678"},  // a seventh decimal ends the number
      {"-1.5", true, "-1.500000"},
      {"12abc", true, "12.000000"},
      {"-.25", true, "-0.250000"},
      {kMax, true, kMax},
      {kMin, true, kMin},
      {"604462909807314587.353088", false, ""},
      {"-604462909807314587.353089", false, ""},
      {"99999999999999999999999999999999999999999999", false, ""},
  };
  for (const Case& c : cases) {
    Currency v;
    EXPECT_EQ(CurrencyFromText(c.in, &v), c.ok) << c.in;
    if (c.ok) {
      EXPECT_EQ(CurrencyToText(v), c.out) << c.in;
    }
  }
}

TEST(CurrencyBytes, LittleEndianWordsWithSignInTheFifth) {
  uint8_t b[10];
  // Minus one millionth is the integer -1, whose two's complement form has all bits set. One unit
  // is 1000000 = 0x0F4240, stored low byte first as 40 42 0F.
  C("-0.000001").ToBytes(b);
  for (uint8_t x : b) EXPECT_EQ(x, 0xFF);
  Currency one = Currency::FromLong(1);
  one.ToBytes(b);
  const uint8_t expect[10] = {0x40, 0x42, 0x0F, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(b, expect, 10), 0);
  EXPECT_EQ(Currency::FromBytes(expect), one);
  // Negating the minimum wraps back to itself, since 2^79 does not fit. Multiplying it by -1
  // reports a failure instead.
  EXPECT_EQ(C(kMin).Negated(), C(kMin));
  EXPECT_EQ(C("2.5").Negated(), C("-2.5"));
}

enum Op { kAdd, kSub, kMul, kDiv };

TEST(CurrencyArithmetic, Table) {
  // Products and quotients round half away from zero: 15.24 * 6.55957 = 99.9678468 becomes
  // 99.967847. Multiplying kMax by 1 must succeed although the raw product of the millionths
  // exceeds 80 bits before it is scaled down. In 4 / 3 the last remainder is 1; half the divisor
  // cut to 1 would wrongly round up to 1.333334.
  struct Case {
    Op op;
    const char* a;
    const char* b;
    bool ok;
    const char* result;  // checked when ok
  } cases[] = {
      {kAdd, "1.25", "2.5", true, "3.750000"},
      {kAdd, "-1", "0.4", true, "-0.600000"},
      {kAdd, kMax, "0.000001", false, ""},
      {kAdd, kMin, "-0.000001", false, ""},
      {kAdd, kMax, kMin, true, "-0.000001"},
      {kSub, "1", "3", true, "-2.000000"},
      {kSub, "0", kMin, false, ""},
      {kSub, "-0.000001", kMin, true, kMax},
      {kSub, kMin, "0.000001", false, ""},
      {kMul, "15.24", "6.55957", true, "99.967847"},
      {kMul, "-2", "3.5", true, "-7.000000"},
      {kMul, "0.000001", "0.5", true, "0.000001"},  // half a millionth rounds away
      {kMul, "-0.000001", "0.5", true, "-0.000001"},
      {kMul, "0.000001", "0.4", true, "0.000000"},
      {kMul, kMax, "1", true, kMax},
      {kMul, kMin, "1", true, kMin},
      {kMul, kMin, "-1", false, ""},
      {kMul, kMax, "2", false, ""},
      {kMul, kMax, kMax, false, ""},
      {kDiv, "100", "6.55957", true, "15.244902"},
      {kDiv, "2", "3", true, "0.666667"},
      {kDiv, "-2", "3", true, "-0.666667"},
      {kDiv, "1", "3", true, "0.333333"},
      {kDiv, "0.000004", "0.000003", true, "1.333333"},  // odd divisor: no early round-up
      {kDiv, "0.000005", "0.000002", true, "2.500000"},
      {kDiv, "7", "-0.000001", true, "-7000000.000000"},
      {kDiv, "1", "0", false, ""},
      {kDiv, kMax, "0.5", false, ""},
  };
  for (const Case& c : cases) {
    Currency a = C(c.a), b = C(c.b), r;
    bool ok = false;
    switch (c.op) {
      case kAdd: ok = CurrencyAdd(a, b, &r); break;
      case kSub: ok = CurrencySubtract(a, b, &r); break;
      case kMul: ok = CurrencyMultiply(a, b, &r); break;
      case kDiv: ok = CurrencyDivide(a, b, &r); break;
    }
    EXPECT_EQ(ok, c.ok) << c.op << " " << c.a << " " << c.b;
    if (c.ok && ok) {
      EXPECT_EQ(CurrencyToText(r), c.result) << c.op << " " << c.a << " " << c.b;
    }
  }
}

// Decimals below 0 count as 0, and 6 or more leave the value alone. A carry may run through the
// whole number, as 9.9996 to three places gives 10, and a negative value that rounds to zero loses
// its sign.
TEST(CurrencyRounding, HalfAwayFromZero) {
  struct Case {
    const char* in;
    int decimals;
    const char* out;
  } cases[] = {
      {"15.245", 2, "15.250000"},  {"-15.245", 2, "-15.250000"}, {"15.244999", 2, "15.240000"},
      {"1.5", 0, "2.000000"},      {"-0.5", 0, "-1.000000"},     {"-0.499999", 0, "0.000000"},
      {"0.000005", 5, "0.000010"}, {"0.000004", 5, "0.000000"},  {"9.9996", 3, "10.000000"},
      {"1.234567", 6, "1.234567"}, {"1.234567", 9, "1.234567"},  {"2.5", -3, "3.000000"},
  };
  for (const Case& c : cases) {
    Currency r;
    EXPECT_TRUE(CurrencyRound(C(c.in), c.decimals, &r)) << c.in;
    EXPECT_EQ(CurrencyToText(r), c.out) << c.in << " to " << c.decimals;
  }
  Currency r;
  EXPECT_FALSE(CurrencyRound(C(kMax), 5, &r));  // ...353090 is past the largest
  EXPECT_FALSE(CurrencyRound(C(kMin), 5, &r));
  EXPECT_TRUE(CurrencyRound(C(kMax), 0, &r));
  EXPECT_EQ(CurrencyToText(r), "604462909807314587.000000");
}

TEST(CurrencyConversions, ToLongAndReal) {
  struct Case {
    const char* in;
    int32_t asLong;
    double asReal;
  } cases[] = {
      {"2.5", 3, 2.5},
      {"-2.5", -3, -2.5},
      {"2.499999", 2, 2.499999},
      {"-0.000001", 0, -0.000001},
      {"4294967301", 5, 4294967301.0},  // low 32 bits
      {"15.24", 15, 15.24},
  };
  for (const Case& c : cases) {
    // No case expects -99, so an output that was never written shows up as a mismatch.
    int32_t l = -99;
    double d = -99;
    EXPECT_TRUE(CurrencyToLong(C(c.in), &l));
    EXPECT_TRUE(CurrencyToReal(C(c.in), &d));
    EXPECT_EQ(l, c.asLong) << c.in;
    EXPECT_DOUBLE_EQ(d, c.asReal) << c.in;
  }
}

TEST(CurrencyConversions, FrameConvertsRuntimeTypeTen) {
  alignas(8) uint8_t buf[16] = {};
  C("-7.5").ToBytes(buf);
  uint8_t type = TV_T_CURRENCY;
  uint16_t size = 10;
  ASSERT_EQ(CtxConvertArgument(TV_T_LONG, buf, &type, &size), 1);
  int32_t l;
  std::memcpy(&l, buf, 4);
  EXPECT_EQ(l, -8);
  EXPECT_EQ(type, TV_T_LONG);
  // The conversion works in place and left a long and its type behind, so value, type and size are
  // all set again before the second call.
  C("-7.25").ToBytes(buf);
  type = TV_T_CURRENCY;
  size = 10;
  ASSERT_EQ(CtxConvertArgument(TV_T_REAL, buf, &type, &size), 1);
  double d;
  std::memcpy(&d, buf, 8);
  EXPECT_DOUBLE_EQ(d, -7.25);
  EXPECT_EQ(size, 8);
}

}  // namespace
}  // namespace tvstd
