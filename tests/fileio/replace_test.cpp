// FileReplace puts a finished temporary in place: it renames, replacing a
// file already at the new name (which FileRename refuses), and the names it
// leaves are the ones the next look-ups find, whatever their case.
#include "support.h"

namespace tvstd::testing {
namespace {

class Replace : public ScratchTest {
 protected:
  std::string Read(const std::string& name) {
    FileHandle h;
    if (!FileOpen(Path(name).c_str(), kFileRead, &h)) return "<none>";
    char buf[64] = {};
    uint32_t got = 0;
    FileRead(h, buf, sizeof buf - 1, &got);
    FileClose(h);
    return std::string(buf, got);
  }
};

TEST_F(Replace, RenamesAndReplacesWhereRenameRefuses) {
  WriteFile(Path("t1"), "first");
  ASSERT_TRUE(FileReplace(Path("t1").c_str(), Path("Out.txt").c_str()));
  EXPECT_EQ(Read("out.TXT"), "first");
  EXPECT_EQ(Read("t1"), "<none>");

  WriteFile(Path("t2"), "second");
  EXPECT_FALSE(FileRename(Path("t2").c_str(), Path("Out.txt").c_str()));
  // Another spelling of the name replaces the file there, as on Windows.
  ASSERT_TRUE(FileReplace(Path("t2").c_str(), Path("OUT.txt").c_str()));
  EXPECT_EQ(Read("Out.txt"), "second");
  EXPECT_EQ(Read("t2"), "<none>");

  // A folder of many entries put in place one by one: each is found at once.
  for (int i = 0; i < 50; ++i) {
    const std::string n = std::to_string(i);
    WriteFile(Path("tmp"), n);
    ASSERT_TRUE(FileReplace(Path("tmp").c_str(), Path("F" + n + ".txt").c_str()));
    ASSERT_EQ(Read("f" + n + ".TXT"), n);
  }
  EXPECT_FALSE(FileReplace(Path("missing").c_str(), Path("x").c_str()));
  EXPECT_EQ(FileLastError(), kErrFileNotFound);
}

}  // namespace
}  // namespace tvstd::testing
