// Win32 primitives of the file layer: the kernel's file, directory, volume and
// time services, and the network connection of a share for disk queries; the
// table at the end hands them to the layer.
#include <direct.h>
#include <windows.h>
#include <winnetwk.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "fileio/os.h"

namespace tvstd::fsos::win32 {
namespace {

// The layer's handle is the kernel HANDLE itself in another type, so the lock tables below can be
// keyed by it and no lookup is needed.
HANDLE H(OsHandle h) { return reinterpret_cast<HANDLE>(h); }

// Must run straight after the failing call, before another Win32 call can overwrite the thread's
// error. A last error of 0 becomes 31, so that a failure never reads as success to callers that
// test the code for nonzero.
uint32_t LastCode() {
  DWORD e = GetLastError();
  return e ? static_cast<uint32_t>(e) : 31u;
}

uint32_t Check(BOOL ok) { return ok ? kErrNone : LastCode(); }

// Puts the two 32-bit halves together: high 1 and low 2 give 0x100000002. Split is the exact
// inverse.
uint64_t Join(const FILETIME& ft) {
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME Split(uint64_t value) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(value);
  ft.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return ft;
}

// Ranges each handle locked. Reads and writes probe the rest of their range
// with a lock of their own, so that a byte another handle locked refuses them
// even where the system treats locks as advisory (as some Win32 layers do).
std::mutex gLockMutex;
// Each pair is (offset, length), not (start, end), in the order the locks were taken. Guarded by
// gLockMutex; an entry goes when its last range is unlocked or its handle is closed.
std::map<HANDLE, std::vector<std::pair<uint64_t, uint64_t>>> gOwnLocks;
// Handles opened without sharing: no other handle of the file exists, so no
// other lock either, and their reads and writes (spill files) skip the probe.
std::set<HANDLE> gUnshared;

// Tests the bytes from the file pointer on, where the coming read or write will start, leaving out
// the ranges this handle locked itself: LockFile refuses an overlap even with the same handle's
// lock. At position 100 with count 50 and an own lock (110, 10), it probes [100, 110) and [120,
// 150).
uint32_t ProbeRange(HANDLE h, uint32_t count) {
  if (!count) return kErrNone;
  {
    std::lock_guard<std::mutex> lock(gLockMutex);
    if (gUnshared.count(h)) return kErrNone;
  }
  LARGE_INTEGER zero{}, position{};
  // Moving by zero from the current position only reads the pointer. If that fails, the probe is
  // skipped and the outcome is left to the read or write itself.
  if (!SetFilePointerEx(h, zero, &position, FILE_CURRENT)) return kErrNone;
  uint64_t start = static_cast<uint64_t>(position.QuadPart), end = start + count;
  // A copy, so that the mutex is not held during the LockFile calls below.
  std::vector<std::pair<uint64_t, uint64_t>> own;
  {
    std::lock_guard<std::mutex> lock(gLockMutex);
    auto it = gOwnLocks.find(h);
    if (it != gOwnLocks.end()) own = it->second;
  }
  // The walk goes from left to right and closes each gap as it passes, so the ranges must be in
  // order of offset.
  std::sort(own.begin(), own.end());
  uint64_t at = start;
  // Tries the half-open range [from, to) by locking it and releasing it at once. An empty range
  // passes without a system call, which covers an own lock that begins at or before the point
  // reached.
  auto probe = [&](uint64_t from, uint64_t to) -> uint32_t {
    if (from >= to) return kErrNone;
    DWORD lowOffset = static_cast<DWORD>(from), highOffset = static_cast<DWORD>(from >> 32);
    DWORD lowLength = static_cast<DWORD>(to - from),
          highLength = static_cast<DWORD>((to - from) >> 32);
    if (LockFile(h, lowOffset, highOffset, lowLength, highLength)) {
      UnlockFile(h, lowOffset, highOffset, lowLength, highLength);
      return kErrNone;
    }
    // Only a lock violation refuses the transfer. Any other failure of the probe counts as a pass,
    // and the read or write then reports its own result.
    return GetLastError() == ERROR_LOCK_VIOLATION ? static_cast<uint32_t>(kErrLockViolation)
                                                  : kErrNone;
  };
  for (const auto& [offset, length] : own) {
    // Skips ranges that end before the point reached. The sum cannot overflow, since Lock records
    // 32-bit offsets and lengths in 64-bit fields.
    if (!length || offset + length <= at) continue;
    if (offset >= end) break;
    if (uint32_t code = probe(at, offset < end ? offset : end)) return code;
    at = offset + length;
  }
  // What is left behind the last own lock, or the whole range when the handle has none.
  return at < end ? probe(at, end) : kErrNone;
}

void FromFind(const WIN32_FIND_DATAA& w, FindData* out) {
  out->attributes = w.dwFileAttributes;
  out->lastWriteTime = Join(w.ftLastWriteTime);
  out->size = (static_cast<uint64_t>(w.nFileSizeHigh) << 32) | w.nFileSizeLow;
  out->name = w.cFileName;
  out->shortName = w.cAlternateFileName;
}

// Turns the layer's mode bits into CreateFileA arguments, refuses links and non-disk files where
// the mode asks for it, and records handles opened without sharing for ProbeRange. On each failure
// *out is kNoOsHandle.
uint32_t Open(const char* path, uint16_t mode, OsHandle* out) {
  if (mode & kOsNoLink) {
    // Looked at before opening, because CreateFileA as called below would follow the link to its
    // target. A path without attributes, such as a file yet to be created, goes on to the open.
    const DWORD a = GetFileAttributesA(path);
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT)) {
      *out = kNoOsHandle;
      return kErrAccessDenied;
    }
  }
  DWORD access = 0, share = 0;
  if (mode & kFileRead) access |= GENERIC_READ;
  if (mode & kFileWrite) access |= GENERIC_WRITE;
  // kFileShareAll grants both kinds of sharing. With none of the share bits set, share stays 0 and
  // the open is exclusive.
  if (mode & (kFileShareRead | kFileShareAll)) share |= FILE_SHARE_READ;
  if (mode & (kFileShareWrite | kFileShareAll)) share |= FILE_SHARE_WRITE;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
  // kFileMustExist wins over kOsCreateNew. With neither bit, an existing file is emptied and a
  // missing one is made.
  DWORD disposition = (mode & kFileMustExist) ? OPEN_EXISTING
                      : (mode & kOsCreateNew) ? CREATE_NEW
                                              : CREATE_ALWAYS;
  HANDLE h = CreateFileA(path, access, share, &sa, disposition,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *out = kNoOsHandle;
    return LastCode();
  }
  // Opening an existing file is how every reader starts: a pipe or a
  // character device (CON, NUL, COM1) would block it or never end.
  if ((mode & kFileMustExist) && GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    *out = kNoOsHandle;
    return ERROR_ACCESS_DENIED;
  }
  *out = reinterpret_cast<OsHandle>(h);
  if (share == 0) {
    std::lock_guard<std::mutex> lock(gLockMutex);
    gUnshared.insert(h);
  }
  return kErrNone;
}

uint32_t Close(OsHandle h) {
  {
    // The records go before the handle is closed: the kernel may give the same value to an open in
    // another thread at once, and erasing afterwards would remove that file's records. A stale
    // entry in gUnshared would make ProbeRange skip a shared file.
    std::lock_guard<std::mutex> lock(gLockMutex);
    gOwnLocks.erase(H(h));
    gUnshared.erase(H(h));
  }
  return Check(CloseHandle(H(h)));
}

// At the end of the file ReadFile succeeds with no bytes, so the caller sees kErrNone with *done
// 0, not an error.
uint32_t Read(OsHandle h, void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  if (uint32_t code = ProbeRange(H(h), count)) return code;
  DWORD n = 0;
  BOOL ok = ReadFile(H(h), buffer, count, &n, nullptr);
  *done = n;
  return Check(ok);
}

// *done is set from WriteFile's count even when the call fails, but stays 0 when the probe refuses
// the range.
uint32_t Write(OsHandle h, const void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  if (uint32_t code = ProbeRange(H(h), count)) return code;
  DWORD n = 0;
  BOOL ok = WriteFile(H(h), buffer, count, &n, nullptr);
  *done = n;
  return Check(ok);
}

// Origin 0 counts from the start, 1 from the current position, and any other value from the end.
// On failure *position is left untouched.
uint32_t Seek(OsHandle h, int64_t offset, int origin, uint64_t* position) {
  LARGE_INTEGER distance, result;
  distance.QuadPart = offset;
  DWORD method = origin == 0 ? FILE_BEGIN : origin == 1 ? FILE_CURRENT : FILE_END;
  if (!SetFilePointerEx(H(h), distance, &result, method)) return LastCode();
  *position = static_cast<uint64_t>(result.QuadPart);
  return kErrNone;
}

uint32_t Lock(OsHandle h, uint32_t offset, uint32_t length) {
  // The kernel decides first, so gOwnLocks holds only granted ranges. The high half of the offset
  // is 0, hence a lock can begin only within the first 4 GiB.
  if (!LockFile(H(h), offset, 0, length, 0)) return LastCode();
  std::lock_guard<std::mutex> lock(gLockMutex);
  gOwnLocks[H(h)].emplace_back(offset, length);
  return kErrNone;
}

uint32_t Unlock(OsHandle h, uint32_t offset, uint32_t length) {
  // The kernel releases only a range that matches a lock exactly: after a lock of (10, 10),
  // unlocking (10, 5) fails and the record stays as it was.
  if (!UnlockFile(H(h), offset, 0, length, 0)) return LastCode();
  std::lock_guard<std::mutex> lock(gLockMutex);
  auto it = gOwnLocks.find(H(h));
  if (it != gOwnLocks.end()) {
    auto& ranges = it->second;
    auto r =
        std::find(ranges.begin(), ranges.end(), std::make_pair<uint64_t, uint64_t>(offset, length));
    if (r != ranges.end()) ranges.erase(r);
    if (ranges.empty()) gOwnLocks.erase(it);
  }
  return kErrNone;
}

// Cuts or extends the file at the current file pointer, so the caller must Seek to the wanted size
// first.
uint32_t SetEnd(OsHandle h) { return Check(SetEndOfFile(H(h))); }
uint32_t Flush(OsHandle h) { return Check(FlushFileBuffers(H(h))); }

uint32_t Size(OsHandle h, uint64_t* size) {
  LARGE_INTEGER value;
  if (!GetFileSizeEx(H(h), &value)) return LastCode();
  *size = static_cast<uint64_t>(value.QuadPart);
  return kErrNone;
}

uint32_t GetWriteTime(OsHandle h, uint64_t* fileTime) {
  FILETIME write;
  if (!GetFileTime(H(h), nullptr, nullptr, &write)) return LastCode();
  *fileTime = Join(write);
  return kErrNone;
}

uint32_t SetWriteTime(OsHandle h, uint64_t fileTime) {
  FILETIME write = Split(fileTime);
  // The null pointers leave the creation and last access times as they are.
  return Check(SetFileTime(H(h), nullptr, nullptr, &write));
}

uint32_t SetHandleTimes(OsHandle h, uint64_t creation, uint64_t lastAccess, uint64_t lastWrite) {
  FILETIME c = Split(creation), a = Split(lastAccess), w = Split(lastWrite);
  return Check(SetFileTime(H(h), &c, &a, &w));
}

// The attributes go by path once the file is closed.
uint32_t SetHandleAttributes(OsHandle, uint32_t) { return kErrNotSupported; }

uint32_t Delete(const char* path) { return Check(DeleteFileA(path)); }
// Unlike Replace, fails when the new name already exists.
uint32_t Rename(const char* oldPath, const char* newPath) {
  return Check(MoveFileA(oldPath, newPath));
}
// Without MOVEFILE_COPY_ALLOWED, a file is not moved to another volume; the call fails instead.
uint32_t Replace(const char* oldPath, const char* newPath) {
  return Check(MoveFileExA(oldPath, newPath, MOVEFILE_REPLACE_EXISTING));
}
// FALSE lets the copy overwrite an existing destination.
uint32_t Copy(const char* source, const char* destination) {
  return Check(CopyFileA(source, destination, FALSE));
}

uint32_t GetAttributes(const char* path, uint32_t* attributes) {
  DWORD a = GetFileAttributesA(path);
  if (a == INVALID_FILE_ATTRIBUTES) return LastCode();
  *attributes = a;
  return kErrNone;
}

uint32_t SetAttributes(const char* path, uint32_t attributes) {
  return Check(SetFileAttributesA(path, attributes));
}

uint32_t CreateDir(const char* path) { return Check(CreateDirectoryA(path, nullptr)); }
uint32_t RemoveDir(const char* path) { return Check(RemoveDirectoryA(path)); }

uint32_t Status(const char* path, PathStatus* out) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &d)) return LastCode();
  out->creationTime = Join(d.ftCreationTime);
  out->lastAccessTime = Join(d.ftLastAccessTime);
  out->lastWriteTime = Join(d.ftLastWriteTime);
  out->size = (static_cast<uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
  out->attributes = d.dwFileAttributes;
  return kErrNone;
}

uint32_t LinkStatus(const char* path, bool* isLink) {
  std::string p = path;
  // A trailing separator is no part of the name (a root keeps its own).
  while (p.size() > 3 && (p.back() == '\\' || p.back() == '/')) p.pop_back();
  // These are the attributes of the link itself, not of its target, so a link whose target is gone
  // is still reported as one.
  DWORD a = GetFileAttributesA(p.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return LastCode();
  *isLink = (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  return kErrNone;
}

uint32_t SetTimes(const char* path, uint64_t creation, uint64_t lastAccess, uint64_t lastWrite) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileA open a directory, so this works for
  // folders as well as files.
  HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastCode();
  FILETIME c = Split(creation), a = Split(lastAccess), w = Split(lastWrite);
  // The code is taken before CloseHandle, which could change the last error.
  uint32_t code = Check(SetFileTime(h, &c, &a, &w));
  CloseHandle(h);
  return code;
}

// Delivers the first entry together with the search handle, so a caller must use *out before
// asking FindNext. After a success the handle must go to FindClose.
uint32_t FindFirst(const char* pattern, FindData* out, SearchHandle* search) {
  WIN32_FIND_DATAA w;
  HANDLE h = FindFirstFileA(pattern, &w);
  if (h == INVALID_HANDLE_VALUE) {
    *search = 0;
    return LastCode();
  }
  FromFind(w, out);
  *search = reinterpret_cast<SearchHandle>(h);
  return kErrNone;
}

// The end of the listing also arrives as a nonzero code, ERROR_NO_MORE_FILES, which the caller has
// to tell from a real failure.
uint32_t FindNext(SearchHandle search, FindData* out) {
  WIN32_FIND_DATAA w;
  if (!FindNextFileA(reinterpret_cast<HANDLE>(search), &w)) return LastCode();
  FromFind(w, out);
  return kErrNone;
}

// The leading :: reaches the Win32 function; the bare name would find this one.
void FindClose(SearchHandle search) { ::FindClose(reinterpret_cast<HANDLE>(search)); }

uint32_t VolumeLabel(const char* root, std::string* label) {
  char name[MAX_PATH + 1] = {};
  if (!GetVolumeInformationA(root, name, sizeof name, nullptr, nullptr, nullptr, nullptr, 0))
    return LastCode();
  *label = name;
  return kErrNone;
}

// The order is sectors per cluster, bytes per sector, free clusters, total clusters. Free bytes
// are the product of the first three: 8, 512 and 1000 give 4,096,000, to be multiplied in 64 bits
// on large disks.
uint32_t DiskFree(const char* root, uint32_t figures[4]) {
  DWORD spc = 0, bps = 0, freeClusters = 0, total = 0;
  if (!GetDiskFreeSpaceA(root, &spc, &bps, &freeClusters, &total)) return LastCode();
  figures[0] = spc;
  figures[1] = bps;
  figures[2] = freeClusters;
  figures[3] = total;
  return kErrNone;
}

// NTFS and FAT commit a name change with the change itself: there is nothing
// more to make durable, once the folder is there.
uint32_t SyncDir(const char* directory) {
  const DWORD attributes = GetFileAttributesA(directory);
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastCode();
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? kErrNone : kErrPathNotFound;
}

// Counts the bytes available to the calling user, which a disk quota can make less than the
// volume's free space.
uint32_t FreeSpace(const char* directory, uint64_t* bytes) {
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExA(directory, &available, nullptr, nullptr)) return LastCode();
  *bytes = available.QuadPart;
  return kErrNone;
}

uint32_t ConnectShare(const char* drive, const char* share, const char* password) {
  NETRESOURCEA nr{};
  nr.dwType = RESOURCETYPE_DISK;
  // NETRESOURCEA takes pointers to non-const text, hence the copies; the + 1 carries the
  // terminating null along.
  std::vector<char> local(drive, drive + std::strlen(drive) + 1);
  std::vector<char> remote(share, share + std::strlen(share) + 1);
  nr.lpLocalName = local.data();
  nr.lpRemoteName = remote.data();
  // The null user name means the default user, and flags of 0 do not ask for the connection to be
  // restored at the next logon. The error is the return value, so LastCode is not used here.
  DWORD rc = WNetAddConnection2A(&nr, password, nullptr, 0);
  return rc == NO_ERROR ? kErrNone : static_cast<uint32_t>(rc);
}

// TRUE breaks the connection even while files on it are open.
void DisconnectShare(const char* drive) { WNetCancelConnection2A(drive, 0, TRUE); }

// Bit 0 stands for A, bit 1 for B and so on: 0x0C means that C and D exist.
uint32_t LogicalDrives() { return GetLogicalDrives(); }

bool DriveRootExists(char letter) {
  char root[4] = {letter, ':', '\\', '\0'};
  return GetDriveTypeA(root) != DRIVE_NO_ROOT_DIR;
}

// Drives are numbered from 1 = A here, in SetCurrentDrive and in CurrentDir.
int CurrentDrive() { return _getdrive(); }

uint32_t SetCurrentDrive(int drive) { return _chdrive(drive) == 0 ? kErrNone : kErrInvalidDrive; }

uint32_t CurrentDir(int drive, std::string* out) {
  char buffer[MAX_PATH + 1];
  if (!_getdcwd(drive, buffer, sizeof buffer)) return kErrInvalidDrive;
  *out = buffer;
  return kErrNone;
}

uint32_t FullPath(const char* path, std::string* out) {
  char buffer[MAX_PATH + 1];
  char* file = nullptr;
  DWORD n = GetFullPathNameA(path, sizeof buffer, buffer, &file);
  if (n == 0) return LastCode();
  // On success n is the length without the terminating null; when the buffer is too small it is
  // the size needed, and the buffer must not be used. With 261 bytes, a path of 260 characters
  // still fits.
  if (n >= sizeof buffer) return kErrFilenameTooLong;
  *out = buffer;
  return kErrNone;
}

// The layer's paths are Windows paths already, so this and LayerPath hand them over unchanged and
// cannot fail.
bool NativePath(const char* path, std::string* out) {
  *out = path;
  return true;
}

bool LayerPath(const char* native, std::string* out) {
  *out = native;
  return true;
}

// Both conversions apply the time zone offset in force now, not the one of the date converted, so
// LocalToUtc takes a result back to the same time. Fractions of a second are lost.
bool UtcToLocal(uint64_t fileTime, LocalDateTime* out) {
  FILETIME utc = Split(fileTime), local;
  SYSTEMTIME st;
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st)) return false;
  *out = LocalDateTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
  return true;
}

bool LocalToUtc(const LocalDateTime& value, uint64_t* fileTime) {
  SYSTEMTIME st{};
  st.wYear = value.year;
  st.wMonth = value.month;
  st.wDay = value.day;
  st.wHour = value.hour;
  st.wMinute = value.minute;
  st.wSecond = value.second;
  FILETIME local, utc;
  // SystemTimeToFileTime refuses impossible dates, such as 31 February, and the function then
  // returns false.
  if (!SystemTimeToFileTime(&st, &local) || !LocalFileTimeToFileTime(&local, &utc)) return false;
  *fileTime = Join(utc);
  return true;
}

uint32_t TempDir(std::string* out) {
  char buffer[MAX_PATH + 2];
  DWORD n = GetTempPathA(sizeof buffer, buffer);
  if (n == 0) return LastCode();
  if (n >= sizeof buffer) return kErrFilenameTooLong;
  *out = buffer;
  return kErrNone;
}

// The system makes the name from a number that this process moves on at each
// call, and creating the file with CREATE_NEW reserves it: two calls never
// give the same name, even when the first file was deleted at once.
uint32_t TempFile(const char* directory, const char* prefix, std::string* out) {
  static LONG counter = 0;
  // The counter sets apart calls within one clock tick, by 7919 each, and the process id sets
  // apart processes that start in the same tick. The increment is interlocked because threads may
  // call at once.
  DWORD start = GetTickCount() + static_cast<DWORD>(InterlockedIncrement(&counter)) * 7919u +
                GetCurrentProcessId() * 31u;
  char buffer[MAX_PATH + 1];
  for (DWORD i = 0; i < 0x10000; ++i) {
    // Only 16 bits are used, so the loop tries each value once and wraps: a start of 0x1FFFF gives
    // 0xFFFF, then 0, then 1.
    UINT unique = (start + i) & 0xFFFF;
    // With 0, GetTempFileNameA would choose a number and create the file itself, and the
    // CREATE_NEW below would then find it existing.
    if (!unique) continue;
    if (!GetTempFileNameA(directory, prefix, unique, buffer)) return LastCode();
    HANDLE h =
        CreateFileA(buffer, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      // The empty file stays on disk to hold the name; removing it is up to the caller.
      CloseHandle(h);
      *out = buffer;
      return kErrNone;
    }
    DWORD e = GetLastError();
    // Only a name already taken is worth another number. Any other error, such as a denied folder,
    // would come back each time.
    if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) return e ? e : 31u;
  }
  return kErrFileExists;
}

// Returns the mode that was set before, which the caller hands to RestoreErrorMode. The mode
// belongs to the whole process, not to the calling thread.
uint32_t SuppressCriticalErrors() { return SetErrorMode(SEM_FAILCRITICALERRORS); }
void RestoreErrorMode(uint32_t previous) { SetErrorMode(previous); }

// Designated initializers must follow the order in which OsCalls declares its members, so a new
// primitive goes in at the same place in both.
constexpr OsCalls kCalls = {
    .open = Open,
    .close = Close,
    .read = Read,
    .write = Write,
    .seek = Seek,
    .lock = Lock,
    .unlock = Unlock,
    .setEnd = SetEnd,
    .flush = Flush,
    .size = Size,
    .getWriteTime = GetWriteTime,
    .setWriteTime = SetWriteTime,
    .setHandleTimes = SetHandleTimes,
    .setHandleAttributes = SetHandleAttributes,
    .deleteFile = Delete,
    .rename = Rename,
    .replace = Replace,
    .copy = Copy,
    .getAttributes = GetAttributes,
    .setAttributes = SetAttributes,
    .createDir = CreateDir,
    .removeDir = RemoveDir,
    .status = Status,
    .linkStatus = LinkStatus,
    .setTimes = SetTimes,
    .findFirst = FindFirst,
    .findNext = FindNext,
    .findClose = FindClose,
    .volumeLabel = VolumeLabel,
    .diskFree = DiskFree,
    .freeSpace = FreeSpace,
    .syncDir = SyncDir,
    .connectShare = ConnectShare,
    .disconnectShare = DisconnectShare,
    .logicalDrives = LogicalDrives,
    .driveRootExists = DriveRootExists,
    .currentDrive = CurrentDrive,
    .setCurrentDrive = SetCurrentDrive,
    .currentDir = CurrentDir,
    .fullPath = FullPath,
    .nativePath = NativePath,
    .layerPath = LayerPath,
    .utcToLocal = UtcToLocal,
    .localToUtc = LocalToUtc,
    .tempDir = TempDir,
    .tempFile = TempFile,
    .suppressCriticalErrors = SuppressCriticalErrors,
    .restoreErrorMode = RestoreErrorMode,
};

}  // namespace
}  // namespace tvstd::fsos::win32

namespace tvstd::fsos {

// The table is a constant with static lifetime, so the reference stays valid for the whole run.
const OsCalls& PlatformOsCalls() { return win32::kCalls; }

}  // namespace tvstd::fsos
