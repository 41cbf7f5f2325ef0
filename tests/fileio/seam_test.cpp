// The table of system primitives: the layer calls whatever table is in place
// and gets the platform's back; files made new never replace one that exists;
// file times convert to local time and back; a fault injector's torn write
// leaves half of its bytes and the failure on record.
#include <gtest/gtest.h>

#include <string>

#include "fileio/os.h"
#include "support.h"
#include "support/fault_sweep.h"

namespace tvstd {
namespace {

using SeamTest = testing::ScratchTest;

int gWrites = 0;
uint32_t CountingWrite(fsos::OsHandle h, const void* b, uint32_t n, uint32_t* done) {
  ++gWrites;
  return fsos::PlatformOsCalls().write(h, b, n, done);
}

TEST_F(SeamTest, TheLayerCallsTheTableInPlace) {
  fsos::OsCalls calls = fsos::PlatformOsCalls();
  calls.write = CountingWrite;
  fsos::SetOsCalls(&calls);
  EXPECT_EQ(&fsos::Os(), &calls);
  gWrites = 0;
  WriteFile(Path("a"), "abc");
  fsos::SetOsCalls(nullptr);
  EXPECT_EQ(&fsos::Os(), &fsos::PlatformOsCalls());
  EXPECT_EQ(gWrites, 1);
  WriteFile(Path("b"), "abc");
  EXPECT_EQ(gWrites, 1);
}

TEST_F(SeamTest, CreateNewNeverReplacesAFile) {
  WriteFile(Path("old"), "keep");
  FileHandle h = kNoFileHandle;
  EXPECT_FALSE(FileCreateNew(Path("old").c_str(), kFileRead | kFileWrite, &h));
  EXPECT_EQ(FileLastError(), kErrFileExists);
  EXPECT_EQ(FileRegularSize(Path("old").c_str()), 4);
  ASSERT_TRUE(FileCreateNew(Path("new").c_str(), kFileRead | kFileWrite, &h));
  // Private while open: nobody else opens it.
  FileHandle other = kNoFileHandle;
  EXPECT_FALSE(FileOpen(Path("new").c_str(), kFileRead | kFileShareAll, &other));
  EXPECT_TRUE(FileClose(h));
  // Plain creation does not take the private bit from a caller's mode.
  ASSERT_TRUE(FileCreate(Path("old").c_str(), kFileWrite | fsos::kOsCreateNew, &h));
  EXPECT_TRUE(FileClose(h));
  EXPECT_EQ(FileRegularSize(Path("old").c_str()), 0);
}

TEST_F(SeamTest, FileTimesToLocalTimeAndBack) {
  const LocalDateTime noon{2003, 7, 14, 12, 30, 58};
  uint64_t ft = 0;
  ASSERT_TRUE(LocalToFileTime(noon, &ft));
  LocalDateTime back{};
  ASSERT_TRUE(FileTimeToLocal(ft, &back));
  EXPECT_EQ(back.year, 2003);
  EXPECT_EQ(back.month, 7);
  EXPECT_EQ(back.day, 14);
  EXPECT_EQ(back.hour, 12);
  EXPECT_EQ(back.minute, 30);
  EXPECT_EQ(back.second, 58);
}

TEST_F(SeamTest, InjectedWriteIsTornAndRecorded) {
  FileHandle h = kNoFileHandle;
  {
    testing::FaultInjector faults(testing::kFaultWrite | testing::kFaultCreate);
    faults.Arm(2);
    ASSERT_TRUE(FileCreate(Path("t").c_str(), kFileWrite, &h));  // call 1
    EXPECT_FALSE(FileWrite(h, "abcdefgh", 8));                   // call 2 fails
    EXPECT_EQ(FileLastError(), kErrDiskFull);
    EXPECT_TRUE(faults.Fired());
    EXPECT_TRUE(FileWrite(h, "ij", 2));
    EXPECT_EQ(faults.Calls(), 3);
    ASSERT_EQ(faults.Created().size(), 1u);
    EXPECT_EQ(faults.Created()[0], Path("t"));
  }
  EXPECT_EQ(&fsos::Os(), &fsos::PlatformOsCalls());
  EXPECT_TRUE(FileClose(h));
  EXPECT_EQ(FileRegularSize(Path("t").c_str()), 6);
}

}  // namespace
}  // namespace tvstd
