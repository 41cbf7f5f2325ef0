// Windows sharing modes and byte-range locks on POSIX. Callers rely on them
// being mandatory, so they are emulated: inside the process through a table
// of open files keyed by device and inode, consulted by every open, read,
// write, delete and rename; across processes through open-file-description
// locks, where the file system supports them: ranges below 4 GB are the
// callers' locks, and a few marker bytes far above say who reads, writes,
// refuses readers or writers, or merely holds the file open.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>

#include "fileio/os_posix.h"

namespace tvstd::fsos::posix {
namespace {

constexpr off_t kMarkerBase = static_cast<off_t>(1) << 62;
enum Marker {
  kMarkReads = 0,
  kMarkWrites = 1,
  kMarkDeniesRead = 2,
  kMarkDeniesWrite = 3,
  kMarkOpen = 4
};

struct RangeLock {
  const OpenFile* owner;
  uint64_t offset;
  uint64_t length;
};

struct Node {
  std::vector<OpenFile*> opens;
  std::vector<RangeLock> locks;
};

std::mutex gNodeMutex;
std::map<std::pair<dev_t, ino_t>, Node> gNodes;

bool Overlap(uint64_t a, uint64_t la, uint64_t b, uint64_t lb) {
  return la && lb && a < b + lb && b < a + la;
}

// Whether another open file description holds a lock that conflicts with a
// write lock on the range. False when the query is not supported.
bool OtherHolds(int fd, off_t start, off_t length) {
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

bool SharingConflict(const Node& node, uint16_t access, uint16_t share) {
  for (const OpenFile* o : node.opens) {
    if ((access & kFileRead) && !(o->share & kFileShareRead)) return true;
    if ((access & kFileWrite) && !(o->share & kFileShareWrite)) return true;
    if ((o->access & kFileRead) && !(share & kFileShareRead)) return true;
    if ((o->access & kFileWrite) && !(share & kFileShareWrite)) return true;
  }
  return false;
}

// The markers of a set (bit k = marker k) in runs of neighbours, one system
// call a run: a query answers for any byte of its range, and a lock taken over
// a run is the same as one on each of its bytes.
template <typename F>
bool EachRun(unsigned markers, F&& f) {
  for (int k = 0; k <= kMarkOpen;) {
    if (!(markers & (1u << k))) {
      ++k;
      continue;
    }
    int end = k;
    while (end + 1 <= kMarkOpen && (markers & (1u << (end + 1)))) ++end;
    if (f(kMarkerBase + k, static_cast<off_t>(end - k + 1))) return true;
    k = end + 1;
  }
  return false;
}

bool OtherProcessConflict(int fd, uint16_t access, uint16_t share) {
  unsigned markers = 0;
  if (access & kFileRead) markers |= 1u << kMarkDeniesRead;
  if (access & kFileWrite) markers |= 1u << kMarkDeniesWrite;
  if (!(share & kFileShareRead)) markers |= 1u << kMarkReads;
  if (!(share & kFileShareWrite)) markers |= 1u << kMarkWrites;
  return EachRun(markers,
                 [fd](off_t start, off_t length) { return OtherHolds(fd, start, length); });
}

// Shared marker locks need a readable descriptor; without one the process
// table alone enforces the sharing.
void TakeMarkers(const OpenFile& f) {
  if (!f.readable) return;
  unsigned markers = 1u << kMarkOpen;
  if (f.access & kFileRead) markers |= 1u << kMarkReads;
  if (f.access & kFileWrite) markers |= 1u << kMarkWrites;
  if (!(f.share & kFileShareRead)) markers |= 1u << kMarkDeniesRead;
  if (!(f.share & kFileShareWrite)) markers |= 1u << kMarkDeniesWrite;
  EachRun(markers, [&f](off_t start, off_t length) {
    Take(f.fd, F_RDLCK, start, length);
    return false;
  });
}

}  // namespace

uint32_t AdmitOpen(OpenFile* file, bool truncate) {
  std::lock_guard<std::mutex> lock(gNodeMutex);
  const std::pair<dev_t, ino_t> key{file->device, file->inode};
  Node& node = gNodes[key];
  if (SharingConflict(node, file->access, file->share) ||
      OtherProcessConflict(file->fd, file->access, file->share)) {
    if (node.opens.empty()) gNodes.erase(key);
    return kErrSharingViolation;
  }
  if (truncate && ftruncate(file->fd, 0) != 0) {
    int e = errno;
    if (node.opens.empty()) gNodes.erase(key);
    return FromErrno(e);
  }
  TakeMarkers(*file);
  node.opens.push_back(file);
  return kErrNone;
}

void ForgetOpen(OpenFile* f) {
  std::lock_guard<std::mutex> lock(gNodeMutex);
  auto it = gNodes.find({f->device, f->inode});
  if (it == gNodes.end()) return;
  Node& node = it->second;
  node.opens.erase(std::remove(node.opens.begin(), node.opens.end(), f), node.opens.end());
  node.locks.erase(std::remove_if(node.locks.begin(), node.locks.end(),
                                  [f](const RangeLock& l) { return l.owner == f; }),
                   node.locks.end());
  if (node.opens.empty()) gNodes.erase(it);
}

bool InUse(const std::string& native) {
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return false;
  {
    std::lock_guard<std::mutex> lock(gNodeMutex);
    auto it = gNodes.find({st.st_dev, st.st_ino});
    if (it != gNodes.end() && !it->second.opens.empty()) return true;
  }
  if (!S_ISREG(st.st_mode)) return false;
  int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  bool held = OtherHolds(fd, kMarkerBase + kMarkOpen, 1);
  close(fd);
  return held;
}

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
  uint64_t length = std::min<uint64_t>(count, static_cast<uint64_t>(kMarkerBase) - offset);
  return OtherHolds(f.fd, static_cast<off_t>(offset), static_cast<off_t>(length));
}

uint32_t LockRange(OpenFile* f, uint32_t offset, uint32_t length) {
  std::lock_guard<std::mutex> lock(gNodeMutex);
  Node& node = gNodes[{f->device, f->inode}];
  for (const RangeLock& l : node.locks)
    if (Overlap(l.offset, l.length, offset, length)) return kErrLockViolation;
  if (length) {
    if (OtherHolds(f->fd, offset, length)) return kErrLockViolation;
    bool taken =
        f->writable ? Take(f->fd, F_WRLCK, offset, length) : Take(f->fd, F_RDLCK, offset, length);
    if (!taken && (errno == EAGAIN || errno == EACCES)) return kErrLockViolation;
  }
  node.locks.push_back({f, offset, length});
  return kErrNone;
}

uint32_t UnlockRange(OpenFile* f, uint32_t offset, uint32_t length) {
  std::lock_guard<std::mutex> lock(gNodeMutex);
  auto it = gNodes.find({f->device, f->inode});
  if (it == gNodes.end()) return 158;
  auto& locks = it->second.locks;
  for (auto l = locks.begin(); l != locks.end(); ++l) {
    if (l->owner == f && l->offset == offset && l->length == length) {
      locks.erase(l);
      if (length) Release(f->fd, offset, length);
      return kErrNone;
    }
  }
  return 158;  // not locked
}

}  // namespace tvstd::fsos::posix
