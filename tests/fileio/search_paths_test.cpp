// Searches with their masks, path helpers, status and disk queries.
#include <algorithm>
#include <cstdlib>
#include <set>

#include "support.h"

namespace tvstd::testing {
namespace {

class Search : public ScratchTest {
 protected:
  // Collects the names of one whole search. A set makes the comparison independent of the order in
  // which the directory is listed.
  std::set<std::string> Names(uint16_t mask, const std::string& pattern = "*.*") {
    std::set<std::string> names;
    FindRecord r{};
    std::string p = Path(pattern);
    if (FileFindFirst(p.c_str(), &r, mask)) {
      // FileFindFirst already fills the record with the first match, so the name is taken before
      // FileFindNext is asked.
      do names.insert(r.name);
      while (FileFindNext(&r));
      EXPECT_EQ(r.search, kSearchClosed);  // closed at the end
    }
    // Called whether the search failed, ran to its end or never matched; the result is not checked
    // because it differs between those cases.
    FileFindClose(&r);
    return names;
  }
};

TEST_F(Search, MasksSelectDirectoriesOrFilesAndNeverDotNames) {
  WriteFile(Path("plain.txt"), "12345");
  WriteFile(Path("other.dat"), "");
  WriteFile(Path(".dotfile"), "");
  ASSERT_TRUE(DirCreate(Path("sub").c_str()));
  ASSERT_TRUE(DirCreate(Path(".dotdir").c_str()));
  WriteFile(Path("secret.txt"), "");
  bool hidden = FileSetAttributes(Path("secret.txt").c_str(), kAttrHidden);
  uint32_t a = 0;
  // Setting the bit is not enough: it must also read back, or the checks that depend on it are
  // left out.
  hidden = hidden && FileGetAttributes(Path("secret.txt").c_str(), &a) && (a & kAttrHidden);

  using Set = std::set<std::string>;
  // Bit 0x10 selects directories alone, even with 0x20 beside it: no plain file shows up.
  // ".dotdir" is missing here just as ".dotfile" is missing from the file lists.
  EXPECT_EQ(Names(0x30), Set({"sub"}));
  EXPECT_EQ(Names(0x10), Set({"sub"}));
  // Mask 0x27 admits hidden files, so this list is the same whether or not the hidden bit could be
  // set.
  EXPECT_EQ(Names(0x27), Set({"other.dat", "plain.txt", "secret.txt"}));
  EXPECT_EQ(Names(0x27, "*.txt"), Set({"plain.txt", "secret.txt"}));
  // A full name works as a pattern, and upper and lower case match each other.
  EXPECT_EQ(Names(0x20, "PLAIN.TXT"), Set({"plain.txt"}));
  if (hidden) {  // systems that know the hidden bit
    EXPECT_EQ(Names(0x20), Set({"other.dat", "plain.txt"}));
    EXPECT_EQ(Names(0x22), Set({"other.dat", "plain.txt", "secret.txt"}));
    // Bit 0x02 is the one that lets hidden files in; 0x04 does not.
    EXPECT_EQ(Names(0x24), Set({"other.dat", "plain.txt"}));
  }
  EXPECT_TRUE(Names(0x27, "*.none").empty());

  FindRecord r{};
  ASSERT_TRUE(FileFindFirst(Path("plain.txt").c_str(), &r, 0x27));
  EXPECT_EQ(r.size, 5u);
  EXPECT_EQ(r.attributes & kAttrDirectory, 0);
  EXPECT_STRNE(r.shortName, "");
  EXPECT_GE(r.time.year, 2020);
  EXPECT_FALSE(FileFindNext(&r));
  // An exhausted search is marked kSearchClosed and closes again with success, whereas a zeroed
  // record has search 0 and is refused. The two states must stay distinct.
  EXPECT_TRUE(FileFindClose(&r));  // already closed
  FindRecord none{};
  EXPECT_FALSE(FileFindClose(&none));  // never started
  EXPECT_FALSE(FileFindNext(&none));
}

TEST_F(Search, FailingSearchesAndVolumeLabel) {
  FindRecord r{};
  EXPECT_FALSE(FileFindFirst(Path("nodir\\*.*").c_str(), &r, 0x27));
  EXPECT_EQ(FileLastError(), kErrPathNotFound);
  // A failed start leaves search at 0, the same state as a record that was never used.
  EXPECT_EQ(r.search, 0u);
  // Mask 8: the volume label of the pattern's drive, and no search.
  std::string pattern = dir_ + "\\*.*";
  ASSERT_TRUE(FileFindFirst(pattern.c_str(), &r, 8));
  EXPECT_EQ(r.attributes, 8);
  EXPECT_EQ(r.search, 0u);
  // The label came without a search behind it, so there is nothing to continue.
  EXPECT_FALSE(FileFindNext(&r));
  EXPECT_FALSE(FileFindFirst("1:\\*.*", &r, 8));
}

TEST(SplitPath, Parts) {
  struct Case {
    const char* path;
    // Bit set: 1 root (drive or share), 2 directory with its separators, 4 name, 8 extension. 12 =
    // 4 + 8 turns "C:\a\b.txt" into "b.txt". The extension starts at the last dot of the last
    // component, so "x.tar.gz" with 6 = 2 + 4 keeps "x.tar", and the dot in "a.d" does not count.
    unsigned parts;
    const char* expected;
  } cases[] = {
      {"C:\\a\\b.txt", 12, "b.txt"},
      {"C:\\a\\b.txt", 3, "C:\\a\\"},
      {"C:\\a\\b.txt", 1, "C:"},
      {"C:\\a\\b.txt", 4, "b"},
      {"C:\\a\\b.txt", 8, ".txt"},
      {"C:\\a\\b.txt", 15, "C:\\a\\b.txt"},
      {"C:\\a.d\\b", 14, "\\a.d\\b"},
      {"dir/sub/x.tar.gz", 6, "dir/sub/x.tar"},
      {"name", 15, "name"},
      {"C:", 3, "C:"},
      {"\\\\srv\\share\\dir\\a.txt", 1, "\\\\srv\\share"},
      {"\\\\srv\\share\\dir\\a.txt", 2, "\\dir\\"},
      {"\\\\srv\\share\\dir\\a.txt", 7, "\\\\srv\\share\\dir\\a"},
      {"\\\\srv\\share", 1, "\\\\srv\\share"},
      {"\\\\srv\\share", 14, ""},
  };
  for (const Case& c : cases) {
    char out[kMaxPath + 1];
    EXPECT_TRUE(SplitPath(c.path, out, sizeof out, c.parts)) << c.path;
    EXPECT_STREQ(out, c.expected) << c.path << " parts " << c.parts;
  }
  // The old content shows that a refused path empties the buffer instead of leaving it alone.
  // "\\server" is refused because a network root needs a share as well.
  char out[8] = "junk";
  EXPECT_FALSE(SplitPath("\\\\server", out, sizeof out, 15));
  EXPECT_STREQ(out, "");
  EXPECT_EQ(SplitPath("\\\\server", 15), "");
  // Eight bytes hold seven characters and the NUL, exactly "C:\long". Cutting still counts as
  // success.
  EXPECT_TRUE(SplitPath("C:\\long\\name.txt", out, sizeof out, 15));
  EXPECT_STREQ(out, "C:\\long");  // cut to the buffer
}

TEST_F(Search, MakePathCreatesEveryLevel) {
  std::string deep = Path("x\\y\\z\\file.txt");
  EXPECT_FALSE(DirExists(Path("x").c_str()));
  EXPECT_TRUE(MakePath(deep.c_str()));
  EXPECT_TRUE(DirExists(Path("x\\y\\z").c_str()));
  EXPECT_FALSE(FileIsRegular(deep.c_str()));  // the name part is ignored
  EXPECT_TRUE(MakePath(deep.c_str()));        // already there
  WriteFile(Path("blocker"), "");
  // A file stands where a directory is needed, so the path cannot be built; the check below shows
  // that the file was not replaced.
  EXPECT_FALSE(MakePath(Path("blocker\\sub\\").c_str()));
  EXPECT_FALSE(DirExists(Path("blocker").c_str()));
}

TEST_F(Search, StatusRoundTripAndStreamlessForm) {
  std::string path = Path("s.txt");
  WriteFile(path, "abc");
  FileStatus st{};
  ASSERT_TRUE(FileGetStatus(path.c_str(), &st));
  EXPECT_EQ(st.size, 3u);
  EXPECT_EQ(st.attributes & kAttrDirectory, 0u);
  // An ordinary file is described by the absence of special bits; the "normal" bit is not
  // reported.
  EXPECT_EQ(st.attributes & kAttrNormal, 0u);
  FileStatus dirStatus{};
  ASSERT_TRUE(FileGetStatus((dir_ + "\\").c_str(), &dirStatus));  // trailing backslash
  EXPECT_TRUE(dirStatus.attributes & kAttrDirectory);

  FileStatus wanted = st;
  wanted.lastWriteTime = 132000000000000000ull;  // 2019-04-13
  wanted.lastAccessTime = wanted.lastWriteTime;
  wanted.attributes = kAttrReadOnly | kAttrArchive;
  ASSERT_TRUE(FileSetStatus(path.c_str(), wanted));
  FileStatus back{};
  ASSERT_TRUE(FileGetStatus(path.c_str(), &back));
  // Times count 100 ns steps, so dividing by 10000000 compares whole seconds and tolerates a file
  // system that stores times less finely.
  EXPECT_EQ(back.lastWriteTime / 10000000, wanted.lastWriteTime / 10000000);
  EXPECT_TRUE(back.attributes & kAttrReadOnly);
  // Applying again works although the file is now read-only.
  wanted.attributes = kAttrArchive;
  EXPECT_TRUE(FileSetStatus(path.c_str(), wanted));
  ASSERT_TRUE(FileGetStatus(path.c_str(), &back));
  EXPECT_FALSE(back.attributes & kAttrReadOnly);
  EXPECT_FALSE(FileGetStatus(Path("none").c_str(), &back));
}

TEST_F(Search, DiskInfoKindsAndBadDrives) {
  double total = 0, free = 0, bytes = 0;
  ASSERT_TRUE(DiskInfo(dir_.c_str(), nullptr, 1, &total));
  ASSERT_TRUE(DiskInfo(dir_.c_str(), nullptr, 0, &free));
  ASSERT_TRUE(DiskInfo(dir_.c_str(), nullptr, 2, &bytes));
  EXPECT_GT(total, 0.0);
  EXPECT_LE(free, total);
  EXPECT_GE(bytes, 512.0);
  double out = 0;
  EXPECT_FALSE(DiskInfo("1:", nullptr, 0, &out));
  EXPECT_EQ(out, -1.0);
  EXPECT_FALSE(DiskInfo("q:", nullptr, 0, &out));  // no drive Q here
  EXPECT_EQ(out, -1.0);
}

TEST_F(Search, TempNamesAreReservedAndDistinct) {
  char a[kMaxPath + 1], b[kMaxPath + 1];
  ASSERT_TRUE(TempFileName(dir_.c_str(), "abcdef", a, sizeof a));
  // The first call left a file behind under its name, and that is what makes the second call
  // settle on another one.
  ASSERT_TRUE(TempFileName(dir_.c_str(), "abcdef", b, sizeof b));
  EXPECT_STRNE(a, b);
  EXPECT_TRUE(FileIsRegular(a));
  EXPECT_TRUE(FileIsRegular(b));
  std::string name = SplitPath(a, kPartName | kPartExtension);
  // Three characters of the prefix are used: "abcdef" gives "abc".
  EXPECT_EQ(name.substr(0, 3), "abc");
  EXPECT_STRCASEEQ(name.substr(name.size() - 4).c_str(), ".tmp");
  EXPECT_FALSE(TempFileName(Path("nodir").c_str(), "x", a, sizeof a));
}

#ifndef _WIN32
// Drive letters, UNC roots and case map through TVSTD_DRIVES.
TEST_F(Search, DriveMapLettersSharesAndCase) {
  std::string native;
  // dir_ is in the layer's backslash form, while the map needs the host's own form on its
  // right-hand sides.
  ASSERT_TRUE(NativePath(dir_.c_str(), &native));
  // Entries are separated by semicolons and map a letter or a //server/share to a host directory.
  // D: and the share both lead to the scratch directory, so one file is reachable by three names.
  // "C=/" puts the host root under C:, which is why "/tmp/x" becomes "C:\tmp\x" below.
  std::string setting = "C=/;D=" + native + ";//Srv/Share=" + native;
  ASSERT_EQ(setenv("TVSTD_DRIVES", setting.c_str(), 1), 0);
  WriteFile("D:\\Mapped.TXT", "via d");
  EXPECT_TRUE(FileIsRegular(Path("Mapped.TXT").c_str()));
  EXPECT_EQ(FileRegularSize("d:/mapped.txt"), 5);  // either separator, any case
  EXPECT_EQ(FileRegularSize("\\\\srv\\SHARE\\MAPPED.txt"), 5);
  FileHandle h;
  // An unmapped letter and an unmapped share fail with different codes.
  EXPECT_FALSE(FileOpen("E:\\x.txt", kFileRead, &h));
  EXPECT_EQ(FileLastError(), kErrPathNotFound);
  EXPECT_FALSE(FileOpen("\\\\other\\share\\x.txt", kFileRead, &h));
  EXPECT_EQ(FileLastError(), kErrBadNetPath);
  EXPECT_TRUE(DriveRootExists('D'));
  EXPECT_FALSE(DriveRootExists('E'));
  double bytes = 0;
  EXPECT_TRUE(DiskInfo("d:", nullptr, 2, &bytes));  // lower case queries D
  EXPECT_EQ(bytes, 512.0);
  EXPECT_TRUE(DiskInfo("\\\\srv\\share", nullptr, 2, &bytes));
  char full[kMaxPath + 1];
  // "a\.." cancels out and "." is dropped. Neither a nor b exists in the scratch directory, so the
  // result comes from the text of the path.
  ASSERT_TRUE(FullPathName("D:\\a\\..\\b\\.\\c.txt", full, sizeof full));
  EXPECT_STREQ(full, "D:\\b\\c.txt");
  ASSERT_TRUE(FullPathName("/tmp/x", full, sizeof full));
  EXPECT_STREQ(full, "C:\\tmp\\x");
  // The variable belongs to the whole process and would otherwise redirect the paths of later
  // tests.
  unsetenv("TVSTD_DRIVES");
}
#endif

}  // namespace
}  // namespace tvstd::testing
