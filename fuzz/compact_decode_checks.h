// The check both compaction decoder fuzz targets run: a decoder fed from the
// input's bytes must never produce more than the size it was told, and a
// success must have produced exactly that size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compact/lh5.h"

namespace tvstd::compact {

template <typename Decode>
int CheckDecoder(const uint8_t* data, size_t size, uint64_t original, Decode decode) {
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
  CodecStatus s = decode(pull, push, original);
  if (s == CodecStatus::kOk && produced != original) __builtin_trap();
  return 0;
}

}  // namespace tvstd::compact
