// Positions and lengths past 4 GiB through the layer and FileStream, on a
// sparse file: the 64-bit calls reach them, the 32-bit seek refuses them
// instead of answering a position cut short. Sparse files of 4 GiB put this
// with the long tests.
#include <gtest/gtest.h>

#include "fileio/fileio.h"
#include "support.h"

namespace tvstd::testing {
namespace {

constexpr uint64_t kFar = (uint64_t{5} << 30) + 3;  // 5 GiB + 3

class LargeOffsets : public ScratchTest {};

TEST_F(LargeOffsets, HandlesAndStreamsReachPastFourGiB) {
  const std::string path = Path("sparse.bin");
  {
    FileHandle h;
    ASSERT_TRUE(FileCreate(path.c_str(), kFileRead | kFileWrite, &h));
    ASSERT_TRUE(FileTruncate(h, kFar));
    uint64_t size = 0;
    ASSERT_TRUE(FileGetSize64(h, &size));
    EXPECT_EQ(size, kFar);
    uint64_t at = 0;
    ASSERT_TRUE(FileSeek64(h, -1, 2, &at));
    EXPECT_EQ(at, kFar - 1);
    ASSERT_TRUE(FileWrite(h, "z", 1));
    // The 32-bit forms: the seek fails rather than answer 1 GiB + 3.
    uint32_t cut = 0;
    EXPECT_FALSE(FileSeek(h, 0, 2, &cut));
    EXPECT_EQ(FileLastError(), kErrInvalidParameter);
    EXPECT_TRUE(FileSeek(h, 0x7FFFFFFF, 0, &cut));
    EXPECT_EQ(cut, 0x7FFFFFFFu);
    ASSERT_TRUE(FileClose(h));
  }
  EXPECT_EQ(FileRegularSize64(path.c_str()), static_cast<int64_t>(kFar));

  FileStream s;
  ASSERT_TRUE(s.Open(path.c_str(), kStreamReadWrite));
  EXPECT_EQ(s.GetLength(), kFar);
  EXPECT_EQ(s.Seek(static_cast<int64_t>(kFar - 1), 0), kFar - 1);
  char c = 0;
  ASSERT_EQ(s.Read(&c, 1), 1u);
  EXPECT_EQ(c, 'z');
  EXPECT_EQ(s.GetPosition(), kFar);
  // A failed seek leaves the position where it was.
  EXPECT_EQ(s.Seek(-static_cast<int64_t>(kFar) - 1, 1), kFar);
  ASSERT_TRUE(s.SetLength(uint64_t{4} << 30));
  EXPECT_EQ(s.GetLength(), uint64_t{4} << 30);
  ASSERT_TRUE(s.SetLength(10));
  EXPECT_EQ(s.GetLength(), 10u);
}

}  // namespace
}  // namespace tvstd::testing
