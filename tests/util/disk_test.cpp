// Disk, path and temporary-file functions: the engine and the routines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "frame/routines.h"
#include "support/call_frame.h"
#include "tvstd/abi.h"
#include "util/disk.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tvstd {
namespace {

using tvstd::testing::CallFrame;
// Room for a whole path and its terminator.
constexpr uint32_t kCapacity = 299;

// A fresh work folder per test, named and reserved by the layer's own
// temporary-name call.
class WorkDir : public ::testing::Test {
 protected:
  void SetUp() override {
    FileLayerInit();
    std::string temp = TempPath();
    ASSERT_FALSE(temp.empty());
    char name[kMaxPath + 1];
    ASSERT_TRUE(TempFileName(temp.c_str(), "dsk", name, sizeof name));
    ASSERT_TRUE(FileDelete(name));
    dir_ = name;
    ASSERT_TRUE(DirCreate(dir_.c_str()));
  }
  void TearDown() override {
    DirRemove(dir_.c_str());
    FileLayerTerm();
  }
  std::string dir_;
};

class Disk : public WorkDir {
 protected:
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
    WorkDir::TearDown();
  }
  // A directory nobody may write into.
  bool MakeReadOnlyDir(const std::string& d) {
#ifdef _WIN32
    (void)d;
    return false;  // the read-only bit of a directory does not stop writers there
#else
    std::string native;
    return NativePath(d.c_str(), &native) && chmod(native.c_str(), 0555) == 0;
#endif
  }
};

TEST_F(Disk, RightsProbeWritesAndLeavesNothing) {
  EXPECT_EQ(DirectoryRights(dir_), 2);
  EXPECT_EQ(DirectoryRights(dir_ + "\\"), 2);
  EXPECT_FALSE(FileIsRegular((dir_ + kRightsProbeName).c_str()));
  FindRecord r{};
  EXPECT_FALSE(FileFindFirst((dir_ + "\\*.*").c_str(), &r, 0x37));  // still empty
  EXPECT_EQ(DirectoryRights("1:\\"), 0);
  EXPECT_EQ(DirectoryRights(""), 0);
  EXPECT_EQ(DirectoryRights(dir_ + "\\missing"), 0);

  CallFrame call(0, TV_R_SHORT, kCapacity);
  ASSERT_EQ(call.Str(dir_).Call(DIVERS_bDisqueValide), 1);
  EXPECT_EQ(call.Short(), 2);
  CallFrame bad(1, TV_R_SHORT, kCapacity);
  EXPECT_EQ(bad.Str(dir_).Call(DIVERS_bDisqueValide), 0);  // no such overload
}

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
  EXPECT_EQ(DiskTotalBytes("1:\\"), -1.0);
  EXPECT_EQ(DiskTotalBytes("Q:\\"), 0.0);  // a letter with no drive
  CallFrame call(0, TV_R_REAL, kCapacity);
  ASSERT_EQ(call.Str(dir_).Call(DIVERS_bTailleDisque), 1);
  EXPECT_EQ(call.Real(), DiskTotalBytes(dir_));
}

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
    CallFrame call(0, TV_R_STRING, kCapacity);
    ASSERT_EQ(call.Str(c.path).Int(c.parts).Call(DIVERS_bExtraitChemin), 1);
    EXPECT_EQ(call.String(), c.expected) << c.path << " " << c.parts;
  }
}

TEST_F(Disk, ShortPathWalksUpToTheRoot) {
  std::string longDir = dir_ + "\\Long Directory Name";
  ASSERT_TRUE(DirCreate(longDir.c_str()));
  FileHandle h;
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
  EXPECT_NE(shortFile, shortDir.substr(0, shortDir.size() - 1));
  EXPECT_EQ(ShortPath(dir_.substr(0, 3)), dir_.substr(0, 3));  // "C:\" stays
  EXPECT_EQ(ShortPath(dir_ + "\\none\\x"), "");
  EXPECT_EQ(ShortPath("\\\\srv\\share\\x"), "");
  CallFrame call(0, TV_R_STRING, kCapacity);
  ASSERT_EQ(call.Str(longDir).Call(DIVERS_bCheminCourt), 1);
  EXPECT_EQ(call.String() + "\\", shortDir);
}

TEST_F(Disk, TempPathAndTempFilesNeverLeftBehind) {
  std::string temp = TempPath();
  EXPECT_EQ(temp.back(), '\\');
  EXPECT_TRUE(DirExists(temp.c_str()));
  CallFrame path(0, TV_R_STRING, kCapacity);
  ASSERT_EQ(path.Call(FIC_bfRepTemp), 1);
  EXPECT_EQ(path.String(), temp);

  CallFrame first(0, TV_R_STRING, kCapacity), second(0, TV_R_STRING, kCapacity);
  ASSERT_EQ(first.Call(FIC_bfFicTemp), 1);
  ASSERT_EQ(second.Call(FIC_bfFicTemp), 1);
  std::string a = first.String(), b = second.String();
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  EXPECT_FALSE(FileIsRegular(a.c_str()));
  EXPECT_FALSE(FileIsRegular(b.c_str()));
  EXPECT_EQ(ExtractPath(a, 3), temp);

  CallFrame inDir(2, TV_R_STRING, kCapacity);
  ASSERT_EQ(inDir.Str("zz").Str(dir_).Call(FIC_bfFicTemp), 1);
  std::string c = inDir.String();
  EXPECT_EQ(ExtractPath(c, 3), dir_ + "\\");
  EXPECT_EQ(ExtractPath(c, 4).substr(0, 2), "zz");
  EXPECT_FALSE(FileIsRegular(c.c_str()));
  EXPECT_EQ(TempFileNameFor("x", dir_ + "\\missing"), "");
  CallFrame bad(3, TV_R_STRING, kCapacity);
  EXPECT_EQ(bad.Call(FIC_bfFicTemp), 0);
}

// fRepDroit and fTailleDisque take their path as a byte string: its length is
// the size the host gives, whatever follows it in memory.
TEST_F(Disk, BytePathsEndAtTheGivenSize) {
  const std::string beyond = "\\no such directory";
  CallFrame rights(0, TV_R_SHORT, kCapacity);
  ASSERT_EQ(
      rights.Bytes(dir_ + beyond, static_cast<uint16_t>(dir_.size())).Call(DIVERS_bDisqueValide),
      1);
  EXPECT_EQ(rights.Short(), 2);
  // A size that counts the terminator reads the same path.
  CallFrame counted(0, TV_R_SHORT, kCapacity);
  ASSERT_EQ(counted.Bytes(dir_, static_cast<uint16_t>(dir_.size() + 1)).Call(DIVERS_bDisqueValide),
            1);
  EXPECT_EQ(counted.Short(), 2);

  // An empty path is the current drive, although "1:" follows it.
  CallFrame size(0, TV_R_REAL, kCapacity);
  ASSERT_EQ(size.Bytes("1:", 0).Call(DIVERS_bTailleDisque), 1);
  EXPECT_GT(size.Real(), 0.0);
  CallFrame badDrive(0, TV_R_REAL, kCapacity);
  ASSERT_EQ(badDrive.Bytes("1:" + dir_, 2).Call(DIVERS_bTailleDisque), 1);
  EXPECT_EQ(badDrive.Real(), -1.0);
}

// A path that is nothing but a separator keeps it: the root of the current
// drive, with nothing searched.
TEST(ShortPathEdges, BareSeparator) {
  EXPECT_EQ(ShortPath("\\"), "\\");
  EXPECT_EQ(ShortPath("/"), "\\");
  EXPECT_EQ(ShortPath(""), "");
}

}  // namespace
}  // namespace tvstd
