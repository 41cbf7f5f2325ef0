// Older-format decoder on arbitrary streams: the first three bytes give the
// size to produce (little-endian), the rest is the code stream.
#include <cstddef>
#include <cstdint>

#include "compact/lzw.h"
#include "compact_decode_checks.h"

using namespace tvstd::compact;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  uint32_t original = data[0] | (data[1] << 8) | (uint32_t{data[2]} << 16);
  return CheckDecoder(data + 3, size - 3, original, [](PullFn& pull, PushFn& push, uint64_t n) {
    return LzwDecode(pull, push, static_cast<uint32_t>(n));
  });
}
