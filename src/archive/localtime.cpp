// Local calendar time of an entry's file times, through the file layer's
// conversion so that both targets read the system's time zone the same way.
#include "archive/archive.h"
#include "fileio/fileio.h"

namespace tvstd::archive {

LocalTimeParts FileTimeToLocalParts(uint64_t fileTime) {
  LocalDateTime t{};
  if (!FileTimeToLocal(fileTime, &t)) return {};
  return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

}  // namespace tvstd::archive
