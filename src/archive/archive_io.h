// Stream work shared by the archive operations: the open flags they use, reads
// and writes that must be complete (FileStream reports neither outright), the
// piecewise copy between two streams and the writing of an empty archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "fileio/fileio.h"

namespace tvstd::archive {

// A closed stream over the file layer.
std::unique_ptr<FileStream> NewStream();

// Stream flags the archive code opens with.
constexpr uint32_t kRead = 0x0000;             // read, blanket sharing
constexpr uint32_t kReadShared = 0x0040;       // read, others may read and write
constexpr uint32_t kReadWriteShared = 0x0041;  // read and write, others may too
constexpr uint32_t kCreateReadWrite = 0x1001;  // create, then read and write

// A write is complete when the position moved by its count.
bool WriteAll(FileStream& s, const void* data, size_t count);
bool ReadAll(FileStream& s, void* data, uint32_t count);

// Reads count bytes at offset pos of a multi-part archive's data stream,
// going on into the next part where one ends. openPart(i) answers part i's
// stream, or null when it cannot be had.
bool ReadAcrossParts(uint64_t pos, uint8_t* out, uint32_t count, uint64_t directorySize,
                     uint32_t reserve, uint32_t partSize, uint32_t parts,
                     const std::function<FileStream*(uint32_t part)>& openPart);

// What a copy does when the source gives fewer bytes than asked for.
enum class ShortSource {
  kFails,     // the copy fails: the range must be there whole
  kEndsCopy,  // a read of nothing ends the copy; a short read is copied and the copy goes on
};

// Copies [from, to) of src to dst's position, kCopyPiece bytes at a time.
bool CopyRange(FileStream& src, uint64_t from, uint64_t to, FileStream& dst,
               ShortSource shortSource);

// Creates or truncates the file at path and writes the empty single-file
// archive into it; a file that could not be filled is removed again.
bool WriteEmptyArchive(const std::string& path);

}  // namespace tvstd::archive
