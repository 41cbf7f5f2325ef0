// The system primitives under the file access layer. Every call answers a
// Windows error code, 0 on success; paths are the layer's Windows paths. The
// layer above holds the logic (handle table, last error, retries, masks,
// packing).
//
// The primitives are reached through one table of function pointers, filled
// by the platform's implementation (os_win32.cpp, os_posix.cpp). Tests put a
// table of their own in place to make the n-th write, rename or open fail and
// then check what the engines above leave behind; the inline wrappers below
// keep the call sites reading like plain calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fileio/fileio.h"

namespace tvstd::fsos {

using OsHandle = intptr_t;
constexpr OsHandle kNoOsHandle = -1;

// An open mode bit of the primitives only: create a file that must not exist
// yet, readable and writable by its owner alone (spill files).
constexpr uint16_t kOsCreateNew = 0x4000;
// Another: the open is refused (access denied) when the path's last component
// is a symbolic link or another reparse point, so that creating or truncating
// never reaches what a link planted there points to.
constexpr uint16_t kOsNoLink = 0x2000;

struct PathStatus {
  uint64_t creationTime;
  uint64_t lastAccessTime;
  uint64_t lastWriteTime;
  uint64_t size;
  uint32_t attributes;
};

struct FindData {
  uint32_t attributes;
  uint64_t lastWriteTime;
  uint64_t size;
  std::string name;
  std::string shortName;  // empty when the system has none
};
using SearchHandle = uintptr_t;  // never 0 nor kSearchClosed when valid

struct OsCalls {
  // Mode: the layer's open bits (access, sharing, kFileMustExist, or
  // kOsCreateNew); without either of the last two the file is created or
  // truncated.
  uint32_t (*open)(const char* path, uint16_t mode, OsHandle* out);
  uint32_t (*close)(OsHandle h);
  // One system read or write; *done is what it transferred.
  uint32_t (*read)(OsHandle h, void* buffer, uint32_t count, uint32_t* done);
  uint32_t (*write)(OsHandle h, const void* buffer, uint32_t count, uint32_t* done);
  uint32_t (*seek)(OsHandle h, int64_t offset, int origin, uint64_t* position);
  uint32_t (*lock)(OsHandle h, uint32_t offset, uint32_t length);
  uint32_t (*unlock)(OsHandle h, uint32_t offset, uint32_t length);
  // Ends the file at the current position.
  uint32_t (*setEnd)(OsHandle h);
  uint32_t (*flush)(OsHandle h);
  uint32_t (*size)(OsHandle h, uint64_t* size);
  // Last-write time as a Windows file time (UTC).
  uint32_t (*getWriteTime)(OsHandle h, uint64_t* fileTime);
  uint32_t (*setWriteTime)(OsHandle h, uint64_t fileTime);
  // The three times through a handle open for writing (creation is kept
  // where the file system has no place for it).
  uint32_t (*setHandleTimes)(OsHandle h, uint64_t creation, uint64_t lastAccess,
                             uint64_t lastWrite);
  // Attributes (the system's bits) through a handle open for writing, where
  // that can be done without the path; kErrNotSupported otherwise.
  uint32_t (*setHandleAttributes)(OsHandle h, uint32_t attributes);

  uint32_t (*deleteFile)(const char* path);
  uint32_t (*rename)(const char* oldPath, const char* newPath);
  // A rename that replaces a file at the new path, as the system's own does.
  uint32_t (*replace)(const char* oldPath, const char* newPath);
  // Copies contents and last-write time; the destination is overwritten.
  uint32_t (*copy)(const char* source, const char* destination);
  // Attributes with the system's bits (kAttrNormal when none).
  uint32_t (*getAttributes)(const char* path, uint32_t* attributes);
  uint32_t (*setAttributes)(const char* path, uint32_t attributes);
  uint32_t (*createDir)(const char* path);
  uint32_t (*removeDir)(const char* path);
  uint32_t (*status)(const char* path, PathStatus* out);
  // Whether the path itself, not followed, is a symbolic link or another
  // reparse point (a junction, a mount point); an error when nothing is there.
  uint32_t (*linkStatus)(const char* path, bool* isLink);
  // Writes the three times of a file or directory (opened for writing with
  // no sharing, directories included).
  uint32_t (*setTimes)(const char* path, uint64_t creation, uint64_t lastAccess,
                       uint64_t lastWrite);

  uint32_t (*findFirst)(const char* pattern, FindData* out, SearchHandle* search);
  uint32_t (*findNext)(SearchHandle search, FindData* out);
  void (*findClose)(SearchHandle search);

  uint32_t (*volumeLabel)(const char* root, std::string* label);
  // Figures of the volume holding root ("X:\" or "\\srv\share\"): sectors per
  // cluster, bytes per sector, free clusters, total clusters.
  uint32_t (*diskFree)(const char* root, uint32_t figures[4]);
  // Bytes the caller may still write on the file system holding directory
  // (any existing directory, not only a root).
  uint32_t (*freeSpace)(const char* directory, uint64_t* bytes);
  // Makes the names created in or removed from directory durable: what a
  // flush of a file does for its bytes.
  uint32_t (*syncDir)(const char* directory);
  // Connects the share to "X:" with the password, and removes it (forcibly).
  uint32_t (*connectShare)(const char* drive, const char* share, const char* password);
  void (*disconnectShare)(const char* drive);
  // Letters in use as drives, bit 0 = A.
  uint32_t (*logicalDrives)();
  bool (*driveRootExists)(char letter);

  int (*currentDrive)();  // 1 = A
  uint32_t (*setCurrentDrive)(int drive);
  uint32_t (*currentDir)(int drive, std::string* out);
  uint32_t (*fullPath)(const char* path, std::string* out);
  // The system path a layer path stands for, and the layer path of a system
  // path (false when no drive or share of the layer reaches it).
  bool (*nativePath)(const char* path, std::string* out);
  bool (*layerPath)(const char* native, std::string* out);

  // Local time of a UTC file time, and the UTC file time of a local time.
  bool (*utcToLocal)(uint64_t fileTime, LocalDateTime* out);
  bool (*localToUtc)(const LocalDateTime& local, uint64_t* fileTime);

  uint32_t (*tempDir)(std::string* out);
  // Reserves a unique name in directory by creating the file.
  uint32_t (*tempFile)(const char* directory, const char* prefix, std::string* out);

  // Critical-error mode: sets "fail silently" and answers the previous mode.
  uint32_t (*suppressCriticalErrors)();
  void (*restoreErrorMode)(uint32_t previous);
};

// The table in use: the platform's, or the one a test put in place.
const OsCalls& Os();
// nullptr puts the platform's table back. The table must outlive its use.
void SetOsCalls(const OsCalls* calls);
const OsCalls& PlatformOsCalls();

inline uint32_t Open(const char* path, uint16_t mode, OsHandle* out) {
  return Os().open(path, mode, out);
}
inline uint32_t Close(OsHandle h) { return Os().close(h); }
inline uint32_t Read(OsHandle h, void* buffer, uint32_t count, uint32_t* done) {
  return Os().read(h, buffer, count, done);
}
inline uint32_t Write(OsHandle h, const void* buffer, uint32_t count, uint32_t* done) {
  return Os().write(h, buffer, count, done);
}
inline uint32_t Seek(OsHandle h, int64_t offset, int origin, uint64_t* position) {
  return Os().seek(h, offset, origin, position);
}
inline uint32_t Lock(OsHandle h, uint32_t offset, uint32_t length) {
  return Os().lock(h, offset, length);
}
inline uint32_t Unlock(OsHandle h, uint32_t offset, uint32_t length) {
  return Os().unlock(h, offset, length);
}
inline uint32_t SetEnd(OsHandle h) { return Os().setEnd(h); }
inline uint32_t Flush(OsHandle h) { return Os().flush(h); }
inline uint32_t Size(OsHandle h, uint64_t* size) { return Os().size(h, size); }
inline uint32_t GetWriteTime(OsHandle h, uint64_t* fileTime) {
  return Os().getWriteTime(h, fileTime);
}
inline uint32_t SetWriteTime(OsHandle h, uint64_t fileTime) {
  return Os().setWriteTime(h, fileTime);
}
inline uint32_t SetHandleAttributes(OsHandle h, uint32_t attributes) {
  return Os().setHandleAttributes(h, attributes);
}
inline uint32_t SetHandleTimes(OsHandle h, uint64_t creation, uint64_t lastAccess,
                               uint64_t lastWrite) {
  return Os().setHandleTimes(h, creation, lastAccess, lastWrite);
}

inline uint32_t Delete(const char* path) { return Os().deleteFile(path); }
inline uint32_t Rename(const char* oldPath, const char* newPath) {
  return Os().rename(oldPath, newPath);
}
inline uint32_t Replace(const char* oldPath, const char* newPath) {
  return Os().replace(oldPath, newPath);
}
inline uint32_t Copy(const char* source, const char* destination) {
  return Os().copy(source, destination);
}
inline uint32_t GetAttributes(const char* path, uint32_t* attributes) {
  return Os().getAttributes(path, attributes);
}
inline uint32_t SetAttributes(const char* path, uint32_t attributes) {
  return Os().setAttributes(path, attributes);
}
inline uint32_t CreateDir(const char* path) { return Os().createDir(path); }
inline uint32_t RemoveDir(const char* path) { return Os().removeDir(path); }
inline uint32_t Status(const char* path, PathStatus* out) { return Os().status(path, out); }
inline uint32_t LinkStatus(const char* path, bool* isLink) { return Os().linkStatus(path, isLink); }
inline uint32_t SetTimes(const char* path, uint64_t creation, uint64_t lastAccess,
                         uint64_t lastWrite) {
  return Os().setTimes(path, creation, lastAccess, lastWrite);
}

inline uint32_t FindFirst(const char* pattern, FindData* out, SearchHandle* search) {
  return Os().findFirst(pattern, out, search);
}
inline uint32_t FindNext(SearchHandle search, FindData* out) { return Os().findNext(search, out); }
inline void FindClose(SearchHandle search) { Os().findClose(search); }

inline uint32_t VolumeLabel(const char* root, std::string* label) {
  return Os().volumeLabel(root, label);
}
inline uint32_t DiskFree(const char* root, uint32_t figures[4]) {
  return Os().diskFree(root, figures);
}
inline uint32_t SyncDir(const char* directory) { return Os().syncDir(directory); }
inline uint32_t FreeSpace(const char* directory, uint64_t* bytes) {
  return Os().freeSpace(directory, bytes);
}
inline uint32_t ConnectShare(const char* drive, const char* share, const char* password) {
  return Os().connectShare(drive, share, password);
}
inline void DisconnectShare(const char* drive) { Os().disconnectShare(drive); }
inline uint32_t LogicalDrives() { return Os().logicalDrives(); }
inline bool DriveRootExists(char letter) { return Os().driveRootExists(letter); }

inline int CurrentDrive() { return Os().currentDrive(); }
inline uint32_t SetCurrentDrive(int drive) { return Os().setCurrentDrive(drive); }
inline uint32_t CurrentDir(int drive, std::string* out) { return Os().currentDir(drive, out); }
inline uint32_t FullPath(const char* path, std::string* out) { return Os().fullPath(path, out); }
inline bool NativePath(const char* path, std::string* out) { return Os().nativePath(path, out); }
inline bool LayerPath(const char* native, std::string* out) { return Os().layerPath(native, out); }

inline bool UtcToLocal(uint64_t fileTime, LocalDateTime* out) {
  return Os().utcToLocal(fileTime, out);
}
inline bool LocalToUtc(const LocalDateTime& local, uint64_t* fileTime) {
  return Os().localToUtc(local, fileTime);
}

inline uint32_t TempDir(std::string* out) { return Os().tempDir(out); }
inline uint32_t TempFile(const char* directory, const char* prefix, std::string* out) {
  return Os().tempFile(directory, prefix, out);
}

inline uint32_t SuppressCriticalErrors() { return Os().suppressCriticalErrors(); }
inline void RestoreErrorMode(uint32_t previous) { Os().restoreErrorMode(previous); }

}  // namespace tvstd::fsos
