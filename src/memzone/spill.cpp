// Spill files through the file access layer. The zone keeps the layer's
// handle in its spill slot; each open spill file holds a reference on the
// layer, so that the layer's table (and the file with it) stays while the
// zone needs it. Offsets reach 4 GB, beyond what one seek of the layer moves.
#include <cstdint>
#include <random>

#include "fileio/fileio.h"
#include "memzone/spill.h"

namespace tvstd {
namespace {

constexpr uint32_t kSeekStep = 0x7FFFFFFF;
constexpr int64_t kUnknown = -1;

// The position of each spill file, when known: a record read right after its
// length, or appended after the last one, needs no seek. Handles are the
// layer's, so a slot is never shared by two files at once.
int64_t gPosition[kFileHandleSlots];

int64_t& PositionOf(FileHandle h) { return gPosition[h - kFirstFileHandle]; }

bool SeekTo(FileHandle h, uint32_t offset) {
  if (PositionOf(h) == offset) return true;
  PositionOf(h) = kUnknown;
  bool ok = offset <= kSeekStep ? FileSeek(h, static_cast<int32_t>(offset), 0)
                                : FileSeek(h, static_cast<int32_t>(kSeekStep), 0) &&
                                      FileSeek(h, static_cast<int32_t>(offset - kSeekStep), 1);
  if (ok) PositionOf(h) = offset;
  return ok;
}

// The position after a transfer of size bytes at offset (unknown when it
// failed part way).
bool Moved(FileHandle h, uint32_t offset, uint32_t size, bool ok) {
  PositionOf(h) = ok ? int64_t{offset} + size : kUnknown;
  return ok;
}

FileHandle HandleOf(intptr_t handle) {
  return handle >= kFirstFileHandle && handle <= kLastFileHandle ? static_cast<FileHandle>(handle)
                                                                 : kNoFileHandle;
}

}  // namespace

const char kSpillSeparator = '\\';

bool SpillTempDirectory(std::string* dir) {
  char buf[kMaxPath + 1];
  if (!TempDirectory(buf, sizeof buf) || !buf[0]) return false;
  *dir = buf;
  if (dir->back() != '\\' && dir->back() != '/') *dir += kSpillSeparator;
  return true;
}

bool SpillCreate(const std::string& dir, std::string* path, intptr_t* handle) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device rd;
  std::mt19937 gen(rd());
  std::uniform_int_distribution<int> pick(0, 35);
  FileLayerInit();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = dir + "ZT";
    for (int i = 0; i < 6; ++i) name += kChars[pick(gen)];
    FileHandle h = kNoFileHandle;
    if (FileCreateNew(name.c_str(), kFileRead | kFileWrite, &h)) {
      *path = name;
      *handle = h;
      PositionOf(h) = 0;
      return true;
    }
    if (FileLastError() != kErrFileExists && FileLastError() != kErrAlreadyExists) break;
  }
  FileLayerTerm();
  return false;
}

bool SpillWrite(intptr_t handle, uint32_t offset, const void* data, uint32_t size) {
  FileHandle h = HandleOf(handle);
  return h != kNoFileHandle && SeekTo(h, offset) &&
         Moved(h, offset, size, FileWrite(h, data, size));
}

bool SpillRead(intptr_t handle, uint32_t offset, void* data, uint32_t size) {
  FileHandle h = HandleOf(handle);
  return h != kNoFileHandle && SeekTo(h, offset) && Moved(h, offset, size, FileRead(h, data, size));
}

void SpillDiscard(intptr_t handle, const std::string& path) {
  FileHandle h = HandleOf(handle);
  if (h != kNoFileHandle) {
    PositionOf(h) = kUnknown;
    FileClose(h);
  }
  if (!path.empty()) FileDelete(path.c_str());
  if (h != kNoFileHandle) FileLayerTerm();
}

}  // namespace tvstd
