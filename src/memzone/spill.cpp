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

bool SeekTo(FileHandle h, uint32_t offset) {
  if (offset <= kSeekStep) return FileSeek(h, static_cast<int32_t>(offset), 0);
  return FileSeek(h, static_cast<int32_t>(kSeekStep), 0) &&
         FileSeek(h, static_cast<int32_t>(offset - kSeekStep), 1);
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
      return true;
    }
    if (FileLastError() != kErrFileExists && FileLastError() != kErrAlreadyExists) break;
  }
  FileLayerTerm();
  return false;
}

bool SpillWrite(intptr_t handle, uint32_t offset, const void* data, uint32_t size) {
  FileHandle h = HandleOf(handle);
  return h != kNoFileHandle && SeekTo(h, offset) && FileWrite(h, data, size);
}

bool SpillRead(intptr_t handle, uint32_t offset, void* data, uint32_t size) {
  FileHandle h = HandleOf(handle);
  return h != kNoFileHandle && SeekTo(h, offset) && FileRead(h, data, size);
}

void SpillDiscard(intptr_t handle, const std::string& path) {
  FileHandle h = HandleOf(handle);
  if (h != kNoFileHandle) FileClose(h);
  if (!path.empty()) FileDelete(path.c_str());
  if (h != kNoFileHandle) FileLayerTerm();
}

}  // namespace tvstd
