// The file access layer: the one place where the component touches files,
// directories and volumes. Files are reached through small process-wide
// handles (2 to 1025); every failure is a false result plus one process-wide
// last error holding a Windows error code on every platform. Calls that name a
// path or a drive run with critical-error dialogs suppressed.
//
// Paths are Windows paths on every platform. On POSIX, '\' and '/' both
// separate, a drive letter maps through TVSTD_DRIVES ("C=/;D=/mnt/data",
// default C=/, current drive C) and UNC roots may be mapped the same way
// ("//srv/share=/mnt/share"); an unmapped letter or share does not exist.
// A path starting with one separator is rooted on the current drive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tvstd {

using FileHandle = uint16_t;
constexpr FileHandle kNoFileHandle = 0xFFFF;
constexpr FileHandle kFirstFileHandle = 2;
constexpr FileHandle kLastFileHandle = 1025;
constexpr size_t kFileHandleSlots = 1024;
constexpr size_t kMaxPath = 260;  // characters; buffers hold one more

// Open mode bits of FileCreate and FileOpen.
enum : uint16_t {
  kFileRead = 0x0001,
  kFileWrite = 0x0002,
  kFileShareRead = 0x0004,   // others may read
  kFileShareWrite = 0x0008,  // others may write
  kFileShareAll = 0x0020,    // others may read and write
  kFileMustExist = 0x8000,
};

// Attribute bits, values as the Windows ones.
enum : uint32_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,  // search only
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  kAttrDevice = 0x40,  // neither a file nor a directory (a FIFO, a device)
  kAttrNormal = 0x80,  // the system's "no attribute"; never reported
};

// Windows error codes the callers test.
enum : uint32_t {
  kErrNone = 0,
  kErrFileNotFound = 2,
  kErrPathNotFound = 3,
  kErrTooManyOpen = 4,
  kErrAccessDenied = 5,
  kErrInvalidHandle = 6,
  kErrNotEnoughMemory = 8,
  kErrInvalidDrive = 15,
  kErrNotSameDevice = 17,
  kErrNoMoreFiles = 18,
  kErrNotReady = 21,
  kErrWriteFault = 29,
  kErrReadFault = 30,
  kErrSharingViolation = 32,  // recorded as kErrFileNotFound
  kErrLockViolation = 33,
  kErrHandleEof = 38,
  kErrNotSupported = 50,
  kErrBadNetPath = 53,
  kErrFileExists = 80,
  kErrInvalidParameter = 87,
  kErrDiskFull = 112,
  kErrInvalidName = 123,
  kErrDirNotEmpty = 145,
  kErrAlreadyExists = 183,
  kErrFilenameTooLong = 206,
};

// Local date and time, as six 16-bit fields.
struct LocalDateTime {
  uint16_t year;
  uint16_t month;
  uint16_t day;
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
};

// One entry of a search. `search` is the layer's search object: 0 none,
// kSearchClosed once closed.
struct FindRecord {
  LocalDateTime time;   // last write, local
  uint16_t attributes;  // 0x01 0x02 0x04 0x10 0x20 only
  uint32_t size;        // low 32 bits
  char name[kMaxPath + 1];
  char shortName[15];  // 8.3 name, or the long name cut to 14 when there is none
  uint16_t mask;
  uintptr_t search;
};
constexpr uintptr_t kSearchClosed = ~static_cast<uintptr_t>(0);

// Status of a path: times are Windows file times (100 ns since 1601, UTC).
struct FileStatus {
  uint64_t creationTime;
  uint64_t lastAccessTime;
  uint64_t lastWriteTime;
  uint32_t size;        // low 32 bits
  uint32_t attributes;  // system bits without kAttrNormal
  char path[kMaxPath + 1];
};

// ---------------------------------------------------------------------------
// Layer life and last error.

// Takes a reference; the first one creates the handle table. The hint sizes
// nothing.
bool FileLayerInit(int handleHint = 0);
// Releases a reference; the last one frees the table (closing what is still
// open). False when no reference was held.
bool FileLayerTerm();
uint32_t FileLastError();

// ---------------------------------------------------------------------------
// Handle-level operations. All answer true on success and set the last error
// (0 on success, the system code on failure, 32 recorded as 2); failures on
// argument checks alone leave it unchanged.

// Creates the file or truncates it (or opens an existing one with
// kFileMustExist). False when the handle table is full.
bool FileCreate(const char* path, uint16_t mode, FileHandle* out);
// Creates a file that must not exist yet (error 80 when it does), private
// to the caller: the sharing bits of mode are the only ones, and on POSIX the
// file is readable by its owner only.
bool FileCreateNew(const char* path, uint16_t mode, FileHandle* out);
// FileCreate refused (access denied) when the path itself is a symbolic link
// or another reparse point: what a link points to is never created or emptied.
bool FileCreateNoLink(const char* path, uint16_t mode, FileHandle* out);
// FileCreate with kFileMustExist.
bool FileOpen(const char* path, uint16_t mode, FileHandle* out);
// Without `read`: true only when exactly `count` bytes were read. With it:
// true when the system call succeeded, *read holds the total (short at EOF).
bool FileRead(FileHandle h, void* buffer, uint32_t count, uint32_t* read = nullptr);
// True only when every byte was written; a zero count succeeds at once.
bool FileWrite(FileHandle h, const void* buffer, uint32_t count);
// Origin 0 start, 1 current, 2 end; any other fails without touching the error.
// A new position beyond 32 bits fails with error 87 (where the file position
// then is, is not said): callers of this form never see a position cut short.
bool FileSeek(FileHandle h, int32_t offset, int origin, uint32_t* newPosition = nullptr);
// The same over the whole 64-bit range of the system.
bool FileSeek64(FileHandle h, int64_t offset, int origin, uint64_t* newPosition = nullptr);
bool FileClose(FileHandle h);
// Exclusive byte-range locks: reads and writes through other handles that
// touch a locked byte fail with error 33.
bool FileLock(FileHandle h, uint32_t offset, uint32_t length);
bool FileUnlock(FileHandle h, uint32_t offset, uint32_t length);
bool FileTruncate(FileHandle h, uint64_t length);
bool FileFlush(FileHandle h);
// Size of an open file (low 32 bits), without moving its position.
bool FileGetSize(FileHandle h, uint32_t* size);
// The whole size of an open file, without moving its position.
bool FileGetSize64(FileHandle h, uint64_t* size);
bool FileGetTime(FileHandle h, LocalDateTime* out);
// Year 0xFFFF keeps the date, hour 0xFFFF keeps the time; seconds are stored
// rounded down to even.
bool FileSetTime(FileHandle h, const LocalDateTime& value);
// Writes the three file times (UTC) through a handle open for writing: what
// FileSetStatus does for the times, without opening the path again.
bool FileSetTimes(FileHandle h, uint64_t creation, uint64_t lastAccess, uint64_t lastWrite);

// ---------------------------------------------------------------------------
// Path-level operations.

bool FileDelete(const char* path);
bool FileRename(const char* oldPath, const char* newPath);
// Renames within one volume, replacing a file at the new path: how a finished
// temporary takes the place of its target.
bool FileReplace(const char* oldPath, const char* newPath);
// The destination is overwritten and left with the archive attribute only.
bool FileCopy(const char* source, const char* destination);
bool FileGetAttributes(const char* path, uint32_t* attributes);
// No bit set means the system's normal attribute.
bool FileSetAttributes(const char* path, uint32_t attributes);
bool FileIsRegular(const char* path);
// True when the path itself (its last component, not followed) is a symbolic
// link or another reparse point; false when it is anything else or nothing.
bool PathIsLink(const char* path);
// Size of a regular file, -1 otherwise.
int32_t FileRegularSize(const char* path);
// The whole size of a regular file, -1 otherwise.
int64_t FileRegularSize64(const char* path);
bool DirCreate(const char* path);
bool DirRemove(const char* path);

// Status of any path (made absolute first; a trailing backslash is ignored).
bool FileGetStatus(const char* path, FileStatus* out);
// Writes the three times and then the attributes of the path (directories too).
bool FileSetStatus(const char* path, const FileStatus& status);
// The last step of FileSetStatus alone: the status's attributes written to
// the path (after FileSetTimes on a handle of it, once that is closed).
bool FileApplyAttributes(const char* path, uint32_t attributes);
// The same through a handle open for writing, where the system can do it
// without the path (a file the handle created, without hidden or system
// bits, on POSIX); false otherwise, and FileApplyAttributes is then for after
// the close.
bool FileApplyHandleAttributes(FileHandle h, uint32_t attributes);

// Searches. Mask 8 or 9: the volume label of the pattern's drive. Otherwise
// entries matching the mask (0x10 directories only; files by hidden/system
// bits 1..7); names beginning with a dot are never returned.
bool FileFindFirst(const char* pattern, FindRecord* record, uint16_t mask);
bool FileFindNext(FindRecord* record);
// False when no search was started; true when already closed.
bool FileFindClose(FindRecord* record);

// Volume label of a drive letter's root.
bool VolumeLabel(char drive, char* out, size_t outSize);

// ---------------------------------------------------------------------------
// Drives and directories.

// Current drive, 1 = A.
int DriveCurrent();
// Makes drive (1 = A) current.
bool DriveSetCurrent(int drive);
// Current directory of a drive (0 = current, 1 = A, ...), e.g. "C:\work".
bool DriveCurrentDir(int drive, char* buffer, size_t size);
// True when the root of the letter ("X:\") exists.
bool DriveRootExists(char letter);

// Disk figures of the path's volume. Kind 0 free bytes, 1 total bytes, 2 bytes
// per sector, 3 sectors per cluster, 4 total clusters. *out is -1.0 first;
// returns whether the system query succeeded. A UNC share that cannot be
// queried directly is connected to a free letter E..Z for the query.
bool DiskInfo(const char* path, const char* password, int kind, double* out);
// The system's free-space query of exactly that root ("X:\", "\\srv\share\"):
// sectors per cluster, bytes per sector, free clusters, total clusters.
bool DiskQuery(const char* root, uint32_t figures[4]);
// Bytes the caller may still write where path would be: on the file system
// of its folder (the folder itself for a path ending with a backslash), or of
// the nearest folder above that exists; false when even the root cannot be
// queried (no medium in the drive).
bool PathFreeBytes(const char* path, uint64_t* bytes);

// Makes durable the names just created in or removed from the folder that
// holds path (a file's creation survives a power cut only once its folder is
// synced too).
bool SyncFolderOf(const char* path);

// Absolute Windows form of path ("C:\dir\file"); false when it cannot be made.
bool FullPathName(const char* path, char* out, size_t outSize);
// The system path a Windows path stands for (the path itself on win32);
// false on POSIX when its drive or share is not mapped.
bool NativePath(const char* path, std::string* out);

// The layer path of a system path (the path itself on win32); false on POSIX
// when no mapped drive reaches it or the name would not lead back to it.
bool LayerPath(const char* native, std::string* out);

// Local time of a file time (100 ns since 1601, UTC), and the file time of a
// local time.
bool FileTimeToLocal(uint64_t fileTime, LocalDateTime* out);
bool LocalToFileTime(const LocalDateTime& local, uint64_t* fileTime);

// The system's temporary directory, normally with a trailing backslash.
bool TempDirectory(char* out, size_t outSize);
// Makes a unique name "<dir>\<prefix>XXXX.TMP" and reserves it by creating
// the file (never overwriting one); the file exists on success.
bool TempFileName(const char* directory, const char* prefix, char* out, size_t outSize);

// ---------------------------------------------------------------------------
// Path helpers.

// Part bits of SplitPath.
enum : unsigned {
  kPartDrive = 1,
  kPartDirectory = 2,  // with its trailing backslash
  kPartName = 4,
  kPartExtension = 8,  // with its dot
};
// Concatenates the selected parts in the order drive, directory, name,
// extension. For \\server\share\... the drive part is \\server\share. False
// (empty output) for a UNC path with no backslash after the server name.
bool SplitPath(const char* path, char* out, size_t outSize, unsigned parts);
std::string SplitPath(const char* path, unsigned parts);
// Creates every missing directory level of the path's drive and directory
// parts; true when every level exists at the end.
bool MakePath(const char* path);
bool DirExists(const char* path);

// Runs a scope with critical-error dialogs suppressed (nothing on POSIX).
class CriticalErrorScope {
 public:
  CriticalErrorScope();
  ~CriticalErrorScope();
  CriticalErrorScope(const CriticalErrorScope&) = delete;
  CriticalErrorScope& operator=(const CriticalErrorScope&) = delete;

 private:
  uint32_t previous_;
};

// ---------------------------------------------------------------------------
// FileStream: a file object holding one layer reference for its life.

// Open flags.
enum : uint32_t {
  kStreamReadWrite = 0x0001,   // adds write access
  kStreamReadWrite2 = 0x0002,  // adds read and write access, explicit sharing
  kStreamExclusive = 0x0010,   // others may neither read nor write
  kStreamDenyWrite = 0x0020,   // others may not write (nor read, as the layer has it)
  kStreamShareAll = 0x0040,    // others may read and write
  kStreamCreate = 0x1000,      // create or truncate first
};

class FileStream {
 public:
  FileStream();
  virtual ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // Positions and lengths are 64-bit: an archive reaches 4 GiB, which a
  // signed 32-bit seek cannot address.
  virtual void Hook() {}
  virtual uint64_t GetPosition();
  virtual bool Open(const char* path, uint32_t flags);
  // Origin as FileSeek; the new position, or the unchanged one on failure.
  virtual uint64_t Seek(int64_t offset, int origin);
  virtual bool SetLength(uint64_t length);
  virtual uint64_t GetLength();
  // Bytes read; 0 on failure. A short count at the end is no failure.
  virtual uint32_t Read(void* buffer, uint32_t count);
  // Failures are not reported.
  virtual void Write(const void* buffer, uint32_t count);
  virtual bool LockRange(uint32_t offset, uint32_t length);
  virtual bool UnlockRange(uint32_t offset, uint32_t length);
  virtual void Abort();
  virtual bool Flush();
  virtual void Close();
  virtual bool GetStatus(FileStatus* out);
  virtual bool SetStatus(const FileStatus& status);

  bool IsOpen() const { return open_; }
  FileHandle Handle() const { return handle_; }
  const char* Path() const { return path_; }

 protected:
  bool open_ = false;
  FileHandle handle_ = kNoFileHandle;
  char path_[kMaxPath + 1] = {};
  bool holdsReference_ = false;
};

}  // namespace tvstd
