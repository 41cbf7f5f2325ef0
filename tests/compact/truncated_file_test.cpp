// Compacted files cut short: what a compaction killed midway or stopped by a
// full disk leaves behind must be refused as damaged, never decoded to an
// empty or partial output reported as a success.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compact/compact_file.h"
#include "compact_test_util.h"
#include "fileio/fileio.h"
#include "frame/bytes.h"
#include "support/layer_files.h"

namespace tvstd::compact {
namespace {

using testing::Bytes;

class TruncatedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FileLayerInit());
    dir_ = testing::FreshTestDir("tvtrunc");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    for (const char* n : {"a.txt", "a.cmp", "a.out", "big.bin"}) FileDelete(P(n).c_str());
    DirRemove(dir_.c_str());
    FileLayerTerm();
  }
  std::string P(const std::string& name) const { return dir_ + name; }
  bool Exists(const std::string& path) { return FileRegularSize(path.c_str()) >= 0; }

  std::string dir_;
};

// The header as the compaction writes it before coding: zero sizes.
Bytes BlankHeader() {
  Bytes h(1 + kHeaderSize, 0);
  h[0] = 0x20;
  std::memcpy(h.data() + 1, "-lh5-", 5);
  std::memcpy(h.data() + 15, "a.txt", 5);
  return h;
}

TEST_F(TruncatedFileTest, InterruptedCompactionsAreRefusedAsDamaged) {
  const Bytes data = testing::Text(60000, 3);
  ::tvstd::testing::WriteLayerFile(P("a.txt"), data);
  ASSERT_EQ(CompactFile(P("a.txt").c_str(), P("a.cmp").c_str()), kCompactOk);
  const Bytes good = *::tvstd::testing::ReadLayerFile(P("a.cmp"));
  const size_t packed = LoadLe32(good.data() + 7);
  ASSERT_EQ(good.size(), packed + kCompactOverhead);

  Bytes blank = BlankHeader();
  Bytes blankWithCode = blank;
  blankWithCode.insert(blankWithCode.end(), good.begin() + 1 + kHeaderSize, good.end() - 2);
  Bytes noTrailer(good.begin(), good.end() - 2);
  Bytes oneTrailerByte(good.begin(), good.end() - 1);
  struct Case {
    const char* name;
    Bytes file;
  };
  for (const Case& c : {Case{"header only, zero sizes", blank},
                        Case{"zero sizes, coded bytes after", blankWithCode},
                        Case{"sizes written, closing bytes missing", noTrailer},
                        Case{"one closing byte", oneTrailerByte}}) {
    SCOPED_TRACE(c.name);
    ::tvstd::testing::WriteLayerFile(P("a.cmp"), c.file);
    EXPECT_EQ(DecompactFile(P("a.cmp").c_str(), P("a.out").c_str(), 0, 0), kCompactBadSource);
    EXPECT_FALSE(Exists(P("a.out")));
  }

  // The whole file still decodes, alone and inside a larger file with bytes
  // after it.
  ::tvstd::testing::WriteLayerFile(P("a.cmp"), good);
  ASSERT_EQ(DecompactFile(P("a.cmp").c_str(), P("a.out").c_str(), 0, 0), kCompactOk);
  EXPECT_EQ(::tvstd::testing::ReadLayerFile(P("a.out")), data);
  FileDelete(P("a.out").c_str());
  Bytes big(1000, 'x');
  big.insert(big.end(), good.begin(), good.end());
  big.insert(big.end(), 500, 'y');
  ::tvstd::testing::WriteLayerFile(P("big.bin"), big);
  ASSERT_EQ(DecompactFile(P("big.bin").c_str(), P("a.out").c_str(), 1000, 0), kCompactOk);
  EXPECT_EQ(::tvstd::testing::ReadLayerFile(P("a.out")), data);
  FileDelete(P("a.out").c_str());
  // Cut inside the larger file: the offset counts.
  big.resize(1000 + good.size() - 1);
  ::tvstd::testing::WriteLayerFile(P("big.bin"), big);
  EXPECT_EQ(DecompactFile(P("big.bin").c_str(), P("a.out").c_str(), 1000, 0), kCompactBadSource);
  EXPECT_FALSE(Exists(P("a.out")));
}

TEST_F(TruncatedFileTest, StoredBytesShortOfTheOriginalSize) {
  Bytes file = BlankHeader();
  std::memcpy(file.data() + 1, "-lh0-", 5);
  StoreLe32(file.data() + 11, 100);
  file.insert(file.end(), 99, 'z');
  ::tvstd::testing::WriteLayerFile(P("a.cmp"), file);
  EXPECT_EQ(DecompactFile(P("a.cmp").c_str(), P("a.out").c_str(), 0, 0), kCompactBadSource);
  EXPECT_FALSE(Exists(P("a.out")));
}

}  // namespace
}  // namespace tvstd::compact
