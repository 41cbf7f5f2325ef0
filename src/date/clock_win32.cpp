// The local clock on Windows: the system's local time, read and set directly.
#include <windows.h>

#include "date/clock.h"

namespace tvstd::date {

LocalTime ClockNow() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
}

void ClockSetDate(int year, int month, int day) {
  SYSTEMTIME st;
  GetLocalTime(&st);
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wDayOfWeek = 0;  // ignored by SetLocalTime
  SetLocalTime(&st);
}

void ClockSetTime(int hour, int minute, int second, int millisecond) {
  SYSTEMTIME st;
  GetLocalTime(&st);
  st.wHour = static_cast<WORD>(hour);
  st.wMinute = static_cast<WORD>(minute);
  st.wSecond = static_cast<WORD>(second);
  st.wMilliseconds = static_cast<WORD>(millisecond);
  SetLocalTime(&st);
}

bool ClockSettingIsLocal() { return false; }

}  // namespace tvstd::date
