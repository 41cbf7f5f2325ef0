// Sharing modes and byte-range locks, inside the process and against another
// process, and FileStream.
#include <cstdlib>
#include <cstring>

#include "support.h"

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tvstd::testing {
namespace {

class Locks : public ScratchTest {};

// Two handles to one file in one process: a lock binds the handle that took it, not the process,
// so `other` is refused where `owner` may still read.
TEST_F(Locks, LockedBytesRefuseOtherHandles) {
  std::string path = Path("archive.bin");
  WriteFile(path, "ABCDEFGH");
  FileHandle owner, other;
  ASSERT_TRUE(FileOpen(path.c_str(), kFileRead | kFileWrite | kFileShareAll, &owner));
  ASSERT_TRUE(FileOpen(path.c_str(), kFileRead | kFileWrite | kFileShareAll, &other));
  // Offset 1, length 1: of "ABCDEFGH" just the 'B' is locked.
  ASSERT_TRUE(FileLock(owner, 1, 1));
  char buffer[8];
  EXPECT_FALSE(FileRead(other, buffer, 4));  // bytes 0-3 include the locked one
  EXPECT_EQ(FileLastError(), kErrLockViolation);
  // An explicit seek before each further read makes the result independent of where the refused
  // read left the position.
  ASSERT_TRUE(FileSeek(other, 0, 0));
  EXPECT_TRUE(FileRead(other, buffer, 1));
  ASSERT_TRUE(FileSeek(other, 2, 0));
  // Bytes 2-7 start right behind the lock. Together with the read of byte 0 this pins both edges
  // of the locked range.
  EXPECT_TRUE(FileRead(other, buffer, 6));
  ASSERT_TRUE(FileSeek(other, 1, 0));
  EXPECT_FALSE(FileWrite(other, "z", 1));
  EXPECT_FALSE(FileLock(other, 0, 2));  // overlaps
  EXPECT_EQ(FileLastError(), kErrLockViolation);
  // Bytes 2-3 touch the owner's range without sharing a byte with it, so both handles can hold
  // locks at the same time.
  EXPECT_TRUE(FileLock(other, 2, 2));
  ASSERT_TRUE(FileSeek(owner, 1, 0));
  EXPECT_TRUE(FileRead(owner, buffer, 1));  // the owner reads its own lock
  EXPECT_EQ(buffer[0], 'B');
  EXPECT_FALSE(FileUnlock(owner, 1, 2));  // not the range that was locked
  EXPECT_TRUE(FileUnlock(owner, 1, 1));
  ASSERT_TRUE(FileSeek(other, 1, 0));
  EXPECT_TRUE(FileRead(other, buffer, 1));
  // Byte 5 lies outside the range 2-3 that `other` locked itself, so the read below depends on the
  // owner's lock alone.
  ASSERT_TRUE(FileLock(owner, 5, 1));
  ASSERT_TRUE(FileClose(owner));  // closing gives its locks back
  ASSERT_TRUE(FileSeek(other, 5, 0));
  EXPECT_TRUE(FileRead(other, buffer, 1));
  EXPECT_TRUE(FileClose(other));
}

// Both opens must agree in both directions: the access each one asks for has to be allowed by the
// sharing bits of the other. In the third row the second open wants to write while the first
// shares reading only, so it is refused.
TEST_F(Locks, SharingModesDecideSecondOpens) {
  std::string path = Path("shared.bin");
  WriteFile(path, "data");
  struct Case {
    // Access bits and sharing bits travel in one word, for the first and the second open.
    uint16_t first, second;
    bool opens;
  } cases[] = {
      {kFileRead, kFileRead, false},  // no sharing at all
      {kFileRead | kFileShareRead, kFileRead | kFileShareRead, true},
      {kFileRead | kFileShareRead, kFileRead | kFileWrite | kFileShareAll, false},
      {kFileRead | kFileShareAll, kFileRead | kFileWrite | kFileShareAll, true},
      {kFileRead | kFileShareAll, kFileRead, false},  // the second refuses the first's reading
      {kFileWrite | kFileShareRead, kFileRead | kFileShareAll, true},
      {kFileWrite | kFileShareRead, kFileWrite | kFileShareAll, false},
  };
  for (const Case& c : cases) {
    FileHandle a, b;
    ASSERT_TRUE(FileOpen(path.c_str(), c.first, &a));
    bool opened = FileOpen(path.c_str(), c.second, &b);
    EXPECT_EQ(opened, c.opens) << std::hex << c.first << " then " << c.second;
    if (opened) {
      // Both handles must be gone before the next row, or its first open would be judged against a
      // leftover one.
      FileClose(b);
    } else {
      EXPECT_EQ(FileLastError(), kErrFileNotFound);  // a sharing violation reads as 2
    }
    FileClose(a);
  }
  FileHandle a;
  ASSERT_TRUE(FileOpen(path.c_str(), kFileRead | kFileShareAll, &a));
  // Even kFileShareAll does not permit deletion while a handle is open. The same call succeeds
  // after the close, so the refusal comes from the handle and not from the file.
  EXPECT_FALSE(FileDelete(path.c_str()));
  EXPECT_EQ(FileLastError(), kErrFileNotFound);
  FileClose(a);
  EXPECT_TRUE(FileDelete(path.c_str()));
}

// --- Against another process: the test program runs itself as the peer.

const char* PeerPath() { return std::getenv("TVSTD_LOCK_PEER"); }

// Starts this program again with one LockPeer test selected and waits for it; the result is the
// peer's exit code. The path has to reach the environment before the start, because a peer test
// without it skips itself, and gtest does not count a skip as a failure.
int RunPeer(const std::string& path, const char* test) {
  std::string filter = std::string("--gtest_filter=LockPeer.") + test;
#ifdef _WIN32
  // The child inherits the environment of this process, so the variable is set here and removed
  // after the wait; otherwise LockPeer tests run later in this process would not skip.
  SetEnvironmentVariableA("TVSTD_LOCK_PEER", path.c_str());
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  // _spawnl joins its arguments with spaces and adds no quotes, so a program path containing a
  // space would split into two arguments.
  std::string quoted = std::string("\"") + exe + "\"";
  intptr_t rc = _spawnl(_P_WAIT, exe, quoted.c_str(), filter.c_str(), nullptr);
  SetEnvironmentVariableA("TVSTD_LOCK_PEER", nullptr);
  return static_cast<int>(rc);
#else
  pid_t pid = fork();
  if (pid == 0) {
    // After the fork this changes the child's environment and leaves the parent's alone.
    setenv("TVSTD_LOCK_PEER", path.c_str(), 1);
    execl("/proc/self/exe", "test_fileio", filter.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit leaves without running the exit handlers or flushing
    // the stdio buffers copied from the parent, and 127 is nonzero, so the caller's comparison
    // with 0 fails.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A peer ended by a signal has no exit code; 128 keeps a crash from reading as success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
#endif
}

// Run by RunPeer only. Exit code 0 when the peer saw what the test expects.
TEST(LockPeer, LockedByteCannotBeRead) {
  if (!PeerPath()) GTEST_SKIP();
  // The peer has no ScratchTest fixture, so it starts and ends the layer itself. The file stays
  // the parent's to create and remove.
  FileLayerInit();
  FileHandle h;
  // The parent holds the file for reading and writing, so this open has to share both to get past
  // the sharing rules and reach the lock.
  ASSERT_TRUE(FileOpen(PeerPath(), kFileRead | kFileShareAll, &h));
  char b[4];
  EXPECT_FALSE(FileRead(h, b, 4));
  EXPECT_EQ(FileLastError(), kErrLockViolation);
  ASSERT_TRUE(FileSeek(h, 2, 0));
  EXPECT_TRUE(FileRead(h, b, 2));
  EXPECT_FALSE(FileLock(h, 1, 1));
  FileClose(h);
  FileLayerTerm();
}

TEST(LockPeer, ExclusiveFileCannotBeOpened) {
  if (!PeerPath()) GTEST_SKIP();
  FileLayerInit();
  FileHandle h;
  // The parent's handle carries no sharing bits, so even a reader that shares everything is turned
  // away.
  EXPECT_FALSE(FileOpen(PeerPath(), kFileRead | kFileShareAll, &h));
  EXPECT_EQ(FileLastError(), kErrFileNotFound);
  EXPECT_FALSE(FileDelete(PeerPath()));
  FileLayerTerm();
}

TEST(LockPeer, SharedFileOpens) {
  if (!PeerPath()) GTEST_SKIP();
  FileLayerInit();
  FileHandle h;
  ASSERT_TRUE(FileOpen(PeerPath(), kFileRead | kFileShareAll, &h));
  char b[4];
  // The same four bytes that were refused under the lock, read after the parent has unlocked byte
  // 1.
  EXPECT_TRUE(FileRead(h, b, 4));
  FileClose(h);
  FileLayerTerm();
}

TEST_F(Locks, AnotherProcessSeesLocksAndSharing) {
  // Keeps a peer from starting peers of its own.
  if (PeerPath()) GTEST_SKIP();
  std::string path = Path("peer.bin");
  WriteFile(path, "WXYZ");
  FileHandle h;
  ASSERT_TRUE(FileOpen(path.c_str(), kFileRead | kFileWrite | kFileShareAll, &h));
  ASSERT_TRUE(FileLock(h, 1, 1));
  EXPECT_EQ(RunPeer(path, "LockedByteCannotBeRead"), 0);
  // The handle stays open, so the next peer meets the same sharing mode and just the lock is gone.
  ASSERT_TRUE(FileUnlock(h, 1, 1));
  EXPECT_EQ(RunPeer(path, "SharedFileOpens"), 0);
  ASSERT_TRUE(FileClose(h));
  ASSERT_TRUE(FileOpen(path.c_str(), kFileRead | kFileWrite, &h));
  EXPECT_EQ(RunPeer(path, "ExclusiveFileCannotBeOpened"), 0);
  ASSERT_TRUE(FileClose(h));
}

// --- FileStream.

class Streams : public ScratchTest {};

TEST_F(Streams, OpenFlagsMapToAccessAndSharing) {
  std::string path = Path("s.bin");
  {
    FileStream s;
    EXPECT_FALSE(s.Open(path.c_str(), 0));  // must exist without 0x1000
    EXPECT_FALSE(s.IsOpen());
    ASSERT_TRUE(s.Open(path.c_str(), kStreamCreate | kStreamReadWrite));
    EXPECT_TRUE(s.IsOpen());
    s.Write("hello world", 11);
    EXPECT_EQ(s.GetLength(), 11u);
    EXPECT_EQ(s.GetPosition(), 11u);
    // Origin 0 counts from the start, origin 1 from the current position: the next seek would land
    // at 6 - 100 = -94 and is refused.
    EXPECT_EQ(s.Seek(6, 0), 6u);
    EXPECT_EQ(s.Seek(-100, 1), 6u);  // failed seek: position unchanged
    char buffer[16] = {};
    // Sixteen bytes are asked for and five remain between 6 and 11. The zeroed buffer supplies the
    // terminator for the string comparison.
    EXPECT_EQ(s.Read(buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "world");
    EXPECT_STREQ(SplitPath(s.Path(), kPartName | kPartExtension).c_str(), "s.bin");

    // 0x0001 keeps the blanket sharing bit: a reader may join.
    FileStream reader;
    ASSERT_TRUE(reader.Open(path.c_str(), 0));
    // 0x0010: nobody else at all.
    FileStream exclusive;
    EXPECT_FALSE(exclusive.Open(path.c_str(), kStreamExclusive));
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.Handle(), kNoFileHandle);
    ASSERT_TRUE(s.SetLength(5));
    EXPECT_EQ(s.GetLength(), 5u);
    s.Close();
    ASSERT_TRUE(exclusive.Open(path.c_str(), kStreamExclusive));
    FileStream late;
    EXPECT_FALSE(late.Open(path.c_str(), 0));
    // Abort gives up the file as Close does, which the following open relies on.
    exclusive.Abort();
    EXPECT_FALSE(exclusive.IsOpen());
    EXPECT_TRUE(late.Open(path.c_str(), kStreamShareAll));
    // 0x0041: read and write while others read and write.
    FileStream both;
    ASSERT_TRUE(both.Open(path.c_str(), kStreamShareAll | kStreamReadWrite));
    EXPECT_TRUE(both.LockRange(1, 1));
    EXPECT_EQ(late.Read(buffer, 3), 0u);  // the lock
    EXPECT_TRUE(both.UnlockRange(1, 1));
    // The refused read left the position at 0. Had it moved on by 3, just 2 of the 5 bytes would
    // remain.
    EXPECT_EQ(late.Read(buffer, 3), 3u);
    FileStatus st{};
    ASSERT_TRUE(both.GetStatus(&st));
    EXPECT_EQ(st.size, 5u);
  }
  // Every stream gave its handle back.
  FileHandle h;
  ASSERT_TRUE(FileOpen(path.c_str(), kFileRead, &h));
  // The first handle number can come up again only if no stream still holds it; `late` and `both`
  // were left to their destructors at the end of the block.
  EXPECT_EQ(h, kFirstFileHandle);
  FileClose(h);
}

TEST_F(Streams, ReopenAfterCloseAndCreateTruncates) {
  std::string path = Path("r.bin");
  WriteFile(path, "0123456789");
  FileStream s;
  ASSERT_TRUE(s.Open(path.c_str(), 0));
  EXPECT_EQ(s.GetLength(), 10u);
  s.Close();
  ASSERT_TRUE(s.Open(path.c_str(), kStreamCreate | kStreamShareAll | kStreamReadWrite));
  EXPECT_EQ(s.GetLength(), 0u);
  s.Write("ab", 2);
  EXPECT_TRUE(s.Flush());
  // Without kStreamCreate the contents survive, so the two bytes written through the previous
  // opening are still counted.
  ASSERT_TRUE(s.Open(path.c_str(), kStreamReadWrite2));  // reopening an open stream
  EXPECT_EQ(s.GetLength(), 2u);
}

}  // namespace
}  // namespace tvstd::testing
