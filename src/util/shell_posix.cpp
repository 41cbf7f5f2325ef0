// The shell on POSIX: shell link files written in their binary format, the
// programs and desktop folders from the XDG user directories (TVSTD_PROGRAMS_DIR
// and TVSTD_DESKTOP_DIR override them), documents opened with xdg-open. There is
// no Program Manager.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "fileio/fileio.h"
#include "util/shell.h"

extern char** environ;

namespace tvstd::util {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : "";
}

std::string Home() {
  std::string h = Env("HOME");
  return h.empty() ? "/tmp" : h;
}

}  // namespace

bool SaveShellLink(const ShellLink& link, const std::string& file) {
  const std::vector<uint8_t> bytes = EncodeShellLink(link);
  FileHandle h = kNoFileHandle;
  if (!FileCreate(file.c_str(), kFileRead | kFileWrite, &h)) {
    errno = EACCES;
    return false;
  }
  const bool ok = FileWrite(h, bytes.data(), static_cast<uint32_t>(bytes.size()));
  FileClose(h);
  if (!ok) FileDelete(file.c_str());
  return ok;
}

std::string ShortcutBaseFolder(int location) {
  std::string dir;
  if (location == 1) {
    dir = Env("TVSTD_PROGRAMS_DIR");
    if (dir.empty()) {
      std::string data = Env("XDG_DATA_HOME");
      dir = (data.empty() ? Home() + "/.local/share" : data) + "/applications";
    }
  } else if (location == 2) {
    dir = Env("TVSTD_DESKTOP_DIR");
    if (dir.empty()) dir = Env("XDG_DESKTOP_DIR");
    if (dir.empty()) dir = Home() + "/Desktop";
  } else {
    return {};
  }
  MakePath((dir + "/").c_str());
  return dir + "\\";
}

bool ProgramManagerCommand(const std::string&) { return false; }

bool OpenDocument(const std::string& file, const std::string& directory) {
  std::string nativeFile, nativeDir;
  if (!NativePath(file.c_str(), &nativeFile)) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!directory.empty() && NativePath(directory.c_str(), &nativeDir))
    posix_spawn_file_actions_addchdir_np(&actions, nativeDir.c_str());
  // The file is one argument of the vector: no shell ever reads it.
  std::string program = "xdg-open";
  char* argv[] = {program.data(), nativeFile.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  // Reap the opener when it ends, without making the caller wait for it. A
  // thread that cannot start must not throw out of the routine: the opener
  // then stays unreaped until the process ends.
  try {
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  } catch (const std::system_error&) {
  }
  return true;
}

// In the Windows form the other paths take ("C:\dir\prog"), so that the
// directory rule, which cuts at the last backslash, applies to it too.
std::string HostProgramPath() {
  char path[262] = {};
  const ssize_t n = readlink("/proc/self/exe", path, 261);
  if (n <= 0) return {};
  char full[kMaxPath + 1];
  if (FullPathName(path, full, sizeof full)) return full;
  return std::string(path, static_cast<size_t>(n));
}

}  // namespace tvstd::util
