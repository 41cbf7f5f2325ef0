// Archives written front to back; see archive_builder.h.
#include "archive/archive_builder.h"

#include <cstring>

#include "archive/archive.h"

namespace tvstd::archive {

// Writes an archive in one forward pass: Begin puts the header, Add runs once per entry, and
// Finish appends the directory collected in entries_. All output goes through Put, which counts it
// in length_ and refuses to pass kMaxArchiveLength. Add writes its blocks as it codes them, and
// records the entry, with the sizes it has summed, once they are all out.
ArchiveBuilder::ArchiveBuilder(Sink sink)
    : sink_(std::move(sink)), chunk_(kChunkSize), block_(kBlockCapacity), codec_(kMethodLzw16) {}

bool ArchiveBuilder::Put(const uint8_t* data, size_t n) {
  if (length_ + n > kMaxArchiveLength || !sink_(data, n)) return false;
  length_ += n;
  return true;
}

int ArchiveBuilder::Begin() {
  uint8_t head[kDataStart] = {};
  std::memcpy(head, kMagic, kMagicSize);
  return Put(head, sizeof head) ? kOk : kCannotWrite;
}

int ArchiveBuilder::Add(const ArchiveEntry& entry, const Pull& data) {
  const std::string upper = UpperAnsi(entry.name);
  if (names_.count(upper)) return kAlreadyPresent;
  ArchiveEntry e = entry;
  e.size = 0;
  e.stored = 0;
  uint64_t size = 0, stored = 0;
  const bool folder = (e.attributes & kDirectoryAttribute) != 0;
  // A folder starts with end already true, so its source is never called and both sizes stay 0.
  for (bool end = folder; !end;) {
    // A whole chunk before it is coded: sources give what they have.
    size_t n = 0;
    // Short reads are gathered until the chunk is full: 300,000 bytes become blocks of 262,139 and
    // 37,861 bytes, however the source slices them.
    while (n < kChunkSize) {
      const long got = data(chunk_.data() + n, kChunkSize - n);
      if (got < 0) return kNotFound;
      if (got == 0) {
        end = true;
        break;
      }
      n += static_cast<size_t>(got);
    }
    // Reached with nothing when the data is empty or ends exactly on a chunk boundary; no empty
    // block is written.
    if (n == 0) break;
    codec_.SetInput(chunk_.data(), n);
    codec_.SetOutput(block_.data(), kBlockCapacity);
    const size_t len = codec_.Compress();
    size += n;
    stored += len;
    if (len == 0 || size > kMaxEntrySize || stored > 0xFFFFFFFFu || !Put(block_.data(), len))
      return kCannotWrite;
  }
  e.size = static_cast<uint32_t>(size);
  e.stored = static_cast<uint32_t>(stored);
  // Room for the directory with this record in it.
  if (length_ + DirectorySize(entries_) + kRecordFixed + e.name.size() + 4 > kMaxArchiveLength)
    return kCannotWrite;
  names_.insert(upper);
  entries_.push_back(std::move(e));
  return kOk;
}

int ArchiveBuilder::Finish() {
  const std::vector<uint8_t> dir = EncodeDirectory(entries_, true);
  return Put(dir.data(), dir.size()) ? kOk : kCannotWrite;
}

}  // namespace tvstd::archive
