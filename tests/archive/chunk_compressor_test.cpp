// Chunks compressed several at a time give the blocks a codec gives one at a
// time, in order, and stop at the first failed read or write.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "archive/codec.h"

using namespace tvstd::archive;

namespace {

using Bytes = std::vector<uint8_t>;

// Text-like bytes that compress, with a change of content every chunk.
Bytes Data(size_t n) {
  Bytes v(n);
  uint32_t x = 7;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    v[i] = static_cast<uint8_t>('a' + (x >> 16) % (4 + i / kChunkSize));
  }
  return v;
}

struct Outcome {
  ChunkCompressor::Outcome outcome;
  std::vector<Bytes> blocks;
  std::vector<uint64_t> progress;
  uint64_t stored = 0;
};

// failRead / failWrite: the call (0-based) that fails, or -1.
Outcome Compress(ChunkCompressor& c, const Bytes& data, int failRead = -1, int failWrite = -1) {
  Outcome r;
  size_t at = 0;
  int reads = 0, writes = 0;
  r.outcome = c.Run(
      data.size(),
      [&](uint8_t* chunk, uint32_t n) {
        if (reads++ == failRead) return false;
        std::memcpy(chunk, data.data() + at, n);
        at += n;
        return true;
      },
      [&](const uint8_t* block, size_t n) {
        if (writes++ == failWrite) return false;
        r.blocks.emplace_back(block, block + n);
        return true;
      },
      [&](uint64_t done, uint64_t total) { r.progress.push_back(done * 1000 + total); }, &r.stored);
  return r;
}

TEST(ChunkCompressor, GivesTheBlocksOfOneCodecInOrder) {
  ChunkCompressor compressor;  // reused: its lanes carry nothing from entry to entry
  for (size_t n : {size_t{0}, size_t{100}, kChunkSize, 9 * kChunkSize + 1234}) {
    const Bytes data = Data(n);
    std::vector<Bytes> want;
    BlockCodec codec;
    Bytes block(kBlockCapacity);
    uint64_t total = 0;
    for (size_t at = 0; at < n; at += kChunkSize) {
      codec.SetInput(data.data() + at, std::min(kChunkSize, n - at));
      codec.SetOutput(block.data(), block.size());
      const size_t len = codec.Compress();
      want.emplace_back(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(len));
      total += len;
    }
    const Outcome r = Compress(compressor, data);
    EXPECT_EQ(r.outcome, ChunkCompressor::kDone) << n;
    EXPECT_EQ(r.blocks, want) << n;
    EXPECT_EQ(r.stored, total) << n;
    ASSERT_EQ(r.progress.size(), want.size()) << n;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(r.progress[i], (i + 1) * 1000 + want.size());
  }
}

TEST(ChunkCompressor, StopsAtTheFirstFailure) {
  ChunkCompressor compressor;
  const Bytes data = Data(9 * kChunkSize);
  const Outcome all = Compress(compressor, data);
  for (int k : {0, 4, 8}) {
    const Outcome r = Compress(compressor, data, k);
    EXPECT_EQ(r.outcome, ChunkCompressor::kReadFailed) << k;
    // Only blocks of chunks read before the failure, and in order.
    EXPECT_LE(r.blocks.size(), static_cast<size_t>(k)) << k;
    EXPECT_EQ(r.blocks,
              std::vector<Bytes>(all.blocks.begin(),
                                 all.blocks.begin() + static_cast<long>(r.blocks.size())));
    const Outcome w = Compress(compressor, data, -1, k);
    EXPECT_EQ(w.outcome, ChunkCompressor::kWriteFailed) << k;
    EXPECT_EQ(w.blocks.size(), static_cast<size_t>(k)) << k;
  }
}

}  // namespace
