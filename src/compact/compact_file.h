// Compaction of whole files: the compacted file format ("-lh5-" coded bytes
// behind a 284-byte header, or a plain copy when coding does not pay), the
// older "MNEMARCOLZCS@" format (read only), size queries and comparison. Files
// are reached through the file access layer, which must be started.
#pragma once

#include <cstdint>

namespace tvstd::compact {

// Result codes of compaction and decompaction.
enum CompactResult : int16_t {
  kCompactOk = 0,
  kCompactSourceOpen = 1,
  kCompactDestination = 2,
  kCompactBadSource = 4,  // not a compacted file / failed with disk space left
  kCompactMemory = 5,
  kCompactStopped = 6,
  kCompactDiskFull = 7,
};

// The compacted file header.
constexpr uint8_t kMarker = 0x20;
constexpr unsigned kHeaderSize = 283;  // after the marker byte
constexpr unsigned kPathField = 269;
constexpr unsigned kTrailerSize = 2;
constexpr unsigned kCompactOverhead = 1 + kHeaderSize + kTrailerSize;  // 286

// The process-wide stop request. An operation clears it before each progress
// report and stops when it is set after the report.
void RequestStop();

int16_t CompactFile(const char* source, const char* destination);
// `destination` may be null or empty: the path stored in the header, or (for
// the older format) in place. `language` (1 = English) chooses the text of the
// installation background.
int16_t DecompactFile(const char* source, const char* destination, uint32_t offset, int language);

// P + 286 for a compacted file, the stored size for the older format; -1 when
// the file cannot be opened, -2 when it is not a compacted file.
int32_t CompactedSize(const char* path);
// The original size; -1 or -2 as above.
int32_t OriginalSize(const char* path);

// 0 equal, 1 different, -1 / -2 when file 1 / 2 cannot be opened, -3 without
// memory for the buffers.
int16_t CompareFiles(const char* file1, const char* file2);

}  // namespace tvstd::compact
