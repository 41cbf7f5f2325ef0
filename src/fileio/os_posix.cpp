// POSIX primitives of the file layer. Windows paths map to the file system
// through the drive map (TVSTD_DRIVES); failures answer Windows error codes.
//
// Windows sharing modes and byte-range locks are mandatory, and callers rely
// on them, so they are emulated: inside the process through a table of open
// files keyed by device and inode, consulted by every open, read, write,
// delete and rename; across processes through open-file-description locks,
// where the file system supports them: ranges below 4 GB are the callers'
// locks, and a few marker bytes far above say who reads, writes, refuses
// readers or writers, or merely holds the file open.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "fileio/os.h"
#include "frame/cp1252.h"

namespace tvstd::fsos {
namespace {

// ---------------------------------------------------------------------------
// Drive map.

struct DriveMap {
  // The TVSTD_DRIVES text this map was parsed from; CurrentMap compares it with the present value
  // to decide whether to parse again.
  std::string setting;
  bool parsed = false;
  std::string letters[26];                                  // native roots, "" = unmapped
  std::vector<std::pair<std::string, std::string>> shares;  // "\\srv\share" (lower) -> root
};

// Guards gMap. CurrentMap hands out a copy, so callers work on their own map after the lock is
// gone and one operation sees one consistent mapping even if the setting changes meanwhile.
std::mutex gMapMutex;
DriveMap gMap;
// 1 = A, the same numbering as the layer's drive calls; indexes into DriveMap::letters need one
// less.
int gCurrentDrive = 3;  // C

// Drops trailing slashes so that roots can be compared and joined by plain prefix, but keeps a
// lone "/", which the mapping code tests for by that exact spelling.
std::string StripRoot(std::string root) {
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::string Lower(std::string s) {
  // The cast to unsigned char matters: names hold bytes above 127, and tolower is undefined for
  // negative values other than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Backslashed(std::string s) {
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

// A copy of the current map, re-read when the setting changed.
DriveMap CurrentMap() {
  std::lock_guard<std::mutex> lock(gMapMutex);
  const char* env = std::getenv("TVSTD_DRIVES");
  std::string setting = env ? env : "";
  if (!gMap.parsed || setting != gMap.setting) {
    DriveMap m;
    m.setting = setting;
    m.parsed = true;
    // The default is placed before parsing, so an entry for C replaces it and a setting without
    // one keeps C mapped.
    m.letters['C' - 'A'] = "/";
    size_t pos = 0;
    // With "C=/;D=/mnt/data" the first pass takes [0,4) as "C=/" and moves to 5, the second takes
    // "D=/mnt/data". Since pos always moves past the separator, the loop also ends for an empty
    // setting, after one empty item.
    while (pos <= setting.size()) {
      size_t end = setting.find(';', pos);
      if (end == std::string::npos) end = setting.size();
      std::string item = setting.substr(pos, end - pos);
      pos = end + 1;
      size_t eq = item.find('=');
      // Items without '=', without a key or without a root are skipped, so "C=" does not unmap C
      // but leaves the earlier mapping in place.
      if (eq == std::string::npos || eq == 0 || eq + 1 >= item.size()) continue;
      std::string key = item.substr(0, eq);
      std::string root = StripRoot(item.substr(eq + 1));
      if (key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0]))) {
        m.letters[std::toupper(static_cast<unsigned char>(key[0])) - 'A'] = root;
      } else if (key.size() > 2 && (key[0] == '/' || key[0] == '\\') &&
                 (key[1] == '/' || key[1] == '\\')) {
        // The key takes the form ToNative compares with: "//Srv/Share/" becomes "\\srv\share".
        // Trailing backslashes must go, because the match there expects the separator to follow
        // the key.
        key = Lower(Backslashed(key));
        while (key.size() > 2 && key.back() == '\\') key.pop_back();
        m.shares.emplace_back(key, root);
      }
    }
    gMap = m;
  }
  return gMap;
}

bool IsSep(char c) { return c == '\\' || c == '/'; }

bool IsDirectory(const std::string& native) {
  struct stat st;
  return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Adds exactly one slash between the two, so a root of "/" does not give "//name". An empty rest
// returns the root unchanged, without a trailing slash.
std::string JoinNative(const std::string& root, const std::string& rest) {
  std::string out = root;
  if (!rest.empty()) {
    if (out.empty() || out.back() != '/') out += '/';
    out += rest;
  }
  return out;
}

// The Windows form of a native absolute path: the drive (current first)
// whose root holds it; empty when none does.
std::string WindowsOfNative(const std::string& native, const DriveMap& m, int preferred) {
  // Tests whole components: root "/mnt/data" holds "/mnt/data" and "/mnt/data/x" but not
  // "/mnt/database".
  auto under = [&](const std::string& root) {
    if (root.empty()) return false;
    if (root == "/") return true;
    return native.compare(0, root.size(), root) == 0 &&
           (native.size() == root.size() || native[root.size()] == '/');
  };
  int best = -1;
  size_t bestLength = 0;
  for (int i = 0; i < 26; ++i) {
    const std::string& root = m.letters[i];
    if (!under(root)) continue;
    // The root "/" counts as length 0, so any deeper root beats it and the later substr keeps the
    // leading slash. With C=/ and D=/mnt/data, "/mnt/data/tmp" picks D with length 9 and gives
    // "D:\tmp", while "/tmp" picks C and gives "C:\tmp".
    size_t length = root == "/" ? 0 : root.size();
    // The longest root wins; the preferred drive only decides between letters mapped to roots of
    // equal length.
    if (best < 0 || length > bestLength || (length == bestLength && i == preferred - 1)) {
      best = i;
      bestLength = length;
    }
  }
  if (best < 0) return std::string();
  std::string rest = util::Utf8ToCp1252(native.substr(bestLength));
  std::string out(1, static_cast<char>('A' + best));
  out += ':';
  out += rest.empty() ? std::string("\\") : Backslashed(rest);
  return out;
}

// Collapses separators and resolves "." and ".." after the root (whose length
// is rootLength, its trailing backslash included).
std::string Normalise(const std::string& path, size_t rootLength) {
  std::string root = path.substr(0, rootLength);
  std::vector<std::string> parts;
  std::string part;
  bool trailing = path.size() > rootLength && IsSep(path.back());
  // Runs one step past the end so that the last component is handled like the others. For
  // "C:\a\.\b\..\c" with rootLength 3 the parts become a, then a b, then a, then a c, giving
  // "C:\a\c".
  for (size_t i = rootLength; i <= path.size(); ++i) {
    if (i == path.size() || IsSep(path[i])) {
      if (part == "..") {
        // A ".." at the root is dropped, so a path cannot climb above its drive or share.
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      part.clear();
    } else {
      part += path[i];
    }
  }
  std::string out = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '\\';
    out += parts[i];
  }
  if (trailing && !parts.empty()) out += '\\';
  return out;
}

// Answers the current directory of a drive in Windows form, 0 meaning the current drive. The
// process has a single working directory, so it counts for the current drive only, and only while
// it lies under that drive's root; in the other cases the drive's root is the answer. The result
// has no trailing backslash unless it is the root itself.
uint32_t CurrentDirOf(int drive, const DriveMap& m, std::string* out) {
  if (drive == 0) drive = gCurrentDrive;
  if (drive < 1 || drive > 26 || m.letters[drive - 1].empty()) return kErrInvalidDrive;
  char buffer[4096];
  // SetCurrentDrive does not move the working directory, so it can lie outside the current drive's
  // root. That case, like a failed getcwd, falls through to the root.
  if (drive == gCurrentDrive && getcwd(buffer, sizeof buffer)) {
    std::string native = buffer;
    const std::string& root = m.letters[drive - 1];
    bool under = root == "/" || (native.compare(0, root.size(), root) == 0 &&
                                 (native.size() == root.size() || native[root.size()] == '/'));
    if (under) {
      std::string rest = util::Utf8ToCp1252(root == "/" ? native : native.substr(root.size()));
      *out = std::string(1, static_cast<char>('A' + drive - 1)) + ":" +
             (rest.empty() ? std::string("\\") : Backslashed(rest));
      return kErrNone;
    }
  }
  *out = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\";
  return kErrNone;
}

// The absolute Windows form of a path.
uint32_t Full(const char* path, const DriveMap& m, std::string* out) {
  // From here on only backslashes need testing. The forms are told apart in this order: UNC, drive
  // letter with or without a rooted rest, rooted on the current drive, and relative.
  std::string p = Backslashed(path);
  if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
    // A UNC path needs a server and a share name: "\\srv" and "\\srv\\x" fail. A bare
    // "\\srv\share" is returned as it stands, and with more behind it the share and its backslash
    // form the root that ".." cannot leave.
    size_t server = p.find('\\', 2);
    if (server == std::string::npos || server == 2) return kErrBadNetPath;
    size_t share = p.find('\\', server + 1);
    if (share == server + 1) return kErrBadNetPath;
    if (share == std::string::npos) {
      *out = p;
      return kErrNone;
    }
    *out = Normalise(p, share + 1);
    return kErrNone;
  }
  std::string base;
  std::string rest;
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) {
    int drive = std::toupper(static_cast<unsigned char>(p[0])) - 'A' + 1;
    // "D:\x" is already absolute, while "D:x" is relative to the current directory of D.
    rest = p.substr(2);
    if (!rest.empty() && rest[0] == '\\') {
      *out = Normalise(std::string(1, static_cast<char>('A' + drive - 1)) + ":" + rest, 3);
      return kErrNone;
    }
    // An unmapped letter still gets an absolute form here. It is ToNative that rejects it later,
    // so making a full path does not depend on the drive being mapped.
    if (m.letters[drive - 1].empty()) {
      base = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\";
    } else if (uint32_t code = CurrentDirOf(drive, m, &base)) {
      return code;
    }
  } else if (!p.empty() && p[0] == '\\') {
    *out = Normalise(std::string(1, static_cast<char>('A' + gCurrentDrive - 1)) + ":" + p, 3);
    return kErrNone;
  } else {
    if (uint32_t code = CurrentDirOf(0, m, &base)) return code;
    rest = p;
  }
  // CurrentDirOf gives "C:\work" without a backslash but "C:\" with one; the join needs exactly
  // one.
  if (base.back() != '\\') base += '\\';
  *out = Normalise(base + rest, 3);
  return kErrNone;
}

// The native path a full Windows path stands for; false when its drive or
// share is not mapped. Components are matched without regard to case when
// the exact spelling does not exist, as the Windows file system does.
bool ToNative(const std::string& full, const DriveMap& m, std::string* out) {
  std::string root;
  std::string rest;
  if (full.size() >= 2 && full[0] == '\\' && full[1] == '\\') {
    std::string lower = Lower(full);
    bool found = false;
    for (const auto& [key, target] : m.shares) {
      // The key must end at a component boundary, so "\\srv\share" does not take "\\srv\share2".
      // Lower works byte by byte, so positions in lower also hold in full. The first matching
      // entry wins.
      if (lower.compare(0, key.size(), key) == 0 &&
          (lower.size() == key.size() || lower[key.size()] == '\\')) {
        root = target;
        // Skips the key and its separator; the minimum covers a path that is just the share, where
        // no separator follows.
        rest = full.substr(std::min(full.size(), key.size() + 1));
        found = true;
        break;
      }
    }
    if (!found) return false;
  } else if (full.size() >= 2 && full[1] == ':') {
    int index = std::toupper(static_cast<unsigned char>(full[0])) - 'A';
    if (index < 0 || index >= 26 || m.letters[index].empty()) return false;
    root = m.letters[index];
    rest = full.size() > 3 ? full.substr(3) : std::string();
  } else {
    return false;
  }
  std::replace(rest.begin(), rest.end(), '\\', '/');
  // Names reach the layer in the ANSI code page; the file system holds UTF-8.
  rest = util::Cp1252ToUtf8(rest);
  std::string native = JoinNative(root, rest);
  struct stat st;
  // The exact spelling is tried first, which saves the directory walk and decides between names
  // that differ only in case. lstat counts a dangling link as existing, so the link itself can
  // still be deleted.
  if (rest.empty() || lstat(native.c_str(), &st) == 0) {
    *out = native;
    return true;
  }
  // Walk the components, taking an entry that differs only in case.
  std::string built = root;
  size_t pos = 0;
  while (pos < rest.size()) {
    size_t end = rest.find('/', pos);
    if (end == std::string::npos) end = rest.size();
    std::string part = rest.substr(pos, end - pos);
    std::string candidate = JoinNative(built, part);
    // Only a component missing under its typed spelling triggers a directory scan. When nothing
    // matches, the typed spelling stays, and so do the components after it. That is how names of
    // files about to be created get through, and why a true result means "mapped", not "exists".
    if (!part.empty() && lstat(candidate.c_str(), &st) != 0) {
      if (DIR* dir = opendir(built.c_str())) {
        while (dirent* e = readdir(dir)) {
          if (strcasecmp(e->d_name, part.c_str()) == 0) {
            candidate = JoinNative(built, e->d_name);
            break;
          }
        }
        closedir(dir);
      }
    }
    built = candidate;
    pos = end + 1;
  }
  // The walk drops a trailing slash because it joins an empty last component; it is put back so
  // both ways through the function give the same form.
  if (!rest.empty() && rest.back() == '/' && built.back() != '/') built += '/';
  *out = built;
  return true;
}

// Full path and native path in one step.
uint32_t Resolve(const char* path, std::string* native, std::string* full = nullptr) {
  // One copy of the map serves both steps, so a change of the setting cannot split them.
  DriveMap m = CurrentMap();
  std::string f;
  if (uint32_t code = Full(path, m, &f)) return code;
  // The code depends on the kind of path: an unmapped share gives 53, an unmapped letter 3.
  if (!ToNative(f, m, native))
    return f.size() >= 2 && f[0] == '\\' ? kErrBadNetPath : kErrPathNotFound;
  if (full) *full = f;
  return kErrNone;
}

// Directory part of a native path, ignoring trailing slashes: "/a/b/" gives "/a", "/a" gives "/",
// and a bare name gives ".".
std::string Parent(const std::string& native) {
  size_t end = native.size();
  while (end > 1 && native[end - 1] == '/') --end;
  size_t slash = native.rfind('/', end - 1);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return native.substr(0, slash);
}

// Translates errno to a Windows error code. The path is optional and serves only ENOENT. The value
// is passed in, because the directory check in here makes system calls that may change errno
// itself.
uint32_t FromErrno(int e, const std::string& native = std::string()) {
  switch (e) {
    case 0: return kErrNone;
    case ENOENT:
      // Windows tells a missing file (2) from a missing directory on the way (3), while POSIX has
      // one code for both. The parent directory decides; without a path the answer is 2.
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

uint64_t ToFileTime(const timespec& t) {
  // Shifts the epoch from 1970 to 1601 and counts in 100 ns units: second 0 with 250 ns becomes
  // 116444736000000002.
  return (static_cast<uint64_t>(t.tv_sec) + 11644473600ull) * 10000000ull +
         static_cast<uint64_t>(t.tv_nsec) / 100;
}

timespec FromFileTime(uint64_t ft) {
  timespec t{};
  uint64_t seconds = ft / 10000000ull;
  // Both operands are made signed first, so a file time before 1970 gives negative seconds instead
  // of wrapping. The fraction stays non-negative, as timespec requires.
  t.tv_sec = static_cast<time_t>(seconds) - static_cast<time_t>(11644473600ll);
  t.tv_nsec = static_cast<long>((ft % 10000000ull) * 100);
  return t;
}

// The owner's write bit alone stands for the Windows read-only attribute, whatever group and
// others may do. SetAttributes keeps to the same rule.
bool ReadOnlyMode(mode_t mode) { return (mode & S_IWUSR) == 0; }

// Derives attributes from type and mode: a writable regular file reports 0x20, a read-only one
// 0x21, a writable directory 0x10. kAttrNormal appears only when no other bit applies, as for a
// writable device. Hidden and system bits have no source here.
uint32_t AttributesOf(const struct stat& st) {
  uint32_t a = 0;
  if (S_ISDIR(st.st_mode))
    a |= kAttrDirectory;
  else if (S_ISREG(st.st_mode))
    a |= kAttrArchive;
  if (ReadOnlyMode(st.st_mode)) a |= kAttrReadOnly;
  return a ? a : kAttrNormal;
}

// A directory whose owner may not write takes no new entries, whoever runs.
bool DirectoryWritable(const std::string& native) {
  struct stat st;
  // When the parent cannot be examined the answer is true, so that the system call that follows
  // reports the real error.
  if (stat(Parent(native).c_str(), &st) != 0) return true;
  return !ReadOnlyMode(st.st_mode);
}

// ---------------------------------------------------------------------------
// Sharing and locks.

constexpr off_t kMarkerBase = static_cast<off_t>(1) << 62;
// Byte offsets from kMarkerBase. Openers hold them as shared locks, so many can coexist, and they
// are probed with a write lock, which conflicts with even one holder. Callers' ranges have 32-bit
// offsets and lengths and so cannot reach them.
enum Marker {
  kMarkReads = 0,
  kMarkWrites = 1,
  kMarkDeniesRead = 2,
  kMarkDeniesWrite = 3,
  kMarkOpen = 4
};

// One open file. An OsHandle is a pointer to this object: Open allocates it, Close frees it, and
// in between its node lists the same pointer. access and share are what the caller asked for;
// readable and writable tell what the descriptor can do, which is often more.
struct OpenFile {
  int fd;
  dev_t device;
  ino_t inode;
  uint16_t access;
  uint16_t share;
  bool readable;  // the descriptor itself
  bool writable;
};

struct RangeLock {
  // Compared by address only, to tell a handle's own locks from those of others.
  const OpenFile* owner;
  uint64_t offset;
  uint64_t length;
};

// What this process has open on one file. A node exists only while opens is not empty: whoever
// adds one and then fails, or removes the last open, must erase it.
struct Node {
  std::vector<OpenFile*> opens;
  std::vector<RangeLock> locks;
};

// Guards gNodes and everything in its nodes. InUse and Locked take it themselves, so they must not
// be called while it is held.
std::mutex gNodeMutex;
std::map<std::pair<dev_t, ino_t>, Node> gNodes;

bool Overlap(uint64_t a, uint64_t la, uint64_t b, uint64_t lb) {
  // Half-open ranges: 0 with length 10 and 10 with length 5 only touch and do not overlap. An
  // empty range overlaps nothing.
  return la && lb && a < b + lb && b < a + la;
}

// Whether another open file description holds a lock that conflicts with a
// write lock on the range. False when the query is not supported.
bool OtherHolds(int fd, off_t start, off_t length) {
  // The zeroed structure matters: open-file-description locks require l_pid to be 0. Locks of this
  // type belong to the description, so the caller's own never show up here, while those of other
  // handles do, even in the same process.
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

bool Take(int fd, short type, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  // On failure errno is left for the caller; Lock uses it to tell a conflict from a file system
  // without such locks.
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

void Release(int fd, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  fcntl(fd, F_OFD_SETLK, &fl);
}

// Sharing must fit both ways: the new access against what each present handle shares, and each
// present access against what the new handle shares. If a file is open for reading and shares
// reading only, a second open for writing fails on the second test, however much it shares itself.
bool SharingConflict(const Node& node, uint16_t access, uint16_t share) {
  for (const OpenFile* o : node.opens) {
    if ((access & kFileRead) && !(o->share & kFileShareRead)) return true;
    if ((access & kFileWrite) && !(o->share & kFileShareWrite)) return true;
    if ((o->access & kFileRead) && !(share & kFileShareRead)) return true;
    if ((o->access & kFileWrite) && !(share & kFileShareWrite)) return true;
  }
  return false;
}

bool OtherProcessConflict(int fd, uint16_t access, uint16_t share) {
  // The same four tests as SharingConflict, asked of the marker bytes. Where such locks are not
  // supported OtherHolds answers false, and the table of this process decides alone.
  if ((access & kFileRead) && OtherHolds(fd, kMarkerBase + kMarkDeniesRead, 1)) return true;
  if ((access & kFileWrite) && OtherHolds(fd, kMarkerBase + kMarkDeniesWrite, 1)) return true;
  if (!(share & kFileShareRead) && OtherHolds(fd, kMarkerBase + kMarkReads, 1)) return true;
  if (!(share & kFileShareWrite) && OtherHolds(fd, kMarkerBase + kMarkWrites, 1)) return true;
  return false;
}

// Shared marker locks need a readable descriptor; without one the process
// table alone enforces the sharing.
void TakeMarkers(const OpenFile& f) {
  if (!f.readable) return;
  // Results are ignored on purpose of the scheme: a file system that refuses the locks still
  // leaves the sharing rules working inside the process.
  Take(f.fd, F_RDLCK, kMarkerBase + kMarkOpen, 1);
  if (f.access & kFileRead) Take(f.fd, F_RDLCK, kMarkerBase + kMarkReads, 1);
  if (f.access & kFileWrite) Take(f.fd, F_RDLCK, kMarkerBase + kMarkWrites, 1);
  if (!(f.share & kFileShareRead)) Take(f.fd, F_RDLCK, kMarkerBase + kMarkDeniesRead, 1);
  if (!(f.share & kFileShareWrite)) Take(f.fd, F_RDLCK, kMarkerBase + kMarkDeniesWrite, 1);
}

// Whether the file is open anywhere (a delete or rename must then fail).
bool InUse(const std::string& native) {
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return false;
  {
    // Scoped so that the mutex is released before the file is opened and probed below.
    std::lock_guard<std::mutex> lock(gNodeMutex);
    auto it = gNodes.find({st.st_dev, st.st_ino});
    if (it != gNodes.end() && !it->second.opens.empty()) return true;
  }
  if (!S_ISREG(st.st_mode)) return false;
  // The query needs a descriptor of its own. Closing it does no harm to locks held elsewhere in
  // the process, since those belong to their descriptions; traditional process-owned locks would
  // be dropped by this close.
  int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  bool held = OtherHolds(fd, kMarkerBase + kMarkOpen, 1);
  close(fd);
  return held;
}

// Whether [offset, offset + count) touches a byte another handle locked.
bool Locked(const OpenFile& f, uint64_t offset, uint64_t count) {
  if (!count) return false;
  {
    std::lock_guard<std::mutex> lock(gNodeMutex);
    auto it = gNodes.find({f.device, f.inode});
    if (it != gNodes.end())
      for (const RangeLock& l : it->second.locks)
        if (l.owner != &f && Overlap(l.offset, l.length, offset, count)) return true;
  }
  if (offset >= static_cast<uint64_t>(kMarkerBase)) return false;
  // The range is cut off before the marker bytes. Other openers hold locks there, and without the
  // cut a huge count would meet them and report a locked range.
  uint64_t length = std::min<uint64_t>(count, static_cast<uint64_t>(kMarkerBase) - offset);
  return OtherHolds(f.fd, static_cast<off_t>(offset), static_cast<off_t>(length));
}

OpenFile* FileOf(OsHandle h) { return reinterpret_cast<OpenFile*>(h); }

// ---------------------------------------------------------------------------
// Searches.

bool WildMatch(const char* pattern, const char* name) {
  while (*pattern) {
    // A star tries the rest of the pattern at each remaining position, and last at the end of the
    // name. That last try lets "read*.*" match "README": the rest ".*" meets an empty name and is
    // accepted below.
    if (*pattern == '*') {
      while (*pattern == '*') ++pattern;
      if (!*pattern) return true;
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
  return !*name;
}

bool MatchName(const std::string& pattern, const char* name) {
  // "*.*" means every name, also one without a dot.
  if (pattern == "*" || pattern == "*.*") return true;
  return WildMatch(pattern.c_str(), name);
}

// State of a running search; a SearchHandle is a pointer to it. It owns dir, and directory is the
// native path, needed to examine each entry.
struct Search {
  DIR* dir;
  std::string directory;
  std::string pattern;
};

uint32_t NextEntry(Search* s, FindData* out) {
  while (dirent* e = readdir(s->dir)) {
    // The pattern is in the ANSI code page, so the name is converted before matching; the native
    // path below must use the original bytes.
    const std::string name = util::Utf8ToCp1252(e->d_name);
    if (!MatchName(s->pattern, name.c_str())) continue;
    std::string native = JoinNative(s->directory, e->d_name);
    struct stat st;
    // Attributes come from a link's target, or from the link itself when the target is missing. An
    // entry that disappeared since it was listed is skipped rather than ending the search.
    if (stat(native.c_str(), &st) != 0 && lstat(native.c_str(), &st) != 0) continue;
    out->attributes = AttributesOf(st);
    out->lastWriteTime = ToFileTime(st.st_mtim);
    out->size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    out->name = name;
    out->shortName.clear();
    return kErrNone;
  }
  return kErrNoMoreFiles;
}

}  // namespace

// ---------------------------------------------------------------------------

uint32_t Open(const char* path, uint16_t mode, OsHandle* out) {
  *out = kNoOsHandle;
  std::string native;
  if (uint32_t code = Resolve(path, &native)) return code;
  uint16_t access = mode & (kFileRead | kFileWrite);
  // kFileShareAll stands for both single bits, so the rest of the code tests only those two.
  uint16_t share = (mode & kFileShareAll) ? (kFileShareRead | kFileShareWrite)
                                          : (mode & (kFileShareRead | kFileShareWrite));
  bool mustExist = (mode & kFileMustExist) != 0;
  struct stat st;
  bool exists = stat(native.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return kErrAccessDenied;
  if (!exists && mustExist) return FromErrno(ENOENT, native);
  // The read-only attribute forbids writing and truncating, whoever runs.
  if (exists && ReadOnlyMode(st.st_mode) && (!mustExist || (access & kFileWrite)))
    return kErrAccessDenied;
  if (!exists && !DirectoryWritable(native)) return kErrAccessDenied;
  int flags = O_CLOEXEC | (mustExist ? 0 : O_CREAT);
  bool readable = true, writable = true;
  // Read and write is tried first whatever was asked, because marker locks need a readable
  // descriptor and exclusive range locks a writable one. Read and Write check the requested access
  // themselves. Truncation is left out of the flags: it must wait until the sharing check has
  // passed, or a refused open would already have emptied the file.
  int fd = open(native.c_str(), O_RDWR | flags, 0666);
  if (fd < 0 && !(access & kFileWrite) &&
      (errno == EACCES || errno == EROFS || errno == ETXTBSY || errno == EPERM)) {
    // The caller did not ask to write, so a file that permits reading only can still be opened;
    // its range locks will then be shared ones.
    writable = false;
    fd = open(native.c_str(), O_RDONLY | flags, 0666);
  } else if (fd < 0 && access == kFileWrite && errno == EACCES) {
    // The file may be written but not read. No markers can be set on such a descriptor, so other
    // processes do not see this open.
    readable = false;
    fd = open(native.c_str(), O_WRONLY | flags, 0666);
  }
  if (fd < 0) return FromErrno(errno, native);
  // Taken again from the descriptor: the file may just have been created, and the table key must
  // name the file really opened.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return kErrAccessDenied;
  }
  auto file = std::make_unique<OpenFile>(
      OpenFile{fd, st.st_dev, st.st_ino, access, share, readable, writable});
  {
    std::lock_guard<std::mutex> lock(gNodeMutex);
    // This adds an empty node when the file was not open yet, so each failure below has to erase
    // it again. Check, truncation and registration happen under one lock, so no other open in this
    // process can slip in between.
    Node& node = gNodes[{st.st_dev, st.st_ino}];
    if (SharingConflict(node, access, share) || OtherProcessConflict(fd, access, share)) {
      if (node.opens.empty()) gNodes.erase({st.st_dev, st.st_ino});
      close(fd);
      return kErrSharingViolation;
    }
    if (!mustExist && exists && ftruncate(fd, 0) != 0) {
      // Saved because the cleanup may change errno.
      int e = errno;
      if (node.opens.empty()) gNodes.erase({st.st_dev, st.st_ino});
      close(fd);
      return FromErrno(e);
    }
    TakeMarkers(*file);
    node.opens.push_back(file.get());
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  *out = reinterpret_cast<OsHandle>(file.release());
  return kErrNone;
}

uint32_t Close(OsHandle h) {
  // The object is freed even when close reports an error, so the handle must not be used again
  // whatever the result.
  OpenFile* f = FileOf(h);
  if (!f) return kErrInvalidHandle;
  {
    std::lock_guard<std::mutex> lock(gNodeMutex);
    auto it = gNodes.find({f->device, f->inode});
    if (it != gNodes.end()) {
      Node& node = it->second;
      node.opens.erase(std::remove(node.opens.begin(), node.opens.end(), f), node.opens.end());
      // The handle's locks must leave the table with it: their owner pointer is about to dangle,
      // and a later object at the same address would pass for the owner.
      node.locks.erase(std::remove_if(node.locks.begin(), node.locks.end(),
                                      [f](const RangeLock& l) { return l.owner == f; }),
                       node.locks.end());
      if (node.opens.empty()) gNodes.erase(it);
    }
  }
  int rc = close(f->fd);  // releases its description's locks
  int e = errno;
  delete f;
  return rc == 0 ? kErrNone : FromErrno(e);
}

uint32_t Read(OsHandle h, void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  OpenFile* f = FileOf(h);
  // The requested access counts, not just the descriptor, which Open makes as capable as it can.
  if (!(f->access & kFileRead) || !f->readable) return kErrAccessDenied;
  off_t position = lseek(f->fd, 0, SEEK_CUR);
  if (position < 0) return FromErrno(errno);
  // The whole requested range is tested before anything moves: one byte locked by another handle
  // fails the read with nothing transferred, even if the bytes before it are free.
  if (Locked(*f, static_cast<uint64_t>(position), count)) return kErrLockViolation;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (*done < count) {
    ssize_t n = read(f->fd, bytes + *done, count - *done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno);
    }
    // End of file: the call succeeds and *done holds the shorter count.
    if (n == 0) break;
    *done += static_cast<uint32_t>(n);
  }
  return kErrNone;
}

uint32_t Write(OsHandle h, const void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  OpenFile* f = FileOf(h);
  if (!(f->access & kFileWrite) || !f->writable) return kErrAccessDenied;
  off_t position = lseek(f->fd, 0, SEEK_CUR);
  if (position < 0) return FromErrno(errno);
  if (Locked(*f, static_cast<uint64_t>(position), count)) return kErrLockViolation;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  while (*done < count) {
    ssize_t n = write(f->fd, bytes + *done, count - *done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno);
    }
    // No progress without an error is reported as a full disk; looping on it would never end.
    if (n == 0) return kErrDiskFull;
    *done += static_cast<uint32_t>(n);
  }
  return kErrNone;
}

uint32_t Seek(OsHandle h, int64_t offset, int origin, uint64_t* position) {
  OpenFile* f = FileOf(h);
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  off_t base = 0;
  // The target is worked out first so that a negative one gets its own code and leaves the
  // position alone. At position 10, offset -20 from origin 1 gives -10 and answers 131. Positions
  // beyond the end are accepted.
  if (whence != SEEK_SET) {
    struct stat st;
    if (whence == SEEK_CUR)
      base = lseek(f->fd, 0, SEEK_CUR);
    else if (fstat(f->fd, &st) == 0)
      base = st.st_size;
    if (base < 0) return FromErrno(errno);
  }
  if (base + offset < 0) return 131;  // negative seek
  off_t result = lseek(f->fd, base + offset, SEEK_SET);
  if (result < 0) return FromErrno(errno);
  *position = static_cast<uint64_t>(result);
  return kErrNone;
}

uint32_t Lock(OsHandle h, uint32_t offset, uint32_t length) {
  OpenFile* f = FileOf(h);
  std::lock_guard<std::mutex> lock(gNodeMutex);
  Node& node = gNodes[{f->device, f->inode}];
  // The handle's own locks count too: after locking 100 bytes at 0, locking 10 bytes at 50 through
  // the same handle fails. So the recorded ranges with a length never overlap, which Unlock relies
  // on.
  for (const RangeLock& l : node.locks)
    if (Overlap(l.offset, l.length, offset, length)) return kErrLockViolation;
  // A zero-length lock is only recorded. It blocks nothing, and the system must not see it, since
  // a length of 0 there means "to the end of the file".
  if (length) {
    if (OtherHolds(f->fd, offset, length)) return kErrLockViolation;
    // A write lock needs a writable descriptor. The shared lock used otherwise still blocks
    // others, because OtherHolds probes with a write lock.
    bool taken =
        f->writable ? Take(f->fd, F_WRLCK, offset, length) : Take(f->fd, F_RDLCK, offset, length);
    // Only a conflict is a failure. With other errors, such as a file system without these locks,
    // the lock is still recorded and holds within the process.
    if (!taken && (errno == EAGAIN || errno == EACCES)) return kErrLockViolation;
  }
  node.locks.push_back({f, offset, length});
  return kErrNone;
}

uint32_t Unlock(OsHandle h, uint32_t offset, uint32_t length) {
  OpenFile* f = FileOf(h);
  std::lock_guard<std::mutex> lock(gNodeMutex);
  auto it = gNodes.find({f->device, f->inode});
  if (it == gNodes.end()) return 158;
  auto& locks = it->second.locks;
  for (auto l = locks.begin(); l != locks.end(); ++l) {
    // Only the exact range of an earlier Lock by this handle can be released; part of one, or two
    // adjoining ones together, answers 158.
    if (l->owner == f && l->offset == offset && l->length == length) {
      locks.erase(l);
      if (length) Release(f->fd, offset, length);
      return kErrNone;
    }
  }
  return 158;  // not locked
}

uint32_t SetEnd(OsHandle h) {
  OpenFile* f = FileOf(h);
  if (!(f->access & kFileWrite) || !f->writable) return kErrAccessDenied;
  off_t position = lseek(f->fd, 0, SEEK_CUR);
  // Works both ways: a position beyond the end extends the file with zeros.
  if (position < 0 || ftruncate(f->fd, position) != 0) return FromErrno(errno);
  return kErrNone;
}

uint32_t Flush(OsHandle h) {
  OpenFile* f = FileOf(h);
  if (!(f->access & kFileWrite)) return kErrAccessDenied;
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
  timespec times[2];
  times[0].tv_sec = 0;
  // Leaves the access time as it is; tv_sec is ignored with this value.
  times[0].tv_nsec = UTIME_OMIT;
  times[1] = FromFileTime(fileTime);
  return futimens(f->fd, times) == 0 ? kErrNone : FromErrno(errno);
}

uint32_t Delete(const char* path) {
  std::string native;
  if (uint32_t code = Resolve(path, &native)) return code;
  struct stat st;
  // lstat, because unlink removes a link itself: a link to a directory can be deleted here, and
  // the read-only test applies to regular files only.
  if (lstat(native.c_str(), &st) != 0) return FromErrno(errno, native);
  if (S_ISDIR(st.st_mode)) return kErrAccessDenied;
  if ((S_ISREG(st.st_mode) && ReadOnlyMode(st.st_mode)) || !DirectoryWritable(native))
    return kErrAccessDenied;
  // POSIX would unlink an open file without complaint, so the Windows refusal has to be made here.
  if (InUse(native)) return kErrSharingViolation;
  return unlink(native.c_str()) == 0 ? kErrNone : FromErrno(errno, native);
}

uint32_t Rename(const char* oldPath, const char* newPath) {
  std::string from, to;
  if (uint32_t code = Resolve(oldPath, &from)) return code;
  if (uint32_t code = Resolve(newPath, &to)) return code;
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return FromErrno(errno, from);
  struct stat target;
  // rename() would silently replace an existing target, so it is refused first. The same file
  // under both paths is let through.
  if (lstat(to.c_str(), &target) == 0 &&
      !(target.st_dev == st.st_dev && target.st_ino == st.st_ino))
    return kErrAlreadyExists;
  if (!DirectoryWritable(from) || !DirectoryWritable(to)) return kErrAccessDenied;
  if (S_ISREG(st.st_mode) && InUse(from)) return kErrSharingViolation;
  return rename(from.c_str(), to.c_str()) == 0 ? kErrNone : FromErrno(errno, to);
}

uint32_t Copy(const char* source, const char* destination) {
  OsHandle in = kNoOsHandle, out = kNoOsHandle;
  if (uint32_t code = Open(source, kFileRead | kFileShareRead | kFileMustExist, &in)) return code;
  // The destination shares nothing and the source shares reading only. Copying a file onto itself
  // therefore fails with a sharing violation, and since Open truncates only after that check, the
  // contents survive.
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
    code = Write(out, buffer.data(), got, &put);
    if (code) break;
  }
  if (!code) {
    struct stat st;
    // The times are set after the last write, which would otherwise replace the modification time.
    // A failure here does not fail the copy.
    if (fstat(FileOf(in)->fd, &st) == 0) {
      timespec times[2] = {st.st_atim, st.st_mtim};
      futimens(FileOf(out)->fd, times);
    }
  }
  Close(in);
  Close(out);
  return code;
}

uint32_t GetAttributes(const char* path, uint32_t* attributes) {
  std::string native;
  if (uint32_t code = Resolve(path, &native)) return code;
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return FromErrno(errno, native);
  *attributes = AttributesOf(st);
  return kErrNone;
}

uint32_t SetAttributes(const char* path, uint32_t attributes) {
  std::string native;
  if (uint32_t code = Resolve(path, &native)) return code;
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return FromErrno(errno, native);
  mode_t mode = st.st_mode & 07777;
  // Read-only is the only attribute that can be stored. Setting it clears all three write bits,
  // clearing it restores the owner's alone: 0664 becomes 0444 and then 0644. Other requested bits
  // are accepted without effect.
  if (attributes & kAttrReadOnly)
    mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
  else
    mode |= S_IWUSR;
  if (mode == (st.st_mode & 07777)) return kErrNone;
  return chmod(native.c_str(), mode) == 0 ? kErrNone : FromErrno(errno, native);
}

uint32_t CreateDir(const char* path) {
  std::string native;
  if (uint32_t code = Resolve(path, &native)) return code;
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  struct stat st;
  // Anything with that name counts, a file as well as a directory.
  if (lstat(native.c_str(), &st) == 0) return kErrAlreadyExists;
  if (!DirectoryWritable(native)) return kErrAccessDenied;
  if (mkdir(native.c_str(), 0777) == 0) return kErrNone;
  // Something may create the name after the check above; the answer is then still 183, where
  // FromErrno would give 80.
  return errno == EEXIST ? kErrAlreadyExists : FromErrno(errno, native);
}

uint32_t RemoveDir(const char* path) {
  std::string native;
  if (uint32_t code = Resolve(path, &native)) return code;
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  if (rmdir(native.c_str()) == 0) return kErrNone;
  if (errno == ENOTDIR) return 267;  // not a directory
  return FromErrno(errno, native);
}

uint32_t Status(const char* path, PathStatus* out) {
  std::string native;
  if (uint32_t code = Resolve(path, &native)) return code;
  // Used for the creation time, which plain stat does not have. The mask tells whether the file
  // system supplied it; if not, the time of the last status change stands in.
  struct statx sx;
  if (statx(AT_FDCWD, native.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
    return FromErrno(errno, native);
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return FromErrno(errno, native);
  out->lastAccessTime = ToFileTime(st.st_atim);
  out->lastWriteTime = ToFileTime(st.st_mtim);
  if (sx.stx_mask & STATX_BTIME) {
    timespec b{static_cast<time_t>(sx.stx_btime.tv_sec), static_cast<long>(sx.stx_btime.tv_nsec)};
    out->creationTime = ToFileTime(b);
  } else {
    out->creationTime = ToFileTime(st.st_ctim);
  }
  out->size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  out->attributes = AttributesOf(st);
  return kErrNone;
}

uint32_t SetTimes(const char* path, uint64_t, uint64_t lastAccess, uint64_t lastWrite) {
  std::string native;
  if (uint32_t code = Resolve(path, &native)) return code;
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return FromErrno(errno, native);
  // Opening for writing with no sharing: anything else holding it open fails.
  if (S_ISREG(st.st_mode)) {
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
  if (uint32_t code = Full(pattern, m, &full)) return code;
  // "C:\dir\*.txt" splits into the directory "C:\dir\" and the pattern "*.txt". Only the last
  // component may hold wildcards, since the directory is opened by name.
  size_t slash = full.rfind('\\');
  std::string name = full.substr(slash + 1);
  if (name.empty()) return kErrFileNotFound;
  std::string directory;
  if (!ToNative(full.substr(0, slash + 1), m, &directory)) return kErrPathNotFound;
  DIR* dir = opendir(directory.c_str());
  if (!dir) return errno == ENOENT || errno == ENOTDIR ? kErrPathNotFound : FromErrno(errno);
  auto* s = new Search{dir, directory, name};
  uint32_t code = NextEntry(s, out);
  // A search without any match answers 2, not the 18 that ends a running one. It is released here
  // and *search stays 0, so there is nothing for the caller to close.
  if (code) {
    closedir(dir);
    delete s;
    return kErrFileNotFound;
  }
  *search = reinterpret_cast<SearchHandle>(s);
  return kErrNone;
}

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

uint32_t DiskFree(const char* root, uint32_t figures[4]) {
  std::string native;
  if (uint32_t code = Resolve(root, &native)) return code;
  struct statvfs v;
  if (statvfs(native.c_str(), &v) != 0) return FromErrno(errno, native);
  // Block counts are in units of f_frsize; f_bsize serves only when that is 0.
  uint64_t unit = v.f_frsize ? v.f_frsize : v.f_bsize;
  // Sectors are taken as 512 bytes. A unit of 4096 gives 8 sectors per cluster, and 1000 free
  // blocks stay 1000 clusters. A unit of 256 gives 1 sector, so 1000 blocks become 500 clusters.
  uint64_t sectorsPerCluster = unit >= 512 ? unit / 512 : 1;
  // The figures have 32 bits; larger counts stop at the maximum instead of wrapping to a small
  // number.
  auto clamp = [](uint64_t x) {
    return x > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(x);
  };
  figures[0] = static_cast<uint32_t>(sectorsPerCluster);
  figures[1] = 512;
  figures[2] = clamp(static_cast<uint64_t>(v.f_bavail) * unit / (sectorsPerCluster * 512));
  figures[3] = clamp(static_cast<uint64_t>(v.f_blocks) * unit / (sectorsPerCluster * 512));
  return kErrNone;
}

uint32_t ConnectShare(const char*, const char*, const char*) { return kErrNotSupported; }
void DisconnectShare(const char*) {}

// Reports mapped letters without looking at their roots, so a bit may be set for a drive that
// DriveRootExists denies. The default map gives 4, the bit of C.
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
  return !m.letters[index].empty() && IsDirectory(m.letters[index]);
}

int CurrentDrive() { return gCurrentDrive; }

uint32_t SetCurrentDrive(int drive) {
  if (drive < 1 || drive > 26 || !DriveRootExists(static_cast<char>('A' + drive - 1)))
    return kErrInvalidDrive;
  // Only the number changes; the working directory of the process stays where it is.
  gCurrentDrive = drive;
  return kErrNone;
}

uint32_t CurrentDir(int drive, std::string* out) { return CurrentDirOf(drive, CurrentMap(), out); }

uint32_t FullPath(const char* path, std::string* out) { return Full(path, CurrentMap(), out); }

bool NativePath(const char* path, std::string* out) { return Resolve(path, out) == kErrNone; }

bool UtcToLocal(uint64_t fileTime, LocalDateTime* out) {
  timespec t = FromFileTime(fileTime);
  // tm counts years from 1900 and months from 0, hence the corrections here and in LocalToUtc.
  // Fractions of a second are dropped.
  struct tm tm;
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
  // Lets mktime find out whether daylight saving time applied on that date.
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  // -1 is both mktime's error value and the valid second before 1970 UTC, which in local time
  // falls in 1969 or 1970. In those years it is taken as a time.
  if (t == static_cast<time_t>(-1) && !(local.year == 1969 || local.year == 1970)) return false;
  *fileTime = ToFileTime(timespec{t, 0});
  return true;
}

uint32_t TempDir(std::string* out) {
  const char* env = std::getenv("TMPDIR");
  std::string native = env && *env ? env : "/tmp";
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  DriveMap m = CurrentMap();
  std::string windows = WindowsOfNative(native, m, gCurrentDrive);
  // No mapped drive holds the directory, so its native path is returned with a slash instead of a
  // Windows path.
  if (windows.empty()) {
    *out = native + "/";
  } else {
    *out = windows;
    if (out->back() != '\\') *out += '\\';
  }
  return kErrNone;
}

uint32_t TempFile(const char* directory, const char* prefix, std::string* out) {
  std::string dir = directory;
  if (dir.empty()) dir = ".";
  std::string nativeDir;
  if (uint32_t code = Resolve(dir.c_str(), &nativeDir)) return code;
  if (!IsDirectory(nativeDir)) return 267;  // not a directory
  if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
  // At most three characters of the prefix are used.
  std::string pre(prefix, strnlen(prefix, 3));
  static std::atomic<unsigned> counter{0};
  // Process, time and a counter spread the starting points, so that concurrent callers seldom try
  // the same names. Uniqueness does not depend on it; O_EXCL below secures that.
  unsigned start = static_cast<unsigned>(getpid()) * 2654435761u +
                   static_cast<unsigned>(time(nullptr)) + counter.fetch_add(7919);
  // Tries each 16-bit number once, except 0, from the starting point and wrapping round. With
  // prefix "abcd", number 0x1A2F gives "abc1A2F.TMP"; small numbers are not padded.
  for (unsigned i = 0; i < 0x10000; ++i) {
    unsigned unique = (start + i) & 0xFFFF;
    if (!unique) continue;
    char name[16];
    std::snprintf(name, sizeof name, "%X.TMP", unique);
    // The result keeps the directory as the caller spelled it, so a relative directory gives a
    // relative name.
    std::string windows = dir + pre + name;
    std::string native = JoinNative(nativeDir, pre + name);
    // Creating with O_EXCL tests and reserves the name in one step: of two callers trying the same
    // one, only one succeeds and the other moves on.
    int fd = open(native.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      *out = windows;
      return kErrNone;
    }
    // Only a name already taken is worth another try; other errors would repeat for each
    // candidate.
    if (errno != EEXIST) return FromErrno(errno, native);
  }
  return kErrFileExists;
}

// There are no such dialogs here; the 0 merely gives RestoreErrorMode something to ignore.
uint32_t SuppressCriticalErrors() { return 0; }
void RestoreErrorMode(uint32_t) {}

}  // namespace tvstd::fsos
