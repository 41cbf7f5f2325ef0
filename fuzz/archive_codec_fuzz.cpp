// Block decoding of every method on arbitrary bytes (output bounded, no
// out-of-bounds access), and the round trip of arbitrary data through the
// compressors, whose output the decoders must give back exactly.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/codec.h"

using namespace tvstd::archive;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static BlockCodec lzw16(kMethodLzw16);
  static BlockCodec lzw12(kMethodLzw12);
  static std::vector<uint8_t> out(kBlockCapacity);
  const uint8_t mode = data[0];
  ++data;
  --size;
  if ((mode & 3) == 0) {
    // Decode as a block, with a capacity chosen by the input.
    const size_t cap = (mode >> 2) == 0 ? out.size() : (size_t{mode} * 97) % out.size();
    lzw16.SetInput(data, size);
    lzw16.SetOutput(out.data(), cap);
    size_t n = lzw16.Decompress();
    if (n > cap || n > BlockUncompressedLength(data, size)) abort();
    return 0;
  }
  if (size > kChunkSize) size = kChunkSize;
  BlockCodec& codec = (mode & 3) == 1 ? lzw16 : lzw12;
  std::vector<uint8_t> block(2 * size + kBlockCapacity);
  codec.SetInput(data, size);
  codec.SetOutput(block.data(), (mode & 3) == 1 ? kBlockCapacity : block.size());
  size_t len = codec.Compress();
  if (len == 0 || len > block.size()) abort();
  if ((mode & 3) == 1 && len > size + kStoredHeader) abort();
  if (BlockLength(block.data(), len) != len) abort();
  lzw16.SetInput(block.data(), len);
  lzw16.SetOutput(out.data(), out.size());
  size_t n = lzw16.Decompress();
  if (n != size || (size && std::memcmp(out.data(), data, size) != 0)) abort();
  return 0;
}
