// Entries read at any offset; see entry_blocks.h.
#include "archive/entry_blocks.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "archive/archive_io.h"
#include "archive/format.h"

namespace tvstd::archive {

// The raw bytes of the data stream by their offset in the single-file layout,
// from the one file or from the parts of a multi-part archive.
class EntryBlocks::Source {
 public:
  explicit Source(const Archive& a)
      : path_(a.path()),
        multi_(a.multiPart()),
        dirSize_(DirectorySize(a.entries())),
        reserve_(a.reserve()),
        partSize_(a.partSize()),
        parts_(a.partCount()) {}

  // In a multi-part archive the callback hands out a borrowed stream that stays valid only until
  // Open switches to a different part.
  bool ReadAt(uint64_t pos, uint8_t* out, uint32_t count) {
    if (!multi_) {
      if (!Open(0)) return false;
      return s_->Seek(static_cast<int64_t>(pos), 0) == pos && ReadAll(*s_, out, count);
    }
    return ReadAcrossParts(pos, out, count, dirSize_, reserve_, partSize_, parts_,
                           [this](uint32_t k) { return Open(k) ? s_.get() : nullptr; });
  }
  bool failedOpen() const { return failedOpen_; }

 private:
  // One stream is held at a time, so consecutive reads from the same part reuse it and moving to
  // another part replaces it. current_ means something only while s_ is set; a failed open clears
  // s_, so the next call tries again.
  bool Open(uint32_t k) {
    if (s_ && current_ == k) return true;
    s_ = NewStream();
    const std::string name = multi_ ? PartName(path_, static_cast<int>(k)) : path_;
    if (!s_->Open(name.c_str(), kRead)) {
      s_.reset();
      failedOpen_ = true;
      return false;
    }
    current_ = k;
    return true;
  }

  std::string path_;
  bool multi_;
  uint64_t dirSize_;
  uint32_t reserve_;
  uint32_t partSize_;
  uint32_t parts_;
  std::unique_ptr<FileStream> s_;
  uint32_t current_ = 0;
  bool failedOpen_ = false;
};

// The cache holds at least one block even when 0 is asked for, because Decoded takes cache_.back()
// once the cache counts as full. raw_ can hold any indexed block, since Open refuses lengths above
// kBlockCapacity.
EntryBlocks::EntryBlocks(const Archive& archive, size_t index, size_t cacheBlocks)
    : source_(std::make_unique<Source>(archive)),
      offset_(archive.DataOffset(index)),
      stored_(archive.entries()[index].stored),
      size_(archive.entries()[index].size),
      cacheBlocks_(std::max<size_t>(1, cacheBlocks)),
      raw_(kBlockCapacity) {}

EntryBlocks::~EntryBlocks() = default;

// Must run before ReadAt, which works from this index. With data at offset 8, blocks of 100 and 50
// bytes that unpack to 400 and 120 are indexed as (raw 8, start 0) and (raw 108, start 400). An
// entry of size 0 yields no blocks and kOk.
int EntryBlocks::Open() {
  blocks_.clear();
  uint64_t at = offset_, start = 0;
  uint64_t left = stored_;
  while (left > 0 && start < size_) {
    uint8_t head[kCompressedHeader] = {};
    // A short stored block at the end of the entry can be smaller than kCompressedHeader, so only
    // the bytes left are requested.
    const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(left, kCompressedHeader));
    if (want < kStoredHeader || !source_->ReadAt(at, head, want))
      return source_->failedOpen() ? kPartMissing : kDamaged;
    const uint64_t length = BlockLength(head, want);
    const uint32_t size = BlockUncompressedLength(head, want);
    // Refusing zero lengths and sizes makes every pass advance and keeps the starts strictly
    // increasing for ReadAt's binary search; length > left would wrap the subtraction below.
    if (length == 0 || length > left || length > kBlockCapacity || size == 0 ||
        size > kBlockCapacity)
      return kDamaged;
    blocks_.push_back({at, static_cast<uint32_t>(length), start, size});
    at += length;
    left -= length;
    start += size;
  }
  return start == size_ ? kOk : kDamaged;
}

// The pointer returned is good until the next call, which may evict that block. A block that fails
// to decode is never cached.
const std::vector<uint8_t>* EntryBlocks::Decoded(size_t block) {
  for (auto it = cache_.begin(); it != cache_.end(); ++it)
    if (it->block == block) {
      cache_.splice(cache_.begin(), cache_, it);
      return &cache_.front().data;
    }
  const Block& b = blocks_[block];
  if (!source_->ReadAt(b.raw, raw_.data(), b.length)) return nullptr;
  Cached c{block, {}};
  if (cache_.size() >= cacheBlocks_) {
    // The evicted block's buffer is reused, which usually spares an allocation. This comes after
    // the raw read, so a failed read evicts nothing.
    c.data = std::move(cache_.back().data);
    cache_.pop_back();
  }
  c.data.resize(b.size);
  codec_.SetInput(raw_.data(), b.length);
  codec_.SetOutput(c.data.data(), b.size);
  const size_t got = codec_.Decompress();
  ++decoded_;
  if (got != b.size) return nullptr;
  cache_.push_front(std::move(c));
  return &cache_.front().data;
}

// On -1, out may already hold bytes from earlier blocks.
long long EntryBlocks::ReadAt(uint64_t pos, uint8_t* out, size_t n) {
  if (pos >= size_ || n == 0) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, size_ - pos));
  // The block holding pos: the last one starting at or before it.
  auto it = std::upper_bound(blocks_.begin(), blocks_.end(), pos,
                             [](uint64_t p, const Block& b) { return p < b.start; });
  if (it == blocks_.begin()) return -1;
  size_t k = static_cast<size_t>(it - blocks_.begin()) - 1;
  size_t done = 0;
  while (done < n && k < blocks_.size()) {
    const std::vector<uint8_t>* data = Decoded(k);
    if (!data) return -1;
    // Nonzero only for the first block: with starts 0 and 400, pos 450 picks block 1 at byte 50,
    // and later blocks are copied from their beginning.
    const uint64_t inBlock = pos + done - blocks_[k].start;
    const size_t take = static_cast<size_t>(std::min<uint64_t>(n - done, data->size() - inBlock));
    std::memcpy(out + done, data->data() + inBlock, take);
    done += take;
    ++k;
  }
  return static_cast<long long>(done);
}

}  // namespace tvstd::archive
