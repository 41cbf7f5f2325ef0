// "-lh5-" decoder on arbitrary streams: the first three bytes give the size to
// produce (little-endian, the top 4 bits dropped: at most 1 MiB), the rest is
// the code stream.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compact/lh5.h"

using namespace tvstd::compact;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  uint64_t original = data[0] | (data[1] << 8) | (uint64_t{data[2] & 0x0Fu} << 16);
  data += 3;
  size -= 3;
  size_t at = 0;
  PullFn pull = [&](uint8_t* b, size_t cap) -> long {
    size_t k = cap < size - at ? cap : size - at;
    std::memcpy(b, data + at, k);
    at += k;
    return static_cast<long>(k);
  };
  uint64_t produced = 0;
  PushFn push = [&](const uint8_t*, size_t n) {
    produced += n;
    return produced <= original;
  };
  CodecStatus s = Lh5Decode(pull, push, original);
  if (s == CodecStatus::kOk && produced != original) __builtin_trap();
  return 0;
}
