/*
 * Keeps a spill file on POSIX descriptors. SpillCreate hands back an open descriptor and its path
 * for the caller to hold; reads and writes carry their own offset, so they share no file position,
 * and SpillDiscard uses both values to close and unlink.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>

#include "memzone/spill.h"

namespace tvstd {

const char kSpillSeparator = '/';

bool SpillTempDirectory(std::string* dir) {
  const char* env = std::getenv("TMPDIR");
  *dir = env && *env ? env : "/tmp";
  // The text is never empty here, so back() is valid; "/tmp" becomes "/tmp/".
  if (dir->back() != '/') *dir += '/';
  return true;
}

bool SpillCreate(const std::string& dir, std::string* path, intptr_t* handle) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device rd;
  std::mt19937 gen(rd());
  std::uniform_int_distribution<int> pick(0, 35);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = dir + "ZT";
    for (int i = 0; i < 6; ++i) name += kChars[pick(gen)];
    // O_EXCL fails with EEXIST on a taken name, and another is drawn; any other error ends the
    // search.
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
      *path = name;
      *handle = fd;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool SpillWrite(intptr_t handle, uint32_t offset, const void* data, uint32_t size) {
  const char* p = static_cast<const char*>(data);
  off_t at = offset;
  while (size) {
    // pwrite may take fewer bytes: after 60 of 100, the next pass writes 40 at offset + 60.
    ssize_t n = ::pwrite(static_cast<int>(handle), p, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    at += n;
    size -= static_cast<uint32_t>(n);
  }
  return true;
}

bool SpillRead(intptr_t handle, uint32_t offset, void* data, uint32_t size) {
  char* p = static_cast<char*>(data);
  off_t at = offset;
  while (size) {
    ssize_t n = ::pread(static_cast<int>(handle), p, size, at);
    if (n < 0 && errno == EINTR) continue;
    // Zero means end of file came before size bytes were read.
    if (n <= 0) return false;
    p += n;
    at += n;
    size -= static_cast<uint32_t>(n);
  }
  return true;
}

void SpillDiscard(intptr_t handle, const std::string& path) {
  if (handle >= 0) ::close(static_cast<int>(handle));
  if (!path.empty()) ::unlink(path.c_str());
}

}  // namespace tvstd
