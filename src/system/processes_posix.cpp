// Modules and processes on Linux: the files mapped into this process stand
// for its modules, /proc lists the processes.
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "system/headless_state_posix.h"
#include "system/services.h"

namespace tvstd::sys {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string BaseName(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

using internal::NewHandle;
using internal::S;
using internal::State;

// ---------------------------------------------------------------------------
// Modules: the files mapped into this process, each given a 32-bit handle the
// first time it is asked for.

tv_addr_t ModuleHandle(const char* name) {
  if (!name || !*name) return 0;
  std::string wanted = name;
  bool byPath = wanted.find_first_of("/\\") != std::string::npos;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  std::string match;
  while (std::getline(maps, line)) {
    size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    std::string path = line.substr(slash);
    bool same = byPath ? path == wanted : Lower(BaseName(path)) == Lower(wanted);
    if (same) {
      match = path;
      break;
    }
  }
  if (match.empty()) return 0;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  for (const auto& [handle, path] : s.modules)
    if (path == match) return handle;
  tv_addr_t h = NewHandle(s);
  s.modules[h] = match;
  return h;
}

std::string ModuleFileName(tv_addr_t module) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.modules.find(module);
  return it == s.modules.end() ? std::string{} : it->second;
}

std::string HostProgramPath() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string{} : exe.string();
}

std::string HostInstanceFileName(tv_addr_t) { return HostProgramPath(); }

// ---------------------------------------------------------------------------
// Processes, from /proc.

bool ProcessList(std::vector<ProcessEntry>* out) {
  out->clear();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    std::error_code linkError;
    auto exe = std::filesystem::read_symlink(entry.path() / "exe", linkError);
    if (linkError) continue;  // gone, a kernel thread, or not ours to look at
    out->push_back({exe.string(), static_cast<uint32_t>(std::stoul(name))});
  }
  return !ec;
}

bool ProcessSnapshot(std::vector<ProcessEntry>* out) { return ProcessList(out); }

namespace {

// Parent of a process, 0 when unknown.
pid_t ParentOf(uint32_t id) {
  std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');  // the command name may hold spaces and brackets
  if (close == std::string::npos) return 0;
  std::istringstream rest(text.substr(close + 1));
  std::string state;
  long parent = 0;
  rest >> state >> parent;
  return static_cast<pid_t>(parent);
}

}  // namespace

bool TerminateProcessById(uint32_t id) {
  // Only a process this one started is ended; anything else on the machine is
  // not the component's to kill.
  if (id == 0 || ParentOf(id) != getpid()) return false;
  return kill(static_cast<pid_t>(id), SIGKILL) == 0;
}

}  // namespace tvstd::sys
