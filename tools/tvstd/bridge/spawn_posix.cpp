/*
 * Starts and reaps child processes with posix_spawn and waitpid. StartChild gives the process id
 * as the child's id, and WaitChild later reports the same number. No list of children is kept,
 * because the kernel knows them.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <thread>

#include "spawn.h"

extern char** environ;

namespace tvstd::tool {

std::string SelfPath() {
  char buf[PATH_MAX + 1];
  const ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("tvstd");
}

long long StartChild(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 0;
  return pid;
}

bool WaitChild(long long* id, int* code) {
  int status = 0;
  pid_t pid;
  do {
    // Waits for any child of the process; a signal that interrupts the wait only repeats it.
    pid = waitpid(-1, &status, 0);
  } while (pid < 0 && errno == EINTR);
  if (pid <= 0) return false;
  *id = pid;
  *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

unsigned ProcessorCount() {
  const unsigned n = std::thread::hardware_concurrency();
  return n ? n : 1;
}

}  // namespace tvstd::tool
