// Phonetic codes, date strings, format rewriting and date reading on arbitrary
// text. The first byte picks the engine.
#include <cstdlib>

#include "datetext_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!tvstd::fuzzing::CheckDateText(data, size)) std::abort();
  return 0;
}
