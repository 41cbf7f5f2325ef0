// POSIX primitives of the file layer, and the table that hands them to it.
// Windows paths map to the file system through the drive map
// (drive_map_posix.cpp); sharing modes and byte-range locks are emulated
// (sharing_posix.cpp); failures answer Windows error codes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "fileio/os_posix.h"
#include "frame/cp1252.h"

namespace tvstd::fsos::posix {

// The native path only refines ENOENT: opening "/a/b" with no folder "/a" answers path-not-found,
// with "/a" there file-not-found. Handle calls pass no path and get file-not-found.
uint32_t FromErrno(int e, const std::string& native) {
  switch (e) {
    case 0: return kErrNone;
    case ENOENT:
      if (!native.empty() && !IsDirectory(Parent(native))) return kErrPathNotFound;
      return kErrFileNotFound;
    case ENOTDIR: return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return kErrAccessDenied;
    case EEXIST: return kErrFileExists;
    case EMFILE:
    case ENFILE: return kErrTooManyOpen;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kErrDiskFull;
    case EBADF: return kErrInvalidHandle;
    case ENAMETOOLONG: return kErrFilenameTooLong;
    case ENOTEMPTY: return kErrDirNotEmpty;
    case EXDEV: return kErrNotSameDevice;
    case EINVAL: return kErrInvalidParameter;
    case ENOMEM: return kErrNotEnoughMemory;
    case EINTR:
    case EAGAIN: return 162;  // pending signal: the layer retries
    case EIO: return kErrReadFault;
    case EBUSY: return kErrSharingViolation;
    case ENXIO:
    case ENODEV: return kErrNotReady;
    case EOPNOTSUPP: return kErrNotSupported;
    default: return 31;  // general failure
  }
}

namespace {

// Counts 100 ns ticks from 1601 instead of nanoseconds from 1970; 11644473600 is the seconds
// between the two. With tv_sec 0 and tv_nsec 250 the result is 116444736000000002, the last 50 ns
// being dropped.
uint64_t ToFileTime(const timespec& t) {
  return (static_cast<uint64_t>(t.tv_sec) + 11644473600ull) * 10000000ull +
         static_cast<uint64_t>(t.tv_nsec) / 100;
}

// Splits off the fraction before moving the epoch, so a time before 1970 gets a negative tv_sec
// and still a tv_nsec of 0 to 999999900, the form the time calls demand. File time 0 becomes
// tv_sec -11644473600.
timespec FromFileTime(uint64_t ft) {
  timespec t{};
  uint64_t seconds = ft / 10000000ull;
  t.tv_sec = static_cast<time_t>(seconds) - static_cast<time_t>(11644473600ll);
  t.tv_nsec = static_cast<long>((ft % 10000000ull) * 100);
  return t;
}

// Only the owner's write bit counts: mode 0466 is read-only, 0644 is not.
bool ReadOnlyMode(mode_t mode) { return (mode & S_IWUSR) == 0; }

// The type and permission bits, with the hidden and system bits of the path's
// DOS attribute record.
uint32_t AttributesOf(const struct stat& st, const std::string& native) {
  uint32_t a = 0;
  if (S_ISDIR(st.st_mode))
    a |= kAttrDirectory;
  else if (S_ISREG(st.st_mode))
    a |= kAttrArchive;
  else
    a |= kAttrDevice;
  if (ReadOnlyMode(st.st_mode)) a |= kAttrReadOnly;
  bool present = false;
  // The record SetAttributes stores also carries read-only, archive and directory bits. The mask
  // keeps them out, since for those the mode decides.
  a |= StoredDosAttributes(native, &present) & kKeptDosAttributes;
  return a ? a : kAttrNormal;
}

// A directory whose owner may not write takes no new entries, whoever runs.
bool DirectoryWritable(const std::string& native, const NativeLook* look = nullptr) {
  // Uses the folder's mode when resolving the path already fetched it, which saves a stat.
  if (look && look->folderKnown) return !ReadOnlyMode(look->folder.st_mode);
  struct stat st;
  // A folder that cannot be looked at counts as writable, so the caller goes on to the real system
  // call and reports that call's errno instead of a plain access denied.
  if (stat(Parent(native).c_str(), &st) != 0) return true;
  return !ReadOnlyMode(st.st_mode);
}

// stat of a resolved path, taken from what resolving it learnt when it can
// be (the path is no link, or is not there at all).
int StatOf(const std::string& native, const NativeLook& look, struct stat* st) {
  // Sets errno as a failed stat would, because callers hand errno straight to FromErrno.
  if (look.known && !look.exists) {
    errno = ENOENT;
    return -1;
  }
  // For a link the look describes the link itself, so only the stat below can tell about its
  // target.
  if (look.known && !S_ISLNK(look.st.st_mode)) {
    *st = look.st;
    return 0;
  }
  return stat(native.c_str(), st);
}

// ---------------------------------------------------------------------------
// Searches.

bool WildMatch(const char* pattern, const char* name) {
  // Compares byte by byte without regard to case and recurses only at a '*'. For "a*c" against
  // "ABC" the star tries "BC", then "C", which matches.
  while (*pattern) {
    if (*pattern == '*') {
      while (*pattern == '*') ++pattern;
      // A star at the end takes whatever is left, including nothing.
      if (!*pattern) return true;
      // Tries the rest of the pattern at every remaining position; the empty rest comes last, so
      // that "a*.*" still takes "ab" through the ".*" rule below.
      for (const char* n = name; *n; ++n)
        if (WildMatch(pattern, n)) return true;
      return WildMatch(pattern, name + std::strlen(name));
    }
    if (!*name) {
      // "name.*" also takes "name"; trailing '?' may match nothing.
      if (pattern[0] == '.' && pattern[1] == '*' && !pattern[2]) return true;
      while (*pattern == '?') ++pattern;
      return !*pattern;
    }
    if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) !=
                               std::tolower(static_cast<unsigned char>(*name)))
      return false;
    ++pattern;
    ++name;
  }
  // The pattern is used up, so the name must be too: "ab" does not take "abc".
  return !*name;
}

// The two patterns that take every name skip the matcher. "*.*" takes names without a dot as well.
bool MatchName(const std::string& pattern, const char* name) {
  if (pattern == "*" || pattern == "*.*") return true;
  return WildMatch(pattern.c_str(), name);
}

// State of one search, kept between FindFirst and FindNext. A SearchHandle is a pointer to it;
// FindClose closes the stream and frees it.
struct Search {
  DIR* dir;
  std::string directory;
  std::string pattern;
};

// Moves the directory stream on to the next matching entry and fills in the result. Both FindFirst
// and FindNext run through here, so an entry once read is not seen again.
uint32_t NextEntry(Search* s, FindData* out) {
  while (dirent* e = readdir(s->dir)) {
    // Matching and the returned name use code page 1252, while the path for stat is built from the
    // raw entry name, since the converted one need not lead back to the file.
    const std::string name = util::Utf8ToCp1252(e->d_name);
    if (!MatchName(s->pattern, name.c_str())) continue;
    std::string native = JoinNative(s->directory, e->d_name);
    struct stat st;
    // stat follows links; lstat is the fallback that still lists a link whose target is gone. An
    // entry that fails both, such as one deleted since readdir, is skipped.
    if (stat(native.c_str(), &st) != 0 && lstat(native.c_str(), &st) != 0) continue;
    out->attributes = AttributesOf(st, native);
    out->lastWriteTime = ToFileTime(st.st_mtim);
    out->size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    out->name = name;
    out->shortName.clear();
    return kErrNone;
  }
  return kErrNoMoreFiles;
}

// ---------------------------------------------------------------------------
// The primitives.

uint32_t Open(const char* path, uint16_t mode, OsHandle* out) {
  *out = kNoOsHandle;
  // The order here matters: the path is resolved and checked first, then opened, then checked
  // again through the descriptor, and only then admitted against the other opens.
  std::string native;
  NativeLook look;
  if (uint32_t code = Resolve(path, &native, nullptr, &look)) return code;
  uint16_t access = mode & (kFileRead | kFileWrite);
  // kFileShareAll stands for both sharing bits; after this line only those two are used.
  uint16_t share = (mode & kFileShareAll) ? (kFileShareRead | kFileShareWrite)
                                          : (mode & (kFileShareRead | kFileShareWrite));
  bool mustExist = (mode & kFileMustExist) != 0;
  // kFileMustExist wins when both flags are given.
  bool createNew = !mustExist && (mode & kOsCreateNew) != 0;
  const bool noLink = (mode & kOsNoLink) != 0;
  struct stat st;
  // Uses what resolving learnt about the path itself, and asks lstat only when that is not known.
  if (noLink && (look.known ? look.exists && S_ISLNK(look.st.st_mode)
                            : lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode)))
    return kErrAccessDenied;
  // A link without a target counts as absent here. With createNew, O_EXCL still refuses it at the
  // open.
  bool exists = StatOf(native, look, &st) == 0;
  if (exists && createNew) return kErrFileExists;
  if (exists && S_ISDIR(st.st_mode)) return kErrAccessDenied;
  // Opening an existing file is how every reader starts: a FIFO, a device or
  // a socket would block it or never end, so only a regular file opens.
  if (exists && mustExist && !S_ISREG(st.st_mode)) return kErrAccessDenied;
  // Goes through FromErrno to tell a missing file from a missing folder.
  if (!exists && mustExist) return FromErrno(ENOENT, native);
  // The read-only attribute forbids writing and truncating, whoever runs.
  if (exists && ReadOnlyMode(st.st_mode) && (!mustExist || (access & kFileWrite)))
    return kErrAccessDenied;
  if (!exists && !DirectoryWritable(native, &look)) return kErrAccessDenied;
  // Without blocking, in case a FIFO took the file's place since the check.
  int flags = O_CLOEXEC | (mustExist ? O_NONBLOCK : O_CREAT) | (createNew ? O_EXCL : 0) |
              (noLink ? O_NOFOLLOW : 0);
  // A file made with createNew is its owner's alone; others get the usual permissions. The umask
  // narrows both.
  const mode_t permissions = createNew ? 0600 : 0666;
  bool readable = true, writable = true;
  // Asks for reading and writing whatever the caller wanted; Read and Write enforce the requested
  // access themselves. There is no O_TRUNC, so this step leaves the content alone until AdmitOpen
  // has agreed.
  int fd = open(native.c_str(), O_RDWR | flags, permissions);
  // A caller that does not write can do with a read-only descriptor, as for a file of another
  // owner or on a read-only file system.
  if (fd < 0 && !(access & kFileWrite) &&
      (errno == EACCES || errno == EROFS || errno == ETXTBSY || errno == EPERM)) {
    writable = false;
    fd = open(native.c_str(), O_RDONLY | flags, permissions);
  } else if (fd < 0 && access == kFileWrite && errno == EACCES) {
    // The mirror case: a caller that only writes, on a file it may write but not read.
    readable = false;
    fd = open(native.c_str(), O_WRONLY | flags, permissions);
  }
  if (fd < 0 && noLink && errno == ELOOP) return kErrAccessDenied;  // a link put there meanwhile
  if (fd < 0) return FromErrno(errno, native);
  // Asks the descriptor, because the path may have come to name something else since the stat
  // above. It also takes O_NONBLOCK off again, which only the mustExist case had set.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (mustExist && !S_ISREG(st.st_mode)) ||
      (mustExist && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)) {
    close(fd);
    return kErrAccessDenied;
  }
  // Device and inode identify the file whatever path led to it. The created flag and the mode are
  // kept for SetHandleAttributes.
  auto file = std::make_unique<OpenFile>(OpenFile{fd, st.st_dev, st.st_ino, access, share, readable,
                                                  writable, !exists,
                                                  static_cast<mode_t>(st.st_mode & 07777)});
  // The second argument is true only for an existing file opened in plain create mode. On refusal
  // the descriptor is closed by hand, while the unique_ptr frees the record.
  if (uint32_t code = AdmitOpen(file.get(), !mustExist && !createNew && exists)) {
    close(fd);
    return code;
  }
  // Only a new entry changes the folder's list of names.
  if (!exists) NoteFolderChange(native, FolderChange::kAdded);
  // Advice only, so the result is ignored: the system is told not to count on sequential reading.
  posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  *out = reinterpret_cast<OsHandle>(file.release());
  // The handle now owns the record released above, until Close deletes it.
  return kErrNone;
}

uint32_t Close(OsHandle h) {
  OpenFile* f = FileOf(h);
  if (!f) return kErrInvalidHandle;
  // The record leaves the sharing table while its descriptor is still open and the record still
  // valid.
  ForgetOpen(f);
  int rc = close(f->fd);  // releases its description's locks
  // Saved at once, since freeing the record could change errno. The handle is gone even when close
  // reports a failure.
  int e = errno;
  delete f;
  return rc == 0 ? kErrNone : FromErrno(e);
}

// Where the descriptor is: as last moved, or asked when that is not known.
off_t PositionOf(OpenFile* f) {
  // A negative position means unknown. If lseek fails it stays negative, and errno is still set
  // for the caller to report.
  if (f->position < 0) f->position = lseek(f->fd, 0, SEEK_CUR);
  return static_cast<off_t>(f->position);
}

uint32_t Read(OsHandle h, void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  OpenFile* f = FileOf(h);
  if (!(f->access & kFileRead) || !f->readable) return kErrAccessDenied;
  // The position matters only for the lock test, so files without possible locks are spared it.
  if (MayBeLocked(*f)) {
    const off_t position = PositionOf(f);
    if (position < 0) return FromErrno(errno);
    if (Locked(*f, static_cast<uint64_t>(position), count)) return kErrLockViolation;
  }
  auto* bytes = static_cast<uint8_t*>(buffer);
  // Goes on after short reads until the count is met or the file ends. On an error *done still
  // tells how many bytes arrived before it.
  while (*done < count) {
    ssize_t n = read(f->fd, bytes + *done, count - *done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // After a failure the descriptor's place is no longer taken for granted; the next PositionOf
      // asks the system.
      f->position = -1;
      return FromErrno(errno);
    }
    // The end of the file is no error: asking 100 bytes of the last 40 answers kErrNone with *done
    // at 40.
    if (n == 0) break;
    *done += static_cast<uint32_t>(n);
  }
  // An unknown position stays unknown, so plain reading costs no lseek.
  if (f->position >= 0) f->position += *done;
  return kErrNone;
}

uint32_t Write(OsHandle h, const void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  OpenFile* f = FileOf(h);
  if (!(f->access & kFileWrite) || !f->writable) return kErrAccessDenied;
  // The whole range is tested before the first byte goes out, so a conflict with a lock writes
  // nothing.
  if (MayBeLocked(*f)) {
    const off_t position = PositionOf(f);
    if (position < 0) return FromErrno(errno);
    if (Locked(*f, static_cast<uint64_t>(position), count)) return kErrLockViolation;
  }
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  // If 60 of 100 bytes fit and the next write fails with ENOSPC, *done stays at 60 and the answer
  // is kErrDiskFull.
  while (*done < count) {
    ssize_t n = write(f->fd, bytes + *done, count - *done);
    if (n < 0) {
      if (errno == EINTR) continue;
      f->position = -1;
      return FromErrno(errno);
    }
    // A write that takes nothing counts as a full disk; without this the loop would never end.
    if (n == 0) {
      f->position = -1;
      return kErrDiskFull;
    }
    *done += static_cast<uint32_t>(n);
  }
  if (f->position >= 0) f->position += *done;
  return kErrNone;
}

// Turns each origin into an absolute target first: 0 is the start, 1 the current place, any other
// value the end.
uint32_t Seek(OsHandle h, int64_t offset, int origin, uint64_t* position) {
  OpenFile* f = FileOf(h);
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  off_t base = 0;
  if (whence != SEEK_SET) {
    struct stat st;
    if (whence == SEEK_CUR)
      base = PositionOf(f);
    else if (fstat(f->fd, &st) == 0)
      base = st.st_size;
    else
      base = -1;
    if (base < 0) return FromErrno(errno);
  }
  if (base + offset < 0) return 131;  // negative seek
  // Skips the system call when already there: with the position at 100 in a file of 300 bytes,
  // origin 2 and offset -200 give 300 - 200 = 100. A target beyond the end is allowed.
  if (f->position >= 0 && f->position == base + offset) {
    *position = static_cast<uint64_t>(f->position);
    return kErrNone;
  }
  off_t result = lseek(f->fd, base + offset, SEEK_SET);
  // A failed lseek stores -1, which marks the position as unknown.
  f->position = result;
  if (result < 0) return FromErrno(errno);
  *position = static_cast<uint64_t>(result);
  return kErrNone;
}

uint32_t Lock(OsHandle h, uint32_t offset, uint32_t length) {
  return LockRange(FileOf(h), offset, length);
}

uint32_t Unlock(OsHandle h, uint32_t offset, uint32_t length) {
  return UnlockRange(FileOf(h), offset, length);
}

// Sets the size to the current position, either way: at 10 a file of 100 bytes is cut to 10, at
// 200 it grows to 200 with zeros. The position does not move.
uint32_t SetEnd(OsHandle h) {
  OpenFile* f = FileOf(h);
  if (!(f->access & kFileWrite) || !f->writable) return kErrAccessDenied;
  const off_t position = PositionOf(f);
  if (position < 0 || ftruncate(f->fd, position) != 0) return FromErrno(errno);
  return kErrNone;
}

uint32_t Flush(OsHandle h) {
  OpenFile* f = FileOf(h);
  if (!(f->access & kFileWrite)) return kErrAccessDenied;
  // fdatasync writes the data and what is needed to read it back, such as the size, but need not
  // write the timestamps.
  return fdatasync(FileOf(h)->fd) == 0 ? kErrNone : FromErrno(errno);
}

uint32_t Size(OsHandle h, uint64_t* size) {
  struct stat st;
  if (fstat(FileOf(h)->fd, &st) != 0) return FromErrno(errno);
  *size = static_cast<uint64_t>(st.st_size);
  return kErrNone;
}

uint32_t GetWriteTime(OsHandle h, uint64_t* fileTime) {
  struct stat st;
  if (fstat(FileOf(h)->fd, &st) != 0) return FromErrno(errno);
  *fileTime = ToFileTime(st.st_mtim);
  return kErrNone;
}

uint32_t SetWriteTime(OsHandle h, uint64_t fileTime) {
  OpenFile* f = FileOf(h);
  if (!(f->access & kFileWrite)) return kErrAccessDenied;
  // Slot 0 is the access time and slot 1 the write time; UTIME_OMIT leaves the access time as it
  // is.
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1] = FromFileTime(fileTime);
  return futimens(f->fd, times) == 0 ? kErrNone : FromErrno(errno);
}

uint32_t SetHandleTimes(OsHandle h, uint64_t, uint64_t lastAccess, uint64_t lastWrite) {
  OpenFile* f = FileOf(h);
  if (!(f->access & kFileWrite)) return kErrAccessDenied;
  // The creation time has no place on this file system.
  timespec times[2] = {FromFileTime(lastAccess), FromFileTime(lastWrite)};
  return futimens(f->fd, times) == 0 ? kErrNone : FromErrno(errno);
}

// Only what needs no look at the file: a file this handle created has no DOS
// attribute record, so attributes without hidden or system are its mode alone.
uint32_t SetHandleAttributes(OsHandle h, uint32_t attributes) {
  OpenFile* f = FileOf(h);
  // Anything else is declined here, as it would need a look at the path's attribute record, which
  // a handle does not offer.
  if (!f->created || (attributes & kKeptDosAttributes)) return kErrNotSupported;
  // Works from the mode remembered since the open, so no fstat is needed. Read-only takes all
  // three write bits away, but clearing it gives back the owner's alone: 0664 becomes 0444, then
  // 0644.
  mode_t mode = f->mode;
  if (attributes & kAttrReadOnly)
    mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
  else
    mode |= S_IWUSR;
  if (mode == f->mode) return kErrNone;
  // The descriptor keeps the rights it was opened with, so this handle can go on writing to a file
  // just made read-only.
  if (fchmod(f->fd, mode) != 0) return FromErrno(errno);
  f->mode = mode;
  return kErrNone;
}

uint32_t Delete(const char* path) {
  std::string native;
  if (uint32_t code = Resolve(path, &native)) return code;
  struct stat st;
  // lstat, because deleting a link removes the link and not its target.
  if (lstat(native.c_str(), &st) != 0) return FromErrno(errno, native);
  if (S_ISDIR(st.st_mode)) return kErrAccessDenied;
  // unlink asks only for rights on the folder, so the read-only attribute has to be enforced here.
  if ((S_ISREG(st.st_mode) && ReadOnlyMode(st.st_mode)) || !DirectoryWritable(native))
    return kErrAccessDenied;
  // unlink would also succeed on an open file; the Windows rule that it fails is kept by asking
  // the sharing table.
  if (InUse(native)) return kErrSharingViolation;
  if (unlink(native.c_str()) != 0) return FromErrno(errno, native);
  NoteFolderChange(native, FolderChange::kRemoved);
  return kErrNone;
}

uint32_t Rename(const char* oldPath, const char* newPath) {
  std::string from, to;
  if (uint32_t code = Resolve(oldPath, &from)) return code;
  if (uint32_t code = Resolve(newPath, &to)) return code;
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return FromErrno(errno, from);
  struct stat target;
  // rename would silently overwrite an existing target. One with the same device and inode is the
  // same file and passes.
  if (lstat(to.c_str(), &target) == 0 &&
      !(target.st_dev == st.st_dev && target.st_ino == st.st_ino))
    return kErrAlreadyExists;
  if (!DirectoryWritable(from) || !DirectoryWritable(to)) return kErrAccessDenied;
  if (S_ISREG(st.st_mode) && InUse(from)) return kErrSharingViolation;
  // Reported against the new path, so that a missing destination folder answers path-not-found.
  if (rename(from.c_str(), to.c_str()) != 0) return FromErrno(errno, to);
  NoteFolderMove(from, to, FolderChange::kAdded);
  return kErrNone;
}

// Unlike Rename, an existing target is replaced, in a single step: others see either the old file
// or the new one under that name. The sharing table and the read-only attribute are not consulted.
uint32_t Replace(const char* oldPath, const char* newPath) {
  std::string from, to;
  if (uint32_t code = Resolve(oldPath, &from)) return code;
  NativeLook target;
  if (uint32_t code = Resolve(newPath, &to, nullptr, &target)) return code;
  if (rename(from.c_str(), to.c_str()) != 0) return FromErrno(errno, to);
  if (from == to) return kErrNone;  // nothing moved
  // A target that was absent adds a name to its folder, one that was there leaves the names as
  // they were, and without a look at it neither can be claimed.
  NoteFolderMove(from, to,
                 target.known && !target.exists ? FolderChange::kAdded
                 : target.known                 ? FolderChange::kSameNames
                                                : FolderChange::kUnknown);
  return kErrNone;
}

// The writes go through the table in use, so that the failures tests inject
// reach a copy as they reach any other write. A copy that fails once the
// destination was emptied takes the destination away: nothing half-copied is
// left to pass for the file.
uint32_t Copy(const char* source, const char* destination) {
  OsHandle in = kNoOsHandle, out = kNoOsHandle;
  if (uint32_t code = Open(source, kFileRead | kFileShareRead | kFileMustExist, &in)) return code;
  // Plain create mode: an existing destination is reused, and no sharing is granted while the copy
  // runs.
  if (uint32_t code = Open(destination, kFileWrite, &out)) {
    Close(in);
    return code;
  }
  std::vector<uint8_t> buffer(1 << 16);
  uint32_t code = kErrNone;
  for (;;) {
    uint32_t got = 0, put = 0;
    code = Read(in, buffer.data(), static_cast<uint32_t>(buffer.size()), &got);
    if (code || got == 0) break;
    code = fsos::Write(out, buffer.data(), got, &put);
    if (code) break;
  }
  // The times are copied after the last write, since every write would set a new write time. A
  // failure here does not fail the copy.
  if (!code) {
    struct stat st;
    if (fstat(FileOf(in)->fd, &st) == 0) {
      timespec times[2] = {st.st_atim, st.st_mtim};
      futimens(FileOf(out)->fd, times);
    }
  }
  Close(in);
  Close(out);
  // Only after both closes, because Delete refuses a file in use. Its own result is dropped, so
  // the caller gets the error that stopped the copy.
  if (code) Delete(destination);
  return code;
}

uint32_t GetAttributes(const char* path, uint32_t* attributes) {
  std::string native;
  NativeLook look;
  if (uint32_t code = Resolve(path, &native, nullptr, &look)) return code;
  struct stat st;
  if (StatOf(native, look, &st) != 0) return FromErrno(errno, native);
  *attributes = AttributesOf(st, native);
  return kErrNone;
}

uint32_t SetAttributes(const char* path, uint32_t attributes) {
  std::string native;
  NativeLook look;
  if (uint32_t code = Resolve(path, &native, nullptr, &look)) return code;
  struct stat st;
  if (StatOf(native, look, &st) != 0) return FromErrno(errno, native);
  // The mode the file has at this moment; it is updated below when the write bit is lent for the
  // record.
  mode_t now = st.st_mode & 07777;
  mode_t mode = now;
  if (attributes & kAttrReadOnly)
    mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
  else
    mode |= S_IWUSR;
  // Hidden and system go to the DOS attribute record, before the mode may
  // take the owner's write permission away (a read-only file takes no
  // extended attribute from its owner, so it is made writable for the
  // record); a file system without extended attributes cannot keep them.
  const uint32_t kept = attributes & kKeptDosAttributes;
  bool present = false;
  // Asks whether a record exists: clearing hidden and system must rewrite an existing one, while a
  // file without one needs none.
  StoredDosAttributes(native, &present);
  if (kept || present) {
    if (ReadOnlyMode(now)) {
      if (chmod(native.c_str(), now | S_IWUSR) != 0) return FromErrno(errno, native);
      now |= S_IWUSR;
    }
    const uint32_t record =
        (attributes & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive)) |
        (S_ISDIR(st.st_mode) ? uint32_t{kAttrDirectory} : 0u);
    // If the record cannot be stored, a borrowed write bit is taken back, so the failed call
    // leaves the mode as found.
    if (uint32_t code = StoreDosAttributes(native, record, kept != 0)) {
      if (now != (st.st_mode & 07777)) chmod(native.c_str(), st.st_mode & 07777);
      return code;
    }
  }
  // Compares with the mode as it is now. A 0444 file set to read-only and hidden was lent 0644 and
  // goes back to 0444 here; if read-only is being cleared, 0644 is already right.
  if (mode == now) return kErrNone;
  return chmod(native.c_str(), mode) == 0 ? kErrNone : FromErrno(errno, native);
}

uint32_t CreateDir(const char* path) {
  std::string native;
  if (uint32_t code = Resolve(path, &native)) return code;
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  struct stat st;
  // lstat, so that a link without a target also counts as taking the name.
  if (lstat(native.c_str(), &st) == 0) return kErrAlreadyExists;
  if (!DirectoryWritable(native)) return kErrAccessDenied;
  if (mkdir(native.c_str(), 0777) == 0) {
    NoteFolderChange(native, FolderChange::kAdded);
    NoteNewFolder(native);
    return kErrNone;
  }
  // Something else may have taken the name since the lstat. FromErrno would answer kErrFileExists,
  // but for folders the code is kErrAlreadyExists.
  return errno == EEXIST ? kErrAlreadyExists : FromErrno(errno, native);
}

uint32_t RemoveDir(const char* path) {
  std::string native;
  if (uint32_t code = Resolve(path, &native)) return code;
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  if (rmdir(native.c_str()) == 0) {
    NoteFolderChange(native, FolderChange::kRemoved);
    return kErrNone;
  }
  // Handled apart because FromErrno turns ENOTDIR into path-not-found.
  if (errno == ENOTDIR) return 267;  // not a directory
  return FromErrno(errno, native);
}

uint32_t Status(const char* path, PathStatus* out) {
  std::string native;
  if (uint32_t code = Resolve(path, &native)) return code;
  struct statx sx;
  // statx rather than stat, because only it reports a creation time. It follows links.
  if (statx(AT_FDCWD, native.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
    return FromErrno(errno, native);
  auto time = [](const statx_timestamp& t) {
    return ToFileTime(timespec{static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)});
  };
  // AttributesOf reads nothing but the mode from this structure, so the rest may stay zero.
  struct stat st {};
  st.st_mode = sx.stx_mode;
  out->lastAccessTime = time(sx.stx_atime);
  out->lastWriteTime = time(sx.stx_mtime);
  // The mask tells whether the file system gave a creation time; if not, the time of the last
  // status change stands in.
  out->creationTime = time((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime);
  out->size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(sx.stx_size);
  out->attributes = AttributesOf(st, native);
  return kErrNone;
}

uint32_t LinkStatus(const char* path, bool* isLink) {
  std::string native;
  NativeLook look;
  if (uint32_t code = Resolve(path, &native, nullptr, &look)) return code;
  // Resolving looked at the path itself already, unless through "link/",
  // which would name what the link points to.
  if (look.known && native.back() != '/') {
    if (!look.exists) return FromErrno(ENOENT, native);
    *isLink = S_ISLNK(look.st.st_mode);
    return kErrNone;
  }
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  struct stat st;
  // The trailing slashes had to go first: lstat on "link/" would follow the link.
  if (lstat(native.c_str(), &st) != 0) return FromErrno(errno, native);
  *isLink = S_ISLNK(st.st_mode);
  return kErrNone;
}

uint32_t SetTimes(const char* path, uint64_t, uint64_t lastAccess, uint64_t lastWrite) {
  std::string native;
  if (uint32_t code = Resolve(path, &native)) return code;
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return FromErrno(errno, native);
  // Opening for writing with no sharing: anything else holding it open fails.
  if (S_ISREG(st.st_mode)) {
    // The system lets an owner change the times of a read-only file, so the refusal has to be made
    // here.
    if (ReadOnlyMode(st.st_mode)) return kErrAccessDenied;
    if (InUse(native)) return kErrSharingViolation;
  }
  // The creation time has no place on this file system.
  timespec times[2] = {FromFileTime(lastAccess), FromFileTime(lastWrite)};
  return utimensat(AT_FDCWD, native.c_str(), times, 0) == 0 ? kErrNone : FromErrno(errno, native);
}

uint32_t FindFirst(const char* pattern, FindData* out, SearchHandle* search) {
  *search = 0;
  DriveMap m = CurrentMap();
  std::string full;
  // The pattern is made a full path, then cut at the last backslash: "C:\DATA\*.TXT" gives the
  // folder "C:\DATA\" and the pattern "*.TXT". Only the folder is mapped to a native path.
  if (uint32_t code = Full(pattern, m, &full)) return code;
  size_t slash = full.rfind('\\');
  std::string name = full.substr(slash + 1);
  if (name.empty()) return kErrFileNotFound;
  std::string directory;
  if (!ToNative(full.substr(0, slash + 1), m, &directory)) return kErrPathNotFound;
  DIR* dir = opendir(directory.c_str());
  if (!dir) return errno == ENOENT || errno == ENOTDIR ? kErrPathNotFound : FromErrno(errno);
  auto* s = new Search{dir, directory, name};
  uint32_t code = NextEntry(s, out);
  // No match at the start is file-not-found, not no-more-files. The search is freed and the handle
  // stays 0, which FindClose accepts.
  if (code) {
    closedir(dir);
    delete s;
    return kErrFileNotFound;
  }
  *search = reinterpret_cast<SearchHandle>(s);
  return kErrNone;
}

// When the entries run out the search stays allocated; the caller still has to call FindClose.
uint32_t FindNext(SearchHandle search, FindData* out) {
  return NextEntry(reinterpret_cast<Search*>(search), out);
}

void FindClose(SearchHandle search) {
  auto* s = reinterpret_cast<Search*>(search);
  if (!s) return;
  closedir(s->dir);
  delete s;
}

uint32_t VolumeLabel(const char* root, std::string* label) {
  std::string native;
  if (uint32_t code = Resolve(root, &native)) return code;
  if (!IsDirectory(native)) return kErrPathNotFound;
  label->clear();  // no volume labels here
  return kErrNone;
}

// Fills in sectors per cluster, bytes per sector, free clusters and total clusters. A unit of 4096
// gives 8 sectors of 512; a unit of 256 gives 1, so 1000 such blocks count as 500 clusters.
uint32_t DiskFree(const char* root, uint32_t figures[4]) {
  std::string native;
  if (uint32_t code = Resolve(root, &native)) return code;
  struct statvfs v;
  if (statvfs(native.c_str(), &v) != 0) return FromErrno(errno, native);
  // statvfs counts blocks in f_frsize; f_bsize serves only where that is zero.
  uint64_t unit = v.f_frsize ? v.f_frsize : v.f_bsize;
  uint64_t sectorsPerCluster = unit >= 512 ? unit / 512 : 1;
  // Large volumes can exceed 32 bits, and a cut-off number could look nearly empty or full, so the
  // count stops at the maximum.
  auto clamp = [](uint64_t x) {
    return x > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(x);
  };
  figures[0] = static_cast<uint32_t>(sectorsPerCluster);
  figures[1] = 512;
  // f_bavail leaves out the blocks reserved for the superuser, so this is what an ordinary process
  // can use.
  figures[2] = clamp(static_cast<uint64_t>(v.f_bavail) * unit / (sectorsPerCluster * 512));
  figures[3] = clamp(static_cast<uint64_t>(v.f_blocks) * unit / (sectorsPerCluster * 512));
  return kErrNone;
}

// Flushing a file does not have to save its name; syncing the folder makes a creation or a rename
// in it durable.
uint32_t SyncDir(const char* directory) {
  std::string native;
  if (uint32_t code = Resolve(directory, &native)) return code;
  const int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno, native);
  const int rc = fsync(fd);
  // Saved before close, which may change errno.
  const int error = errno;
  close(fd);
  // Some file systems cannot sync a directory; their names are as durable as
  // they will get.
  if (rc != 0 && error != EINVAL && error != ENOTSUP) return FromErrno(error, native);
  return kErrNone;
}

uint32_t FreeSpace(const char* directory, uint64_t* bytes) {
  std::string native;
  if (uint32_t code = Resolve(directory, &native)) return code;
  struct statvfs v;
  if (statvfs(native.c_str(), &v) != 0) return FromErrno(errno, native);
  // statvfs also answers for a plain file, so the folder has to be checked separately.
  if (!IsDirectory(native)) return kErrPathNotFound;
  *bytes = static_cast<uint64_t>(v.f_bavail) * (v.f_frsize ? v.f_frsize : v.f_bsize);
  return kErrNone;
}

uint32_t ConnectShare(const char*, const char*, const char*) { return kErrNotSupported; }
void DisconnectShare(const char*) {}

// Bit 0 is drive A. With C and Z mapped the result is 4 + 33554432 = 33554436. Whether the roots
// exist is not checked.
uint32_t LogicalDrives() {
  DriveMap m = CurrentMap();
  uint32_t bits = 0;
  for (int i = 0; i < 26; ++i)
    if (!m.letters[i].empty()) bits |= 1u << i;
  return bits;
}

bool DriveRootExists(char letter) {
  int index = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  if (index < 0 || index >= 26) return false;
  DriveMap m = CurrentMap();
  // A mapped letter is not enough, as the folder behind it may be missing.
  return !m.letters[index].empty() && IsDirectory(m.letters[index]);
}

int CurrentDrive() { return CurrentDriveNumber(); }

uint32_t SetCurrentDrive(int drive) {
  // Drives count from 1, so 3 is C. The range is checked first, which keeps the letter within A to
  // Z.
  if (drive < 1 || drive > 26 || !DriveRootExists(static_cast<char>('A' + drive - 1)))
    return kErrInvalidDrive;
  SetCurrentDriveNumber(drive);
  return kErrNone;
}

uint32_t CurrentDir(int drive, std::string* out) { return CurrentDirOf(drive, CurrentMap(), out); }

uint32_t FullPath(const char* path, std::string* out) { return Full(path, CurrentMap(), out); }

bool NativePath(const char* path, std::string* out) { return Resolve(path, out) == kErrNone; }

// Only a name that leads back to the same system path will do.
bool LayerPath(const char* native, std::string* out) {
  if (!native || native[0] != '/') return false;
  std::string windows = WindowsOfNative(native, CurrentMap(), CurrentDriveNumber());
  std::string back;
  // Maps the name back and compares it exactly. On any difference the answer is false and *out is
  // left alone.
  if (windows.empty() || Resolve(windows.c_str(), &back) != kErrNone || back != native)
    return false;
  *out = windows;
  return true;
}

bool UtcToLocal(uint64_t fileTime, LocalDateTime* out) {
  timespec t = FromFileTime(fileTime);
  struct tm tm;
  // Uses the process's time zone; the fraction of a second is dropped. It fails when the year does
  // not fit in tm.
  if (!localtime_r(&t.tv_sec, &tm)) return false;
  *out =
      LocalDateTime{static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint16_t>(tm.tm_mon + 1),
                    static_cast<uint16_t>(tm.tm_mday),        static_cast<uint16_t>(tm.tm_hour),
                    static_cast<uint16_t>(tm.tm_min),         static_cast<uint16_t>(tm.tm_sec)};
  return true;
}

bool LocalToUtc(const LocalDateTime& local, uint64_t* fileTime) {
  struct tm tm {};
  tm.tm_year = local.year - 1900;
  tm.tm_mon = local.month - 1;
  tm.tm_mday = local.day;
  tm.tm_hour = local.hour;
  tm.tm_min = local.minute;
  tm.tm_sec = local.second;
  // Lets mktime decide whether daylight saving time applies on that date.
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  // -1 means failure but is also the valid second before 1970 began in UTC. Depending on the zone,
  // that moment falls in local 1969 or 1970, so in those years -1 is taken as a time.
  if (t == static_cast<time_t>(-1) && !(local.year == 1969 || local.year == 1970)) return false;
  *fileTime = ToFileTime(timespec{t, 0});
  return true;
}

uint32_t TempDir(std::string* out) {
  const char* env = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  std::string native = env && *env ? env : "/tmp";
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  DriveMap m = CurrentMap();
  std::string windows = WindowsOfNative(native, m, CurrentDriveNumber());
  // A folder that no drive reaches is returned as a native path. Either way the result ends in a
  // separator, so a file name can be appended directly.
  if (windows.empty()) {
    *out = native + "/";
  } else {
    *out = windows;
    if (out->back() != '\\') *out += '\\';
  }
  return kErrNone;
}

uint32_t TempFile(const char* directory, const char* prefix, std::string* out) {
  // An empty directory means the current one.
  std::string dir(*directory ? directory : ".");
  std::string nativeDir;
  if (uint32_t code = Resolve(dir.c_str(), &nativeDir)) return code;
  if (!IsDirectory(nativeDir)) return 267;  // not a directory
  if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
  // Takes at most three characters of the prefix; strnlen reads no further than that.
  std::string pre(prefix, strnlen(prefix, 3));
  // Shared by all threads, so that calls in the same second and process start at different
  // numbers.
  static std::atomic<unsigned> counter{0};
  unsigned start = static_cast<unsigned>(getpid()) * 2654435761u +
                   static_cast<unsigned>(time(nullptr)) + counter.fetch_add(7919);
  // Walks the 16-bit numbers once, wrapping and leaving out 0: from a start ending in FFFF come
  // FFFF, then 1, then 2. With prefix "ab" the first name is "abFFFF.TMP".
  for (unsigned i = 0; i < 0x10000; ++i) {
    unsigned unique = (start + i) & 0xFFFF;
    if (!unique) continue;
    char name[16];
    std::snprintf(name, sizeof name, "%X.TMP", unique);
    std::string windows = dir + pre + name;
    std::string native = JoinNative(nativeDir, pre + name);
    // O_EXCL makes the test and the creation one step, so two callers cannot get the same name.
    // The empty file stays behind to hold it.
    int fd = open(native.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      NoteFolderChange(native, FolderChange::kAdded);
      *out = windows;
      return kErrNone;
    }
    // Only a name already taken is worth another try; any other error would repeat for every
    // number.
    if (errno != EEXIST) return FromErrno(errno, native);
  }
  return kErrFileExists;
}

uint32_t SuppressCriticalErrors() { return 0; }
void RestoreErrorMode(uint32_t) {}

// The designated initializers must follow the order in which OsCalls declares its members, so a
// new entry goes in the matching place.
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
}  // namespace tvstd::fsos::posix

namespace tvstd::fsos {

// The functions above are local to this file, so this table is the way to them. It is a constant
// with static lifetime, and the reference stays valid.
const OsCalls& PlatformOsCalls() { return posix::kCalls; }

}  // namespace tvstd::fsos
