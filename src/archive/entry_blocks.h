// Reading one entry of an attached archive at any offset: the entry's blocks
// are indexed from their headers alone, and a read decodes only the blocks
// that cover it, keeping the last few decoded. Single-file and multi-part
// archives alike (every part must be beside the first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "archive/archive.h"
#include "archive/codec.h"

namespace tvstd::archive {

class EntryBlocks {
 public:
  // `index` counts from 0. `cacheBlocks` decoded blocks (about 256 KiB each)
  // are kept.
  EntryBlocks(const Archive& archive, size_t index, size_t cacheBlocks = 4);
  ~EntryBlocks();
  EntryBlocks(const EntryBlocks&) = delete;
  EntryBlocks& operator=(const EntryBlocks&) = delete;

  // Reads the block headers: kOk, kPartMissing (a part cannot be opened) or
  // kDamaged (the blocks do not add up to the entry's size).
  int Open();
  uint64_t size() const { return size_; }
  size_t blockCount() const { return blocks_.size(); }
  // Up to n bytes at pos: the count (0 at or after the end), -1 when a block
  // cannot be read or decoded.
  long long ReadAt(uint64_t pos, uint8_t* out, size_t n);
  // Blocks decoded so far (a block read again from the cache is not counted).
  size_t decoded() const { return decoded_; }

 private:
  struct Block {
    uint64_t raw;     // offset of the block in the single-file layout
    uint32_t length;  // whole block
    uint64_t start;   // first uncompressed byte in the entry
    uint32_t size;    // uncompressed bytes
  };
  struct Cached {
    size_t block;
    std::vector<uint8_t> data;
  };
  class Source;

  const std::vector<uint8_t>* Decoded(size_t block);

  std::unique_ptr<Source> source_;
  uint64_t offset_;
  uint32_t stored_;
  uint64_t size_;
  size_t cacheBlocks_;
  std::vector<Block> blocks_;
  std::list<Cached> cache_;  // most recent first
  std::vector<uint8_t> raw_;
  BlockCodec codec_;
  size_t decoded_ = 0;
};

}  // namespace tvstd::archive
