// Adding a tree is one change of the archive however many folders it holds:
// the directory is written once and the archive flushed once (beside the
// journal's own flush), and what comes out is what went in.
#include <gtest/gtest.h>

#include "archive/archive.h"
#include "fs_util.h"
#include "support/fault_sweep.h"

using namespace tvstd;
using namespace tvstd::archive;
using namespace archive_test;

namespace {

TEST(AddTree, OneFlushForAWholeTreeAndEveryFileBack) {
  FileLayerInit();
  {
    ScratchDir dir;
    const std::string src = dir.Make("src");
    for (const char* d : {"a", "a\\b", "a\\b\\c", "d", "e"}) dir.Make(std::string("src\\") + d);
    const struct {
      const char* name;
      Bytes data;
    } files[] = {{"top.txt", {'t'}},
                 {"a\\one.txt", Bytes(70000, 'x')},
                 {"a\\b\\two.bin", Bytes(300000, 'y')},
                 {"a\\b\\c\\three.txt", {}},
                 {"d\\four.txt", {'4', '4'}}};
    for (const auto& f : files) ASSERT_TRUE(WriteFile(src + f.name, f.data));
    ArchiveTable table;
    ASSERT_EQ(table.Create("t", dir("t.tvz")), kOk);
    Archive* a = table.Get("t");
    tvstd::testing::FaultInjector count(tvstd::testing::kFaultFlush);
    count.Arm(0);
    ASSERT_EQ(a->AddDirectory(src, true, kPathDirectory, {}), kOk);
    // The journal's flush and the archive's: not one per folder.
    EXPECT_EQ(count.Calls(), 2);
    count.Disarm();
    // Five files and the empty folder e.
    ASSERT_EQ(a->entries().size(), 6u);
    ASSERT_EQ(table.Close("t"), kOk);
    ASSERT_EQ(table.Open("t", dir("t.tvz"), kOpenRead), kOk);
    const std::string out = dir.Make("out");
    ASSERT_EQ(table.Get("t")->ExtractAll(Destination::Directory(out), {}, {}), kOk);
    const std::string stored = SplitPath(src.c_str(), kPartDirectory).substr(1);
    for (const auto& f : files) EXPECT_EQ(ReadFile(out + stored + f.name), f.data) << f.name;
    EXPECT_TRUE(DirExists((out + stored + "e\\").c_str()));
  }
  FileLayerTerm();
}

}  // namespace
