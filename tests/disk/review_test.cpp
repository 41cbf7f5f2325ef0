// Disk and path routines: how they read their arguments, and edge paths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "frame/routines.h"
#include "tvstd/abi.h"
#include "util/disk.h"

namespace tvstd {
namespace {

// One call with a single byte-string argument (declared code 0x0B): `memory`
// is what lies at the argument's address, `size` the count the host gives.
struct BytesCall {
  std::vector<char> memory;
  tv_addr_t values[2] = {};
  uint8_t types[2] = {0, TV_T_STRING};
  uint16_t sizes[2] = {};
  uint8_t flags[2] = {};
  char result[300] = {};
  TvCallContext ctx{};

  int Run(int(TVSTD_CALL* routine)(TvCallContext*), uint8_t resultType, const std::string& bytes,
          uint16_t size) {
    memory.assign(bytes.begin(), bytes.end());
    memory.push_back('\0');
    values[1] = reinterpret_cast<tv_addr_t>(memory.data());
    sizes[1] = size;
    ctx.argCount = 1;
    ctx.argValues = reinterpret_cast<tv_addr_t>(values);
    ctx.argTypes = reinterpret_cast<tv_addr_t>(types);
    ctx.argSizes = reinterpret_cast<tv_addr_t>(sizes);
    ctx.argFlags = reinterpret_cast<tv_addr_t>(flags);
    ctx.resultType = resultType;
    ctx.resultBuffer = reinterpret_cast<tv_addr_t>(result);
    ctx.resultCapacity = sizeof result - 1;
    return routine(&ctx);
  }
  int16_t Short() const {
    int16_t v;
    std::memcpy(&v, result, sizeof v);
    return v;
  }
  double Real() const {
    double v;
    std::memcpy(&v, result, sizeof v);
    return v;
  }
};

class DiskArguments : public ::testing::Test {
 protected:
  void SetUp() override {
    FileLayerInit();
    std::string temp = TempPath();
    ASSERT_FALSE(temp.empty());
    char name[kMaxPath + 1];
    ASSERT_TRUE(TempFileName(temp.c_str(), "dra", name, sizeof name));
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

// fRepDroit and fTailleDisque take their path as a byte string: its length is
// the size the host gives, whatever follows it in memory.
TEST_F(DiskArguments, BytePathsEndAtTheGivenSize) {
  const std::string beyond = "\\no such directory";
  BytesCall rights;
  ASSERT_EQ(rights.Run(DIVERS_bDisqueValide, TV_R_SHORT, dir_ + beyond,
                       static_cast<uint16_t>(dir_.size())),
            1);
  EXPECT_EQ(rights.Short(), 2);
  // A size that counts the terminator reads the same path.
  BytesCall counted;
  ASSERT_EQ(
      counted.Run(DIVERS_bDisqueValide, TV_R_SHORT, dir_, static_cast<uint16_t>(dir_.size() + 1)),
      1);
  EXPECT_EQ(counted.Short(), 2);

  // An empty path is the current drive, although "1:" follows it.
  BytesCall size;
  ASSERT_EQ(size.Run(DIVERS_bTailleDisque, TV_R_REAL, "1:", 0), 1);
  EXPECT_GT(size.Real(), 0.0);
  BytesCall badDrive;
  ASSERT_EQ(badDrive.Run(DIVERS_bTailleDisque, TV_R_REAL, "1:" + dir_, 2), 1);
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
