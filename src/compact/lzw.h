// The older compacted format: a 21-byte header and a most-significant-bit-first
// LZW code stream with a clear code, codes of 9 to 14 bits and at most 16,384
// entries. Read only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compact/lh5.h"

namespace tvstd::compact {

constexpr char kOldMagic[] = "MNEMARCOLZCS@";
constexpr size_t kOldMagicSize = 13;
constexpr size_t kOldHeaderSize = 21;

struct OldHeader {
  uint32_t outputSize;  // bytes the stream decodes to
  uint32_t storedSize;  // what the compacted-size query answers; the free space decoding needs
};

// True when `data` (at least kOldHeaderSize bytes) starts with the magic.
bool ParseOldHeader(const uint8_t* data, size_t size, OldHeader* out);

// Decodes the code stream that follows the header until `outputSize` bytes
// are written. kCorrupt for a stream that does not start with the clear code,
// names a code not yet defined, or ends before the announced size.
CodecStatus LzwDecode(const PullFn& source, const PushFn& sink, uint32_t outputSize);

}  // namespace tvstd::compact
