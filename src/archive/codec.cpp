// BlockCodec and the block headers, over the table of block methods: the
// method byte of a block picks its row, and the row says where the header
// keeps the lengths and which functions write and decode the block.
#include "archive/codec.h"

#include "archive/codec_methods.h"
#include "frame/bytes.h"

namespace tvstd::archive {
namespace {

// Blocks asked for as stored are written by the Lzw16 coder, which stores
// whatever coding would not shrink.
constexpr BlockMethod kMethods[] = {
    {kMethodStored, kStoredHeader, 1, CompressLzw16, DecompressStored},
    {kMethodLzw12, kCompressedHeader, 5, CompressLzw12, DecompressLzw12},
    {kMethodLzw16, kCompressedHeader, 5, CompressLzw16, DecompressLzw16},
};
constexpr size_t kMethodCount = sizeof kMethods / sizeof kMethods[0];

// The row of a method byte; kMethodCount for a byte no row has.
size_t RowOf(uint8_t id) {
  for (size_t i = 0; i < kMethodCount; ++i)
    if (kMethods[i].id == id) return i;
  return kMethodCount;
}

}  // namespace

uint64_t BlockLength(const uint8_t* block, size_t available) {
  if (available < kStoredHeader) return 0;
  const size_t row = RowOf(block[0]);
  if (row == kMethodCount) return 0;
  return uint64_t{LoadLe32(block + 1)} + kMethods[row].header;
}

uint32_t BlockUncompressedLength(const uint8_t* block, size_t available) {
  if (available < kStoredHeader) return 0;
  const size_t row = RowOf(block[0]);
  if (row == kMethodCount) return 0;
  const size_t field = kMethods[row].lengthField;
  return available < field + 4 ? 0 : LoadLe32(block + field);
}

BlockCodec::BlockCodec(uint8_t method)
    : method_(RowOf(method) == kMethodCount ? kMethodLzw16 : method), scratch_(kMethodCount) {}

BlockCodec::~BlockCodec() = default;

size_t BlockCodec::Compress() {
  const size_t row = RowOf(method_);
  return kMethods[row].compress(scratch_[row], in_, inLength_, out_, outCapacity_);
}

size_t BlockCodec::Decompress() {
  if (!in_ || inLength_ == 0 || !out_) return 0;
  const size_t row = RowOf(in_[0]);
  if (row == kMethodCount) return 0;
  return kMethods[row].decompress(scratch_[row], in_, inLength_, out_, outCapacity_);
}

}  // namespace tvstd::archive
