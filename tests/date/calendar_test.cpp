#include "date/calendar.h"

#include <gtest/gtest.h>

#include <string>

namespace tvstd::date {
namespace {

int32_t Day(const char* s) {
  const Date d = ParseDate(s);
  return *DayNumber(d.year, d.month, d.day);
}

TEST(Calendar, LeapYears) {
  struct Case {
    int year;
    bool leap;
  } cases[] = {{4, true},     {1000, true},  {1100, true},  {1500, true},
               {1582, false}, {1583, false}, {1584, true},  {1600, true},
               {1700, false}, {1800, false}, {1900, false}, {2000, true},
               {2001, false}, {2004, true},  {2100, false}, {2400, true}};
  for (const auto& c : cases) EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
}

TEST(Calendar, DateValidity) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"20000229", true},  {"19000229", false}, {"15000229", true},   {"16000229", true},
      {"17000229", false}, {"15821104", true},  {"15821105", false},  {"15821110", false},
      {"15821114", false}, {"15821115", true},  {"15811110", true},   {"15831110", true},
      {"2001010", false},  {"2001 101", false}, {"200101011", false}, {"", false},
      {"00000101", false}, {"00010101", true},  {"20011301", false},  {"20010001", false},
      {"20010100", false}, {"20010431", false}, {"20010430", true},   {"99991231", true},
      {"2001-1-1", false}, {"+2001011", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidDate(c.text), c.valid) << c.text;
}

TEST(Calendar, TimeValidityAndValues) {
  struct Case {
    const char* text;
    bool valid;
    int32_t value;  // when valid
  } cases[] = {
      {"", true, 0},
      {"1230", true, 4500000},
      {"12300000", true, 4500000},
      {"235959", true, 8639900},
      {"23595999", true, 8639999},
      {"0930", true, 3420000},
      {"1", true, 3600000},  // trailing digits missing count as 0: 10 h
      {"2400", false, 0},
      {"1260", false, 0},
      {"2360", false, 0},
      {"120060", false, 0},
      {"12a0", false, 0},
      {"12 30", false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidTime(c.text), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(TimeValue(c.text), c.value) << c.text;
    }
  }
}

TEST(Calendar, DayNumbersOfKnownDates) {
  EXPECT_EQ(Day("18000101"), 1);
  EXPECT_EQ(Day("17991231"), 0);
  EXPECT_EQ(Day("20000101"), 73049);
  EXPECT_EQ(Day("20000301") - Day("20000101"), 60);
  // The calendar switch skips no day number.
  EXPECT_EQ(Day("15821115") - Day("15821104"), 1);
  // Julian leap day of 1500 and the century ends before the switch are real days.
  EXPECT_EQ(Day("15000301") - Day("15000228"), 2);
  EXPECT_EQ(Day("15010101") - Day("15001231"), 1);
  EXPECT_EQ(Day("14010101") - Day("14001231"), 1);
  EXPECT_EQ(Day("15000610") - Day("15000601"), 9);
  EXPECT_EQ(*DayNumber(0, 1, 1), kFirstDayNumber);
}

TEST(Calendar, DayNumberRejectsFieldsOutOfRange) {
  EXPECT_FALSE(DayNumber(-1, 1, 1));
  EXPECT_FALSE(DayNumber(2000, 0, 1));
  EXPECT_FALSE(DayNumber(2000, 13, 1));
  EXPECT_FALSE(DayNumber(2001, 2, 29));
  EXPECT_FALSE(DayNumber(2000, 4, 31));
  EXPECT_FALSE(DayNumber(1582, 11, 10));
  EXPECT_TRUE(DayNumber(2000, 2, 29));
}

// Every day number from 1 January of year 0 to 31 December 9999 names a date
// that converts back to it, and consecutive numbers are consecutive days.
TEST(Calendar, DayNumbersRoundTripOverTheWholeRange) {
  const int32_t last = Day("99991231");
  Date prev = *DateOfDayNumber(kFirstDayNumber);
  EXPECT_EQ(prev.year, 0);
  EXPECT_EQ(prev.month, 1);
  EXPECT_EQ(prev.day, 1);
  int failures = 0;
  for (int32_t n = kFirstDayNumber + 1; n <= last && failures < 5; ++n) {
    const auto d = DateOfDayNumber(n);
    ASSERT_TRUE(d) << n;
    const auto back = DayNumber(d->year, d->month, d->day);
    const bool nextDay =
        (d->year == prev.year && d->month == prev.month && d->day == prev.day + 1) ||
        (d->year == prev.year && d->month == prev.month + 1 && d->day == 1) ||
        (d->year == prev.year + 1 && d->month == 1 && d->day == 1 && prev.month == 12) ||
        (d->year == 1582 && d->month == 11 && d->day == 15 && prev.day == 4);
    if (!back || *back != n || !nextDay || (d->year > 0 && !IsValidDate(DateString(*d)))) {
      ADD_FAILURE() << n << " -> " << DateString(*d) << " after " << DateString(prev);
      ++failures;
    }
    prev = *d;
  }
  EXPECT_EQ(DateString(prev), "99991231");
}

TEST(Calendar, DayNumbersWithoutDate) {
  EXPECT_FALSE(DateOfDayNumber(kFirstDayNumber - 1));
  EXPECT_FALSE(DateOfDayNumber(INT32_MIN));
  // Far beyond year 9999 the conversion still ends, with a longer year.
  const auto far = DateOfDayNumber(INT32_MAX);
  ASSERT_TRUE(far);
  EXPECT_GT(far->year, 5000000);
  EXPECT_EQ(*DayNumber(far->year, far->month, far->day), INT32_MAX);
}

TEST(Calendar, Weekdays) {
  EXPECT_EQ(Weekday(1), 3);  // Wednesday
  EXPECT_EQ(Weekday(0), 2);  // Tuesday
  EXPECT_EQ(Weekday(Day("20000101")), 6);
  EXPECT_EQ(Weekday(Day("20011225")), 2);
  EXPECT_EQ(Weekday(Day("20060101")), 7);
  // Julian dates are real days: 4 October 1582 was a Thursday.
  EXPECT_EQ(Weekday(Day("15821004")), 4);
  // Before the origin of the count the cycle goes on.
  for (int32_t n : {-1, -7, -100000, kFirstDayNumber})
    EXPECT_EQ(Weekday(n), Weekday(n + 7 * 1000)) << n;
}

TEST(Calendar, WeekNumbers) {
  struct Case {
    const char* date;
    int week;
  } cases[] = {
      {"20000101", 0},                    // Saturday before the first Monday
      {"20000102", 0},                    // Sunday
      {"20000103", 1},                    // first Monday
      {"20001231", 52}, {"20010101", 1},  // year starting on a Monday
      {"20011231", 53},                   // never carried into the next year
      {"20040101", 1},                    // Thursday: the week of 1 January counts
      {"20041231", 53}, {"20060101", 0},  // Sunday
      {"20060102", 1},  {"20090101", 1},  // Thursday
      {"20100101", 0},                    // Friday
      {"20100104", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(WeekNumber(Day(c.date)), c.week) << c.date;
  EXPECT_FALSE(WeekNumber(kFirstDayNumber - 1));
}

TEST(Calendar, TimeStrings) {
  EXPECT_EQ(TimeString(4530050), "12350050");
  EXPECT_EQ(TimeString(0), "00000000");
  EXPECT_EQ(TimeString(8639999), "23595999");
  EXPECT_EQ(TimeString(400 * 360000 + 1), "400000001");  // hours take more digits
  EXPECT_EQ(TimeDisplay("0930"), "09:30:00:00");
  EXPECT_EQ(TimeDisplay(""), "00:00:00:00");
}

TEST(Calendar, DateTimeDifference) {
  int32_t da, ta, db, tb;
  ASSERT_TRUE(ParseDateTime("20000101", &da, &ta));
  ASSERT_TRUE(ParseDateTime("2000010202030450", &db, &tb));
  EXPECT_EQ(DifferenceText(da, ta, db, tb), "+000000102030450");
  EXPECT_EQ(DifferenceText(db, tb, da, ta), "-000000102030450");
  EXPECT_EQ(DifferenceText(da, ta, da, ta), "+000000000000000");
  // Across the whole range of valid dates the days still fit seven digits.
  int32_t dz, tz;
  ASSERT_TRUE(ParseDateTime("0001010100000001", &dz, &tz));
  ASSERT_TRUE(ParseDateTime("9999123123595999", &db, &tb));
  const std::string text = DifferenceText(db, tb, dz, tz);
  EXPECT_EQ(text[0], '-');
  EXPECT_EQ(text.substr(1, 7), std::to_string(db - dz));

  struct Bad {
    const char* text;
  } bad[] = {{"2000010"}, {"20000230"}, {"200001012400"}, {"200001011260"}, {"20000101 12"}};
  for (const auto& b : bad) EXPECT_FALSE(ParseDateTime(b.text, &da, &ta)) << b.text;
  // Only eight characters after the date belong to the time.
  ASSERT_TRUE(ParseDateTime("2000010112000000xyz", &da, &ta));
  EXPECT_EQ(ta, 12 * 360000);
}

TEST(Calendar, FormatRewriting) {
  struct Case {
    const char* format;
    const char* out;
  } cases[] = {
      {"jj.mm.aa", "25.12.01"},
      {"AAAAMMJJ", "20011225"},
      {"JJ/MM/AAAA", "25/12/2001"},
      {"Le jj/mm/aaaa.", "Le 25/12/2001."},
      {"aaa", "01a"},      // AA first, then a lone A
      {"AAAAA", "2001A"},  // AAAA before AA
      {"mJj", "m25"},
      {"", ""},
      {"xyz", "xyz"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDate("20011225", c.format), c.out) << c.format;
}

TEST(Calendar, ReadingDatesFromText) {
  struct Case {
    const char* text;
    const char* format;
    const char* out;
  } cases[] = {
      {"25/12/2001", "JJ/MM/AAAA", "20011225"},
      {"2001-12-25", "aaaa-mm-jj", "20011225"},
      {"2/3/2001", "JJ/MM/AAAA", "01/22/"},  // unchecked positions
      {"25/12", "JJ/MM/AAAA", "1225"},       // the year starts past the end
      {"25/12/20", "JJ/MM/AAAA", "201225"},  // cut at the end of the text
      {"25/12/2001", "JJ/MM", ""},           // a part missing from the format
      {"", "JJ/MM/AAAA", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadDate(c.text, c.format), c.out) << c.text;
}

}  // namespace
}  // namespace tvstd::date
