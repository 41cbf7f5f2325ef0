// A split asks for another medium when the file system that would hold the
// part lacks room for it, whatever the root of its drive has: a folder may be
// another file system (a mount point, a mapped folder) than its drive's root.
#include <gtest/gtest.h>

#include <string>

#include "archive/archive.h"
#include "fs_util.h"
#include "support/fake_free_space.h"

using namespace tvstd;
using namespace tvstd::archive;
using namespace archive_test;

namespace {

TEST(SplitFreeSpace, MeasuresTheFileSystemThatHoldsThePart) {
  FileLayerInit();
  {
    ScratchDir dir;
    WriteFile(dir("a.bin"), RandomBytes(1000, 7));
    ArchiveTable t;
    ASSERT_EQ(t.Create("a", dir("t.arc")), kOk);
    ASSERT_EQ(t.Get("a")->AddFile(dir("a.bin"), kPathNone, {}, true), kOk);
    const std::string out = dir.Make("out");
    char full[kMaxPath + 1];
    ASSERT_TRUE(FullPathName(out.c_str(), full, sizeof full));
    tvstd::testing::FakeFreeSpace space(full);
    const struct {
      const char* what;
      uint64_t target, other;
      int code;
    } cases[] = {
        {"room on the part's file system, none on the root", 2 * kMinPartSize, 0, kOk},
        {"no room on the part's file system, plenty on the root", kMinPartSize - 1,
         uint64_t{1} << 40, kDamaged},
    };
    for (const auto& c : cases) {
      space.Set(c.target, c.other);
      int asked = 0;
      const InsertPrompt prompt = [&](int number, const std::string&, const std::string&) {
        EXPECT_EQ(number, 1) << c.what;
        ++asked;
        return false;
      };
      EXPECT_EQ(t.Get("a")->Split(out + "p.arc", kMinPartSize, prompt, false, 0), c.code) << c.what;
      EXPECT_EQ(asked, c.code == kOk ? 0 : 1) << c.what;
      EXPECT_EQ(Exists(out + "p.arc"), c.code == kOk) << c.what;
      FileDelete((out + "p.arc").c_str());
    }
  }
  FileLayerTerm();
}

}  // namespace
