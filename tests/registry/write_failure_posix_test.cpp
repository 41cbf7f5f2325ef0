// The database store under failing writes, truncations, syncs and opens of its
// files, at every call in turn (creating the store, changing it, closing it):
// what was there before stays, every change that answered true is there when
// the store is opened again, and every change that answered false is not.
// And the database's locks outlive the closing of a second connection of the
// same process, although its I/O runs on descriptors of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "registry/store_posix.h"
#include "support/fault_sweep.h"

namespace tvstd::registry {
namespace {

namespace faults = tvstd::testing;

constexpr unsigned kKinds = faults::kFaultWrite | faults::kFaultSetEnd | faults::kFaultFlush |
                            faults::kFaultOpen | faults::kFaultDelete;

std::optional<uint32_t> Dword(Store& store, const char* key, const char* name) {
  ValueRead v = ReadValue(store, key, name);
  if (!v.ok || v.type != kRegDword || v.data.size() != 4) return std::nullopt;
  return uint32_t{v.data[0]} | uint32_t{v.data[1]} << 8 | uint32_t{v.data[2]} << 16 |
         uint32_t{v.data[3]} << 24;
}

bool SetDword(Store& store, const char* key, const char* name, uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return WriteValue(store, key, name, kRegDword, b, 4);
}

bool KeyExists(Store& store, const char* subpath) {
  return store.Open(Root::CurrentUser, subpath, kQuery) != nullptr;
}

// The changes of one run, and what the store must hold after those that
// answered true.
struct Model {
  bool a = false, b = false;
  std::map<std::string, uint32_t> values;  // of key A
};

TEST(RegistryWriteFailure, ChangesAreAllOrNothingAndKeepTheRest) {
  std::string folder = ::testing::TempDir() + "tvstd-regfail-XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string path = folder + "/registry.db";
  auto removeDatabase = [&] {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      std::remove((path + suffix).c_str());
  };
  std::vector<bool> answers;
  int injected = 0;
  const int runs = faults::FaultSweep(
      kKinds,
      [&](faults::FaultInjector& f) {
        f.Quietly([&] {
          removeDatabase();
          auto base = OpenDatabaseStore(path);
          bool created = false;
          ASSERT_TRUE(base->Create(Root::CurrentUser, "Sweep\\Base", "", created));
          ASSERT_TRUE(SetDword(*base, "HKEY_CURRENT_USER\\Sweep\\Base", "keep", 7));
        });
        answers.clear();
        {
          auto store = OpenDatabaseStore(path);
          bool created = false;
          answers.push_back(store->Create(Root::CurrentUser, "Sweep\\A", "", created));
          answers.push_back(SetDword(*store, "HKEY_CURRENT_USER\\Sweep\\A", "v1", 1));
          answers.push_back(SetDword(*store, "HKEY_CURRENT_USER\\Sweep\\A", "v2", 2));
          answers.push_back(SetDword(*store, "HKEY_CURRENT_USER\\Sweep\\A", "v1", 3));
          answers.push_back(store->Create(Root::CurrentUser, "Sweep\\B", "", created));
          answers.push_back(store->DeleteKey(Root::CurrentUser, "Sweep\\B"));
        }
        return answers;
      },
      [&](int n, const std::vector<bool>& got, bool fired) {
        const std::string what = "failing at " + std::to_string(n);
        if (fired) ++injected;
        Model m;
        if (got[0]) m.a = true;
        if (got[1]) m.values["v1"] = 1;
        if (got[2]) m.values["v2"] = 2;
        if (got[3]) m.values["v1"] = 3;
        if (got[4]) m.b = true;
        if (got[5]) m.b = false;
        if (!fired) {
          for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i]) << what << ", change " << i;
        }
        auto store = OpenDatabaseStore(path);
        EXPECT_EQ(Dword(*store, "HKEY_CURRENT_USER\\Sweep\\Base", "keep"), 7u) << what;
        EXPECT_EQ(KeyExists(*store, "Sweep\\A"), m.a) << what;
        EXPECT_EQ(KeyExists(*store, "Sweep\\B"), m.b) << what;
        for (const char* name : {"v1", "v2"}) {
          auto it = m.values.find(name);
          EXPECT_EQ(Dword(*store, "HKEY_CURRENT_USER\\Sweep\\A", name),
                    it == m.values.end() ? std::nullopt : std::optional<uint32_t>(it->second))
              << what << ", value " << name;
        }
      });
  // Creating, six changes and the closing checkpoint make many calls.
  EXPECT_GT(runs, 10);
  EXPECT_EQ(injected, runs - 1);
  removeDatabase();
  std::filesystem::remove_all(folder);
}

// Whether another process sees a lock on the database's shared-lock bytes.
bool OthersSeeALock(const std::string& path) {
  pid_t pid = fork();
  if (pid == 0) {
    int fd = ::open(path.c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0x40000002;  // after the pending and reserved bytes
    fl.l_len = 510;
    if (fd < 0 || fcntl(fd, F_GETLK, &fl) != 0) _exit(2);
    _exit(fl.l_type == F_UNLCK ? 1 : 0);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

TEST(RegistryLayerVfs, ClosingASecondConnectionKeepsTheLocks) {
  std::string folder = ::testing::TempDir() + "tvstd-reglock-XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string path = folder + "/registry.db";
  {
    auto first = OpenDatabaseStore(path);
    ASSERT_TRUE(SetDword(*first, "HKEY_CURRENT_USER", "one", 1));
    ASSERT_TRUE(OthersSeeALock(path));
    {
      auto second = OpenDatabaseStore(path);
      ASSERT_TRUE(SetDword(*second, "HKEY_CURRENT_USER", "two", 2));
    }
    EXPECT_TRUE(OthersSeeALock(path));
    EXPECT_EQ(Dword(*first, "HKEY_CURRENT_USER", "two"), 2u);
  }
  EXPECT_FALSE(OthersSeeALock(path));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tvstd::registry
