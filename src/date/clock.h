// The local clock as the date functions see it. Reading it gives the local date
// and time; setting the date or the time changes the system clock where the
// platform lets the component do so, and elsewhere moves a process-wide offset
// that every later reading through this interface includes, leaving the
// machine's clock alone.
#pragma once

namespace tvstd::date {

struct LocalTime {
  int year;
  int month;  // 1-12
  int day;    // 1-31
  int hour;
  int minute;
  int second;
  int millisecond;
};

LocalTime ClockNow();
// Keeps the time of day. The outcome of the system request is not reported.
void ClockSetDate(int year, int month, int day);
// Keeps the date.
void ClockSetTime(int hour, int minute, int second, int millisecond);
// True where setting only moves the component's own offset.
bool ClockSettingIsLocal();

}  // namespace tvstd::date
