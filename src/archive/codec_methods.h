// The block methods behind BlockCodec, as rows of one table: a method's id,
// where its header keeps the lengths, and the functions that write and decode
// its blocks. Each method lives in a file of its own (codec_stored.cpp,
// codec_lzw12.cpp, codec_lzw16.cpp); adding one is a file and a row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "archive/codec.h"
#include "frame/bytes.h"

namespace tvstd::archive {

// What a method keeps between blocks (dictionaries, tables): one per row of a
// BlockCodec, made by the method on first use.
struct MethodScratch {
  virtual ~MethodScratch() = default;
};
using ScratchSlot = std::unique_ptr<MethodScratch>;

template <typename T>
T& ScratchOf(ScratchSlot& slot) {
  auto* s = dynamic_cast<T*>(slot.get());
  if (!s) {
    auto made = std::make_unique<T>();
    s = made.get();
    slot = std::move(made);
  }
  return *s;
}

// Writes one block for in[0, n) into out; the block length, 0 when the output
// cannot hold it.
using CompressFn = size_t (*)(ScratchSlot& scratch, const uint8_t* in, size_t n, uint8_t* out,
                              size_t capacity);
// Decodes the block at in (inLength bytes available) into out; the bytes
// produced, never more than the header's length nor the capacity.
using DecompressFn = size_t (*)(ScratchSlot& scratch, const uint8_t* in, size_t inLength,
                                uint8_t* out, size_t capacity);

struct BlockMethod {
  uint8_t id;
  size_t header;       // bytes before the data or the codes
  size_t lengthField;  // offset of the u32 uncompressed length
  CompressFn compress;
  DecompressFn decompress;
};

// Header of the coded methods: id, packed length, uncompressed length, two
// zero bytes.
inline void WriteCompressedHeader(uint8_t* out, uint8_t method, uint32_t packed, uint32_t length) {
  out[0] = method;
  StoreLe32(out + 1, packed);
  StoreLe32(out + 5, length);
  out[9] = 0;
  out[10] = 0;
}

size_t DecompressStored(ScratchSlot& scratch, const uint8_t* in, size_t inLength, uint8_t* out,
                        size_t capacity);
size_t CompressLzw12(ScratchSlot& scratch, const uint8_t* in, size_t n, uint8_t* out,
                     size_t capacity);
size_t DecompressLzw12(ScratchSlot& scratch, const uint8_t* in, size_t inLength, uint8_t* out,
                       size_t capacity);
size_t CompressLzw16(ScratchSlot& scratch, const uint8_t* in, size_t n, uint8_t* out,
                     size_t capacity);
size_t DecompressLzw16(ScratchSlot& scratch, const uint8_t* in, size_t inLength, uint8_t* out,
                       size_t capacity);

}  // namespace tvstd::archive
