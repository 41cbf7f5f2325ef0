// Calendar arithmetic behind the date and time functions.
#include "date/calendar.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>

namespace tvstd::date {
namespace {

// Days from 31 December of year 0 to 31 December 1799 in the proleptic
// Gregorian count; taking them off makes 1 January 1800 day 1.
constexpr int64_t kEpochShift = 657071;
constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Rounds down instead of toward zero: -1 by 4 gives -1, not 0. Year 0 needs this, as the year
// before it is -1.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// For a positive b the result lies in 0 to b - 1, even when a is negative.
int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

int MonthLength(int64_t year, int month) {
  return kMonthLength[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

// The last Julian day is 4 November 1582; the next day is 15 November.
bool IsJulian(int64_t y, int m, int d) {
  if (y != 1582) return y < 1582;
  return m < 11 || (m == 11 && d < 5);
}

// The ten dates dropped by the switch belong to neither calendar.
bool InSwitchGap(int64_t y, int m, int d) { return y == 1582 && m == 11 && d >= 5 && d <= 14; }

// Day number of a date with fields already in range.
int64_t RawDayNumber(int64_t y, int m, int d) {
  // p counts the full years before y. For 1 January 1800, p is 1799: 1 + 365 * 1799 - 657071 is
  // -435, and the Gregorian leap days 449 - 17 + 4 add 436, giving day 1.
  const int64_t p = y - 1;
  int64_t n = kDaysBefore[m - 1] + d + (m >= 3 && IsLeapYear(y) ? 1 : 0) + 365 * p - kEpochShift;
  if (IsJulian(y, m, d)) {
    // Julian leap years only; the two-day shift lines the Julian count up
    // with the Gregorian one so that the switch skips no day number.
    n += FloorDiv(p, 4) - 2;
  } else {
    n += p / 4 - p / 100 + p / 400;
  }
  return n;
}

int Digit(char c) { return c - '0'; }

bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Only the text is upper-cased, so token must be given in capitals. i must not exceed s.size(), or
// the unsigned subtraction wraps.
bool TokenAt(std::string_view s, size_t i, std::string_view token) {
  if (s.size() - i < token.size()) return false;
  for (size_t k = 0; k < token.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(s[i + k])) != token[k]) return false;
  return true;
}

}  // namespace

bool IsLeapYear(int64_t year) {
  if (year % 4 != 0) return false;
  // The century rule starts in 1583: 1500 is a leap year, 1700 is not.
  if (year < 1583) return true;
  return year % 100 != 0 || year % 400 == 0;
}

Date ParseDate(std::string_view t) {
  Date d{};
  // Reads eight characters unchecked, so the caller must make sure they exist and are digits.
  d.year = Digit(t[0]) * 1000 + Digit(t[1]) * 100 + Digit(t[2]) * 10 + Digit(t[3]);
  d.month = Digit(t[4]) * 10 + Digit(t[5]);
  d.day = Digit(t[6]) * 10 + Digit(t[7]);
  return d;
}

bool IsValidDate(std::string_view text) {
  // Must come first, because ParseDate relies on it.
  if (text.size() != 8 || !AllDigits(text)) return false;
  const Date d = ParseDate(text);
  // Year 0 is refused as text, although DayNumber accepts it.
  if (d.year == 0) return false;
  if (InSwitchGap(d.year, d.month, d.day)) return false;
  // The month must be in range before MonthLength uses it as an array index.
  if (d.month < 1 || d.month > 12) return false;
  return d.day >= 1 && d.day <= MonthLength(d.year, d.month);
}

bool IsValidTime(std::string_view text) {
  if (!AllDigits(text)) return false;
  char p[8];
  // Missing digits count as zeros on the right, so "093" is 09:30. Hundredths need no test, since
  // two digits cannot exceed 99.
  for (size_t i = 0; i < 8; ++i) p[i] = i < text.size() ? text[i] : '0';
  const int h = Digit(p[0]) * 10 + Digit(p[1]);
  const int m = Digit(p[2]) * 10 + Digit(p[3]);
  const int s = Digit(p[4]) * 10 + Digit(p[5]);
  return h < 24 && m <= 59 && s <= 59;
}

std::optional<int32_t> DayNumber(int year, int month, int day) {
  if (year < 0 || month < 1 || month > 12) return std::nullopt;
  if (day < 1 || day > MonthLength(year, month)) return std::nullopt;
  // The ten skipped days of November 1582 give nullopt as well.
  if (InSwitchGap(year, month, day)) return std::nullopt;
  return static_cast<int32_t>(RawDayNumber(year, month, day));
}

std::optional<Date> DateOfDayNumber(int32_t n) {
  if (n < kFirstDayNumber) return std::nullopt;
  // Start from an estimate by the mean year length and settle on the year
  // whose 1 January is the last one not after n.
  int64_t y = FloorDiv((static_cast<int64_t>(n) + kEpochShift) * 400, 146097) + 1;
  // For the smallest day number the estimate is -1. The two loops below then correct a year that
  // is too late or too early.
  if (y < 0) y = 0;
  while (RawDayNumber(y, 1, 1) > n) --y;
  while (RawDayNumber(y + 1, 1, 1) <= n) ++y;
  // Zero-based day of the year. In 1582, 307 is 4 November; 308 is raised to 318, which comes out
  // as 15 November.
  int64_t rest = n - RawDayNumber(y, 1, 1);
  // 1582 lost ten days: from the day after 4 November the count of days
  // since 1 January runs ten behind the calendar.
  if (y == 1582 && rest >= kDaysBefore[10] + 4) rest += 10;
  int m = 1;
  while (m < 12 && rest >= MonthLength(y, m)) rest -= MonthLength(y, m++);
  return Date{static_cast<int>(y), m, static_cast<int>(rest + 1)};
}

int Weekday(int32_t n) {
  // The shifted count is a multiple of 7 on Sundays. Day 1 gives 657072, remainder 3, a Wednesday.
  const int64_t r = FloorMod(static_cast<int64_t>(n) + kEpochShift, 7);
  return r == 0 ? 7 : static_cast<int>(r);
}

std::optional<int> WeekNumber(int32_t n) {
  const auto d = DateOfDayNumber(n);
  if (!d) return std::nullopt;
  const int64_t first = RawDayNumber(d->year, 1, 1);
  const int w = Weekday(static_cast<int32_t>(first));
  const int64_t k = n - first;
  // When 1 January is a Friday, firstMonday is 3: 1 to 3 January are week 0 and 4 January opens
  // week 1.
  if (w >= 5) {
    const int64_t firstMonday = 8 - w;
    return k >= firstMonday ? static_cast<int>((k - firstMonday) / 7 + 1) : 0;
  }
  // Here the week holding 1 January is week 1. Adding w - 1 counts from that week's Monday: with a
  // Wednesday start, k = 4 (Sunday) gives 1 and k = 5 gives 2.
  return static_cast<int>((k + w - 1) / 7 + 1);
}

std::string DateString(const Date& d) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
  return buf;
}

int32_t TimeValue(std::string_view text) {
  char p[8];
  // Pads like IsValidTime, so both read a short text the same way: "12" is noon, 4320000.
  for (size_t i = 0; i < 8; ++i) p[i] = i < text.size() ? text[i] : '0';
  return (Digit(p[0]) * 10 + Digit(p[1])) * 360000 + (Digit(p[2]) * 10 + Digit(p[3])) * 6000 +
         (Digit(p[4]) * 10 + Digit(p[5])) * 100 + Digit(p[6]) * 10 + Digit(p[7]);
}

std::string TimeString(int32_t v) {
  char buf[40];
  // Hours are not reduced modulo 24. 8639999 gives "23595999".
  std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d", static_cast<int>(v / 360000),
                static_cast<int>((v % 360000) / 6000), static_cast<int>((v % 6000) / 100),
                static_cast<int>(v % 100));
  return buf;
}

std::string TimeDisplay(std::string_view text) {
  // The round trip through the value pads a short text to eight digits, so the fixed cuts below
  // exist: "0930" becomes "09:30:00:00".
  const std::string t = TimeString(TimeValue(text));
  return t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 2) + ":" + t.substr(6, 2);
}

bool ParseDateTime(std::string_view text, int32_t* days, int32_t* time) {
  // Guards the substr calls, which throw when they start past the end. With exactly eight
  // characters the time part is empty and means midnight.
  if (text.size() < 8) return false;
  // The time part is what follows the date, up to eight characters.
  const std::string_view datePart = text.substr(0, 8), timePart = text.substr(8, 8);
  // The outputs are written only after every test has passed, so a failure leaves them untouched.
  if (!IsValidDate(datePart) || !IsValidTime(timePart)) return false;
  const Date d = ParseDate(datePart);
  const auto n = DayNumber(d.year, d.month, d.day);
  if (!n) return false;
  *days = *n;
  *time = TimeValue(timePart);
  return true;
}

std::string DifferenceText(int32_t daysA, int32_t timeA, int32_t daysB, int32_t timeB) {
  // Whole hundredths: the range of valid date-times stays far inside what an
  // 8-byte real holds exactly, so integer arithmetic gives the same digits.
  const int64_t a = static_cast<int64_t>(daysA) * 8640000 + timeA;
  const int64_t b = static_cast<int64_t>(daysB) * 8640000 + timeB;
  // From day 1 at 23:00 to day 2 at 01:00 the difference is 720000 hundredths, written
  // "+000000002000000".
  const int64_t diff = b - a;
  // The sign is taken off first so that each field below is non-negative; equal moments get "+".
  const char* sign = diff < 0 ? "-" : "+";
  int64_t rest = diff < 0 ? -diff : diff;
  const int64_t dd = rest / 8640000;
  rest %= 8640000;
  const int64_t hh = rest / 360000;
  rest %= 360000;
  const int64_t mm = rest / 6000;
  rest %= 6000;
  const int64_t ss = rest / 100, cc = rest % 100;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%07" PRId64 "%02" PRId64 "%02" PRId64 "%02" PRId64 "%02" PRId64,
                sign, dd, hh, mm, ss, cc);
  return buf;
}

std::string FormatDate(std::string_view date, std::string_view format) {
  std::string out;
  out.reserve(format.size());
  size_t i = 0;
  while (i < format.size()) {
    // The four-letter token must be tried before "AA", which would otherwise match it twice and
    // write the short year two times. "20240315" through "JJ/MM/AA" gives "15/03/24".
    if (TokenAt(format, i, "AAAA")) {
      out.append(date.substr(0, 4));
      i += 4;
    } else if (TokenAt(format, i, "AA")) {
      out.append(date.substr(2, 2));
      i += 2;
    } else if (TokenAt(format, i, "MM")) {
      out.append(date.substr(4, 2));
      i += 2;
    } else if (TokenAt(format, i, "JJ")) {
      out.append(date.substr(6, 2));
      i += 2;
    } else {
      // A single A, M or J is not a token and is copied like any other character.
      out.push_back(format[i++]);
    }
  }
  return out;
}

std::string ReadDate(std::string_view text, std::string_view format) {
  if (text.empty()) return {};
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t yearAt = kNone, monthAt = kNone, dayAt = kNone;
  size_t i = 0, t = 0;
  // i and t advance together, so a token's place in the format is its place in the text. A
  // repeated token keeps its last place, and a two-letter year is passed over as plain characters.
  while (i < format.size()) {
    if (TokenAt(format, i, "AAAA")) {
      yearAt = t;
      i += 4;
      t += 4;
    } else if (TokenAt(format, i, "MM")) {
      monthAt = t;
      i += 2;
      t += 2;
    } else if (TokenAt(format, i, "JJ")) {
      dayAt = t;
      i += 2;
      t += 2;
    } else {
      ++i;
      ++t;
    }
  }
  if (yearAt == kNone || monthAt == kNone || dayAt == kNone) return {};
  // A text shorter than the format gives short or empty pieces instead of an exception, so the
  // result may have fewer than eight characters.
  auto piece = [&](size_t at, size_t n) {
    return at >= text.size() ? std::string_view{} : text.substr(at, n);
  };
  std::string out;
  // Pieces are joined in year, month, day order whatever the format's order: "15/03/2024" read
  // through "JJ/MM/AAAA" gives "20240315".
  out.append(piece(yearAt, 4));
  out.append(piece(monthAt, 2));
  out.append(piece(dayAt, 2));
  return out;
}

}  // namespace tvstd::date
