// Interruption on POSIX systems: a handler of SIGINT, SIGTERM and SIGHUP that
// removes the tracked names with system calls only (a signal may come in the
// middle of an allocation), then lets the signal end the program.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "cleanup.h"

namespace tvstd::tool {
namespace {

struct DirEntry64 {
  uint64_t ino;
  int64_t off;
  unsigned short reclen;
  unsigned char type;
  char name[1];
};

bool IsDots(const char* n) { return n[0] == '.' && (!n[1] || (n[1] == '.' && !n[2])); }

// Removes the directory `name` of the directory `parent` with everything in
// it, a few levels deep, without following links.
void RemoveTree(int parent, const char* name, int depth) {
  const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    // Entries removed while reading may shift the rest: read again until a
    // pass removes nothing.
    for (int pass = 0; pass < 64; ++pass) {
      bool removed = false;
      lseek(fd, 0, SEEK_SET);
      alignas(8) char buf[2048];
      long n;
      while ((n = syscall(SYS_getdents64, fd, buf, sizeof buf)) > 0) {
        for (long at = 0; at < n;) {
          const auto* e = reinterpret_cast<const DirEntry64*>(buf + at);
          at += e->reclen;
          if (IsDots(e->name)) continue;
          if (unlinkat(fd, e->name, 0) == 0) {
            removed = true;
          } else if (depth < 8 && (errno == EISDIR || errno == EPERM)) {
            RemoveTree(fd, e->name, depth + 1);
            removed = true;
          }
        }
      }
      if (!removed) break;
    }
    close(fd);
  }
  unlinkat(parent, name, AT_REMOVEDIR);
}

void OnInterrupt(int sig) {
  const int saved = errno;
  TrackedName* names = TrackedNames();
  for (size_t i = 0; i < kTrackedSlots; ++i) {
    if (names[i].state.load() != 2) continue;
    if (names[i].directory)
      RemoveTree(AT_FDCWD, names[i].path, 0);
    else
      unlink(names[i].path);
  }
  errno = saved;
  // The handler was reset on entry; the signal, held until it returns, then
  // ends the program as it would have without the handler.
  raise(sig);
}

}  // namespace

void InstallInterruptCleanup() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    // A signal the caller chose to ignore stays ignored.
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    for (int other : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&sa.sa_mask, other);
    sa.sa_flags = SA_RESETHAND;
    sigaction(sig, &sa, nullptr);
  }
}

unsigned long CurrentProcessId() { return static_cast<unsigned long>(getpid()); }

bool ProcessRunning(unsigned long pid) {
  if (pid == 0 || pid > static_cast<unsigned long>(INT32_MAX)) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool OwnedByCurrentUser(const std::filesystem::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && st.st_uid == geteuid();
}

}  // namespace tvstd::tool
