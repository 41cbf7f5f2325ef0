// "-lh5-" decoder on arbitrary streams: the first three bytes give the size to
// produce (little-endian, the top 4 bits dropped: at most 1 MiB), the rest is
// the code stream.
#include <cstddef>
#include <cstdint>

#include "compact/lh5.h"
#include "compact_decode_checks.h"

using namespace tvstd::compact;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  uint64_t original = data[0] | (data[1] << 8) | (uint64_t{data[2] & 0x0Fu} << 16);
  return CheckDecoder(data + 3, size - 3, original, [](PullFn& pull, PushFn& push, uint64_t n) {
    return Lh5Decode(pull, push, n);
  });
}
