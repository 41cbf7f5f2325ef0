/*
 * Converts the archive's directory between entry records and bytes, and does the arithmetic that
 * spreads an archive over parts of limited size. Numbers are stored lowest byte first whatever the
 * host's order. EncodeDirectory and ParseDirectory must agree on the field offsets within a
 * record's 40 fixed bytes.
 */
#include "archive/format.h"

#include <cstdio>
#include <cstring>

#include "fileio/fileio.h"

namespace tvstd::archive {
namespace {

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put64(std::vector<uint8_t>& b, uint64_t v) {
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Get64(const uint8_t* p) { return Get32(p) | uint64_t{Get32(p + 4)} << 32; }

}  // namespace

// Leaves out the trailing size field: one entry with a 5-byte name gives 4 + 45 = 49, while
// EncodeDirectory with withSize writes 53 bytes, the last four holding 49.
uint64_t DirectorySize(const std::vector<ArchiveEntry>& entries) {
  uint64_t d = 4;
  for (const auto& e : entries) d += kRecordFixed + e.name.size();
  return d;
}

std::vector<uint8_t> EncodeDirectory(const std::vector<ArchiveEntry>& entries, bool withSize) {
  std::vector<uint8_t> b;
  const uint64_t d = DirectorySize(entries);
  b.reserve(d + 4);
  Put32(b, static_cast<uint32_t>(entries.size()));
  for (const auto& e : entries) {
    Put32(b, static_cast<uint32_t>(kRecordFixed + e.name.size()));
    Put32(b, e.size);
    Put32(b, e.stored);
    Put64(b, e.creationTime);
    Put64(b, e.lastWriteTime);
    Put64(b, e.lastAccessTime);
    Put32(b, e.attributes);
    b.insert(b.end(), e.name.begin(), e.name.end());
  }
  if (withSize) Put32(b, static_cast<uint32_t>(d));
  return b;
}

// Expects the directory without its trailing size field, since leftover bytes fail the final test.
// Records gather in a local list, so out stays empty after a failure.
bool ParseDirectory(const uint8_t* data, size_t size, std::vector<ArchiveEntry>* out) {
  out->clear();
  if (size < 4) return false;
  const uint32_t count = Get32(data);
  // Every record takes at least 40 bytes: a count that cannot fit is damage,
  // found before anything is allocated for it.
  if (count > (size - 4) / kRecordFixed) return false;
  std::vector<ArchiveEntry> entries;
  entries.reserve(count);
  size_t pos = 4;
  for (uint32_t i = 0; i < count; ++i) {
    if (size - pos < kRecordFixed) return false;
    const uint8_t* r = data + pos;
    const uint32_t length = Get32(r);
    // The length covers the fixed bytes and the name. These bounds keep the name's length from
    // wrapping below zero and pos from passing size.
    if (length < kRecordFixed || length > size - pos) return false;
    ArchiveEntry e;
    e.size = Get32(r + 4);
    e.stored = Get32(r + 8);
    e.creationTime = Get64(r + 12);
    e.lastWriteTime = Get64(r + 20);
    e.lastAccessTime = Get64(r + 28);
    e.attributes = Get32(r + 36);
    e.name.assign(reinterpret_cast<const char*>(r + kRecordFixed), length - kRecordFixed);
    entries.push_back(std::move(e));
    pos += length;
  }
  if (pos != size) return false;
  *out = std::move(entries);
  return true;
}

std::vector<uint8_t> EmptyArchiveBytes() {
  std::vector<uint8_t> b(kMagic, kMagic + kMagicSize);
  b.push_back(0);
  auto dir = EncodeDirectory({}, true);
  b.insert(b.end(), dir.begin(), dir.end());
  return b;
}

std::string PartName(const std::string& firstPart, int k) {
  if (k == 0) return firstPart;
  const std::string base = SplitPath(firstPart.c_str(), kPartDrive | kPartDirectory | kPartName);
  char suffix[16];
  // Three digits are a minimum: part 1 ends in .001, part 1000 in .1000.
  std::snprintf(suffix, sizeof suffix, ".%03i", k);
  return base + suffix;
}

PartLocation LocateInParts(uint64_t position, uint64_t directorySize, uint32_t reserve,
                           uint32_t partSize) {
  // partSize must exceed 8 and position must not lie before kDataStart, as the arithmetic is
  // unsigned. With partSize 108, directory 49 and no reserve, kDataStart gives v = 54: part 0,
  // offset 62. Fifty bytes on, v = 104: part 1, offset 12. A reserve shortens part 0 without
  // moving its offsets.
  const uint64_t room = partSize - 8u;
  const uint64_t v = position - kDataStart + 5 + directorySize + reserve;
  PartLocation loc;
  loc.part = static_cast<uint32_t>(v / room);
  loc.offset = v % room + 8;
  if (loc.part == 0) loc.offset -= reserve;
  return loc;
}

uint64_t PartsNeeded(uint64_t storedTotal, uint64_t directorySize, uint32_t reserve,
                     uint32_t partSize) {
  const uint64_t room = partSize - 8u;
  const uint64_t total = storedTotal + directorySize + 9 + reserve;
  // Rounds up: with room 100, a total of 200 takes 2 parts and 201 takes 3.
  return (total + room - 1) / room;
}

}  // namespace tvstd::archive
