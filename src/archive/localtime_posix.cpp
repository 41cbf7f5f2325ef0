/*
 * Turns 100-nanosecond ticks since 1601 into local calendar fields by way of whole Unix seconds,
 * dropping the fraction.
 */
#include <ctime>

#include "archive/archive.h"

namespace tvstd::archive {

LocalTimeParts FileTimeToLocalParts(uint64_t fileTime) {
  constexpr int64_t kEpochDelta = 11644473600LL;  // seconds from 1601 to 1970
  const time_t t = static_cast<time_t>(static_cast<int64_t>(fileTime / 10000000) - kEpochDelta);
  struct tm tm {};
  localtime_r(&t, &tm);
  // struct tm counts years from 1900 and months from 0.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace tvstd::archive
