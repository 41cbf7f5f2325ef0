// Archives written front to back (ArchiveBuilder) and entries read at any
// offset (EntryBlocks), single-file and multi-part.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "archive/archive.h"
#include "archive/archive_builder.h"
#include "archive/entry_blocks.h"
#include "fs_util.h"

using namespace tvstd;
using namespace tvstd::archive;
using namespace archive_test;

namespace {

class BridgeIoTest : public ::testing::Test {
 protected:
  void SetUp() override { FileLayerInit(); }
  void TearDown() override { FileLayerTerm(); }

  // Builds t.arc from (name, attributes, data) rows; data is pulled in pieces
  // of `piece` bytes, as a decoder hands them out.
  struct Row {
    std::string name;
    uint32_t attributes;
    Bytes data;
  };
  int Build(const std::vector<Row>& rows, size_t piece = 1000) {
    Bytes out;
    ArchiveBuilder b([&](const uint8_t* d, size_t n) {
      out.insert(out.end(), d, d + n);
      return true;
    });
    int code = b.Begin();
    for (const Row& r : rows) {
      if (code != kOk) break;
      ArchiveEntry e;
      e.name = r.name;
      e.attributes = r.attributes;
      e.lastWriteTime = 132000000000000000ull;
      size_t at = 0;
      code = b.Add(e, [&](uint8_t* buf, size_t cap) -> long {
        const size_t n = std::min({cap, piece, r.data.size() - at});
        std::copy_n(r.data.begin() + static_cast<long>(at), n, buf);
        at += n;
        return static_cast<long>(n);
      });
    }
    if (code == kOk) code = b.Finish();
    if (code == kOk) {
      EXPECT_TRUE(WriteFile(dir("t.arc"), out));
    }
    return code;
  }

  Bytes ReadAll(const Archive& a, size_t i) {
    EntryBlocks blocks(a, i);
    EXPECT_EQ(blocks.Open(), kOk);
    Bytes got(blocks.size());
    size_t done = 0;
    while (done < got.size()) {
      const long long n = blocks.ReadAt(done, got.data() + done, 70000);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    got.resize(done);
    return got;
  }

  ScratchDir dir;
};

TEST_F(BridgeIoTest, BuiltArchiveReadsBackThroughTheEngine) {
  const Bytes big = TextBytes(3 * kChunkSize + 17, 5);  // four blocks
  const Bytes noise = RandomBytes(kChunkSize, 9);       // one stored block
  ASSERT_EQ(Build({{"empty.txt", 0x20, {}},
                   {"d\\", kDirectoryAttribute, {}},
                   {"d\\big.txt", 0x20, big},
                   {"noise.bin", 0x21, noise}}),
            kOk);
  Archive a(dir("t.arc"));
  ASSERT_EQ(a.Attach(false), kOk);
  ASSERT_EQ(a.entries().size(), 4u);
  EXPECT_EQ(a.entries()[2].name, "d\\big.txt");
  EXPECT_EQ(a.entries()[2].size, big.size());
  EXPECT_EQ(a.entries()[2].attributes, 0x20u);
  EXPECT_EQ(a.entries()[3].attributes, 0x21u);
  EXPECT_EQ(a.entries()[2].lastWriteTime, 132000000000000000ull);
  EXPECT_EQ(ReadAll(a, 2), big);
  EXPECT_EQ(ReadAll(a, 3), noise);
  EXPECT_TRUE(ReadAll(a, 0).empty());
  // The engine's own extraction agrees.
  ASSERT_EQ(a.Extract(EntryRef::Index(3), Destination::Directory(dir("x")), {}, {}), kOk);
  EXPECT_EQ(ReadFile(dir("x\\d\\big.txt")), big);
}

TEST_F(BridgeIoTest, BuilderRefusesTwinNamesAndFailingSources) {
  EXPECT_EQ(Build({{"a.txt", 0x20, {1}}, {"A.TXT", 0x20, {2}}}), kAlreadyPresent);
  ArchiveBuilder b([](const uint8_t*, size_t) { return true; });
  ASSERT_EQ(b.Begin(), kOk);
  EXPECT_EQ(b.Add(ArchiveEntry{"x", 0, 0, 0, 0, 0, 0x20}, [](uint8_t*, size_t) { return -1L; }),
            kNotFound);
  ArchiveBuilder full([](const uint8_t*, size_t) { return false; });
  EXPECT_EQ(full.Begin(), kCannotWrite);
}

TEST_F(BridgeIoTest, ReadsDecodeOnlyTheBlocksTheyCover) {
  const Bytes data = TextBytes(6 * kChunkSize, 3);
  ASSERT_EQ(Build({{"f", 0x20, data}}, 65536), kOk);
  Archive a(dir("t.arc"));
  ASSERT_EQ(a.Attach(false), kOk);
  EntryBlocks blocks(a, 0, 2);
  ASSERT_EQ(blocks.Open(), kOk);
  EXPECT_EQ(blocks.blockCount(), 6u);
  EXPECT_EQ(blocks.decoded(), 0u);
  uint8_t buf[100];
  // Inside block 4, then again (cached), then across blocks 1 and 2.
  ASSERT_EQ(blocks.ReadAt(4 * kChunkSize + 5, buf, 100), 100);
  EXPECT_TRUE(std::equal(buf, buf + 100, data.begin() + 4 * kChunkSize + 5));
  EXPECT_EQ(blocks.decoded(), 1u);
  ASSERT_EQ(blocks.ReadAt(4 * kChunkSize + 50, buf, 10), 10);
  EXPECT_EQ(blocks.decoded(), 1u);
  ASSERT_EQ(blocks.ReadAt(2 * kChunkSize - 50, buf, 100), 100);
  EXPECT_TRUE(std::equal(buf, buf + 100, data.begin() + 2 * kChunkSize - 50));
  EXPECT_EQ(blocks.decoded(), 3u);
  // At and past the end.
  EXPECT_EQ(blocks.ReadAt(data.size() - 3, buf, 100), 3);
  EXPECT_EQ(blocks.ReadAt(data.size(), buf, 100), 0);
}

TEST_F(BridgeIoTest, RandomReadsAcrossTheParts) {
  const Bytes data = TextBytes(2 * kChunkSize + 1234, 11);
  const Bytes noise = RandomBytes(700000, 4);
  ASSERT_EQ(Build({{"a", 0x20, data}, {"b", 0x20, noise}}), kOk);
  {
    Archive whole(dir("t.arc"));
    ASSERT_EQ(whole.Attach(false), kOk);
    ASSERT_EQ(whole.Split(dir("m.arc"), kMinPartSize, {}, false, 0), kOk);
  }
  Archive a(dir("m.arc"));
  ASSERT_EQ(a.Attach(false), kOk);
  ASSERT_TRUE(a.multiPart());
  ASSERT_GT(a.partCount(), 2u);
  std::mt19937 rng(7);
  for (size_t i = 0; i < 2; ++i) {
    const Bytes& want = i == 0 ? data : noise;
    EntryBlocks blocks(a, i);
    ASSERT_EQ(blocks.Open(), kOk);
    for (int k = 0; k < 50; ++k) {
      const size_t at = rng() % want.size();
      const size_t n = 1 + rng() % 20000;
      Bytes got(n);
      const long long r = blocks.ReadAt(at, got.data(), n);
      ASSERT_EQ(static_cast<size_t>(r), std::min(n, want.size() - at));
      EXPECT_TRUE(std::equal(got.begin(), got.begin() + r, want.begin() + static_cast<long>(at)));
    }
  }
}

TEST_F(BridgeIoTest, DamagedBlocksAreReported) {
  ASSERT_EQ(Build({{"f", 0x20, TextBytes(kChunkSize + 10, 1)}}), kOk);
  Bytes b = ReadFile(dir("t.arc"));
  b[kDataStart] = 0x77;  // an unknown method in the first block
  ASSERT_TRUE(WriteFile(dir("t.arc"), b));
  Archive a(dir("t.arc"));
  ASSERT_EQ(a.Attach(false), kOk);
  EntryBlocks bad(a, 0);
  EXPECT_EQ(bad.Open(), kDamaged);
}

}  // namespace
