// Names that differ only in case lead to the file that exists, as on the
// Windows file system, while the layer keeps folder listings instead of
// reading the folder for every new name: its own creations, renames and
// removals must leave the listings true.
#include <fcntl.h>
#include <unistd.h>

#include "fileio/os_posix.h"
#include "support.h"

namespace tvstd::testing {
namespace {

class FolderListings : public ScratchTest {
 protected:
  bool Opens(const std::string& name) {
    FileHandle h;
    if (!FileOpen(Path(name).c_str(), kFileRead, &h)) return false;
    FileClose(h);
    return true;
  }
  std::string NativeOf(const std::string& name) {
    std::string native;
    EXPECT_TRUE(NativePath(Path(name).c_str(), &native));
    return native;
  }
};

TEST_F(FolderListings, OwnCreationsRenamesAndRemovalsAreSeen) {
  // The first miss reads the folder; what follows changes it through the layer.
  EXPECT_FALSE(Opens("report.txt"));
  WriteFile(Path("Report.TXT"), "r");
  EXPECT_TRUE(Opens("report.txt"));
  // Creating another spelling opens the same file: no twin is made.
  WriteFile(Path("REPORT.txt"), "rr");
  EXPECT_EQ(FileRegularSize(Path("Report.TXT").c_str()), 2);
  EXPECT_EQ(NativeOf("report.TXT"), NativeOf("Report.TXT"));

  ASSERT_TRUE(FileRename(Path("rEpOrT.txt").c_str(), Path("Moved.txt").c_str()));
  EXPECT_FALSE(Opens("REPORT.TXT"));
  EXPECT_TRUE(Opens("moved.TXT"));

  ASSERT_TRUE(FileDelete(Path("MOVED.txt").c_str()));
  EXPECT_FALSE(Opens("moved.txt"));
  WriteFile(Path("moved.txt"), "new");
  EXPECT_TRUE(Opens("Moved.Txt"));

  ASSERT_TRUE(DirCreate(Path("Sub").c_str()));
  EXPECT_TRUE(DirExists(Path("SUB").c_str()));
  WriteFile(Path("sub\\Inner.txt"), "i");
  EXPECT_EQ(NativeOf("SUB\\INNER.TXT"), NativeOf("Sub\\Inner.txt"));
  ASSERT_TRUE(FileDelete(Path("sub\\inner.txt").c_str()));
  ASSERT_TRUE(DirRemove(Path("sub").c_str()));
  EXPECT_FALSE(DirExists(Path("Sub").c_str()));
}

TEST_F(FolderListings, TwinsAndNamesMadeByOthers) {
  // A folder holding two spellings: removing the one found first leads to
  // the other, not to nothing.
  std::string folder = NativeOf("");
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  for (const char* n : {"/Twin.txt", "/TWIN.txt"}) {
    const int fd = open((folder + n).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  const std::string first = NativeOf("twin.txt");
  ASSERT_TRUE(first == folder + "/Twin.txt" || first == folder + "/TWIN.txt");
  ASSERT_TRUE(FileDelete(Path(first.substr(folder.size() + 1)).c_str()));
  EXPECT_NE(NativeOf("twin.txt"), first);
  EXPECT_TRUE(Opens("twin.TXT"));

  // Another program's new entry changes the folder's change time, which is
  // seen on the next look (the pause puts the entry in a later tick of the
  // file system's clock than the folder's reading).
  EXPECT_FALSE(Opens("late.txt"));
  usleep(20000);
  const int fd = open((folder + "/LATE.TXT").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_TRUE(Opens("late.txt"));
}

}  // namespace
}  // namespace tvstd::testing
