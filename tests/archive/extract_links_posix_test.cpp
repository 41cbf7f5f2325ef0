// Extraction and symbolic links planted where entries go: a link at the
// entry's own path or at any folder below the destination refuses the entry
// with code 2 and nothing is written where the link points (no file, no
// folder, no times); the destination folder itself may be a link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/archive.h"
#include "fs_util.h"

using namespace tvstd;
using namespace tvstd::archive;
using namespace archive_test;

namespace {

class ExtractLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    FileLayerInit();
    outside_ = dir.Make("outside");
    WriteFile(outside_ + "victim.txt", {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'});
    ASSERT_EQ(table_.Create("a", dir("t.arc")), kOk);
    // Entries get their names by renaming what was added under the name of
    // its source: any name an archive may hold.
    WriteFile(dir("payload"), {'n', 'e', 'w'});
    dir.Make("emptydir");
    Add(dir("payload"), "f.txt");
    Add(dir("payload"), "sub\\f.txt");
    Add(dir("payload"), "sub\\deeper\\f.txt");
    Add(dir("emptydir\\"), "sub\\");
  }
  void TearDown() override {
    table_.Close("a");
    FileLayerTerm();
  }
  void Add(const std::string& source, const std::string& name) {
    Archive& a = *table_.Get("a");
    ASSERT_EQ(a.AddFile(source, kPathNone, {}, true), kOk);
    ASSERT_EQ(a.Rename(EntryRef::Index(static_cast<int32_t>(a.entries().size())), name), kOk);
  }
  static std::string Native(const std::string& layerPath) {
    std::string native;
    EXPECT_TRUE(NativePath(layerPath.c_str(), &native)) << layerPath;
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    return native;
  }
  static void Link(const std::string& target, const std::string& at) {
    ASSERT_EQ(symlink(Native(target).c_str(), Native(at).c_str()), 0) << at;
  }
  static bool IsLink(const std::string& at) {
    struct stat st;
    return lstat(Native(at).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }
  // The names in the outside folder and their bytes, and its last write.
  std::string OutsideState() {
    std::string state;
    for (uint16_t mask : {0x27, 0x30}) {  // files, then folders
      FindRecord r{};
      for (bool ok = FileFindFirst((outside_ + "*.*").c_str(), &r, mask); ok; ok = FileFindNext(&r))
        state +=
            std::string(r.name) + "=" + std::to_string(ReadFile(outside_ + r.name).size()) + ";";
      FileFindClose(&r);
    }
    FileStatus st{};
    FileGetStatus(outside_.c_str(), &st);
    return state + std::to_string(st.lastWriteTime);
  }

  ScratchDir dir;
  ArchiveTable table_;
  std::string outside_;
};

TEST_F(ExtractLinks, ALinkWhereTheEntryGoesRefusesIt) {
  struct Case {
    const char* what;
    const char* entry;
    const char* linkAt;  // below the destination
    std::string target;
  } cases[] = {
      {"file entry at a link to a file", "f.txt", "f.txt", outside_ + "victim.txt"},
      {"file entry at a dangling link", "f.txt", "f.txt", outside_ + "new.txt"},
      {"folder of the entry a link", "sub\\f.txt", "sub", outside_},
      {"folder above the entry's folder a link", "sub\\deeper\\f.txt", "sub", outside_},
      {"folder entry at a link", "sub\\", "sub", outside_},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string out = dir.Make("out" + std::to_string(n++));
    Link(c.target, out + c.linkAt);
    const std::string before = OutsideState();
    EXPECT_EQ(
        table_.Get("a")->Extract(EntryRef::Name(c.entry), Destination::Directory(out), {}, {}),
        kAccessDenied)
        << c.what;
    EXPECT_EQ(OutsideState(), before) << c.what;
    EXPECT_FALSE(Exists(outside_ + "new.txt")) << c.what;
    EXPECT_TRUE(IsLink(out + c.linkAt)) << c.what;
  }
  EXPECT_EQ(ReadFile(outside_ + "victim.txt"), (Bytes{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
}

TEST_F(ExtractLinks, TheDestinationFolderMayBeALink) {
  const std::string real = dir.Make("real");
  Link(real, dir("via"));
  Archive& a = *table_.Get("a");
  ASSERT_EQ(a.ExtractAll(Destination::Directory(dir("via")), {}, {}), kOk);
  EXPECT_EQ(ReadFile(real + "sub\\deeper\\f.txt"), (Bytes{'n', 'e', 'w'}));
  EXPECT_TRUE(DirExists((real + "sub\\").c_str()));
}

// Mode 1 puts an entry where its stored name says: that folder is the entry's
// own choice and may be reached through a link, the entry itself may not be one.
TEST_F(ExtractLinks, AStoredFullNameMayPassALinkedFolderButNotBeALink) {
  const std::string real = dir.Make("real");
  Link(real, dir("via"));
  Archive& a = *table_.Get("a");
  ASSERT_EQ(a.Rename(EntryRef::Name("f.txt"), dir("via\\f.txt")), kOk);
  ASSERT_EQ(a.Extract(EntryRef::Index(1), Destination::Mode(kPathDrive), {}, {}), kOk);
  EXPECT_EQ(ReadFile(real + "f.txt"), (Bytes{'n', 'e', 'w'}));

  ASSERT_EQ(a.Rename(EntryRef::Index(1), dir("planted.txt")), kOk);
  Link(outside_ + "victim.txt", dir("planted.txt"));
  EXPECT_EQ(a.Extract(EntryRef::Index(1), Destination::Mode(kPathDrive), {}, {}), kAccessDenied);
  EXPECT_EQ(ReadFile(outside_ + "victim.txt"), (Bytes{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
}

}  // namespace
