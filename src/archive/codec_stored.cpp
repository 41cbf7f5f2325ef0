// Method 0: the chunk as it is, behind its length. Written when coding would
// not shrink a chunk, and read like any other block.
#include <cstring>

#include "archive/codec_methods.h"

namespace tvstd::archive {

size_t WriteStoredBlock(const uint8_t* in, size_t n, uint8_t* out, size_t capacity) {
  if (n > 0xFFFFFFFFu - kStoredHeader || capacity < n + kStoredHeader) return 0;
  out[0] = kMethodStored;
  StoreLe32(out + 1, static_cast<uint32_t>(n));
  if (n) std::memcpy(out + kStoredHeader, in, n);
  return n + kStoredHeader;
}

size_t DecodeStoredBlock(const uint8_t* in, size_t inLength, uint8_t* out, size_t capacity) {
  if (inLength < kStoredHeader || in[0] != kMethodStored) return 0;
  size_t n = LoadLe32(in + 1);
  if (n > inLength - kStoredHeader) n = inLength - kStoredHeader;
  if (n > capacity) n = capacity;
  if (n) std::memcpy(out, in + kStoredHeader, n);
  return n;
}

size_t DecompressStored(ScratchSlot&, const uint8_t* in, size_t inLength, uint8_t* out,
                        size_t capacity) {
  return DecodeStoredBlock(in, inLength, out, capacity);
}

}  // namespace tvstd::archive
