// BIFF record streams: the record reader, the sheet model and its queries.
#include <cstddef>
#include <cstdint>

#include "xls_fuzz_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  xlsfuzz::BiffOne(data, size);
  return 0;
}
