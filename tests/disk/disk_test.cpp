// Disk, path and temporary-file functions: the engine and the routines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "frame/routines.h"
#include "tvstd/abi.h"
#include "util/disk.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tvstd {
namespace {

// Calls a routine with string or 16-bit arguments and reads its result.
struct Call {
  // Text and Number only store copies here. The addresses handed to the routine are taken in Run,
  // after the last argument has been added.
  std::vector<std::string> strings;
  std::vector<int32_t> numbers;
  // Slot 0 of values, types and sizes is a filler, so that argument i sits at index i and the
  // first argument is number 1.
  std::vector<tv_addr_t> values{0};
  std::vector<uint8_t> types{0};
  std::vector<uint16_t> sizes{0};
  // One byte more than the capacity Run announces, which leaves room for a terminator after a full
  // result of 299 characters.
  char result[300] = {};
  TvCallContext ctx{};

  // Adds a string argument. The size leaves out the terminator, although the address passed later
  // points at terminated text.
  Call& Text(const std::string& s) {
    strings.reserve(8);
    strings.push_back(s);
    types.push_back(0x08);
    sizes.push_back(static_cast<uint16_t>(s.size()));
    return *this;
  }
  // Adds a number declared as two bytes while four are stored. On a little-endian machine the
  // address of the int32_t is also that of its low half, so the routine reads the right value.
  Call& Number(int32_t n) {
    numbers.reserve(8);
    numbers.push_back(n);
    types.push_back(0x02);
    sizes.push_back(2);
    return *this;
  }
  // Builds the context and calls the routine. The type list keeps the order of the arguments, and
  // s and n walk through the strings and numbers separately: Text then Number gives types 0, 8, 2
  // and takes strings[0], then numbers[0]. Values are appended and not cleared, so use a new Call
  // for each routine call.
  int Run(int(TVSTD_CALL* routine)(TvCallContext*), uint8_t resultType, int overload = 0) {
    size_t s = 0, n = 0;
    for (size_t i = 1; i < types.size(); ++i)
      values.push_back(types[i] == 0x08 ? reinterpret_cast<tv_addr_t>(strings[s++].c_str())
                                        : reinterpret_cast<tv_addr_t>(&numbers[n++]));
    ctx.overload = static_cast<int16_t>(overload);
    // The filler in slot 0 is not an argument and is not counted.
    ctx.argCount = static_cast<int16_t>(types.size() - 1);
    ctx.argValues = reinterpret_cast<tv_addr_t>(values.data());
    ctx.argTypes = reinterpret_cast<tv_addr_t>(types.data());
    ctx.argSizes = reinterpret_cast<tv_addr_t>(sizes.data());
    ctx.resultType = resultType;
    ctx.resultBuffer = reinterpret_cast<tv_addr_t>(result);
    ctx.resultCapacity = sizeof result - 1;
    return routine(&ctx);
  }
  // Takes the length the routine reported instead of looking for a terminator, so a wrong length
  // shows up in the comparison.
  std::string String() const { return std::string(result, ctx.resultLength); }
  // Copied out with memcpy because result is a plain char array, which need not be aligned for a
  // wider type.
  int16_t Short() const {
    int16_t v;
    std::memcpy(&v, result, sizeof v);
    return v;
  }
  double Real() const {
    double v;
    std::memcpy(&v, result, sizeof v);
    return v;
  }
};

// Gives each test an empty directory of its own under the temporary path, in dir_ and without a
// trailing separator.
class Disk : public ::testing::Test {
 protected:
  void SetUp() override {
    FileLayerInit();
    std::string temp = TempPath();
    ASSERT_FALSE(temp.empty());
    char name[kMaxPath + 1];
    ASSERT_TRUE(TempFileName(temp.c_str(), "dsk", name, sizeof name));
    // TempFileName reserves the name by creating a file, which has to go before a directory can
    // take the same name.
    ASSERT_TRUE(FileDelete(name));
    dir_ = name;
    ASSERT_TRUE(DirCreate(dir_.c_str()));
  }
  void TearDown() override {
    for (const char* sub : {"\\ro\\sub", "\\ro", "\\empty", "\\Long Directory Name", "\\w"}) {
      std::string d = dir_ + sub;
      FileSetAttributes(d.c_str(), 0);
#ifndef _WIN32
      std::string native;
      if (NativePath(d.c_str(), &native)) chmod(native.c_str(), 0755);
#endif
      DirRemove(d.c_str());
    }
    FileDelete((dir_ + "\\Long Directory Name.txt").c_str());
    DirRemove(dir_.c_str());
    // The layer is closed last, because the removals above still go through it.
    FileLayerTerm();
  }
  // A directory nobody may write into.
  bool MakeReadOnlyDir(const std::string& d) {
#ifdef _WIN32
    (void)d;
    return false;  // the read-only bit of a directory does not stop writers there
#else
    // chmod needs the path in the system's own form, not the drive and backslash form the tests
    // use. False makes the caller skip its test.
    std::string native;
    return NativePath(d.c_str(), &native) && chmod(native.c_str(), 0555) == 0;
#endif
  }
  std::string dir_;
};

// A right of 2 means a file could be written. It is found by really writing a probe file, so the
// test also checks that the probe is gone afterwards. A bad drive, an empty path and a missing
// directory all give 0.
TEST_F(Disk, RightsProbeWritesAndLeavesNothing) {
  EXPECT_EQ(DirectoryRights(dir_), 2);
  EXPECT_EQ(DirectoryRights(dir_ + "\\"), 2);
  EXPECT_FALSE(FileIsRegular((dir_ + kRightsProbeName).c_str()));
  FindRecord r{};
  EXPECT_FALSE(FileFindFirst((dir_ + "\\*.*").c_str(), &r, 0x37));  // still empty
  EXPECT_EQ(DirectoryRights("1:\\"), 0);
  EXPECT_EQ(DirectoryRights(""), 0);
  EXPECT_EQ(DirectoryRights(dir_ + "\\missing"), 0);

  Call call;
  ASSERT_EQ(call.Text(dir_).Run(DIVERS_bDisqueValide, TV_R_SHORT), 1);
  EXPECT_EQ(call.Short(), 2);
  Call bad;
  EXPECT_EQ(bad.Text(dir_).Run(DIVERS_bDisqueValide, TV_R_SHORT, 1), 0);  // no such overload
}

// Without write access the answer depends on the content: a directory with an entry in it gives 1,
// an empty one 0.
TEST_F(Disk, RightsOfUnwritableDirectories) {
  std::string ro = dir_ + "\\ro", empty = dir_ + "\\empty";
  ASSERT_TRUE(DirCreate(ro.c_str()));
  ASSERT_TRUE(DirCreate((ro + "\\sub").c_str()));
  ASSERT_TRUE(DirCreate(empty.c_str()));
  if (!MakeReadOnlyDir(ro) || !MakeReadOnlyDir(empty))
    GTEST_SKIP() << "no unwritable directories here";
  EXPECT_EQ(DirectoryRights(ro), 1);     // holds a subdirectory
  EXPECT_EQ(DirectoryRights(empty), 0);  // nothing to read, and no drive root
}

TEST_F(Disk, DiskSize) {
  EXPECT_GT(DiskTotalBytes(dir_), 0.0);
  // The two failures differ: -1 for something that is not a drive letter, 0 for a letter that has
  // no drive.
  EXPECT_EQ(DiskTotalBytes("1:\\"), -1.0);
  EXPECT_EQ(DiskTotalBytes("Q:\\"), 0.0);  // a letter with no drive
  Call call;
  ASSERT_EQ(call.Text(dir_).Run(DIVERS_bTailleDisque, TV_R_REAL), 1);
  EXPECT_EQ(call.Real(), DiskTotalBytes(dir_));
}

// The parts are bits that add up: 1 is the drive or share, 2 the directory, 4 the name and 8 the
// extension. So 12 gives "b.txt" and 3 gives "C:\a\". A server without a share has no parts, and
// even 15 gives an empty string.
TEST(ExtractPath, PartsThroughTheRoutine) {
  struct Case {
    const char* path;
    int parts;
    const char* expected;
  } cases[] = {
      {"C:\\a\\b.txt", 12, "b.txt"},
      {"C:\\a\\b.txt", 3, "C:\\a\\"},
      {"\\\\srv\\share\\d\\f.x", 1, "\\\\srv\\share"},
      {"\\\\srv", 15, ""},
  };
  for (const Case& c : cases) {
    Call call;
    ASSERT_EQ(call.Text(c.path).Number(c.parts).Run(DIVERS_bExtraitChemin, TV_R_STRING), 1);
    EXPECT_EQ(call.String(), c.expected) << c.path << " " << c.parts;
  }
}

// The short form keeps the drive and a trailing separator. Each element has to exist, so a missing
// one gives an empty result, and so does a network path.
TEST_F(Disk, ShortPathWalksUpToTheRoot) {
  std::string longDir = dir_ + "\\Long Directory Name";
  ASSERT_TRUE(DirCreate(longDir.c_str()));
  FileHandle h;
  // This file shares its long beginning with the directory, so the two short names must be told
  // apart further on.
  ASSERT_TRUE(FileCreate((dir_ + "\\Long Directory Name.txt").c_str(), kFileWrite, &h));
  FileClose(h);
  std::string shortDir = ShortPath(longDir + "\\");
  ASSERT_FALSE(shortDir.empty());
  EXPECT_EQ(shortDir.back(), '\\');
  EXPECT_EQ(shortDir.substr(0, 2), dir_.substr(0, 2));
  // The short form names the same directory.
  EXPECT_TRUE(DirExists(shortDir.c_str())) << shortDir;
  std::string shortFile = ShortPath(dir_ + "\\Long Directory Name.txt");
  EXPECT_TRUE(FileIsRegular(shortFile.c_str())) << shortFile;
  // The trailing separator is cut off first, otherwise the two would differ for that reason alone.
  EXPECT_NE(shortFile, shortDir.substr(0, shortDir.size() - 1));
  EXPECT_EQ(ShortPath(dir_.substr(0, 3)), dir_.substr(0, 3));  // "C:\" stays
  EXPECT_EQ(ShortPath(dir_ + "\\none\\x"), "");
  EXPECT_EQ(ShortPath("\\\\srv\\share\\x"), "");
  Call call;
  ASSERT_EQ(call.Text(longDir).Run(DIVERS_bCheminCourt, TV_R_STRING), 1);
  // This call got the path without its trailing separator and gives none back, so one is added
  // before comparing.
  EXPECT_EQ(call.String() + "\\", shortDir);
}

TEST_F(Disk, TempPathAndTempFilesNeverLeftBehind) {
  std::string temp = TempPath();
  EXPECT_EQ(temp.back(), '\\');
  EXPECT_TRUE(DirExists(temp.c_str()));
  Call path;
  ASSERT_EQ(path.Run(FIC_bfRepTemp, TV_R_STRING), 1);
  EXPECT_EQ(path.String(), temp);

  // Two calls in a row must give different names even though neither leaves a file, so a check for
  // existing files is not enough to keep them apart.
  Call first, second;
  ASSERT_EQ(first.Run(FIC_bfFicTemp, TV_R_STRING, 0), 1);
  ASSERT_EQ(second.Run(FIC_bfFicTemp, TV_R_STRING, 0), 1);
  std::string a = first.String(), b = second.String();
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  EXPECT_FALSE(FileIsRegular(a.c_str()));
  EXPECT_FALSE(FileIsRegular(b.c_str()));
  EXPECT_EQ(ExtractPath(a, 3), temp);

  Call inDir;
  // Overload 2 takes the prefix first and then the directory.
  ASSERT_EQ(inDir.Text("zz").Text(dir_).Run(FIC_bfFicTemp, TV_R_STRING, 2), 1);
  std::string c = inDir.String();
  EXPECT_EQ(ExtractPath(c, 3), dir_ + "\\");
  EXPECT_EQ(ExtractPath(c, 4).substr(0, 2), "zz");
  EXPECT_FALSE(FileIsRegular(c.c_str()));
  // A directory that does not exist gives an empty name.
  EXPECT_EQ(TempFileNameFor("x", dir_ + "\\missing"), "");
  Call bad;
  EXPECT_EQ(bad.Run(FIC_bfFicTemp, TV_R_STRING, 3), 0);
}

}  // namespace
}  // namespace tvstd
