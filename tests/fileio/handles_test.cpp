// Handle table, last error and the handle-level operations.
#include <cstring>
#include <vector>

#include "support.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace tvstd::testing {
namespace {

class Handles : public ScratchTest {};

// Numbering starts at 2. Closing b leaves a gap at 3, which the next open fills instead of taking
// 5. The exact numbers also require that earlier tests have closed all their handles.
TEST_F(Handles, GivenOutInOrderAndReleasedHandleComesBackFirst) {
  std::string path = Path("a.bin");
  WriteFile(path, "x");  // uses and gives back handle 2
  FileHandle a, b, c, d;
  ASSERT_TRUE(FileOpen(path.c_str(), kFileRead | kFileShareAll, &a));
  ASSERT_TRUE(FileOpen(path.c_str(), kFileRead | kFileShareAll, &b));
  ASSERT_TRUE(FileOpen(path.c_str(), kFileRead | kFileShareAll, &c));
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(c, 4);
  ASSERT_TRUE(FileClose(b));
  ASSERT_TRUE(FileOpen(path.c_str(), kFileRead | kFileShareAll, &d));
  EXPECT_EQ(d, 3);
  for (FileHandle h : {a, c, d}) EXPECT_TRUE(FileClose(h));
}

TEST_F(Handles, CloseOfInvalidHandleFailsAndLeavesLastError) {
  FileHandle h;
  // This failed open puts a known error in place, so the loop can tell that a refused close leaves
  // it alone.
  ASSERT_FALSE(FileOpen(Path("missing").c_str(), kFileRead, &h));
  ASSERT_EQ(FileLastError(), kErrFileNotFound);
  // 0 and 1 lie below the first handle, 1026 lies just above the last, and 7 is in range but not
  // open.
  for (FileHandle bad : {FileHandle{0}, FileHandle{1}, FileHandle{1026}, FileHandle{7}}) {
    EXPECT_FALSE(FileClose(bad)) << bad;
    EXPECT_EQ(FileLastError(), kErrFileNotFound) << bad;
  }
  std::string path = Path("a.bin");
  WriteFile(path, "x");
  ASSERT_TRUE(FileOpen(path.c_str(), kFileRead, &h));
  ASSERT_TRUE(FileClose(h));
  EXPECT_FALSE(FileClose(h));  // already free
}

TEST_F(Handles, TableHolds1024AndThe1025thOpenFails) {
#ifndef _WIN32
  // Each open file needs a descriptor beside those the process already holds, so the soft limit is
  // raised to 4096 or to the hard limit if that is lower. Below 1100 the system could run out
  // before the handle table does.
  rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  rlimit raised = limit;
  raised.rlim_cur = limit.rlim_max < 4096 ? limit.rlim_max : 4096;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);
  if (raised.rlim_cur < 1100) GTEST_SKIP() << "descriptor limit too low";
#endif
  std::string path = Path("many.bin");
  WriteFile(path, "x");
  std::vector<FileHandle> open;
  FileHandle h;
  for (int i = 0; i < 1024; ++i) {
    ASSERT_TRUE(FileOpen(path.c_str(), kFileRead | kFileShareAll, &h)) << i;
    open.push_back(h);
  }
  // 1024 handles counted from 2 end at 1025.
  EXPECT_EQ(open.back(), kLastFileHandle);
  // The full table must be noticed before the system is asked. A nonzero error left here and still
  // present after the failed open shows that.
  ASSERT_FALSE(FileSeek(open[0], -1, 0));  // leaves a system error behind
  uint32_t before = FileLastError();
  ASSERT_NE(before, 0u);
  EXPECT_FALSE(FileOpen(path.c_str(), kFileRead | kFileShareAll, &h));
  EXPECT_EQ(h, kNoFileHandle);
  EXPECT_EQ(FileLastError(), before);  // no system call was made
  for (FileHandle x : open) ASSERT_TRUE(FileClose(x));
#ifndef _WIN32
  // The limit belongs to the whole process, so the old one is put back for later tests, after the
  // files are closed.
  setrlimit(RLIMIT_NOFILE, &limit);
#endif
}

// A successful call resets the error to 0, and a missing directory is told apart from a missing
// file. Calls refused by an argument check leave the previous error standing.
TEST_F(Handles, LastErrorFollowsEachCall) {
  FileHandle h;
  EXPECT_FALSE(FileOpen(Path("none.txt").c_str(), kFileRead, &h));
  EXPECT_EQ(FileLastError(), kErrFileNotFound);
  EXPECT_FALSE(FileOpen(Path("nodir\\none.txt").c_str(), kFileRead, &h));
  EXPECT_EQ(FileLastError(), kErrPathNotFound);
  EXPECT_FALSE(FileCreate(Path("nodir\\new.txt").c_str(), kFileWrite, &h));
  EXPECT_EQ(FileLastError(), kErrPathNotFound);
  std::string path = Path("a.txt");
  ASSERT_TRUE(FileCreate(path.c_str(), kFileRead | kFileWrite, &h));
  EXPECT_EQ(FileLastError(), 0u);
  EXPECT_TRUE(FileClose(h));
  // A bad origin is an argument check: no system call, error unchanged.
  FileHandle g;
  ASSERT_TRUE(FileCreate(Path("b.txt").c_str(), kFileWrite, &g));
  // Sets a nonzero error first; otherwise the unchanged value after the bad seek could not be told
  // from a reset to 0.
  ASSERT_FALSE(FileOpen(Path("none.txt").c_str(), kFileRead, &h));
  EXPECT_FALSE(FileSeek(g, 0, 3));
  EXPECT_EQ(FileLastError(), kErrFileNotFound);
  uint32_t position = 99;
  EXPECT_TRUE(FileSeek(g, 0, 2, &position));
  EXPECT_EQ(position, 0u);
  EXPECT_EQ(FileLastError(), 0u);
  // Reading a write-only handle is refused by the system.
  char byte;
  EXPECT_FALSE(FileRead(g, &byte, 1));
  EXPECT_EQ(FileLastError(), kErrAccessDenied);
  EXPECT_TRUE(FileClose(g));
}

// Without an out-count the caller cannot learn of a short read, so fewer bytes than asked is a
// failure. With one, the same read succeeds and reports 10, and at the end of the file it reports
// 0.
TEST_F(Handles, ReadAtEndWithAndWithoutCount) {
  std::string path = Path("ten.bin");
  WriteFile(path, "0123456789");
  FileHandle h;
  ASSERT_TRUE(FileOpen(path.c_str(), kFileRead, &h));
  char buffer[32] = {};
  EXPECT_FALSE(FileRead(h, buffer, 20));  // short without an out-count
  ASSERT_TRUE(FileSeek(h, 0, 0));
  uint32_t read = 0;
  EXPECT_TRUE(FileRead(h, buffer, 20, &read));
  EXPECT_EQ(read, 10u);
  EXPECT_EQ(std::string(buffer, read), "0123456789");
  EXPECT_TRUE(FileRead(h, buffer, 20, &read));  // at the end: success, nothing
  EXPECT_EQ(read, 0u);
  // Six of the ten bytes remain after offset 4, so a read of six is complete and succeeds without
  // a count.
  ASSERT_TRUE(FileSeek(h, 4, 0));
  EXPECT_TRUE(FileRead(h, buffer, 6));  // exactly what is left
  EXPECT_EQ(std::string(buffer, 6), "456789");
  EXPECT_TRUE(FileClose(h));
}

TEST_F(Handles, WriteSeekTruncateAndSize) {
  FileHandle h;
  std::string path = Path("w.bin");
  ASSERT_TRUE(FileCreate(path.c_str(), kFileRead | kFileWrite, &h));
  EXPECT_TRUE(FileWrite(h, "", 0));
  ASSERT_TRUE(FileWrite(h, "abcdefgh", 8));
  uint32_t size = 0, position = 0;
  ASSERT_TRUE(FileGetSize(h, &size));
  EXPECT_EQ(size, 8u);
  // Origin 1 counts from the current position: 8 - 3 = 5. Origin 0 counts from the start, where a
  // negative offset is refused.
  EXPECT_TRUE(FileSeek(h, -3, 1, &position));
  EXPECT_EQ(position, 5u);
  EXPECT_FALSE(FileSeek(h, -1, 0, &position));  // before the start
  EXPECT_NE(FileLastError(), 0u);
  ASSERT_TRUE(FileTruncate(h, 3));
  ASSERT_TRUE(FileGetSize(h, &size));
  EXPECT_EQ(size, 3u);
  EXPECT_TRUE(FileFlush(h));
  ASSERT_TRUE(FileClose(h));
  EXPECT_EQ(FileRegularSize(path.c_str()), 3);
  // Anything but a regular file gives -1, which keeps a directory apart from an empty file with
  // size 0.
  EXPECT_EQ(FileRegularSize(dir_.c_str()), -1);
  EXPECT_TRUE(FileIsRegular(path.c_str()));
  EXPECT_FALSE(FileIsRegular(dir_.c_str()));
  // Creating again truncates.
  ASSERT_TRUE(FileCreate(path.c_str(), kFileWrite, &h));
  ASSERT_TRUE(FileClose(h));
  EXPECT_EQ(FileRegularSize(path.c_str()), 0);
}

TEST_F(Handles, SetTimePacksAsDosTime) {
  std::string path = Path("t.bin");
  WriteFile(path, "x");
  FileHandle h;
  ASSERT_TRUE(FileOpen(path.c_str(), kFileRead | kFileWrite, &h));
  LocalDateTime before{};
  ASSERT_TRUE(FileGetTime(h, &before));
  // 0xFFFF as year leaves the date alone and as hour leaves the time alone; with both, the call
  // succeeds and changes nothing.
  EXPECT_TRUE(FileSetTime(h, LocalDateTime{0xFFFF, 1, 1, 0xFFFF, 0, 0}));
  LocalDateTime same{};
  ASSERT_TRUE(FileGetTime(h, &same));
  EXPECT_EQ(std::memcmp(&same, &before, sizeof same), 0);

  // DOS time stores seconds in steps of two: 59 / 2 = 29, read back as 58. In the same way the 1
  // set further down reads back as 0.
  ASSERT_TRUE(FileSetTime(h, LocalDateTime{2021, 3, 14, 15, 9, 59}));
  LocalDateTime t{};
  ASSERT_TRUE(FileGetTime(h, &t));
  EXPECT_EQ(t.year, 2021);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 14);
  EXPECT_EQ(t.hour, 15);
  EXPECT_EQ(t.minute, 9);
  EXPECT_EQ(t.second, 58);

  // Only the time: the date stays.
  ASSERT_TRUE(FileSetTime(h, LocalDateTime{0xFFFF, 0, 0, 8, 30, 1}));
  ASSERT_TRUE(FileGetTime(h, &t));
  EXPECT_EQ(t.year, 2021);
  EXPECT_EQ(t.day, 14);
  EXPECT_EQ(t.hour, 8);
  EXPECT_EQ(t.second, 0);
  EXPECT_FALSE(FileSetTime(h, LocalDateTime{2021, 13, 1, 0, 0, 0}));
  EXPECT_TRUE(FileClose(h));
}

TEST_F(Handles, CopyGivesWritableArchiveCopy) {
  std::string source = Path("src.txt"), target = Path("dst.txt");
  WriteFile(source, "payload");
  // Longer than the source on purpose of the size check: a target that was overwritten but not cut
  // would keep more than 7 bytes.
  WriteFile(target, "old contents, longer");
  ASSERT_TRUE(FileSetAttributes(source.c_str(), kAttrReadOnly));
  ASSERT_TRUE(FileCopy(source.c_str(), target.c_str()));
  uint32_t a = 0;
  ASSERT_TRUE(FileGetAttributes(target.c_str(), &a));
  // Other attribute bits are masked out. The read-only bit of the source must not pass to the
  // copy, and the archive bit must be set.
  EXPECT_EQ(a & (kAttrReadOnly | kAttrArchive), kAttrArchive);
  EXPECT_EQ(FileRegularSize(target.c_str()), 7);
  EXPECT_FALSE(FileCopy(Path("none").c_str(), target.c_str()));
  EXPECT_EQ(FileLastError(), kErrFileNotFound);
  // The read-only source refuses writing and deleting (Wine run by root
  // maps the bit to permissions that root ignores; the POSIX layer does not).
  FileHandle h;
  bool opened = FileOpen(source.c_str(), kFileWrite, &h);
#ifdef _WIN32
  // GTEST_SKIP returns from the test at once, so the handle has to be closed before it.
  if (opened) {
    FileClose(h);
    GTEST_SKIP() << "read-only attribute not enforced here";
  }
#endif
  EXPECT_FALSE(opened);
  EXPECT_EQ(FileLastError(), kErrAccessDenied);
  EXPECT_FALSE(FileDelete(source.c_str()));
  EXPECT_EQ(FileLastError(), kErrAccessDenied);
}

TEST_F(Handles, RenameAndDelete) {
  std::string a = Path("a.txt"), b = Path("b.txt");
  WriteFile(a, "1");
  ASSERT_TRUE(FileRename(a.c_str(), b.c_str()));
  EXPECT_FALSE(FileIsRegular(a.c_str()));
  // Both names now exist, so the rename must fail and leave a.txt in place; that is why the first
  // delete succeeds and only the second finds nothing.
  WriteFile(a, "2");
  EXPECT_FALSE(FileRename(a.c_str(), b.c_str()));  // no overwriting
  EXPECT_TRUE(FileDelete(a.c_str()));
  EXPECT_FALSE(FileDelete(a.c_str()));
  EXPECT_EQ(FileLastError(), kErrFileNotFound);
}

}  // namespace
}  // namespace tvstd::testing
