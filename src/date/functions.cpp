// Exported date and time routines: argument reading, the calendar engine, and
// the result or error each function documents.
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "date/calendar.h"
#include "date/clock.h"
#include "frame/context.h"
#include "frame/messages.h"
#include "frame/routines.h"

using namespace tvstd;
namespace dt = tvstd::date;

namespace {

// The four error numbers go to ReportError. The two name numbers are table bases: a weekday or
// month offset is added and the sum goes to LoadMessage through SetMessageResult.
constexpr int kInvalidDate = 1;
constexpr int kInvalidTime = 2;
constexpr int kNegativeParameter = 79;
constexpr int kInvalidDateTime = 110;
constexpr int kFirstDayName = 3;     // Sunday
constexpr int kFirstMonthName = 24;  // January

// Accepts indices 0 to count - 1, so a count of 2 admits overloads 0 and 1. The routines test this
// before reading an argument and return 0, with no result set, when it fails.
bool HasOverload(const TvCallContext* ctx, int count) {
  return CtxOverload(ctx) >= 0 && CtxOverload(ctx) < count;
}

std::string_view ArgText(const TvCallContext* ctx, int i) { return CtxArgString(ctx, i); }

// A text passed with its byte count: the count bounds it and a NUL ends it,
// whether or not the host counted the terminator.
std::string_view ArgBytesText(const TvCallContext* ctx, int i) {
  // The view returned covers the argument's own bytes and copies nothing. Nine bytes holding
  // "20240131" and a NUL give the eight digits.
  std::string_view b = CtxArgBytes(ctx, i);
  const size_t nul = b.find('\0');
  return nul == std::string_view::npos ? b : b.substr(0, nul);
}

// The text must have passed IsValidDate first. The answer can still be empty, and the callers turn
// that into a result of 0 rather than an error.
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

extern "C" {

// DateSys / DateSys
int TVSTD_CALL DATE_bDateSys(TvCallContext* ctx) {
  // Overload 0 reads the clock and overload 1 sets its date from the text argument. The lambda
  // captures nothing and reaches the call through its own parameter.
  if (!HasOverload(ctx, 2)) return 0;
  return CtxGuarded(ctx, [](TvCallContext* c) {
    if (CtxOverload(c) == 0) {
      const dt::LocalTime now = dt::ClockNow();
      return CtxSetString(c, dt::DateString({now.year, now.month, now.day}));
    }
    const std::string_view text = ArgBytesText(c, 1);
    // The check comes before parsing, so a refused text leaves the clock untouched.
    if (!dt::IsValidDate(text)) return ReportError(c, kInvalidDate);
    const dt::Date d = dt::ParseDate(text);
    dt::ClockSetDate(d.year, d.month, d.day);
    return 1;
  });
}

// HeureSys / TimeSys
int TVSTD_CALL DATE_bHeureSys(TvCallContext* ctx) {
  if (!HasOverload(ctx, 2)) return 0;
  return CtxGuarded(ctx, [](TvCallContext* c) {
    if (CtxOverload(c) == 0) {
      const dt::LocalTime now = dt::ClockNow();
      // A time as an integer counts hundredths of a second since midnight; milliseconds are
      // truncated, not rounded. 13:45:30.250 gives 4680000 + 270000 + 3000 + 25 = 4953025.
      const int32_t v =
          now.hour * 360000 + now.minute * 6000 + now.second * 100 + now.millisecond / 10;
      return CtxSetString(c, dt::TimeString(v));
    }
    const std::string_view text = ArgBytesText(c, 1);
    if (!dt::IsValidTime(text)) return ReportError(c, kInvalidTime);
    const int32_t v = dt::TimeValue(text);
    // Undoes the packing used when reading. For 4953025 the hour is 13, the remainder 273025 holds
    // 45 minutes, 3025 holds 30 seconds, and the last 25 hundredths become 250 milliseconds.
    dt::ClockSetTime(v / 360000, (v % 360000) / 6000, (v % 6000) / 100, (v % 100) * 10);
    return 1;
  });
}

// EntierVersDate / IntegerToDate
int TVSTD_CALL DATE_bEntierVersDate(TvCallContext* ctx) {
  if (!HasOverload(ctx, 2)) return 0;
  return CtxGuarded(ctx, [](TvCallContext* c) {
    const auto d = dt::DateOfDayNumber(CtxArgInt(c, 1));
    if (!d) return ReportError(c, kInvalidDate);
    // The parts are cut counting from the end, since month and day are the last four characters.
    // "20240131" gives "2024", "01" or "31", and a year of another width would still come out
    // whole.
    const std::string whole = dt::DateString(*d);
    if (CtxOverload(c) == 1) {
      switch (CtxArgString(c, 2)[0]) {
        case 'A':
        case 'a': return CtxSetString(c, whole.substr(0, whole.size() - 4));
        case 'M':
        case 'm': return CtxSetString(c, whole.substr(whole.size() - 4, 2));
        case 'J':
        case 'j': return CtxSetString(c, whole.substr(whole.size() - 2));
        // Another letter is not an error: control leaves the switch and the whole date is
        // returned, as for overload 0.
        default: break;
      }
    }
    return CtxSetString(c, whole);
  });
}

// EntierVersJour / IntegerToDay
int TVSTD_CALL DATE_bEntierVersJour(TvCallContext* ctx) {
  if (!HasOverload(ctx, 1)) return 0;
  // The integer goes to Weekday as it is, with no range check or error here, and the answer is
  // returned as a short.
  return CtxSetShort(ctx, static_cast<int16_t>(dt::Weekday(CtxArgInt(ctx, 1))));
}

// EntierVersHeure / IntegerToTime
int TVSTD_CALL DATE_bEntierVersHeure(TvCallContext* ctx) {
  if (!HasOverload(ctx, 1)) return 0;
  return CtxGuarded(ctx, [](TvCallContext* c) {
    const int32_t v = CtxArgInt(c, 1);
    // Negative values are refused, but there is no upper check: 8640000, a full 24 hours, still
    // goes to TimeString.
    if (v < 0) return ReportError(c, kNegativeParameter);
    return CtxSetString(c, dt::TimeString(v));
  });
}

// HeureVersEntier / TimeToInteger
int TVSTD_CALL DATE_bHeureVersEntier(TvCallContext* ctx) {
  if (!HasOverload(ctx, 1)) return 0;
  const std::string_view text = ArgText(ctx, 1);
  if (!dt::IsValidTime(text)) return ReportError(ctx, kInvalidTime);
  // The result is in hundredths of a second, the unit DATE_bEntierVersHeure takes back: one
  // o'clock is 360000.
  return CtxSetLong(ctx, dt::TimeValue(text));
}

// HeureVersChaine / TimeToString
int TVSTD_CALL DATE_bHeureVersChaine(TvCallContext* ctx) {
  if (!HasOverload(ctx, 1)) return 0;
  return CtxGuarded(ctx, [](TvCallContext* c) {
    const std::string_view text = ArgText(c, 1);
    if (!dt::IsValidTime(text)) return ReportError(c, kInvalidTime);
    return CtxSetString(c, dt::TimeDisplay(text));
  });
}

// DateVersEntier / DateToInteger
int TVSTD_CALL DATE_bDateVersEntier(TvCallContext* ctx) {
  if (!HasOverload(ctx, 1)) return 0;
  const std::string_view text = ArgText(ctx, 1);
  if (!dt::IsValidDate(text)) return ReportError(ctx, kInvalidDate);
  const auto n = DayNumberOf(text);
  // A date that passes the check but has no day number answers 0, not an error.
  return CtxSetLong(ctx, n ? *n : 0);
}

// DateVersChaine / DateToString
int TVSTD_CALL DATE_bDateVersChaine(TvCallContext* ctx) {
  if (!HasOverload(ctx, 2)) return 0;
  const std::string_view text = ArgText(ctx, 1);
  // An empty date is answered with an empty string before validation, so it never reaches
  // ReportError.
  if (text.empty()) return CtxSetString(ctx, "");
  if (!dt::IsValidDate(text)) return ReportError(ctx, kInvalidDate);
  std::string out;
  // A local try is used instead of CtxGuarded so that an exception while building the text becomes
  // an empty result. The string is declared outside it so the handler can clear a half-built text.
  try {
    // "20240131" becomes "31/01/2024". The fixed positions rely on the validation above.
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
int TVSTD_CALL DATE_bDateValide(TvCallContext* ctx) {
  if (!HasOverload(ctx, 1)) return 0;
  return CtxSetBool(ctx, dt::IsValidDate(ArgText(ctx, 1)) ? 1 : 0);
}

// NuméroDeSemaine / WeekNumber
int TVSTD_CALL DATE_bNumeroDeSemaine(TvCallContext* ctx) {
  if (!HasOverload(ctx, 1)) return 0;
  const std::string_view text = ArgText(ctx, 1);
  if (!dt::IsValidDate(text)) return ReportError(ctx, kInvalidDate);
  const auto n = DayNumberOf(text);
  // Both steps may come back empty, and either one gives 0. DATE_bEntierVersNumeroDeSemaine
  // reports an invalid date instead when it gets no week.
  const auto w = n ? dt::WeekNumber(*n) : std::nullopt;
  return CtxSetLong(ctx, w ? *w : 0);
}

// EntierVersJourEnLettre / IntegerToDayInAlpha
int TVSTD_CALL DATE_bEntierVersJourEnLettre(TvCallContext* ctx) {
  // The remainder by 7 moves Sunday to the front: weekday 7 gives message 3 + 0 = 3, weekday 1
  // gives 4 and weekday 6 gives 9.
  if (!HasOverload(ctx, 1)) return 0;
  // Weekday 7 (Sunday) is the first name of the table.
  return SetMessageResult(ctx, kFirstDayName + dt::Weekday(CtxArgInt(ctx, 1)) % 7);
}

// EntierVersNuméroDeSemaine / IntegerToWeekNumber
int TVSTD_CALL DATE_bEntierVersNumeroDeSemaine(TvCallContext* ctx) {
  if (!HasOverload(ctx, 1)) return 0;
  const auto w = dt::WeekNumber(CtxArgInt(ctx, 1));
  if (!w) return ReportError(ctx, kInvalidDate);
  return CtxSetLong(ctx, *w);
}

// EntierVersMoisEnLettre / IntegerToMonthInAlpha
int TVSTD_CALL DATE_bEntierVersMoisEnLettre(TvCallContext* ctx) {
  if (!HasOverload(ctx, 1)) return 0;
  const auto d = dt::DateOfDayNumber(CtxArgInt(ctx, 1));
  if (!d) return ReportError(ctx, kInvalidDate);
  // Months count from 1, hence the subtraction: January is message 24 and December 24 + 12 - 1 =
  // 35.
  return SetMessageResult(ctx, kFirstMonthName + d->month - 1);
}

// HeureValide / TimeValid
int TVSTD_CALL DATE_bHeureValide(TvCallContext* ctx) {
  if (!HasOverload(ctx, 1)) return 0;
  return CtxSetShort(ctx, dt::IsValidTime(ArgText(ctx, 1)) ? 1 : 0);
}

// DateDifférence / DateDifference
int TVSTD_CALL DATE_bDateDifference(TvCallContext* ctx) {
  if (!HasOverload(ctx, 1)) return 0;
  const std::string_view a = ArgText(ctx, 1), b = ArgText(ctx, 2);
  if (!dt::IsValidDate(a) || !dt::IsValidDate(b)) return ReportError(ctx, kInvalidDate);
  const auto na = DayNumberOf(a), nb = DayNumberOf(b);
  // Both day numbers are needed for a subtraction; if either is absent the difference is given as
  // 0 and the call still succeeds.
  if (!na || !nb) {
    CtxSetLong(ctx, 0);
    return 1;
  }
  // Second minus first, so the result is positive when the second date is the later one.
  return CtxSetLong(ctx, *nb - *na);
}

// HeureDifférence / TimeDifference
int TVSTD_CALL DATE_bHeureDifference(TvCallContext* ctx) {
  if (!HasOverload(ctx, 1)) return 0;
  const std::string_view a = ArgText(ctx, 1), b = ArgText(ctx, 2);
  if (!dt::IsValidTime(a) || !dt::IsValidTime(b)) return ReportError(ctx, kInvalidTime);
  // Signed hundredths of a second, with no wrap at midnight: from 10:00 to 09:30 is 3420000 -
  // 3600000 = -180000.
  return CtxSetLong(ctx, dt::TimeValue(b) - dt::TimeValue(a));
}

// DateHeureDifférence / DateTimeDifference
int TVSTD_CALL DATE_bDateHeureDifference(TvCallContext* ctx) {
  if (!HasOverload(ctx, 1)) return 0;
  return CtxGuarded(ctx, [](TvCallContext* c) {
    int32_t da = 0, ta = 0, db = 0, tb = 0;
    // Each text is split into a date part and a time part. The second is not parsed when the first
    // fails, and either failure gives the same error.
    if (!dt::ParseDateTime(ArgText(c, 1), &da, &ta) || !dt::ParseDateTime(ArgText(c, 2), &db, &tb))
      return ReportError(c, kInvalidDateTime);
    return CtxSetString(c, dt::DifferenceText(da, ta, db, tb));
  });
}

// ChaineVersDate / StringToDate
int TVSTD_CALL DATE_bChaineVersDate(TvCallContext* ctx) {
  if (!HasOverload(ctx, 2)) return 0;
  return CtxGuarded(ctx, [](TvCallContext* c) {
    // Overload 0 has no format argument and uses day/month/year. The view may refer to the literal
    // because a literal lasts for the whole program.
    const std::string_view format = CtxOverload(c) == 1 ? ArgText(c, 2) : "JJ/MM/AAAA";
    return CtxSetString(c, dt::ReadDate(ArgText(c, 1), format));
  });
}

}  // extern "C"
