// Bytes of the archive files. All integers little-endian, no padding.
//
// Single-file archive: "TVZIP10", flag 0x00, the entries' blocks back to
// back, the directory (u32 count + records), u32 directory size D (count and
// records, not itself).
// Multi-part archive, first part: "TVZIP10", flag 0x80, u8 part count N,
// u32 nominal part size S, the directory, the first stretch of the data
// stream. Part k >= 1: "TVZIP10", flag 0x80 + k, the next stretch.
//
// Entry record: u32 length L (40 + name), u32 size, u32 stored size,
// u64 creation, u64 last-write, u64 last-access (file times, UTC),
// u32 attributes, L - 40 name bytes without terminator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvstd::archive {

constexpr char kMagic[7] = {'T', 'V', 'Z', 'I', 'P', '1', '0'};
constexpr size_t kMagicSize = 7;
constexpr uint8_t kFlagMultiPart = 0x80;
constexpr uint8_t kPartIndexMask = 0x7F;
constexpr uint32_t kDataStart = 8;         // first data byte of a single-file archive
constexpr uint32_t kFirstPartHeader = 13;  // magic, flag, count, nominal size
constexpr uint32_t kRecordFixed = 40;
constexpr uint32_t kEmptyDirectorySize = 4;
constexpr uint32_t kMinPartSize = 307200;
constexpr uint32_t kDirectoryAttribute = 0x10;
constexpr uint32_t kNormalAttribute = 0x80;
// The largest single-file archive and the largest entry. Sizes and the
// directory size are 32-bit fields, and readers that seek with them reach
// no further.
constexpr uint64_t kMaxArchiveLength = 0xFFFFFFFFu;
constexpr uint64_t kMaxEntrySize = 0xFFFFFFFFu;

struct ArchiveEntry {
  std::string name;
  uint32_t size = 0;    // uncompressed, low 32 bits
  uint32_t stored = 0;  // total length of the entry's blocks
  uint64_t creationTime = 0;
  uint64_t lastWriteTime = 0;
  uint64_t lastAccessTime = 0;
  uint32_t attributes = 0;
};

// D: the count field and every record.
uint64_t DirectorySize(const std::vector<ArchiveEntry>& entries);
// The directory (count and records) followed, when withSize, by D.
std::vector<uint8_t> EncodeDirectory(const std::vector<ArchiveEntry>& entries, bool withSize);
// Parses exactly `size` bytes as a directory (count and records). False, with
// out left empty, on any damage: a record shorter than 40 bytes or running
// past the end, a count that cannot fit, or bytes left over.
bool ParseDirectory(const uint8_t* data, size_t size, std::vector<ArchiveEntry>* out);

// The 16 bytes of an empty single-file archive.
std::vector<uint8_t> EmptyArchiveBytes();

// Name of part k of the archive whose first part is `firstPart`: the first
// part itself for k = 0, otherwise its drive, directory and name without
// extension followed by ".%03i".
std::string PartName(const std::string& firstPart, int k);

// Where byte `position` of a single-file archive's data area (position >= 8)
// lies in the multi-part archive cut from it.
struct PartLocation {
  uint32_t part;
  uint64_t offset;
};
PartLocation LocateInParts(uint64_t position, uint64_t directorySize, uint32_t reserve,
                           uint32_t partSize);

// Parts needed to cut an archive whose entries take `storedTotal` bytes.
uint64_t PartsNeeded(uint64_t storedTotal, uint64_t directorySize, uint32_t reserve,
                     uint32_t partSize);

}  // namespace tvstd::archive
