// What the POSIX primitives of the file layer share among their files: the
// drive map that turns the layer's Windows paths into system paths
// (drive_map_posix.cpp), the emulation of Windows sharing modes and
// byte-range locks over open files (sharing_posix.cpp), and the DOS attributes
// kept in extended attributes (dos_attributes_posix.cpp). Only os_posix.cpp
// and those files include it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fileio/os.h"

namespace tvstd::fsos::posix {

// ---------------------------------------------------------------------------
// Drive map (TVSTD_DRIVES).

struct DriveMap {
  std::string setting;
  bool parsed = false;
  std::string letters[26];                                  // native roots, "" = unmapped
  std::vector<std::pair<std::string, std::string>> shares;  // "\\srv\share" (lower) -> root
};

// A copy of the current map, re-read when the setting changed.
DriveMap CurrentMap();
// The current drive of the process, 1 = A (C at start).
int CurrentDriveNumber();
void SetCurrentDriveNumber(int drive);

bool IsSep(char c);
bool IsDirectory(const std::string& native);
std::string JoinNative(const std::string& root, const std::string& rest);
// The directory holding a native path ("/" for the root's entries).
std::string Parent(const std::string& native);
// The Windows form of a native absolute path: the drive (preferred first)
// whose root holds it; empty when none does.
std::string WindowsOfNative(const std::string& native, const DriveMap& m, int preferred);
uint32_t CurrentDirOf(int drive, const DriveMap& m, std::string* out);
// The absolute Windows form of a path.
uint32_t Full(const char* path, const DriveMap& m, std::string* out);
// What finding the native path learnt about it on the way, so that the
// primitive need not ask the system again: the lstat of the path itself
// (`known`: whether it exists, and if so its status), and the stat of its
// folder (`folderKnown`).
struct NativeLook {
  bool known = false;
  bool exists = false;
  struct stat st {};
  bool folderKnown = false;
  struct stat folder {};
};

// The native path a full Windows path stands for; false when its drive or
// share is not mapped.
bool ToNative(const std::string& full, const DriveMap& m, std::string* out,
              NativeLook* look = nullptr);
// Full path and native path in one step.
uint32_t Resolve(const char* path, std::string* native, std::string* full = nullptr,
                 NativeLook* look = nullptr);

// Folder listings (folder_listing_posix.cpp).

// The entry of the native folder whose name equals `name` ignoring case (the
// first such in the folder's order); false when there is none or the folder
// cannot be read.
// folderStat, when given, is the folder's stat taken just before.
bool FindInFolder(const std::string& folder, const std::string& name, std::string* onDisk,
                  const struct stat* folderStat = nullptr);
// Tells the listings how the layer changed the folder of a native path, so
// that the folder is not read again for it.
enum class FolderChange {
  kAdded,      // the entry is new
  kRemoved,    // the entry is gone
  kSameNames,  // the entry was replaced: the names are as they were
  kUnknown,    // the folder must be read again
};
void NoteFolderChange(const std::string& native, FolderChange change);
// A rename: the old name gone, the new one changed as toChange says (one
// look at the folder when both are in the same one).
void NoteFolderMove(const std::string& from, const std::string& to, FolderChange toChange);
// A folder the layer has just made: known to be empty, never read.
void NoteNewFolder(const std::string& native);
// For measurements and tests: off reads the folder for every look-up.
void SetFolderListings(bool on);

// ---------------------------------------------------------------------------
// Sharing and locks.

// One open of a file: the layer's handle is its address.
struct OpenFile {
  int fd;
  dev_t device;
  ino_t inode;
  uint16_t access;
  uint16_t share;
  bool readable;  // the descriptor itself
  bool writable;
  bool created;  // made by this open: no DOS attribute record yet
  mode_t mode;   // its permissions when opened
  // The descriptor's position as the primitives moved it (-1: not known, to
  // be asked), which spares a seek to learn it before each look at the locks.
  int64_t position = 0;
};

inline OpenFile* FileOf(OsHandle h) { return reinterpret_cast<OpenFile*>(h); }

// Enters a freshly opened file in the table of open files, after checking its
// access and sharing against every other open of it (in this process and
// others); truncates it first when asked. kErrSharingViolation or the
// truncation's error when it is refused; the caller then closes the fd.
uint32_t AdmitOpen(OpenFile* file, bool truncate);
// Takes a closing file out of the table, with its locks.
void ForgetOpen(OpenFile* file);
// Whether the file is open anywhere (a delete or rename must then fail).
bool InUse(const std::string& native);
// Whether [offset, offset + count) touches a byte another handle locked.
bool Locked(const OpenFile& f, uint64_t offset, uint64_t count);
// A file opened without sharing has no other handle, hence no other locks:
// its reads and writes (spill files) skip the look-up.
inline bool MayBeLocked(const OpenFile& f) { return f.share != 0; }
uint32_t LockRange(OpenFile* f, uint32_t offset, uint32_t length);
uint32_t UnlockRange(OpenFile* f, uint32_t offset, uint32_t length);

// ---------------------------------------------------------------------------
// DOS attributes without a POSIX bit (dos_attributes_posix.cpp).

// The DOS attribute bits the file system cannot hold.
constexpr uint32_t kKeptDosAttributes = kAttrHidden | kAttrSystem;
// The attributes of a user.DOSATTRIB record; false when it is not one.
bool ParseDosAttributes(const uint8_t* data, size_t size, uint32_t* attributes);
// The attributes the path's record holds (0 and *present false without one).
uint32_t StoredDosAttributes(const std::string& native, bool* present);
// Records the attributes when required (some kept bit is set) or when the
// path has a record already; kErrNotSupported where the file system has no
// extended attributes.
uint32_t StoreDosAttributes(const std::string& native, uint32_t attributes, bool required);

// errno as a Windows error code; native (when given) tells a missing file
// from a missing directory.
uint32_t FromErrno(int e, const std::string& native = std::string());

}  // namespace tvstd::fsos::posix
