// Reader of compound files (structured storage, versions 3 and 4): finds a
// stream of the root storage by name and copies it out. Every structure is
// checked before it is used: a sector chain that loops, leaves the file, runs
// into the free list or shares a sector with another chain, a size the chain
// cannot hold, or a directory tree with a cycle makes the whole file count as
// not a compound file. Nothing is ever read outside the source.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "xls/byte_source.h"

namespace tvstd::xls {

enum class CfbResult {
  kOk,
  kNotCompound,  // no compound file, or a damaged one
  kNoStream,     // a sound compound file without any of the names asked for
};

// Copies into out the first stream of the root storage that bears one of names,
// tried in the given order (names compare without regard to ASCII case).
CfbResult ReadCompoundStream(ByteSource& source, std::initializer_list<std::u16string_view> names,
                             std::vector<uint8_t>* out);

}  // namespace tvstd::xls
