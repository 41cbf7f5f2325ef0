// Empty directories added under the path modes that keep no path (0, 4, 8)
// have no name to be stored under: they are skipped and the add goes on,
// where two of them used to store one entry named "" and refuse the second
// with 7. Under the modes that keep the path they are entries as before.
#include <gtest/gtest.h>

#include <algorithm>

#include "archive/archive.h"
#include "fs_util.h"

using namespace tvstd;
using namespace tvstd::archive;
using namespace archive_test;

namespace {

TEST(EmptyDirectories, SkippedWhereThePathModeDropsThePath) {
  FileLayerInit();
  {
    ScratchDir dir;
    // The top folder holds no file itself: with e it makes two empty levels
    // before the one file.
    const std::string src = dir.Make("src");
    dir.Make("src\\e");
    dir.Make("src\\f");
    WriteFile(src + "f\\f.txt", {'f'});
    const struct {
      int mode;
      size_t entries;
    } cases[] = {{kPathNone, 1}, {kPathName, 1}, {kPathExt, 1}, {kPathDirectory, 3}};
    int n = 0;
    for (const auto& c : cases) {
      ArchiveTable t;
      const std::string path = dir("t" + std::to_string(n++) + ".arc");
      ASSERT_EQ(t.Create("a", path), kOk);
      EXPECT_EQ(t.Get("a")->AddDirectory(src, true, c.mode, {}), kOk) << c.mode;
      std::vector<std::string> names;
      for (const auto& e : t.Get("a")->entries()) names.push_back(e.name);
      EXPECT_EQ(names.size(), c.entries) << c.mode;
      EXPECT_EQ(std::count(names.begin(), names.end(), std::string()), 0) << c.mode;
      EXPECT_EQ(std::count(names.begin(), names.end(), "f.txt"), c.mode == kPathDirectory ? 0 : 1)
          << c.mode;
      // What was written is what the archive lists.
      t.Close("a");
      ASSERT_EQ(t.Open("a", path, kOpenRead), kOk) << c.mode;
      EXPECT_EQ(t.Get("a")->entries().size(), c.entries) << c.mode;
    }
  }
  FileLayerTerm();
}

}  // namespace
