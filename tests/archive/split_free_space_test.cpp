// A split asks for another medium when the file system that would hold the
// part lacks room for it, whatever the root of its drive has: a folder may be
// another file system (a mount point, a mapped folder) than its drive's root.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "archive/archive.h"
#include "fileio/os.h"
#include "fs_util.h"

using namespace tvstd;
using namespace tvstd::archive;
using namespace archive_test;

namespace {

// The destination's folder has targetFree bytes, every other place (the
// drive's root among them) otherFree.
std::string gTargetFolder;
uint64_t gTargetFree = 0, gOtherFree = 0;

uint32_t FakeFreeSpace(const char* directory, uint64_t* bytes) {
  *bytes = std::string(directory) == gTargetFolder ? gTargetFree : gOtherFree;
  return kErrNone;
}
uint32_t FakeDiskFree(const char*, uint32_t figures[4]) {
  figures[0] = 1;
  figures[1] = 512;
  figures[2] = static_cast<uint32_t>(std::min<uint64_t>(gOtherFree / 512, 0xFFFFFFFFu));
  figures[3] = figures[2] + 1000;
  return kErrNone;
}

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
    gTargetFolder = full;

    fsos::OsCalls calls = fsos::PlatformOsCalls();
    calls.freeSpace = FakeFreeSpace;
    calls.diskFree = FakeDiskFree;
    fsos::SetOsCalls(&calls);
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
      gTargetFree = c.target;
      gOtherFree = c.other;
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
    fsos::SetOsCalls(nullptr);
  }
  FileLayerTerm();
}

}  // namespace
