// PathIsLink looks at the path's last component itself: a link to a file, to a
// folder (with or without a trailing separator, which must not make it follow
// the link) or to nothing is a link; what a link points to, and whatever lies
// beyond a linked folder, is not. FileCreateNoLink never creates or empties
// through a link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support.h"

namespace tvstd {
namespace {

using Links = testing::ScratchTest;

TEST_F(Links, OnlyTheLastComponentItselfCounts) {
  WriteFile(Path("file"), "x");
  ASSERT_TRUE(DirCreate(Path("dir").c_str()));
  WriteFile(Path("dir\\inner"), "y");
  std::string native;
  ASSERT_TRUE(NativePath(dir_.c_str(), &native));
  const struct {
    const char* link;
    const char* target;
  } links[] = {{"to_file", "file"}, {"to_dir", "dir"}, {"dangling", "nothing"}};
  for (const auto& l : links)
    ASSERT_EQ(symlink((native + "/" + l.target).c_str(), (native + "/" + l.link).c_str()), 0);
  const struct {
    const char* name;
    bool link;
  } cases[] = {{"file", false},    {"dir", false},     {"dir\\", false},
               {"missing", false}, {"to_file", true},  {"to_dir", true},
               {"to_dir\\", true}, {"dangling", true}, {"to_dir\\inner", false}};
  for (const auto& c : cases) EXPECT_EQ(PathIsLink(Path(c.name).c_str()), c.link) << c.name;

  for (const char* name : {"to_file", "dangling"}) {
    FileHandle h = kNoFileHandle;
    EXPECT_FALSE(FileCreateNoLink(Path(name).c_str(), kFileWrite, &h)) << name;
    EXPECT_EQ(FileLastError(), kErrAccessDenied) << name;
  }
  EXPECT_EQ(FileRegularSize(Path("file").c_str()), 1);
  EXPECT_FALSE(FileIsRegular(Path("nothing").c_str()));
  FileHandle h = kNoFileHandle;
  ASSERT_TRUE(FileCreateNoLink(Path("file").c_str(), kFileWrite, &h));
  EXPECT_TRUE(FileClose(h));
  EXPECT_EQ(FileRegularSize(Path("file").c_str()), 0);
  for (const auto& l : links) unlink((native + "/" + l.link).c_str());
}

}  // namespace
}  // namespace tvstd
