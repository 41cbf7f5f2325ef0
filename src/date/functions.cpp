// Exported date and time routines: argument reading, the calendar engine, and
// the result or error each function documents.
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "date/calendar.h"
#include "date/clock.h"
#include "frame/context.h"
#include "frame/message_ids.h"
#include "frame/messages.h"
#include "frame/routine.h"

using namespace tvstd;
using namespace tvstd::msg;
namespace dt = tvstd::date;

namespace {

// The view is measured up to the first NUL and copies nothing, so it is only good while the host's
// argument stays in place.
std::string_view ArgText(const TvCallContext* ctx, int i) { return CtxArgString(ctx, i); }

// A text passed with its byte count: the count bounds it and a NUL ends it,
// whether or not the host counted the terminator.
std::string_view ArgBytesText(const TvCallContext* ctx, int i) {
  std::string_view b = CtxArgBytes(ctx, i);
  const size_t nul = b.find('\0');
  // A count of 8 or 9 for "20240131" plus its NUL gives the same eight characters, which matters
  // because IsValidDate wants exactly eight.
  return nul == std::string_view::npos ? b : b.substr(0, nul);
}

// Call it only after IsValidDate has accepted the text: ParseDate does not test the fields, and an
// empty result from DayNumber is passed on for the caller to handle.
std::optional<int32_t> DayNumberOf(std::string_view validDate) {
  const dt::Date d = dt::ParseDate(validDate);
  return dt::DayNumber(d.year, d.month, d.day);
}

// A message in the instance's language written into the result buffer, cut to
// its capacity.
int SetMessageResult(TvCallContext* ctx, int id) {
  char work[kMessageWorkSize];
  LoadMessage(CtxInstance(ctx), CtxStringModule(ctx), work, sizeof work, id);
  const ResultBuffer out = CtxResultBuffer(ctx);
  size_t n = std::strlen(work);
  if (n > out.capacity) n = out.capacity;
  std::memcpy(out.data, work, n);
  out.data[n] = '\0';
  return CtxSetStringLength(ctx, static_cast<uint32_t>(n));
}

}  // namespace

// DateSys / DateSys
TVSTD_ROUTINE(DATE_bDateSys) {
  // Without an argument the routine reads the clock; with one it sets it.
  if (CtxOverload(ctx) == 0) {
    const dt::LocalTime now = dt::ClockNow();
    return CtxSetString(ctx, dt::DateString({now.year, now.month, now.day}));
  }
  const std::string_view text = ArgBytesText(ctx, 1);
  // Tested before the clock is touched, so a refused text leaves the date as it was.
  if (!dt::IsValidDate(text)) return ReportError(ctx, kInvalidDate);
  const dt::Date d = dt::ParseDate(text);
  dt::ClockSetDate(d.year, d.month, d.day);
  return 1;
}

// HeureSys / TimeSys
TVSTD_ROUTINE(DATE_bHeureSys) {
  if (CtxOverload(ctx) == 0) {
    const dt::LocalTime now = dt::ClockNow();
    // Hundredths since midnight; the last digit of the milliseconds is dropped. 13:05:09.870 gives
    // 4680000 + 30000 + 900 + 87 = 4710987, which TimeString writes as "13050987".
    const int32_t v =
        now.hour * 360000 + now.minute * 6000 + now.second * 100 + now.millisecond / 10;
    return CtxSetString(ctx, dt::TimeString(v));
  }
  const std::string_view text = ArgBytesText(ctx, 1);
  if (!dt::IsValidTime(text)) return ReportError(ctx, kInvalidTime);
  const int32_t v = dt::TimeValue(text);
  // The reverse split: 4710987 gives 13 h, 5 min, 9 s and 87 hundredths, passed as 870 ms. An
  // empty text is valid and sets midnight.
  dt::ClockSetTime(v / 360000, (v % 360000) / 6000, (v % 6000) / 100, (v % 100) * 10);
  return 1;
}

// EntierVersDate / IntegerToDate
TVSTD_ROUTINE(DATE_bEntierVersDate) {
  const auto d = dt::DateOfDayNumber(CtxArgInt(ctx, 1));
  if (!d) return ReportError(ctx, kInvalidDate);
  const std::string whole = dt::DateString(*d);
  if (CtxOverload(ctx) == 1) {
    // Only the first character selects the part. An empty string or any other letter falls through
    // to the whole date.
    switch (CtxArgString(ctx, 2)[0]) {
      case 'A':
      // Parts are cut from the end because %04d is only a minimum width: a year past 9999 makes
      // the string longer, and "123450607" must still give "12345", "06" and "07".
      case 'a': return CtxSetString(ctx, whole.substr(0, whole.size() - 4));
      case 'M':
      case 'm': return CtxSetString(ctx, whole.substr(whole.size() - 4, 2));
      case 'J':
      case 'j': return CtxSetString(ctx, whole.substr(whole.size() - 2));
      default: break;
    }
  }
  return CtxSetString(ctx, whole);
}

// EntierVersJour / IntegerToDay
TVSTD_ROUTINE(DATE_bEntierVersJour) {
  // No test against kFirstDayNumber here: a number too low to have a date is not refused, unlike
  // in EntierVersDate.
  return CtxSetShort(ctx, static_cast<int16_t>(dt::Weekday(CtxArgInt(ctx, 1))));
}

// EntierVersHeure / IntegerToTime
TVSTD_ROUTINE(DATE_bEntierVersHeure) {
  const int32_t v = CtxArgInt(ctx, 1);
  // TimeString requires v >= 0. There is no upper limit: 36000000, a hundred hours, gives
  // "100000000".
  if (v < 0) return ReportError(ctx, kNegativeParameter);
  return CtxSetString(ctx, dt::TimeString(v));
}

// HeureVersEntier / TimeToInteger
TVSTD_ROUTINE(DATE_bHeureVersEntier) {
  const std::string_view text = ArgText(ctx, 1);
  if (!dt::IsValidTime(text)) return ReportError(ctx, kInvalidTime);
  return CtxSetLong(ctx, dt::TimeValue(text));
}

// HeureVersChaine / TimeToString
TVSTD_ROUTINE(DATE_bHeureVersChaine) {
  const std::string_view text = ArgText(ctx, 1);
  if (!dt::IsValidTime(text)) return ReportError(ctx, kInvalidTime);
  return CtxSetString(ctx, dt::TimeDisplay(text));
}

// DateVersEntier / DateToInteger
TVSTD_ROUTINE(DATE_bDateVersEntier) {
  const std::string_view text = ArgText(ctx, 1);
  if (!dt::IsValidDate(text)) return ReportError(ctx, kInvalidDate);
  const auto n = DayNumberOf(text);
  // 0 is the fallback when DayNumber has no answer; no error is raised at this point.
  return CtxSetLong(ctx, n ? *n : 0);
}

// DateVersChaine / DateToString
TVSTD_ROUTINE(DATE_bDateVersChaine) {
  const std::string_view text = ArgText(ctx, 1);
  // An empty date is let through as an empty result; it has to come before IsValidDate, which
  // would refuse it.
  if (text.empty()) return CtxSetString(ctx, "");
  if (!dt::IsValidDate(text)) return ReportError(ctx, kInvalidDate);
  std::string out;
  try {
    // With no format given, "20240131" becomes "31/01/2024".
    if (CtxOverload(ctx) == 0) {
      // Day/month/year: the same digits the date string holds.
      out.append(text.substr(6, 2)).append("/").append(text.substr(4, 2)).append("/");
      out.append(text.substr(0, 4));
    } else {
      out = dt::FormatDate(text, ArgText(ctx, 2));
    }
  } catch (const std::exception&) {
    out.clear();  // no room for the work buffer: the empty string
  }
  return CtxSetString(ctx, out);
}

// DateValide / DateValid
TVSTD_ROUTINE(DATE_bDateValide) {
  // An invalid date is an answer here, not an error.
  return CtxSetBool(ctx, dt::IsValidDate(ArgText(ctx, 1)) ? 1 : 0);
}

// NuméroDeSemaine / WeekNumber
TVSTD_ROUTINE(DATE_bNumeroDeSemaine) {
  const std::string_view text = ArgText(ctx, 1);
  if (!dt::IsValidDate(text)) return ReportError(ctx, kInvalidDate);
  const auto n = DayNumberOf(text);
  const auto w = n ? dt::WeekNumber(*n) : std::nullopt;
  // 0 is also a real week number: 1 January 2021 was a Friday, so 1 to 3 January 2021 fall in week
  // 0.
  return CtxSetLong(ctx, w ? *w : 0);
}

// EntierVersJourEnLettre / IntegerToDayInAlpha
TVSTD_ROUTINE(DATE_bEntierVersJourEnLettre) {
  // Weekday 7 (Sunday) is the first name of the table.
  return SetMessageResult(ctx, kFirstDayName + dt::Weekday(CtxArgInt(ctx, 1)) % 7);
}

// EntierVersNuméroDeSemaine / IntegerToWeekNumber
TVSTD_ROUTINE(DATE_bEntierVersNumeroDeSemaine) {
  const auto w = dt::WeekNumber(CtxArgInt(ctx, 1));
  // Here a day number below kFirstDayNumber raises the error, where NuméroDeSemaine falls back to
  // 0.
  if (!w) return ReportError(ctx, kInvalidDate);
  return CtxSetLong(ctx, *w);
}

// EntierVersMoisEnLettre / IntegerToMonthInAlpha
TVSTD_ROUTINE(DATE_bEntierVersMoisEnLettre) {
  const auto d = dt::DateOfDayNumber(CtxArgInt(ctx, 1));
  if (!d) return ReportError(ctx, kInvalidDate);
  // The month names have consecutive message ids, so January adds 0 and December 11.
  return SetMessageResult(ctx, kFirstMonthName + d->month - 1);
}

// HeureValide / TimeValid
TVSTD_ROUTINE(DATE_bHeureValide) {
  // An empty text answers 1, since it counts as midnight.
  return CtxSetShort(ctx, dt::IsValidTime(ArgText(ctx, 1)) ? 1 : 0);
}

// DateDifférence / DateDifference
TVSTD_ROUTINE(DATE_bDateDifference) {
  const std::string_view a = ArgText(ctx, 1), b = ArgText(ctx, 2);
  if (!dt::IsValidDate(a) || !dt::IsValidDate(b)) return ReportError(ctx, kInvalidDate);
  const auto na = DayNumberOf(a), nb = DayNumberOf(b);
  if (!na || !nb) {
    CtxSetLong(ctx, 0);
    return 1;
  }
  // Second minus first, negative when the second date is earlier: "20240228" then "20240301" gives
  // 2.
  return CtxSetLong(ctx, *nb - *na);
}

// HeureDifférence / TimeDifference
TVSTD_ROUTINE(DATE_bHeureDifference) {
  const std::string_view a = ArgText(ctx, 1), b = ArgText(ctx, 2);
  if (!dt::IsValidTime(a) || !dt::IsValidTime(b)) return ReportError(ctx, kInvalidTime);
  // Nothing wraps at midnight: "23000000" then "01000000" gives 360000 - 8280000 = -7920000.
  return CtxSetLong(ctx, dt::TimeValue(b) - dt::TimeValue(a));
}

// DateHeureDifférence / DateTimeDifference
TVSTD_ROUTINE(DATE_bDateHeureDifference) {
  int32_t da = 0, ta = 0, db = 0, tb = 0;
  // The day and time values are used only once both texts have parsed. A date with no time after
  // it is accepted as midnight.
  if (!dt::ParseDateTime(ArgText(ctx, 1), &da, &ta) ||
      !dt::ParseDateTime(ArgText(ctx, 2), &db, &tb))
    return ReportError(ctx, kInvalidDateTime);
  return CtxSetString(ctx, dt::DifferenceText(da, ta, db, tb));
}

// ChaineVersDate / StringToDate
TVSTD_ROUTINE(DATE_bChaineVersDate) {
  const std::string_view format = CtxOverload(ctx) == 1 ? ArgText(ctx, 2) : "JJ/MM/AAAA";
  // Characters are picked by position, so "31/01/2024" gives "20240131". The outcome is not
  // validated: "99/99/2024" gives "20249999" without an error, and a format lacking the year,
  // month or day gives an empty string.
  return CtxSetString(ctx, dt::ReadDate(ArgText(ctx, 1), format));
}
