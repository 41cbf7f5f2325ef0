// Bytes of the archive directory and the part layout; see format.h.
#include "archive/format.h"

#include <cstdio>

#include "fileio/fileio.h"
#include "frame/bytes.h"

namespace tvstd::archive {

// One entry with a five-byte name gives 4 + 40 + 5 = 49.
uint64_t DirectorySize(const std::vector<ArchiveEntry>& entries) {
  uint64_t d = 4;
  for (const auto& e : entries) d += kRecordFixed + e.name.size();
  return d;
}

std::vector<uint8_t> EncodeDirectory(const std::vector<ArchiveEntry>& entries, bool withSize) {
  std::vector<uint8_t> b;
  const uint64_t d = DirectorySize(entries);
  b.reserve(d + 4);
  ByteWriter w(b);
  w.Le32(static_cast<uint32_t>(entries.size()));
  // The field order here must match the reads in ParseDirectory.
  for (const auto& e : entries) {
    w.Le32(static_cast<uint32_t>(kRecordFixed + e.name.size()));
    w.Le32(e.size);
    w.Le32(e.stored);
    w.Le64(e.creationTime);
    w.Le64(e.lastWriteTime);
    w.Le64(e.lastAccessTime);
    w.Le32(e.attributes);
    w.Bytes(e.name.data(), e.name.size());
  }
  if (withSize) w.Le32(static_cast<uint32_t>(d));
  return b;
}

bool ParseDirectory(const uint8_t* data, size_t size, std::vector<ArchiveEntry>* out) {
  out->clear();
  ByteReader r(data, size);
  uint32_t count = 0;
  if (!r.Le32(&count)) return false;
  // Every record takes at least 40 bytes: a count that cannot fit is damage,
  // found before anything is allocated for it.
  if (count > r.Remaining() / kRecordFixed) return false;
  // Records are gathered locally, so a failure halfway leaves out empty.
  std::vector<ArchiveEntry> entries;
  entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    const uint8_t* name = nullptr;
    ArchiveEntry e;
    // The length counts its own four bytes, which are already read, hence length - 4. Testing the
    // minimum first keeps that subtraction, and the name length below, from wrapping.
    if (!r.Le32(&length) || length < kRecordFixed || length - 4 > r.Remaining()) return false;
    if (!r.Le32(&e.size) || !r.Le32(&e.stored) || !r.Le64(&e.creationTime) ||
        !r.Le64(&e.lastWriteTime) || !r.Le64(&e.lastAccessTime) || !r.Le32(&e.attributes) ||
        !r.Bytes(length - kRecordFixed, &name))
      return false;
    e.name.assign(reinterpret_cast<const char*>(name), length - kRecordFixed);
    entries.push_back(std::move(e));
  }
  if (r.Remaining() != 0) return false;
  *out = std::move(entries);
  return true;
}

// Seven magic bytes, a zero flag, a zero count and the directory size 4 make 16 bytes.
std::vector<uint8_t> EmptyArchiveBytes() {
  std::vector<uint8_t> b(kMagic, kMagic + kMagicSize);
  b.push_back(0);
  auto dir = EncodeDirectory({}, true);
  b.insert(b.end(), dir.begin(), dir.end());
  return b;
}

// Part 12 of "dir\a.zip" is "dir\a.012".
std::string PartName(const std::string& firstPart, int k) {
  if (k == 0) return firstPart;
  const std::string base = SplitPath(firstPart.c_str(), kPartDrive | kPartDirectory | kPartName);
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%03i", k);
  return base + suffix;
}

// Each part gives 8 bytes to magic and flag, leaving partSize - 8 of room, so partSize must exceed
// 8. The 5 is the rest of the first part's header. The reserve counts as used room in part 0 but
// is taken off the offset there, so it shortens that part without leaving a gap. With a directory
// of 49, no reserve and parts of 307200, position 8 gives v = 54: part 0, offset 62, just past
// header and directory.
PartLocation LocateInParts(uint64_t position, uint64_t directorySize, uint32_t reserve,
                           uint32_t partSize) {
  const uint64_t room = partSize - 8u;
  const uint64_t v = position - kDataStart + 5 + directorySize + reserve;
  PartLocation loc;
  loc.part = static_cast<uint32_t>(v / room);
  loc.offset = v % room + 8;
  if (loc.part == 0) loc.offset -= reserve;
  return loc;
}

// Rounds up to whole parts: with a directory of 49 and no reserve, 307000 stored bytes total
// 307058 and fit the 307192 of one part, while 307192 stored bytes need two. The total exceeds v
// in LocateInParts for every stored byte, so each byte's part number is below this count.
uint64_t PartsNeeded(uint64_t storedTotal, uint64_t directorySize, uint32_t reserve,
                     uint32_t partSize) {
  const uint64_t room = partSize - 8u;
  const uint64_t total = storedTotal + directorySize + 9 + reserve;
  return (total + room - 1) / room;
}

}  // namespace tvstd::archive
