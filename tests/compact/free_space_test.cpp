// A compaction that cannot write its output says "disk full" (7) when the file
// system that holds the output has no room, and "failed with room left" (4)
// otherwise, whatever the root of the output's drive has: a folder may be
// another file system (a mount point, a mapped folder) than its drive's root.
#include <gtest/gtest.h>

#include <string>

#include "compact/compact_file.h"
#include "compact_test_util.h"
#include "fileio/fileio.h"
#include "support/fake_free_space.h"
#include "support/fault_sweep.h"
#include "support/layer_files.h"

namespace tvstd::compact {
namespace {

TEST(CompactFreeSpace, AFailedWriteIsMeasuredOnTheOutputsFileSystem) {
  ASSERT_TRUE(FileLayerInit());
  const std::string dir = testing::FreshTestDir("tvcfree");
  ASSERT_FALSE(dir.empty());
  const std::string out = dir + "out\\";
  ASSERT_TRUE(DirCreate(out.c_str()));
  ::tvstd::testing::WriteLayerFile(dir + "src.txt", testing::Text(200000, 3));
  char full[kMaxPath + 1];
  ASSERT_TRUE(FullPathName(out.c_str(), full, sizeof full));
  ::tvstd::testing::FakeFreeSpace space(full);
  const struct {
    const char* what;
    uint64_t target, other;
    int16_t code;
  } cases[] = {
      {"no room where the output goes, plenty on the root", 0, uint64_t{1} << 40, kCompactDiskFull},
      {"room where the output goes, none on the root", uint64_t{1} << 40, 0, kCompactBadSource},
  };
  for (const auto& c : cases) {
    space.Set(c.target, c.other);
    {
      ::tvstd::testing::FaultInjector faults(::tvstd::testing::kFaultWrite);
      faults.Arm(1);
      EXPECT_EQ(CompactFile((dir + "src.txt").c_str(), (out + "src.cmp").c_str()), c.code)
          << c.what;
      EXPECT_TRUE(faults.Fired()) << c.what;
    }
    FileDelete((out + "src.cmp").c_str());
  }
  FileDelete((dir + "src.txt").c_str());
  DirRemove(out.c_str());
  DirRemove(dir.c_str());
  FileLayerTerm();
}

}  // namespace
}  // namespace tvstd::compact
