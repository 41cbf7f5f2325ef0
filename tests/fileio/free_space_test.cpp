// The free space where a file would go is asked of the file system holding
// its folder (not of its drive's root), the nearest existing folder above
// standing in for one that does not exist yet; only a root that cannot be
// queried either makes the query fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/os.h"
#include "support.h"

namespace tvstd {
namespace {

using FreeSpace = testing::ScratchTest;

std::vector<std::string> gAsked;
bool gAllFail = false;
uint32_t RecordingFreeSpace(const char* directory, uint64_t* bytes) {
  gAsked.emplace_back(directory);
  if (gAllFail) return kErrNotReady;
  return fsos::PlatformOsCalls().freeSpace(directory, bytes);
}

TEST_F(FreeSpace, AskedOfTheFolderOrTheNearestOneThatExists) {
  char full[kMaxPath + 1];
  ASSERT_TRUE(FullPathName(dir_.c_str(), full, sizeof full));
  const std::string d = std::string(full) + "\\";
  const std::string root = SplitPath(full, kPartDrive) + "\\";
  const struct {
    const char* what;
    std::string path;
    bool allFail;
    std::vector<std::string> asked;
  } cases[] = {
      {"a file", d + "part.001", false, {d}},
      {"a folder", d, false, {d}},
      {"in folders not made yet",
       d + "no\\such\\part.001",
       false,
       {d + "no\\such\\", d + "no\\", d}},
      {"on a drive with no medium", d + "x\\part.001", true, {}},
  };
  fsos::OsCalls calls = fsos::PlatformOsCalls();
  calls.freeSpace = RecordingFreeSpace;
  fsos::SetOsCalls(&calls);
  for (const auto& c : cases) {
    gAsked.clear();
    gAllFail = c.allFail;
    uint64_t bytes = 0;
    EXPECT_EQ(PathFreeBytes(c.path.c_str(), &bytes), !c.allFail) << c.what;
    if (c.allFail) {
      ASSERT_FALSE(gAsked.empty()) << c.what;
      EXPECT_EQ(gAsked.back(), root) << c.what;
    } else {
      EXPECT_EQ(gAsked, c.asked) << c.what;
      EXPECT_GT(bytes, 0u) << c.what;
    }
  }
  fsos::SetOsCalls(nullptr);
}

}  // namespace
}  // namespace tvstd
