// Block compression of archive entries. Every chunk of an entry becomes one
// self-contained block (fresh dictionary per block), so a reader can decode an
// entry block by block from a fixed window, across the parts of a multi-part
// archive.
//
// Block layouts:
//   method 0 (stored):  u8 0, u32 n, n bytes
//   method 2 / 4:       u8 method, u32 packed length p, u32 uncompressed length,
//                       u16 0, p bytes of codes
// Method 4 (Lzw16) and 0 are what the archive writes; method 2 (Lzw12) is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tvstd::archive {

constexpr uint8_t kMethodStored = 0;
constexpr uint8_t kMethodLzw12 = 2;
constexpr uint8_t kMethodLzw16 = 4;

// Largest chunk the archive code compresses into one block, and the largest
// block: even the stored fallback of a full chunk (chunk + 5) fits.
constexpr size_t kChunkSize = 262139;
constexpr size_t kBlockCapacity = 262144;

constexpr size_t kStoredHeader = 5;
constexpr size_t kCompressedHeader = 11;

// Length of the block that starts at block (n + 5 or p + 11; 0 for an unknown
// method or when fewer than the header's bytes are available).
uint64_t BlockLength(const uint8_t* block, size_t available);
// Uncompressed length from the header (n or the field at offset 5; 0 for an
// unknown method or a truncated header).
uint32_t BlockUncompressedLength(const uint8_t* block, size_t available);

struct MethodScratch;

class BlockCodec {
 public:
  // Methods 0, 2 and 4; anything else is taken as 4.
  explicit BlockCodec(uint8_t method = kMethodLzw16);
  ~BlockCodec();
  BlockCodec(const BlockCodec&) = delete;
  BlockCodec& operator=(const BlockCodec&) = delete;

  uint8_t method() const { return method_; }

  void SetInput(const uint8_t* data, size_t length) {
    in_ = data;
    inLength_ = length;
  }
  void SetOutput(uint8_t* data, size_t capacity) {
    out_ = data;
    outCapacity_ = capacity;
  }

  // Writes one block for the whole input; returns its length, 0 when the
  // output cannot hold even the stored form (input + 5).
  size_t Compress();
  // Decodes the block at the input into the output; returns the number of
  // bytes produced, which never exceeds the block's uncompressed length nor
  // the output capacity (0 for an unknown method). Reads only the input given.
  size_t Decompress();

 private:
  uint8_t method_;
  const uint8_t* in_ = nullptr;
  size_t inLength_ = 0;
  uint8_t* out_ = nullptr;
  size_t outCapacity_ = 0;
  // What each method keeps between blocks, by its row in the method table.
  std::vector<std::unique_ptr<MethodScratch>> scratch_;
};

// Compresses an entry's data chunk by chunk into blocks, as a BlockCodec does
// one at a time, but several chunks at once on worker threads: every block
// starts a fresh dictionary, so the blocks and their order are the same. The
// chunks are read, and the blocks written, in order on the calling thread.
class ChunkCompressor {
 public:
  // Reads the next n bytes of the data (all of them, or false).
  using ReadFn = std::function<bool(uint8_t* chunk, uint32_t n)>;
  using WriteFn = std::function<bool(const uint8_t* block, size_t length)>;
  // After each block written: blocks done, of blocks in all.
  using ProgressFn = std::function<void(uint64_t done, uint64_t total)>;
  enum Outcome { kDone, kReadFailed, kWriteFailed };

  ChunkCompressor();
  ~ChunkCompressor();
  ChunkCompressor(const ChunkCompressor&) = delete;
  ChunkCompressor& operator=(const ChunkCompressor&) = delete;

  // Compresses `length` bytes; *stored receives the bytes of blocks written.
  Outcome Run(uint64_t length, const ReadFn& read, const WriteFn& write, const ProgressFn& progress,
              uint64_t* stored);

 private:
  struct Lane;
  std::vector<std::unique_ptr<Lane>> lanes_;
};

// The individual methods, for tests and tools. Each compressor returns the
// block length; each decoder the bytes produced (bounded as above).
size_t WriteStoredBlock(const uint8_t* in, size_t n, uint8_t* out, size_t capacity);
size_t DecodeStoredBlock(const uint8_t* in, size_t inLength, uint8_t* out, size_t capacity);
size_t DecodeLzw16Block(const uint8_t* in, size_t inLength, uint8_t* out, size_t capacity);

}  // namespace tvstd::archive
