// Disk and path routines: how they read their arguments, and edge paths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "disk_support.h"
#include "fileio/fileio.h"
#include "frame/routines.h"
#include "support/call_frame.h"
#include "tvstd/abi.h"
#include "util/disk.h"

namespace tvstd {
namespace {

using namespace tvstd::disktest;

using DiskArguments = WorkDir;

// fRepDroit and fTailleDisque take their path as a byte string: its length is
// the size the host gives, whatever follows it in memory.
TEST_F(DiskArguments, BytePathsEndAtTheGivenSize) {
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
