// Result codes of the compaction entry points for arguments a direct caller
// may leave out.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "compact/compact_file.h"
#include "compact/ui.h"
#include "compact_test_util.h"
#include "fileio/fileio.h"
#include "frame/exports.h"

namespace tvstd::compact {
namespace {

class CompactReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FileLayerInit());
    dir_ = testing::FreshTestDir("tvcomprev");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    for (const char* n : {"src.txt"}) FileDelete(P(n).c_str());
    DirRemove(dir_.c_str());
    FileLayerTerm();
  }
  std::string P(const std::string& name) const { return dir_ + name; }
  void Write(const std::string& path, const std::string& text) {
    FileHandle h;
    ASSERT_TRUE(FileCreate(path.c_str(), kFileWrite, &h)) << path;
    ASSERT_TRUE(FileWrite(h, text.data(), static_cast<uint32_t>(text.size())));
    FileClose(h);
  }

  std::string dir_;
};

// The source is opened first: without a destination an existing source
// answers "destination cannot be created", a missing one "source cannot be
// opened".
TEST_F(CompactReviewTest, CompactingWithoutADestination) {
  Write(P("src.txt"), std::string(5000, 'x'));
  EXPECT_EQ(CompactFile(P("src.txt").c_str(), nullptr), kCompactDestination);
  EXPECT_EQ(nfCompacte(0, P("src.txt").c_str(), nullptr), kCompactDestination);
  EXPECT_EQ(CompactFile(P("missing.txt").c_str(), nullptr), kCompactSourceOpen);
  EXPECT_EQ(CompactFile(nullptr, P("out.tvc").c_str()), kCompactSourceOpen);
}

}  // namespace
}  // namespace tvstd::compact
