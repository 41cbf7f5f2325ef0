#include "date/clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace tvstd::date {
namespace {

// Setting the clock is only exercised where it moves the component's own
// offset; the machine's clock is never touched by a test.
class ClockOffset : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ClockSettingIsLocal()) GTEST_SKIP() << "setting would change the system clock";
  }
  void TearDown() override {
    if (!ClockSettingIsLocal()) return;
    const std::time_t now = std::time(nullptr);
    const std::tm t = *std::localtime(&now);
    ClockSetDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    ClockSetTime(t.tm_hour, t.tm_min, t.tm_sec, 0);
  }
};

TEST_F(ClockOffset, SetDateKeepsTimeOfDayAndLeavesTheMachineClock) {
  const LocalTime before = ClockNow();
  ClockSetDate(2099, 12, 31);
  const LocalTime after = ClockNow();
  EXPECT_EQ(after.year, 2099);
  EXPECT_EQ(after.month, 12);
  EXPECT_EQ(after.day, 31);
  const int beforeMin = before.hour * 60 + before.minute, afterMin = after.hour * 60 + after.minute;
  EXPECT_LE(afterMin - beforeMin, 1);

  const std::time_t now = std::time(nullptr);
  const std::tm real = *std::localtime(&now);
  EXPECT_NE(real.tm_year + 1900, 2099);
}

TEST_F(ClockOffset, SetTimeKeepsDateAndLaterReadsAdvance) {
  ClockSetDate(2001, 12, 25);
  ClockSetTime(10, 20, 30, 450);
  const LocalTime t = ClockNow();
  EXPECT_EQ(t.year, 2001);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 25);
  EXPECT_EQ(t.hour, 10);
  EXPECT_EQ(t.minute, 20);
  EXPECT_GE(t.second * 1000 + t.millisecond, 30450);
  EXPECT_LT(t.second * 1000 + t.millisecond, 32450);

  // The offset holds across midnight: the date moves on with the time.
  ClockSetTime(23, 59, 59, 990);
  const LocalTime next = ClockNow();
  EXPECT_TRUE((next.day == 25 && next.hour == 23) || (next.day == 26 && next.hour == 0));
}

}  // namespace
}  // namespace tvstd::date
