// Dates and times as the T-Langage exchanges them: 8-digit date strings
// (AAAAMMJJ), time strings of up to 8 digits (HHMMSSCC), day numbers counted
// from 1 January 1800 (day 1) and time values in hundredths of a second.
//
// Before the calendar switch (5 to 14 November 1582 do not exist) dates are
// Julian: every fourth year is a leap year and day numbers keep counting real
// days across the switch, so 4 and 15 November 1582 are consecutive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvstd::date {

struct Date {
  int year;
  int month;
  int day;
};

// Day number of 1 January of year 0 (Julian), the smallest day number with a
// date.
inline constexpr int32_t kFirstDayNumber = -657438;

bool IsLeapYear(int64_t year);

// Exactly eight digits forming a date of the calendar.
bool IsValidDate(std::string_view text);
// Digits only, at most the first eight looked at, hours < 24, minutes and
// seconds <= 59; the empty text is midnight.
bool IsValidTime(std::string_view text);

// The fields of an 8-digit string (no validity test beyond the digits).
Date ParseDate(std::string_view text);

// Day number of a date; nullopt outside year >= 0, month 1-12, day within the
// month. The skipped November days of 1582 are not rejected here.
std::optional<int32_t> DayNumber(int year, int month, int day);
// Date of a day number; nullopt below kFirstDayNumber.
std::optional<Date> DateOfDayNumber(int32_t n);

// 1 = Monday ... 7 = Sunday.
int Weekday(int32_t n);
// Week of the year: 0 for the days before the first Monday of a year that
// starts on Friday, Saturday or Sunday; never carried into a neighbouring
// year. nullopt when the day number has no date.
std::optional<int> WeekNumber(int32_t n);

// "%04d%02d%02d".
std::string DateString(const Date& d);

// Hundredths since midnight of a valid time string.
int32_t TimeValue(std::string_view text);
// "%02d%02d%02d%02d" of a time value v >= 0 (hours may take more digits).
std::string TimeString(int32_t v);
// "HH:MM:SS:CC" of a valid time string.
std::string TimeDisplay(std::string_view text);

// A date-time text: a valid date string followed by a valid time string made
// of the next eight characters at most (possibly none). Sets *days and *time on success.
bool ParseDateTime(std::string_view text, int32_t* days, int32_t* time);
// Signed difference B - A as "+DDDDDDDHHMMSSCC" (or "-...").
std::string DifferenceText(int32_t daysA, int32_t timeA, int32_t daysB, int32_t timeB);

// A valid date string written through a format where AAAA, AA, MM and JJ
// (any case) stand for the year, its last two digits, the month and the day;
// every other character is copied.
std::string FormatDate(std::string_view date, std::string_view format);
// An 8-character date string assembled from the positions that AAAA, MM and
// JJ take in the format (any case); empty when the format lacks one of them.
// The result is not checked.
std::string ReadDate(std::string_view text, std::string_view format);

}  // namespace tvstd::date
