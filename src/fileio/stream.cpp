// FileStream: the file object the archive code works with.
#include <cstring>

#include "fileio/fileio.h"

namespace tvstd {

// Wraps one handle of the file layer and the full path of the file behind it. Open takes a
// reference on the layer once per stream and the destructor returns it, so Close and Abort leave
// the stream ready for another Open. Reads, writes, seeks and locks go through the handle, while
// the status calls go through the stored path.
FileStream::FileStream() = default;

FileStream::~FileStream() {
  if (handle_ != kNoFileHandle) FileClose(handle_);
  handle_ = kNoFileHandle;
  open_ = false;
  if (holdsReference_) FileLayerTerm();
}

uint64_t FileStream::GetPosition() {
  uint64_t position = 0;
  if (!FileSeek64(handle_, 0, 1, &position)) return 0;
  return position;
}

// The old file is given up before the new path is looked at, so a failed Open leaves the stream
// closed with an empty path.
bool FileStream::Open(const char* path, uint32_t flags) {
  // A stream opened again gives its previous file back first.
  if (handle_ != kNoFileHandle) FileClose(handle_);
  open_ = false;
  handle_ = kNoFileHandle;
  path_[0] = '\0';
  if (!holdsReference_) {
    FileLayerInit();
    holdsReference_ = true;
  }
  if (!path) return false;
  // Creation only makes the file; its handle is closed at once so that the open below can apply
  // the requested mode.
  if (flags & kStreamCreate) {
    FileHandle created = kNoFileHandle;
    if (FileCreate(path, 0, &created)) FileClose(created);
  }
  // Later tests override earlier ones, so their order matters: kStreamShareAll with
  // kStreamExclusive ends with neither kFileShareRead nor kFileShareWrite.
  uint16_t mode = kFileRead | kFileShareAll;
  if (flags & kStreamReadWrite) mode |= kFileWrite;
  if (flags & kStreamReadWrite2) mode |= kFileRead | kFileWrite;
  if (flags & kStreamShareAll) mode |= kFileShareRead | kFileShareWrite;
  if (flags & kStreamExclusive) mode &= ~(kFileShareRead | kFileShareWrite);
  if (flags & kStreamDenyWrite) mode &= ~kFileShareWrite;
  if (flags & (kStreamExclusive | kStreamDenyWrite)) mode &= ~kFileShareRead;
  if (flags & (kStreamReadWrite2 | kStreamShareAll | kStreamExclusive | kStreamDenyWrite))
    mode &= ~kFileShareAll;
  FileHandle h = kNoFileHandle;
  if (!FileOpen(path, mode, &h)) return false;
  handle_ = h;
  // Without a full path the caller's text is kept, cut to kMaxPath characters.
  if (!FullPathName(path, path_, sizeof path_)) {
    size_t n = strnlen(path, kMaxPath);
    std::memcpy(path_, path, n);
    path_[n] = '\0';
  }
  open_ = true;
  return true;
}

uint64_t FileStream::Seek(int64_t offset, int origin) {
  uint64_t position = 0;
  if (FileSeek64(handle_, offset, origin, &position)) return position;
  return GetPosition();
}

bool FileStream::SetLength(uint64_t length) { return FileTruncate(handle_, length); }

uint64_t FileStream::GetLength() {
  const uint64_t position = GetPosition();
  uint64_t end = 0;
  FileSeek64(handle_, 0, 2, &end);
  FileSeek64(handle_, static_cast<int64_t>(position), 0, nullptr);
  return end;
}

uint32_t FileStream::Read(void* buffer, uint32_t count) {
  uint32_t read = 0;
  return FileRead(handle_, buffer, count, &read) ? read : 0;
}

void FileStream::Write(const void* buffer, uint32_t count) {
  if (count) FileWrite(handle_, buffer, count);
}

bool FileStream::LockRange(uint32_t offset, uint32_t length) {
  return FileLock(handle_, offset, length);
}

bool FileStream::UnlockRange(uint32_t offset, uint32_t length) {
  return FileUnlock(handle_, offset, length);
}

void FileStream::Abort() {
  if (handle_ != kNoFileHandle) FileClose(handle_);
  handle_ = kNoFileHandle;
  open_ = false;
}

bool FileStream::Flush() { return FileFlush(handle_); }

// path_ survives closing, so GetStatus and SetStatus still reach the file afterwards.
void FileStream::Close() {
  if (handle_ != kNoFileHandle) FileClose(handle_);
  handle_ = kNoFileHandle;
  open_ = false;
}

bool FileStream::GetStatus(FileStatus* out) { return FileGetStatus(path_, out); }

bool FileStream::SetStatus(const FileStatus& status) { return FileSetStatus(path_, status); }

}  // namespace tvstd
