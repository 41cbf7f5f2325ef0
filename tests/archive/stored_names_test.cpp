// The entry names adding gives: as the component's routines always made them,
// and normalised as the command-line tool asks (relative, '\' alone, no "."
// and no ".."); and what the case-twin policy does with a name that is taken.
#include <gtest/gtest.h>

#include "archive/archive.h"
#include "fs_util.h"

using namespace tvstd;
using namespace tvstd::archive;
using namespace archive_test;

namespace {

TEST(StoredNames, NormalisedNamesAreRelativeWithOneSeparator) {
  const int rel = kPathDirectory, full = kPathDrive | kPathDirectory;
  const struct {
    const char* source;
    int mode;
    bool normalised;
    int code;
    const char* name;
  } cases[] = {
      // The component's names are left as they were.
      {"C:\\data\\a.txt", rel, false, kOk, "\\data\\a.txt"},
      {"C:\\data\\a.txt", full, false, kOk, "C:\\data\\a.txt"},
      {"d/a.txt", rel, false, kOk, "d/a.txt"},
      {"../a.txt", rel, false, kOk, "../a.txt"},
      // Normalised: relative, '\' only, "." and doubled separators gone.
      {"d/a.txt", rel, true, kOk, "d\\a.txt"},
      {"./d/./s//a.txt", rel, true, kOk, "d\\s\\a.txt"},
      {"/tmp/x/a.txt", rel, true, kOk, "tmp\\x\\a.txt"},
      {"C:\\data\\a.txt", rel, true, kOk, "data\\a.txt"},
      {"\\\\server\\share\\d\\a.txt", rel, true, kOk, "d\\a.txt"},
      {"d/a.txt", kPathNone, true, kOk, "a.txt"},
      {"d\\s\\", rel, true, kOk, "d\\s\\"},  // an empty directory's entry
      {".\\", rel, true, kOk, ""},
      // Full names keep the drive (or share) and the root.
      {"C:/data/a.txt", full, true, kOk, "C:\\data\\a.txt"},
      {"/tmp/a.txt", full, true, kOk, "\\tmp\\a.txt"},
      {"\\\\server\\share\\d\\a.txt", full, true, kOk, "\\\\server\\share\\d\\a.txt"},
      // ".." is refused wherever it is.
      {"../a.txt", rel, true, kUnsafeName, ""},
      {"d/../../a.txt", full, true, kUnsafeName, ""},
      {"d/s/..", rel, true, kUnsafeName, ""},
  };
  for (const auto& c : cases) {
    std::string name;
    const int code = EntryNameFor(c.source, c.mode, c.normalised, &name);
    EXPECT_EQ(code, c.code) << c.source;
    if (code == kOk) {
      EXPECT_EQ(name, c.name) << c.source << " mode " << c.mode;
    }
  }
}

TEST(StoredNames, CaseTwinPolicyRefusesSkipsOrRenames) {
  FileLayerInit();
  {
    ScratchDir dir;
    dir.Make("x");
    dir.Make("y");
    dir.Make("z");
    WriteFile(dir("x\\Read.Me.txt"), {'1'});
    WriteFile(dir("y\\READ.ME.TXT"), {'2'});
    WriteFile(dir("z\\read.me.txt"), {'3'});
    ArchiveTable t;
    ASSERT_EQ(t.Create("a", dir("t.arc")), kOk);
    Archive& a = *t.Get("a");
    ASSERT_EQ(a.AddFile(dir("x\\Read.Me.txt"), kPathNone, {}, true), kOk);
    // Without a policy, as the component does.
    EXPECT_EQ(a.AddFile(dir("y\\READ.ME.TXT"), kPathNone, {}, true), kAlreadyPresent);

    std::vector<NameClash> seen;
    ClashAnswer answer = ClashAnswer::kRefuse;
    a.SetCaseTwinPolicy([&](const NameClash& c) {
      seen.push_back(c);
      return answer;
    });
    EXPECT_EQ(a.AddFile(dir("y\\READ.ME.TXT"), kPathNone, {}, true), kAlreadyPresent);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, "READ.ME.TXT");
    EXPECT_EQ(seen[0].existing, "Read.Me.txt");
    EXPECT_EQ(seen[0].source, dir("y\\READ.ME.TXT"));
    EXPECT_EQ(seen[0].renamed, "READ.ME~1.TXT");  // before the last dot

    answer = ClashAnswer::kSkip;
    EXPECT_EQ(a.AddFile(dir("y\\READ.ME.TXT"), kPathNone, {}, true), kOk);
    EXPECT_EQ(a.entries().size(), 1u);

    answer = ClashAnswer::kRename;
    EXPECT_EQ(a.AddFile(dir("y\\READ.ME.TXT"), kPathNone, {}, true), kOk);
    EXPECT_EQ(a.AddFile(dir("z\\read.me.txt"), kPathNone, {}, true), kOk);
    ASSERT_EQ(a.entries().size(), 3u);
    EXPECT_EQ(a.entries()[1].name, "READ.ME~1.TXT");
    EXPECT_EQ(a.entries()[2].name, "read.me~2.txt");  // ~1 is taken, ignoring case
    // The renamed entries are in the file, with their own data.
    t.Close("a");
    ASSERT_EQ(t.Open("a", dir("t.arc"), kOpenRead), kOk);
    EXPECT_EQ(t.Get("a")->entries().size(), 3u);
    EXPECT_EQ(t.Get("a")->entries()[2].size, 1u);
  }
  FileLayerTerm();
}

}  // namespace
