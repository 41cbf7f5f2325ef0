/*
 * Drives the date and time routines the way a host does: each test fills a CallFrame with an
 * overload, a result type and arguments, calls the routine, then reads back the answer, the result
 * and the error id. Tables of cases cover strings, numbers and errors, and a return of 1 or 0
 * tells success from failure apart from the value itself. The last tests read and set the clock,
 * whose offset outlives a single frame, so the setting test puts date and time back before it
 * ends.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "date/calendar.h"
#include "date/clock.h"
#include "frame/routines.h"
#include "support/call_frame.h"

namespace {

using tvstd::testing::Arg;
using tvstd::testing::CallFrame;

// Gives tables a readable date where a routine wants a day number, so Day("18000101") stands for
// 1. The result of DayNumber is dereferenced unchecked, so s must name a date that has a number.
int32_t Day(const char* s) {
  const auto d = tvstd::date::ParseDate(s);
  return *tvstd::date::DayNumber(d.year, d.month, d.day);
}

// One call with a string result. The language comes last with a default of 0, so only the rows
// that want English (1) have to give it.
struct StringCase {
  const char* name;
  TvRoutine routine;
  int overload;
  std::vector<Arg> args;
  std::string expected;
  uint16_t language = 0;
};

// Overload 1 of EntierVersDate picks a part of the date by its selector, and an unknown or empty
// selector gives the whole date. Times count hundredths of a second: 4530050 is 45300.50 s, which
// is 12:35:00.50. ChaineVersDate cuts at fixed columns without checking, so "2/3/2001" yields "01"
// from the year columns, "/2" from the month and "2/" from the day. The date and time difference
// is a sign, seven digits of days, then the time: 1 day and 02:03:04.50.
TEST(DateRoutines, StringResults) {
  const StringCase cases[] = {
      {"EntierVersDate", DATE_bEntierVersDate, 0, {1}, "18000101"},
      {"EntierVersDate j", DATE_bEntierVersDate, 1, {1, std::string("jour")}, "01"},
      {"EntierVersDate A", DATE_bEntierVersDate, 1, {Day("20011225"), std::string("A")}, "2001"},
      {"EntierVersDate m", DATE_bEntierVersDate, 1, {Day("20011225"), std::string("m")}, "12"},
      {"EntierVersDate other", DATE_bEntierVersDate, 1, {1, std::string("x")}, "18000101"},
      {"EntierVersDate empty sel", DATE_bEntierVersDate, 1, {1, std::string()}, "18000101"},
      {"EntierVersHeure", DATE_bEntierVersHeure, 0, {4530050}, "12350050"},
      {"HeureVersChaine", DATE_bHeureVersChaine, 0, {std::string("0930")}, "09:30:00:00"},
      {"DateVersChaine", DATE_bDateVersChaine, 0, {std::string("20011225")}, "25/12/2001"},
      {"DateVersChaine empty", DATE_bDateVersChaine, 0, {std::string()}, ""},
      {"DateVersChaine fmt",
       DATE_bDateVersChaine,
       1,
       {std::string("20011225"), std::string("jj.mm.aa")},
       "25.12.01"},
      {"DateVersChaine same",
       DATE_bDateVersChaine,
       1,
       {std::string("20011225"), std::string("AAAAMMJJ")},
       "20011225"},
      {"DateVersChaine fmt empty", DATE_bDateVersChaine, 1, {std::string(), std::string("JJ")}, ""},
      {"ChaineVersDate", DATE_bChaineVersDate, 0, {std::string("25/12/2001")}, "20011225"},
      {"ChaineVersDate unchecked", DATE_bChaineVersDate, 0, {std::string("2/3/2001")}, "01/22/"},
      {"ChaineVersDate fmt",
       DATE_bChaineVersDate,
       1,
       {std::string("2001.12.25"), std::string("aaaa.mm.jj")},
       "20011225"},
      {"DateHeureDifference",
       DATE_bDateHeureDifference,
       0,
       {std::string("20000101"), std::string("2000010202030450")},
       "+000000102030450"},
      {"JourEnLettre fr", DATE_bEntierVersJourEnLettre, 0, {1}, "Mercredi"},
      {"JourEnLettre en", DATE_bEntierVersJourEnLettre, 0, {1}, "Wednesday", 1},
      {"JourEnLettre Sunday", DATE_bEntierVersJourEnLettre, 0, {Day("20060101")}, "Dimanche"},
      {"JourEnLettre Saturday", DATE_bEntierVersJourEnLettre, 0, {Day("20000101")}, "Saturday", 1},
      {"MoisEnLettre fr", DATE_bEntierVersMoisEnLettre, 0, {Day("20010815")}, "Ao\xFBt"},
      {"MoisEnLettre en", DATE_bEntierVersMoisEnLettre, 0, {Day("20011225")}, "December", 1},
      {"MoisEnLettre Jan", DATE_bEntierVersMoisEnLettre, 0, {1}, "Janvier"},
  };
  // Every row gets a frame of its own, so no result or error of one call can be taken for that of
  // the next.
  for (const auto& c : cases) {
    CallFrame f(c.overload, TV_R_STRING);
    f.Language(c.language);
    f.Args(c.args);
    // The checks in this loop are EXPECT, so one bad row does not hide the rows after it, and the
    // name tells which row failed.
    EXPECT_EQ(f.Call(c.routine), 1) << c.name;
    EXPECT_EQ(f.ResultType(), TV_R_STRING) << c.name;
    EXPECT_EQ(f.String(), c.expected) << c.name;
    EXPECT_TRUE(f.Terminated()) << c.name;
  }
}

// One call of overload 0 with a numeric result. The declared result type is part of the row
// because it decides how the result is read back.
struct NumberCase {
  const char* name;
  TvRoutine routine;
  uint8_t resultType;
  std::vector<Arg> args;
  int32_t expected;
};

// Day 1, 1 January 1800, is a Wednesday and gives 3; day 0 is the Tuesday before it. 1 January
// 2000 lies 200 * 365 + 48 leap days later, hence 73049. Weeks start on Monday and days before the
// first Monday are in week 0, so Saturday 1 January 2000 gives 0 and the 3rd gives 1. The calendar
// goes from 4 to 15 November 1582, so these two are one day apart and the 10th is not valid.
TEST(DateRoutines, NumberResults) {
  const NumberCase cases[] = {
      {"EntierVersJour", DATE_bEntierVersJour, TV_R_SHORT, {1}, 3},
      {"EntierVersJour 0", DATE_bEntierVersJour, TV_R_SHORT, {0}, 2},
      {"HeureVersEntier", DATE_bHeureVersEntier, TV_R_LONG, {std::string("1230")}, 4500000},
      {"DateVersEntier", DATE_bDateVersEntier, TV_R_LONG, {std::string("20000101")}, 73049},
      {"DateValide yes", DATE_bDateValide, TV_R_BOOL, {std::string("20000229")}, 1},
      {"DateValide no", DATE_bDateValide, TV_R_BOOL, {std::string("19000229")}, 0},
      {"DateValide gap", DATE_bDateValide, TV_R_BOOL, {std::string("15821110")}, 0},
      {"NumeroDeSemaine", DATE_bNumeroDeSemaine, TV_R_LONG, {std::string("20000101")}, 0},
      {"NumeroDeSemaine 53", DATE_bNumeroDeSemaine, TV_R_LONG, {std::string("20011231")}, 53},
      {"EntierVersNumero", DATE_bEntierVersNumeroDeSemaine, TV_R_LONG, {Day("20000103")}, 1},
      {"HeureValide no", DATE_bHeureValide, TV_R_SHORT, {std::string("2360")}, 0},
      {"HeureValide yes", DATE_bHeureValide, TV_R_SHORT, {std::string("235959")}, 1},
      {"DateDifference",
       DATE_bDateDifference,
       TV_R_LONG,
       {std::string("20000101"), std::string("20000301")},
       60},
      {"DateDifference swapped",
       DATE_bDateDifference,
       TV_R_LONG,
       {std::string("20000301"), std::string("20000101")},
       -60},
      {"DateDifference switch",
       DATE_bDateDifference,
       TV_R_LONG,
       {std::string("15821104"), std::string("15821115")},
       1},
      {"HeureDifference",
       DATE_bHeureDifference,
       TV_R_LONG,
       {std::string("1230"), std::string("12")},
       -180000},
  };
  for (const auto& c : cases) {
    CallFrame f(0, c.resultType);
    f.Args(c.args);
    // A validity routine that answers no has still succeeded: the call returns 1 and the 0 is in
    // the result.
    EXPECT_EQ(f.Call(c.routine), 1) << c.name;
    // This one is an ASSERT because the next line chooses the width to read by the type; with
    // another type the value would mean nothing.
    ASSERT_EQ(f.ResultType(), c.resultType) << c.name;
    // Boolean results are read through Short() like the 16-bit ones; only TV_R_LONG takes the wide
    // read.
    const int32_t got = c.resultType == TV_R_LONG ? f.Long() : f.Short();
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// One call that must fail, with the message id it must leave in the frame.
struct ErrorCase {
  const char* name;
  TvRoutine routine;
  int overload;
  std::vector<Arg> args;
  uint32_t id;
};

// Bad dates report 1 and bad times 2, but DateHeureDifference reports 110 whichever half is wrong.
// The inputs fail in different ways: a digit missing, a blank inside, a day the month lacks, or
// minute 60.
TEST(DateRoutines, Errors) {
  // The day before the first one the calendar can number, so turning it back into a date has to
  // fail.
  const int32_t noDate = tvstd::date::kFirstDayNumber - 1;
  const ErrorCase cases[] = {
      {"EntierVersHeure", DATE_bEntierVersHeure, 0, {-1}, 79},
      {"HeureVersEntier", DATE_bHeureVersEntier, 0, {std::string("2400")}, 2},
      {"HeureVersChaine", DATE_bHeureVersChaine, 0, {std::string("1260")}, 2},
      {"DateVersEntier", DATE_bDateVersEntier, 0, {std::string("2001010")}, 1},
      {"DateVersChaine", DATE_bDateVersChaine, 0, {std::string("20010230")}, 1},
      {"DateVersChaine fmt", DATE_bDateVersChaine, 1, {std::string("x"), std::string("JJ")}, 1},
      {"NumeroDeSemaine", DATE_bNumeroDeSemaine, 0, {std::string("2001 101")}, 1},
      {"DateDifference", DATE_bDateDifference, 0, {std::string("20000101"), std::string("")}, 1},
      {"HeureDifference", DATE_bHeureDifference, 0, {std::string("12"), std::string("2400")}, 2},
      {"DateHeureDifference",
       DATE_bDateHeureDifference,
       0,
       {std::string("20000101"), std::string("200001011260")},
       110},
      {"DateHeureDifference short",
       DATE_bDateHeureDifference,
       0,
       {std::string("2000010"), std::string("20000101")},
       110},
      {"EntierVersDate none", DATE_bEntierVersDate, 0, {noDate}, 1},
      {"MoisEnLettre none", DATE_bEntierVersMoisEnLettre, 0, {noDate}, 1},
      {"EntierVersNumero none", DATE_bEntierVersNumeroDeSemaine, 0, {noDate}, 1},
  };
  for (const auto& c : cases) {
    CallFrame f(c.overload);
    f.Args(c.args);
    EXPECT_EQ(f.Call(c.routine), 0) << c.name;
    EXPECT_EQ(f.ErrorId(), c.id) << c.name;
  }
  // The same kind of failure in English: month 13 is refused, and the message text has to follow
  // the frame's language.
  CallFrame f(0);
  f.Language(1).Str("20011301");
  EXPECT_EQ(f.Call(DATE_bDateVersEntier), 0);
  EXPECT_EQ(f.ErrorText(), "Invalid Date");
}

// An overload the routine does not know is told apart from bad input: the answer is 0, but no
// message is set and the result stays empty. The rows try numbers just above the known ones and,
// for HeureSys, one below zero.
TEST(DateRoutines, UnknownOverloadsAnswerZeroWithoutMessage) {
  const struct {
    TvRoutine routine;
    int overload;
  } cases[] = {
      {DATE_bDateSys, 2},        {DATE_bHeureSys, -1},           {DATE_bEntierVersDate, 2},
      {DATE_bEntierVersJour, 1}, {DATE_bDateVersChaine, 2},      {DATE_bChaineVersDate, 2},
      {DATE_bDateDifference, 1}, {DATE_bDateHeureDifference, 1}, {DATE_bEntierVersMoisEnLettre, 1}};
  for (const auto& c : cases) {
    CallFrame f(c.overload);
    f.Str("20000101").Str("20000101");
    EXPECT_EQ(f.Call(c.routine), 0);
    EXPECT_EQ(f.ErrorId(), 0u);
    EXPECT_EQ(f.ResultLength(), 0u);
  }
}

// A name longer than the result room is cut and the call still succeeds: with a capacity of 3,
// "Mercredi" becomes "Mer". The terminator comes on top of those three characters.
TEST(DateRoutines, NamesAreCutToTheResultCapacity) {
  CallFrame f(0, TV_R_STRING, 3);
  f.Int(1);
  ASSERT_EQ(f.Call(DATE_bEntierVersJourEnLettre), 1);
  EXPECT_EQ(f.String(), "Mer");
  EXPECT_TRUE(f.Terminated());
}

// The current date and time differ on each run, so only their form is checked: both must be valid,
// and the time must have all 8 digits, down to the hundredths.
TEST(DateRoutines, ReadingTheClock) {
  CallFrame d(0, TV_R_STRING);
  ASSERT_EQ(d.Call(DATE_bDateSys), 1);
  EXPECT_TRUE(tvstd::date::IsValidDate(d.String())) << d.String();
  CallFrame t(0, TV_R_STRING);
  ASSERT_EQ(t.Call(DATE_bHeureSys), 1);
  EXPECT_EQ(t.String().size(), 8u);
  EXPECT_TRUE(tvstd::date::IsValidTime(t.String())) << t.String();
}

// Overload 0 reads the clock and overload 1 sets it. The steps build on each other: the date set
// first must still stand after the time has been set.
TEST(DateRoutines, SettingTheClockIsSeenByLaterReads) {
  if (!tvstd::date::ClockSettingIsLocal()) GTEST_SKIP() << "would set the system clock";
  // Read before anything is set, since the restore at the end needs the true date.
  const std::string today = [] {
    CallFrame f(0, TV_R_STRING);
    f.Call(DATE_bDateSys);
    return f.String();
  }();

  // 30 February is refused with the date error, before any valid setting has been made.
  CallFrame bad(1, TV_R_NONE);
  bad.Bytes("20990230");
  EXPECT_EQ(bad.Call(DATE_bDateSys), 0);
  EXPECT_EQ(bad.ErrorId(), 1u);

  // The host may or may not count the terminator in the size.
  CallFrame set(1, TV_R_NONE);
  set.Bytes("20991231", 9);
  EXPECT_EQ(set.Call(DATE_bDateSys), 1);
  CallFrame get(0, TV_R_STRING);
  ASSERT_EQ(get.Call(DATE_bDateSys), 1);
  EXPECT_EQ(get.String(), "20991231");

  CallFrame badTime(1, TV_R_NONE);
  badTime.Bytes("2500");
  EXPECT_EQ(badTime.Call(DATE_bHeureSys), 0);
  EXPECT_EQ(badTime.ErrorId(), 2u);
  CallFrame setTime(1, TV_R_NONE);
  setTime.Bytes("1230");
  EXPECT_EQ(setTime.Call(DATE_bHeureSys), 1);
  CallFrame getTime(0, TV_R_STRING);
  ASSERT_EQ(getTime.Call(DATE_bHeureSys), 1);
  // Only hours and minutes are compared, because the clock runs on between setting and reading.
  EXPECT_EQ(getTime.String().substr(0, 4), "1230");
  // Setting the time must not bring the date back to today.
  CallFrame still(0, TV_R_STRING);
  still.Call(DATE_bDateSys);
  EXPECT_EQ(still.String(), "20991231");

  // The date goes back through the routine and the time from std::time, which still gives the
  // machine's own time because the setting is local here. Without this, later tests in the same
  // process would read the year 2099.
  CallFrame restore(1, TV_R_NONE);
  restore.Bytes(today);
  restore.Call(DATE_bDateSys);
  const std::time_t now = std::time(nullptr);
  const std::tm real = *std::localtime(&now);
  tvstd::date::ClockSetTime(real.tm_hour, real.tm_min, real.tm_sec, 0);
}

// A difference stored into a result of another declared type is refused by the
// setter, and the routine must pass that refusal on instead of claiming success.
TEST(DateRoutines, DifferencesAnswerWhatTheSetterAnswers) {
  // Times are in hundredths, so from 12:30 to 12:30:01.50 makes 150.
  const struct {
    const char* name;
    TvRoutine routine;
    const char* a;
    const char* b;
    int32_t expected;
  } cases[] = {
      {"DateDifference", DATE_bDateDifference, "20000101", "20000301", 60},
      {"HeureDifference", DATE_bHeureDifference, "1230", "12300150", 150},
  };
  for (const auto& c : cases) {
    // The same arguments succeed first with a long result, so the refusal below can come only from
    // the declared type.
    CallFrame ok(0, TV_R_LONG);
    ok.Str(c.a).Str(c.b);
    EXPECT_EQ(ok.Call(c.routine), 1) << c.name;
    EXPECT_EQ(ok.Long(), c.expected) << c.name;

    CallFrame refused(0, TV_R_STRING);
    refused.Str(c.a).Str(c.b);
    EXPECT_EQ(refused.Call(c.routine), 0) << c.name;
    EXPECT_EQ(refused.ResultLength(), 0u) << c.name;
    // The refusal is silent: the answer is 0 and the result empty, but no message id is set.
    EXPECT_EQ(refused.ErrorId(), 0u) << c.name;
  }
}

}  // namespace
