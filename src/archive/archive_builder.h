// A new single-file archive written front to back, for sources that can only
// be read once (another tool's archive being converted): each entry's data
// is coded chunk by chunk as it arrives, and the directory, kept in memory,
// goes at the end. Memory stays bounded by one chunk whatever the sizes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "archive/codec.h"
#include "archive/format.h"

namespace tvstd::archive {

class ArchiveBuilder {
 public:
  // Takes the archive's bytes in order; false ends the work (kCannotWrite).
  using Sink = std::function<bool(const uint8_t* data, size_t n)>;
  // Fills up to capacity bytes: the count, 0 at the end, negative on failure.
  using Pull = std::function<long(uint8_t* buffer, size_t capacity)>;

  explicit ArchiveBuilder(Sink sink);
  ArchiveBuilder(const ArchiveBuilder&) = delete;
  ArchiveBuilder& operator=(const ArchiveBuilder&) = delete;

  // Writes the header; kCannotWrite when the sink fails.
  int Begin();
  // One entry, its name in the ANSI code page with '\' between folders
  // (a folder's name ends with '\' and has kDirectoryAttribute). The sizes,
  // times and attributes of `entry` are taken but size and stored, which come
  // from the data. kAlreadyPresent for a name already in (ignoring case),
  // kNotFound when the source fails, kCannotWrite when the sink fails or the
  // archive would grow past what its 32-bit fields hold.
  int Add(const ArchiveEntry& entry, const Pull& data);
  // Writes the directory.
  int Finish();
  const std::vector<ArchiveEntry>& entries() const { return entries_; }

 private:
  bool Put(const uint8_t* data, size_t n);

  Sink sink_;
  uint64_t length_ = 0;
  std::vector<ArchiveEntry> entries_;
  std::unordered_set<std::string> names_;
  std::vector<uint8_t> chunk_;
  std::vector<uint8_t> block_;
  BlockCodec codec_;
};

}  // namespace tvstd::archive
