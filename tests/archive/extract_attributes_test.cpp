// An extracted file takes its entry's attributes, whether the file is new
// (given them through its handle where that suffices) or replaces one whose
// own attributes must go.
#include <gtest/gtest.h>

#include "archive/archive.h"
#include "fs_util.h"

using namespace tvstd;
using namespace tvstd::archive;
using namespace archive_test;

namespace {

uint32_t AttributesOf(const std::string& path) {
  uint32_t a = 0;
  EXPECT_TRUE(FileGetAttributes(path.c_str(), &a)) << path;
  return a & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive);
}

TEST(ExtractAttributes, NewAndReplacedFilesTakeTheEntrys) {
  FileLayerInit();
  {
    ScratchDir dir;
    const std::string src = dir.Make("src");
    // Hidden needs a place for it on this file system.
    ASSERT_TRUE(WriteFile(src + "probe", {'p'}));
    const bool hidden = FileSetAttributes((src + "probe").c_str(), kAttrHidden | kAttrArchive);
    ASSERT_TRUE(
        FileDelete((src + "probe").c_str()) ||
        (FileSetAttributes((src + "probe").c_str(), 0) && FileDelete((src + "probe").c_str())));
    struct Case {
      const char* name;
      uint32_t attributes;
    };
    std::vector<Case> cases = {
        {"plain.txt", kAttrArchive}, {"ro.txt", kAttrReadOnly | kAttrArchive}, {"none.txt", 0}};
    if (hidden) cases.push_back({"hid.txt", kAttrHidden | kAttrArchive});
    ArchiveTable table;
    ASSERT_EQ(table.Create("t", dir("t.tvz")), kOk);
    for (const Case& c : cases) {
      ASSERT_TRUE(WriteFile(src + c.name, {'x', 'y'}));
      ASSERT_TRUE(FileSetAttributes((src + c.name).c_str(), c.attributes));
      ASSERT_EQ(table.Get("t")->AddFile(src + c.name, kPathNone, {}, true), kOk) << c.name;
    }
    const std::string out = dir.Make("out");
    const Archive& a = *table.Get("t");
    for (int round = 0; round < 2; ++round) {
      // The second round replaces files that hold another entry's attributes.
      for (size_t i = 0; i < cases.size(); ++i) {
        const std::string target = out + cases[(i + round) % cases.size()].name;
        FileSetAttributes(target.c_str(), 0);
        ASSERT_EQ(table.Get("t")->ExtractFile(EntryRef::Index(static_cast<int32_t>(i + 1)), target,
                                              {}, {}),
                  kOk);
        EXPECT_EQ(AttributesOf(target), a.entries()[i].attributes & ~kAttrNormal)
            << target << " round " << round;
        EXPECT_EQ(ReadFile(target), (Bytes{'x', 'y'}));
      }
    }
    for (const Case& c : cases) {
      FileSetAttributes((out + c.name).c_str(), 0);
      FileSetAttributes((src + c.name).c_str(), 0);
    }
  }
  FileLayerTerm();
}

}  // namespace
