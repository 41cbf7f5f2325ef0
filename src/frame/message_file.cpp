// Message file reader; see message_file.h.
//
// Layout (little-endian): a 16-bit value, the 16-bit format number 1, then
// pairs of 32-bit section kind and absolute offset ended by two zeros; section
// kind 8 is the message index, pairs of 32-bit id and absolute offset ended by
// id 0; a message is a 32-bit length (counting the text's NUL) and the text.
#include "frame/message_file.h"

#include <cstring>

#include "fileio/fileio.h"
#include "frame/bytes.h"

namespace tvstd {
namespace {

constexpr uint32_t kIndexSection = 8;

// Reads exactly count bytes at offset, never outside [0, size).
struct MemorySource {
  const uint8_t* data;
  uint64_t size;
  bool ReadAt(uint64_t offset, void* out, uint32_t count) const {
    if (offset > size || count > size - offset) return false;
    std::memcpy(out, data + offset, count);
    return true;
  }
};

struct FileSource {
  FileHandle handle;
  uint64_t size;
  bool ReadAt(uint64_t offset, void* out, uint32_t count) const {
    if (offset > size || count > size - offset || offset > 0x7FFFFFFF) return false;
    return FileSeek(handle, static_cast<int32_t>(offset), 0) && FileRead(handle, out, count);
  }
};

template <typename Source>
bool Lookup(const Source& src, uint32_t id, char* work, size_t size) {
  if (!work || size == 0) return false;
  uint8_t pair[8];
  if (!src.ReadAt(0, pair, 4) || LoadLe16(pair + 2) != 1) return false;
  // Section directory: walked forward only, so every walk ends at the file's end.
  uint64_t section = 0;
  for (uint64_t at = 4;; at += 8) {
    if (!src.ReadAt(at, pair, 8)) return false;
    uint32_t kind = LoadLe32(pair), offset = LoadLe32(pair + 4);
    if (kind == 0 && offset == 0) return false;
    if (kind == kIndexSection) {
      section = offset;
      break;
    }
  }
  uint64_t message = 0;
  for (uint64_t at = section;; at += 8) {
    if (!src.ReadAt(at, pair, 8)) return false;
    uint32_t entry = LoadLe32(pair);
    if (entry == 0) return false;
    if (entry == id) {
      message = LoadLe32(pair + 4);
      break;
    }
  }
  if (!src.ReadAt(message, pair, 4)) return false;
  uint32_t length = LoadLe32(pair);
  uint32_t count = length < size ? length : static_cast<uint32_t>(size);
  if (!src.ReadAt(message + 4, work, count)) return false;
  work[count < size - 1 ? count : size - 1] = '\0';
  return true;
}

}  // namespace

bool ReadMessageText(const void* data, size_t length, uint32_t id, char* work, size_t size) {
  if (!data) return false;
  MemorySource src{static_cast<const uint8_t*>(data), length};
  bool found = Lookup(src, id, work, size);
  if (!found && work && size) work[0] = '\0';
  return found;
}

bool ReadMessageFileText(const char* path, uint32_t id, char* work, size_t size) {
  if (!path || !*path || !work || size == 0) return false;
  FileHandle h;
  if (!FileOpen(path, kFileRead | kFileShareRead, &h)) return false;
  uint32_t fileSize = 0;
  bool found = FileGetSize(h, &fileSize) && Lookup(FileSource{h, fileSize}, id, work, size);
  FileClose(h);
  if (!found) work[0] = '\0';
  return found;
}

}  // namespace tvstd
