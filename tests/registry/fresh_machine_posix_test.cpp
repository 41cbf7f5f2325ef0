// The default store on a machine that has never run the component: the data
// folders it lives in are made (owner-only) by the first write, and a store
// that cannot be made at all answers like an inaccessible key and says why.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "registry/registry.h"
#include "registry/store_posix.h"

namespace tvstd::registry {
namespace {

namespace fs = std::filesystem;

// Sets or clears one variable for the scope of a test.
class EnvSetting {
 public:
  EnvSetting(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~EnvSetting() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  EnvSetting(const EnvSetting&) = delete;
  EnvSetting& operator=(const EnvSetting&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class FreshMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = ::testing::TempDir() + "tvstd-fresh-XXXXXX";
    ASSERT_NE(mkdtemp(folder_.data()), nullptr);
  }
  void TearDown() override { fs::remove_all(folder_); }

  static bool WriteText(Store& store) {
    return CreateKey(store, "HKEY_CURRENT_USER\\Software\\Fresh") &&
           WriteValue(store, "HKEY_CURRENT_USER\\Software\\Fresh", "v", kRegSz,
                      reinterpret_cast<const uint8_t*>("ok"), 3);
  }

  static unsigned Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
  }

  std::string folder_;
};

TEST_F(FreshMachine, FirstWriteMakesTheDataFolders) {
  struct Case {
    bool xdg;  // XDG_DATA_HOME set, else only HOME
    std::string expectedStore;
    std::string firstMadeFolder;
  };
  const Case cases[] = {
      {false, "/home/.local/share/tvstd/registry.db", "/home/.local"},
      {true, "/data/a/b/tvstd/registry.db", "/data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedStore);
    fs::create_directory(folder_ + "/home");
    const EnvSetting registry("TVSTD_REGISTRY", std::nullopt);
    const EnvSetting home("HOME", folder_ + "/home");
    const EnvSetting xdg("XDG_DATA_HOME",
                         c.xdg ? std::optional<std::string>(folder_ + "/data/a/b") : std::nullopt);
    {
      auto store = OpenDatabaseStore("");
      EXPECT_TRUE(WriteText(*store));
      EXPECT_EQ(InterpretValue(ReadValue(*store, "HKEY_CURRENT_USER\\Software\\Fresh", "v")).text,
                "ok");
    }
    EXPECT_TRUE(fs::is_regular_file(folder_ + c.expectedStore));
    EXPECT_EQ(Mode(folder_ + c.firstMadeFolder), 0700u);
    EXPECT_EQ(Mode(fs::path(folder_ + c.expectedStore).parent_path().string()), 0700u);
    // A folder that was there keeps its mode.
    fs::permissions(folder_ + "/home", fs::perms(0755));
    {
      auto store = OpenDatabaseStore("");
      EXPECT_TRUE(WriteValue(*store, "HKEY_CURRENT_USER\\Software\\Fresh", "w", kRegSz,
                             reinterpret_cast<const uint8_t*>("ok"), 3));
    }
    EXPECT_EQ(Mode(folder_ + "/home"), 0755u);
    fs::remove_all(folder_ + "/home");
    fs::remove_all(folder_ + "/data");
  }
}

TEST_F(FreshMachine, StoreThatCannotBeMadeAnswersLikeAnInaccessibleKeyAndSaysWhy) {
  // A regular file where a folder of the chain should be: no one, root
  // included, can make the store there.
  { std::ofstream(folder_ + "/blocker") << "x"; }
  const EnvSetting registry("TVSTD_REGISTRY", std::nullopt);
  const EnvSetting xdg("XDG_DATA_HOME", folder_ + "/blocker/share");
  auto store = OpenDatabaseStore("");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(CreateKey(*store, "HKEY_CURRENT_USER\\Software\\Fresh"));
  EXPECT_FALSE(WriteValue(*store, "HKEY_CURRENT_USER\\Software", "v", kRegSz,
                          reinterpret_cast<const uint8_t*>("x"), 2));
  const ValueRead read = ReadValue(*store, "HKEY_CURRENT_USER\\Software", "v");
  EXPECT_FALSE(read.ok);
  EXPECT_TRUE(FirstSubKey(*store, "HKEY_CURRENT_USER").empty());
  const std::string said = ::testing::internal::GetCapturedStderr();
  // Said once, naming the folder and the system's reason.
  EXPECT_NE(said.find("cannot create the folder " + folder_ + "/blocker/share"), std::string::npos)
      << said;
  EXPECT_NE(said.find("Not a directory"), std::string::npos) << said;
  EXPECT_EQ(said.find("tvstd:"), said.rfind("tvstd:")) << said;
}

}  // namespace
}  // namespace tvstd::registry
