// BlockCodec and the block headers, over the table of block methods: the
// method byte of a block picks its row, and the row says where the header
// keeps the lengths and which functions write and decode the block.
#include "archive/codec.h"

#include <algorithm>
#include <thread>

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

// Defined here because the header only declares the two coder classes, and unique_ptr needs their
// full types to destroy them.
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

// One worker's codec and buffers.
struct ChunkCompressor::Lane {
  BlockCodec codec{kMethodLzw16};
  std::unique_ptr<uint8_t[]> chunk{new uint8_t[kChunkSize]};
  std::unique_ptr<uint8_t[]> block{new uint8_t[kBlockCapacity]};
  uint32_t n = 0;
  size_t length = 0;
  void Compress() {
    codec.SetInput(chunk.get(), n);
    codec.SetOutput(block.get(), kBlockCapacity);
    length = codec.Compress();
  }
};

ChunkCompressor::ChunkCompressor() = default;
ChunkCompressor::~ChunkCompressor() = default;

ChunkCompressor::Outcome ChunkCompressor::Run(uint64_t length, const ReadFn& read,
                                              const WriteFn& write, const ProgressFn& progress,
                                              uint64_t* stored) {
  *stored = 0;
  const uint64_t chunks = (length + kChunkSize - 1) / kChunkSize;
  // A lane a processor, four at most; a one-chunk entry (most files) needs
  // no thread at all.
  unsigned want = std::thread::hardware_concurrency();
  want = want < 1 ? 1 : want > 4 ? 4 : want;
  if (chunks < want) want = static_cast<unsigned>(chunks < 1 ? 1 : chunks);
  while (lanes_.size() < want) lanes_.push_back(std::make_unique<Lane>());
  uint64_t left = length, done = 0;
  while (done < chunks) {
    const unsigned batch = static_cast<unsigned>(std::min<uint64_t>(want, chunks - done));
    for (unsigned k = 0; k < batch; ++k) {
      Lane& lane = *lanes_[k];
      lane.n = static_cast<uint32_t>(std::min<uint64_t>(kChunkSize, left));
      if (!read(lane.chunk.get(), lane.n)) return kReadFailed;
      left -= lane.n;
    }
    {
      std::vector<std::thread> workers;
      for (unsigned k = 1; k < batch; ++k)
        workers.emplace_back([&lane = *lanes_[k]] { lane.Compress(); });
      lanes_[0]->Compress();
      for (std::thread& t : workers) t.join();
    }
    for (unsigned k = 0; k < batch; ++k) {
      const Lane& lane = *lanes_[k];
      if (lane.length == 0 || !write(lane.block.get(), lane.length)) return kWriteFailed;
      *stored += lane.length;
      ++done;
      if (progress) progress(done, chunks);
    }
  }
  return kDone;
}

}  // namespace tvstd::archive
