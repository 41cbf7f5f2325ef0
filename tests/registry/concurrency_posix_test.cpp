// The database store shared by several processes: concurrent writers lose
// nothing, and a writer killed in the middle of a burst leaves a store that
// opens and holds every write that succeeded.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "registry/store_posix.h"
#include "support/scratch.h"

namespace tvstd::registry {
namespace {

// Forks writers that each open the same database file, then opens it again in the parent and looks
// for every value that should be there. One test lets three writers finish; the other kills its
// writer and relies on a pipe that carries the index of each successful write. Each path starts
// without an old database or its "-wal" and "-shm" companions, which could bring back earlier
// values.
std::string FreshPath(const char* name) {
  std::string p = tvstd::testing::ProgramScratch().File(name);
  for (const char* suffix : {"", "-wal", "-shm"}) std::remove((p + suffix).c_str());
  return p;
}

void WriteMany(Store& store, const std::string& prefix, int count, int reportFd) {
  for (int i = 0; i < count; ++i) {
    const std::string name = prefix + std::to_string(i);
    const uint8_t v[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0, 0};
    // The index is sent only after the write has succeeded, so the parent never expects a value
    // that was not stored.
    if (WriteValue(store, "HKEY_CURRENT_USER\\Burst", name, kRegDword, v, 4) && reportFd >= 0) {
      if (write(reportFd, &i, sizeof i) != sizeof i) _exit(3);
    }
  }
}

TEST(RegistryProcesses, ConcurrentWritersLoseNothing) {
  const std::string path = FreshPath("tvstd-registry-concurrent.db");
  {
    // The inner block closes this store before the fork, because an open SQLite connection must
    // not be carried into a child process.
    auto store = OpenDatabaseStore(path);
    ASSERT_TRUE(CreateKey(*store, "HKEY_CURRENT_USER\\Burst"));
  }
  constexpr int kCount = 200;
  std::vector<pid_t> children;
  for (const char* prefix : {"a", "b", "c"}) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto store = OpenDatabaseStore(path);
      WriteMany(*store, prefix, kCount, -1);
      // _exit skips the exit handlers and stdio flushing inherited from the test program.
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto store = OpenDatabaseStore(path);
  for (const char* prefix : {"a", "b", "c"})
    for (int i = 0; i < kCount; ++i)
      EXPECT_TRUE(ValueExists(*store, "HKEY_CURRENT_USER\\Burst", prefix + std::to_string(i)))
          << prefix << i;
}

TEST(RegistryProcesses, KilledWriterKeepsEverySucceededWrite) {
  const std::string path = FreshPath("tvstd-registry-killed.db");
  {
    auto store = OpenDatabaseStore(path);
    ASSERT_TRUE(CreateKey(*store, "HKEY_CURRENT_USER\\Burst"));
  }
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    auto store = OpenDatabaseStore(path);
    WriteMany(*store, "k", 1000000, fds[1]);
    _exit(0);
  }
  // The parent's copy of the write end must go, or the reads after the kill would never see the
  // end of the pipe.
  close(fds[1]);
  std::vector<int> done;
  int i;
  while (done.size() < 300 && read(fds[0], &i, sizeof i) == sizeof i) done.push_back(i);
  // Indexes already in the pipe survive the kill and are drained next, so they are checked too.
  kill(pid, SIGKILL);
  while (read(fds[0], &i, sizeof i) == sizeof i) done.push_back(i);
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  ASSERT_GE(done.size(), 300u);
  auto store = OpenDatabaseStore(path);
  for (int n : done)
    ASSERT_TRUE(ValueExists(*store, "HKEY_CURRENT_USER\\Burst", "k" + std::to_string(n))) << n;
}

}  // namespace
}  // namespace tvstd::registry
