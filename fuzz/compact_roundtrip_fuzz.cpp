// The "-lh5-" encoder on arbitrary data with each of its parses: the decoder
// must give the input back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "compact/lh5.h"

using namespace tvstd::compact;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int parse = 0; parse < 3; ++parse) {
    Lh5EncoderOptions opt;
    // Pass 0 turns on lazy, pass 1 optimal with a nice length of 32, and pass 2 neither, which is
    // also the one pass without block splitting.
    opt.optimal = parse == 1;
    opt.lazy = parse == 0;
    opt.niceLength = parse == 1 ? 32 : 128;
    opt.splitBlocks = parse != 2;
    opt.segmentSymbols = 256;  // many blocks even for small inputs
    // Declared inside the loop, so each pass reads the input again from its start; once it reaches
    // size, pull returns 0.
    size_t at = 0;
    PullFn pull = [&](uint8_t* b, size_t cap) -> long {
      size_t k = cap < size - at ? cap : size - at;
      if (k > 777) k = 777;  // uneven reads
      if (k) std::memcpy(b, data + at, k);
      at += k;
      return static_cast<long>(k);
    };
    std::vector<uint8_t> coded, back;
    PushFn toCoded = [&](const uint8_t* p, size_t n) {
      coded.insert(coded.end(), p, p + n);
      return true;
    };
    if (Lh5Encode(pull, toCoded, opt) != CodecStatus::kOk) __builtin_trap();
    size_t cat = 0;
    PullFn fromCoded = [&](uint8_t* b, size_t cap) -> long {
      size_t k = cap < coded.size() - cat ? cap : coded.size() - cat;
      // An empty vector may have a null data pointer, which memcpy must not be given even for zero
      // bytes.
      if (k) std::memcpy(b, coded.data() + cat, k);
      cat += k;
      return static_cast<long>(k);
    };
    PushFn toBack = [&](const uint8_t* p, size_t n) {
      back.insert(back.end(), p, p + n);
      return true;
    };
    if (Lh5Decode(fromCoded, toBack, size) != CodecStatus::kOk) __builtin_trap();
    // The sizes are compared first, so memcmp cannot run past the end of back.
    if (back.size() != size || (size && std::memcmp(back.data(), data, size) != 0))
      __builtin_trap();
  }
  return 0;
}
