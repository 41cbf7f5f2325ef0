// The system primitives under the file access layer: one implementation per
// platform (os_win32.cpp, os_posix.cpp). Every call answers a Windows error
// code, 0 on success; paths are the layer's Windows paths. The layer above
// holds the logic (handle table, last error, retries, masks, packing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fileio/fileio.h"

namespace tvstd::fsos {

using OsHandle = intptr_t;
constexpr OsHandle kNoOsHandle = -1;

// Mode: the layer's open bits (access, sharing, kFileMustExist); without
// kFileMustExist the file is created or truncated.
uint32_t Open(const char* path, uint16_t mode, OsHandle* out);
uint32_t Close(OsHandle h);
// One system read or write; *done is what it transferred.
uint32_t Read(OsHandle h, void* buffer, uint32_t count, uint32_t* done);
uint32_t Write(OsHandle h, const void* buffer, uint32_t count, uint32_t* done);
uint32_t Seek(OsHandle h, int64_t offset, int origin, uint64_t* position);
uint32_t Lock(OsHandle h, uint32_t offset, uint32_t length);
uint32_t Unlock(OsHandle h, uint32_t offset, uint32_t length);
// Ends the file at the current position.
uint32_t SetEnd(OsHandle h);
uint32_t Flush(OsHandle h);
uint32_t Size(OsHandle h, uint64_t* size);
// Last-write time as a Windows file time (UTC).
uint32_t GetWriteTime(OsHandle h, uint64_t* fileTime);
uint32_t SetWriteTime(OsHandle h, uint64_t fileTime);

uint32_t Delete(const char* path);
uint32_t Rename(const char* oldPath, const char* newPath);
// Copies contents and last-write time; the destination is overwritten.
uint32_t Copy(const char* source, const char* destination);
// Attributes with the system's bits (kAttrNormal when none).
uint32_t GetAttributes(const char* path, uint32_t* attributes);
uint32_t SetAttributes(const char* path, uint32_t attributes);
uint32_t CreateDir(const char* path);
uint32_t RemoveDir(const char* path);

struct PathStatus {
  uint64_t creationTime;
  uint64_t lastAccessTime;
  uint64_t lastWriteTime;
  uint64_t size;
  uint32_t attributes;
};
uint32_t Status(const char* path, PathStatus* out);
// Writes the three times of a file or directory (opened for writing with no
// sharing, directories included).
uint32_t SetTimes(const char* path, uint64_t creation, uint64_t lastAccess, uint64_t lastWrite);

struct FindData {
  uint32_t attributes;
  uint64_t lastWriteTime;
  uint64_t size;
  std::string name;
  std::string shortName;  // empty when the system has none
};
using SearchHandle = uintptr_t;  // never 0 nor kSearchClosed when valid
uint32_t FindFirst(const char* pattern, FindData* out, SearchHandle* search);
uint32_t FindNext(SearchHandle search, FindData* out);
void FindClose(SearchHandle search);

uint32_t VolumeLabel(const char* root, std::string* label);
// Figures of the volume holding root ("X:\" or "\\srv\share\"): sectors per
// cluster, bytes per sector, free clusters, total clusters.
uint32_t DiskFree(const char* root, uint32_t figures[4]);
// Connects the share to "X:" with the password, and removes it (forcibly).
uint32_t ConnectShare(const char* drive, const char* share, const char* password);
void DisconnectShare(const char* drive);
// Letters in use as drives, bit 0 = A.
uint32_t LogicalDrives();
bool DriveRootExists(char letter);

int CurrentDrive();  // 1 = A
uint32_t SetCurrentDrive(int drive);
uint32_t CurrentDir(int drive, std::string* out);
uint32_t FullPath(const char* path, std::string* out);
bool NativePath(const char* path, std::string* out);

// Local time of a UTC file time, and the UTC file time of a local time.
bool UtcToLocal(uint64_t fileTime, LocalDateTime* out);
bool LocalToUtc(const LocalDateTime& local, uint64_t* fileTime);

uint32_t TempDir(std::string* out);
// Reserves a unique name in directory by creating the file.
uint32_t TempFile(const char* directory, const char* prefix, std::string* out);

// Critical-error mode: sets "fail silently" and answers the previous mode.
uint32_t SuppressCriticalErrors();
void RestoreErrorMode(uint32_t previous);

}  // namespace tvstd::fsos
