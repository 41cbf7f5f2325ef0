// Compound files with a workbook stream: the compound-file reader, then the
// records of the stream it finds.
#include <cstddef>
#include <cstdint>

#include "xls_fuzz_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  xlsfuzz::CompoundOne(data, size);
  return 0;
}
