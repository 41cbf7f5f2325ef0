// Hidden and system attributes on a POSIX file system: kept in the
// user.DOSATTRIB extended attribute in the form SMB servers read, read back by
// attribute queries, status and searches, and read from the binary records
// such servers write. The files live in a folder beside the test (the build
// folder's file system); the tests skip where it has no user attributes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fileio/fileio.h"

namespace tvstd::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kName[] = "user.DOSATTRIB";

class DosAttributes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FileLayerInit());
    native_ = (fs::current_path() / "dosattr-XXXXXX").string();
    ASSERT_NE(mkdtemp(native_.data()), nullptr);
    const std::string probe = native_ + "/probe";
    {
      FILE* f = std::fopen(probe.c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fclose(f);
    }
    const bool supported = setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    std::remove(probe.c_str());
    if (!supported) GTEST_SKIP() << "no user extended attributes on " << native_;
    ASSERT_TRUE(LayerPath(native_.c_str(), &dir_)) << native_;
  }
  void TearDown() override {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(native_, ec))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(native_, ec);
    FileLayerTerm();
  }

  std::string Layer(const char* name) const { return dir_ + "\\" + name; }
  std::string Native(const char* name) const { return native_ + "/" + name; }

  void MakeFile(const char* name) {
    FileHandle h;
    ASSERT_TRUE(FileCreate(Layer(name).c_str(), kFileWrite, &h));
    FileClose(h);
  }

  // The record's bytes, empty when there is none.
  std::string Record(const char* name) const {
    char buffer[256];
    const ssize_t n = getxattr(Native(name).c_str(), kName, buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
  }

  uint32_t Attributes(const char* name) const {
    uint32_t a = 0;
    EXPECT_TRUE(FileGetAttributes(Layer(name).c_str(), &a));
    return a;
  }

  std::set<std::string> Found(uint16_t mask) const {
    std::set<std::string> names;
    FindRecord r{};
    if (FileFindFirst(Layer("*.*").c_str(), &r, mask)) {
      do names.insert(r.name);
      while (FileFindNext(&r));
    }
    FileFindClose(&r);
    return names;
  }

  std::string native_, dir_;
};

TEST_F(DosAttributes, HiddenAndSystemAreKeptAndReadBackEverywhere) {
  MakeFile("plain.txt");
  MakeFile("hidden.txt");
  MakeFile("system.txt");
  MakeFile("both.txt");
  ASSERT_TRUE(FileSetAttributes(Layer("hidden.txt").c_str(), kAttrHidden | kAttrArchive));
  ASSERT_TRUE(FileSetAttributes(Layer("system.txt").c_str(), kAttrSystem));
  ASSERT_TRUE(FileSetAttributes(Layer("both.txt").c_str(), kAttrHidden | kAttrSystem));
  // The plain form: "0x", hexadecimal, a terminating NUL.
  EXPECT_EQ(Record("hidden.txt"), std::string("0x22", 5));
  EXPECT_EQ(Record("system.txt"), std::string("0x4", 4));
  EXPECT_EQ(Record("plain.txt"), "");  // never needed one

  EXPECT_EQ(Attributes("hidden.txt"), kAttrHidden | kAttrArchive);
  EXPECT_EQ(Attributes("system.txt"), kAttrSystem | kAttrArchive);
  EXPECT_EQ(Attributes("both.txt"), kAttrHidden | kAttrSystem | kAttrArchive);
  FileStatus status{};
  ASSERT_TRUE(FileGetStatus(Layer("both.txt").c_str(), &status));
  EXPECT_EQ(status.attributes & (kAttrHidden | kAttrSystem), kAttrHidden | kAttrSystem);

  using Set = std::set<std::string>;
  EXPECT_EQ(Found(0x20), Set({"plain.txt"}));
  EXPECT_EQ(Found(0x22), Set({"plain.txt", "hidden.txt"}));
  EXPECT_EQ(Found(0x24), Set({"plain.txt", "system.txt"}));
  EXPECT_EQ(Found(0x27), Set({"plain.txt", "hidden.txt", "system.txt", "both.txt"}));
  FindRecord r{};
  ASSERT_TRUE(FileFindFirst(Layer("both.txt").c_str(), &r, 0x27));
  EXPECT_EQ(r.attributes, kAttrHidden | kAttrSystem | kAttrArchive);
  FileFindClose(&r);

  // Cleared again: the record stays, saying so.
  ASSERT_TRUE(FileSetAttributes(Layer("hidden.txt").c_str(), 0));
  EXPECT_EQ(Attributes("hidden.txt"), kAttrArchive);
  EXPECT_EQ(Record("hidden.txt"), std::string("0x0", 4));
}

TEST_F(DosAttributes, ReadOnlyGoesWithTheRecordBothWays) {
  MakeFile("locked.txt");
  ASSERT_TRUE(FileSetAttributes(Layer("locked.txt").c_str(), kAttrReadOnly | kAttrHidden));
  EXPECT_EQ(Attributes("locked.txt"), kAttrReadOnly | kAttrHidden | kAttrArchive);
  EXPECT_EQ(Record("locked.txt"), std::string("0x3", 4));
  struct stat st {};
  ASSERT_EQ(stat(Native("locked.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & S_IWUSR, 0u);
  // A read-only file's record can still be changed by the layer.
  ASSERT_TRUE(FileSetAttributes(Layer("locked.txt").c_str(), kAttrReadOnly | kAttrSystem));
  EXPECT_EQ(Attributes("locked.txt"), kAttrReadOnly | kAttrSystem | kAttrArchive);
  ASSERT_TRUE(FileSetAttributes(Layer("locked.txt").c_str(), kAttrArchive));
  EXPECT_EQ(Attributes("locked.txt"), kAttrArchive);
  ASSERT_TRUE(DirCreate(Layer("folder").c_str()));
  ASSERT_TRUE(FileSetAttributes(Layer("folder").c_str(), kAttrHidden));
  EXPECT_EQ(Attributes("folder"), kAttrDirectory | kAttrHidden);
  EXPECT_EQ(Record("folder"), std::string("0x12", 5));
}

TEST_F(DosAttributes, RecordsOtherWritersLeaveAreRead) {
  auto le16 = [](uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
  auto le32 = [&](uint32_t v) { return le16(uint16_t(v)) + le16(uint16_t(v >> 16)); };
  const std::string zero8(8, '\0');
  struct Case {
    const char* what;
    std::string record;
    uint32_t kept;  // hidden and system bits read
  };
  const Case cases[] = {
      {"text with NUL", std::string("0x2", 4), kAttrHidden},
      {"text without NUL", "0x6", kAttrHidden | kAttrSystem},
      {"upper-case hex", std::string("0X26", 5), kAttrHidden | kAttrSystem},
      {"version 3",
       std::string("0x4\0", 4) + le16(3) + le32(3) + le32(1) + le32(0x22) + le32(0) + zero8 +
           zero8 + zero8 + zero8,
       kAttrHidden},
      {"version 3, attribute field not valid: the text counts",
       std::string("0x4\0", 4) + le16(3) + le32(3) + le32(0) + le32(0x22) + le32(0) + zero8 +
           zero8 + zero8 + zero8,
       kAttrSystem},
      {"version 4",
       std::string("\0\0", 2) + le16(4) + le32(4) + le32(1) + le32(0x06) + zero8 + zero8,
       kAttrHidden | kAttrSystem},
      {"version 5", std::string("\0\0", 2) + le16(5) + le32(5) + le32(1) + le32(0x04) + zero8,
       kAttrSystem},
      {"version 1", std::string("\0\0", 2) + le16(1) + le32(1) + le32(0x02) + le32(0) + zero8,
       kAttrHidden},
      {"unknown version", std::string("\0\0", 2) + le16(9) + le32(9) + le32(1) + le32(0x02), 0},
      {"not a record", "hidden", 0},
      {"cut short", std::string("\0\0", 2) + le16(4) + le32(4) + le32(1), 0},
  };
  MakeFile("f.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(setxattr(Native("f.txt").c_str(), kName, c.record.data(), c.record.size(), 0), 0);
    EXPECT_EQ(Attributes("f.txt") & (kAttrHidden | kAttrSystem), c.kept);
  }
}

}  // namespace
}  // namespace tvstd::testing
