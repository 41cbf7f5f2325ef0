// The local clock on POSIX systems. A program may set the date or the time, but
// the component must not change the machine's clock: it keeps the requested
// shift from the real local time and applies it to every later reading.
#include <atomic>
#include <cstdint>
#include <ctime>

#include "date/clock.h"

namespace tvstd::date {
namespace {

// Milliseconds added to the real local time.
std::atomic<int64_t> g_offsetMs{0};

// Local time as milliseconds of a uniform count (the local fields read as if
// they were UTC), so that the shift is free of daylight-saving jumps.
int64_t RealLocalMs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  const time_t secs = ts.tv_sec;
  tm local{};
  localtime_r(&secs, &local);
  return static_cast<int64_t>(timegm(&local)) * 1000 + ts.tv_nsec / 1000000;
}

int64_t FieldsToMs(int year, int month, int day, int hour, int minute, int second, int ms) {
  tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return static_cast<int64_t>(timegm(&t)) * 1000 + ms;
}

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

LocalTime ClockNow() {
  const int64_t ms = RealLocalMs() + g_offsetMs.load();
  const time_t secs = static_cast<time_t>(FloorDiv(ms, 1000));
  tm t{};
  gmtime_r(&secs, &t);
  return {t.tm_year + 1900,
          t.tm_mon + 1,
          t.tm_mday,
          t.tm_hour,
          t.tm_min,
          t.tm_sec,
          static_cast<int>(ms - static_cast<int64_t>(secs) * 1000)};
}

void ClockSetDate(int year, int month, int day) {
  const int64_t real = RealLocalMs();
  const LocalTime now = ClockNow();
  const int64_t wanted =
      FieldsToMs(year, month, day, now.hour, now.minute, now.second, now.millisecond);
  g_offsetMs.store(wanted - real);
}

void ClockSetTime(int hour, int minute, int second, int millisecond) {
  const int64_t real = RealLocalMs();
  const LocalTime now = ClockNow();
  const int64_t wanted =
      FieldsToMs(now.year, now.month, now.day, hour, minute, second, millisecond);
  g_offsetMs.store(wanted - real);
}

bool ClockSettingIsLocal() { return true; }

}  // namespace tvstd::date
