/*
 * Turns a UTC file time into local calendar fields through two Win32 conversions, and gives a
 * default-initialized result if either one fails.
 */
#include <windows.h>

#include "archive/archive.h"

namespace tvstd::archive {

LocalTimeParts FileTimeToLocalParts(uint64_t fileTime) {
  FILETIME utc{static_cast<DWORD>(fileTime), static_cast<DWORD>(fileTime >> 32)};
  FILETIME local{};
  SYSTEMTIME st{};
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st)) return {};
  return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

}  // namespace tvstd::archive
