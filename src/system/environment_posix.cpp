// Directories, version, error mode, memory and user on Linux: the directories
// and the version are what a host sets on the headless desktop (Linux is no
// version of Windows), the memory and the user are Linux's own.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "system/headless_state_posix.h"
#include "system/services.h"

namespace tvstd::sys {

using internal::S;
using internal::State;

std::string WindowsDirectory() {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  return s.windowsDir;
}

std::string SystemDirectory() {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  return s.systemDir;
}

bool QueryVersion(VersionInfo* info) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  // Linux is no version of Windows: the query fails unless a host sets one.
  if (!s.version) return false;
  *info = *s.version;
  return true;
}

uint32_t SetErrorMode(uint32_t mode) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  uint32_t old = s.errorMode;
  s.errorMode = mode;
  return old;
}

uint64_t PhysicalMemory() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || size <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(size);
}

std::string UserName() {
  std::vector<char> buffer(16384);
  passwd pw;
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_name)
    return found->pw_name;
  for (const char* var : {"USER", "LOGNAME"})
    if (const char* v = std::getenv(var)) return v;
  return {};
}

}  // namespace tvstd::sys
