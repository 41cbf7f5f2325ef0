/*
 * Checks the random number and CRC-16 routines on two levels: directly through the tvstd
 * functions, and through the DIVERS_ entry points with arguments and results carried by a
 * CallFrame. CallShort and InitRandom wrap the frame handling for the random tests. The generator
 * keeps its state between calls, so these tests seed it first and then depend on the exact order
 * of draws. The CRC tests keep no state and compare the routine's signed 16-bit result with known
 * values or with tvstd::Crc16.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "frame/routines.h"
#include "support/call_frame.h"
#include "util/crc16.h"
#include "util/random.h"

namespace {

using tvstd::testing::CallFrame;

// Pushes the arguments in list order. The checks are EXPECT because an ASSERT cannot be used in a
// function that returns a value, so the result is read even after a failed call.
int16_t CallShort(TvRoutine routine, int overload, std::initializer_list<int32_t> args) {
  CallFrame f(overload, TV_R_ANY);
  for (int32_t a : args) f.Int(a);
  EXPECT_EQ(f.Call(routine), 1);
  EXPECT_EQ(f.ResultType(), TV_R_SHORT);
  return f.Short();
}

// A failed ASSERT leaves only this helper; the calling test goes on.
void InitRandom(int32_t seed) {
  CallFrame f(1, TV_R_NONE);
  f.Int(seed);
  ASSERT_EQ(f.Call(DIVERS_bInitHasard), 1);
}

TEST(Random, RuntimeSequenceFromSeedZero) {
  tvstd::SeedRandom(0);
  EXPECT_EQ(tvstd::DrawRandom(), 38);
  EXPECT_EQ(tvstd::DrawRandom(), 7719);
  EXPECT_EQ(tvstd::DrawRandom(), 21238);

  tvstd::SeedRandom(0);
  CallFrame f(0, TV_R_ANY);
  ASSERT_EQ(f.Call(DIVERS_bHasard), 1);
  EXPECT_EQ(f.ResultType(), TV_R_REAL);
  // The overload without arguments scales the same first draw, 38, by 32767 instead of returning
  // an integer.
  EXPECT_DOUBLE_EQ(f.Real(), 38 / 32767.0);
}

TEST(Random, SeededDrawsRepeat) {
  for (int round = 0; round < 2; ++round) {
    InitRandom(7);
    EXPECT_EQ(CallShort(DIVERS_bHasard, 1, {100}), 54);
    EXPECT_EQ(CallShort(DIVERS_bHasard, 1, {100}), 47);
  }
  // Only the low 16 bits of the seed count.
  InitRandom(65543);
  // 65543 is 65536 + 7, so the first draw matches the one after seed 7.
  EXPECT_EQ(CallShort(DIVERS_bHasard, 1, {100}), 54);
}

TEST(Random, BoundsAndRanges) {
  tvstd::SeedRandom(0);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(CallShort(DIVERS_bHasard, 1, {1}), 1);
    EXPECT_EQ(CallShort(DIVERS_bHasard, 2, {5, 5}), 5);
    const int16_t small = CallShort(DIVERS_bHasard, 2, {-3, 3});
    EXPECT_TRUE(small >= -3 && small <= 3) << small;
    // The widest range does not overflow.
    const int16_t any = CallShort(DIVERS_bHasard, 2, {-32768, 32767});
    (void)any;
    const int16_t n = CallShort(DIVERS_bHasard, 1, {32767});
    EXPECT_TRUE(n >= 1 && n <= 32767) << n;
  }
  // Bounds are read as 16-bit numbers: 65537 is 1.
  EXPECT_EQ(CallShort(DIVERS_bHasard, 1, {65537}), 1);
}

TEST(Random, BadLimits) {
  const struct {
    int overload;
    // 65536 fails like 0, because its low 16 bits are 0. The two-argument cases fail because the
    // lower bound exceeds the upper one.
    std::initializer_list<int32_t> args;
  } cases[] = {{1, {0}}, {1, {-5}}, {1, {65536}}, {2, {3, 2}}, {2, {0, -1}}};
  for (const auto& c : cases) {
    CallFrame f(c.overload, TV_R_ANY);
    for (int32_t a : c.args) f.Int(a);
    EXPECT_EQ(f.Call(DIVERS_bHasard), 0);
    EXPECT_EQ(f.ErrorId(), 23u);
    EXPECT_EQ(f.ErrorText(), "Borne incorrecte");
  }
  // An unknown overload also returns 0 but sets no error id, which tells it apart from a bad
  // limit.
  CallFrame none(3, TV_R_ANY);
  EXPECT_EQ(none.Call(DIVERS_bHasard), 0);
  EXPECT_EQ(none.ErrorId(), 0u);
}

TEST(Random, EachThreadHasItsOwnGenerator) {
  tvstd::SeedRandom(0);
  int other = -1;
  std::thread t([&] {
    tvstd::SeedRandom(12345);
    tvstd::DrawRandom();
    other = tvstd::DrawRandom();
  });
  t.join();
  // Still the first draw of seed 0: the seeding and draws in the worker left this thread's state
  // alone.
  EXPECT_EQ(tvstd::DrawRandom(), 38);
  tvstd::SeedRandom(12345);
  tvstd::DrawRandom();
  EXPECT_EQ(tvstd::DrawRandom(), other);
}

TEST(Random, SeedingFromTheClock) {
  tvstd::SeedRandom(0);
  CallFrame f(0, TV_R_NONE);
  EXPECT_EQ(f.Call(DIVERS_bInitHasard), 1);
  // The seed comes from a tick count: the sequence is no longer the seed-0 one
  // (tick values that reproduce it are not a concern for a test).
  const int a = tvstd::DrawRandom(), b = tvstd::DrawRandom();
  EXPECT_FALSE(a == 7719 && b == 21238);
}

TEST(Crc16, KnownValues) {
  EXPECT_EQ(tvstd::Crc16(""), 0);
  EXPECT_EQ(tvstd::Crc16("A"), 65);
  EXPECT_EQ(tvstd::Crc16("abc"), 0x1EE4);
  EXPECT_EQ(tvstd::Crc16("123456789"), 0xBEEF);
}

TEST(Crc16, RoutineCoversExactlyTheGivenSize) {
  auto crc = [](const std::string& bytes, uint16_t size) {
    CallFrame f(0, TV_R_SHORT);
    f.Bytes(bytes, size);
    EXPECT_EQ(f.Call(DIVERS_bCalcCrc16), 1);
    return f.Short();
  };
  // 0xBEEF is 48879 unsigned; read as a signed 16-bit number it is 48879 - 65536 = -16657.
  EXPECT_EQ(crc("123456789", 9), -16657);
  EXPECT_EQ(crc("A", 1), 65);
  EXPECT_EQ(crc("", 0), 0);
  // A counted terminator is one more byte of data.
  EXPECT_NE(crc(std::string("123456789\0", 10), 10), -16657);
  // Binary bytes count like any other.
  EXPECT_EQ(crc(std::string("a\0c", 3), 3),
            static_cast<int16_t>(tvstd::Crc16(std::string("a\0c", 3))));

  std::string big(40000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + 3);
  EXPECT_EQ(crc(big, 32767),
            static_cast<int16_t>(tvstd::Crc16(std::string_view(big).substr(0, 32767))));
  // One byte less must change the result, which shows that the last byte of the largest positive
  // size is read.
  EXPECT_NE(crc(big, 32767), crc(big, 32766));
  // Sizes from 32768 up read as negative: no bytes.
  EXPECT_EQ(crc(big, 32768), 0);
  EXPECT_EQ(crc(big, 40000), 0);
}

}  // namespace
