#include "archive/codec.h"

#include <gtest/gtest.h>

#include "test_data.h"

using namespace tvstd::archive;
using archive_test::Bytes;

namespace {

Bytes Compress(const Bytes& in, uint8_t method = kMethodLzw16) {
  BlockCodec codec(method);
  Bytes out(kBlockCapacity > in.size() + 64 ? kBlockCapacity : in.size() + 64);
  codec.SetInput(in.data(), in.size());
  codec.SetOutput(out.data(), out.size());
  size_t n = codec.Compress();
  out.resize(n);
  return out;
}

Bytes Decompress(const Bytes& block, size_t capacity = kBlockCapacity) {
  BlockCodec codec;
  Bytes out(capacity);
  codec.SetInput(block.data(), block.size());
  codec.SetOutput(out.data(), out.size());
  out.resize(codec.Decompress());
  return out;
}

// Reads the codes of an Lzw16 block the way the format defines the widths:
// the decoder's dictionary grows by one entry per code after the first code
// of a run, and the width steps when the next code reaches the limit.
std::vector<uint32_t> Lzw16Codes(const Bytes& block) {
  std::vector<uint32_t> codes;
  uint64_t buf = 0;
  uint32_t held = 0, width = 9, next = 258;
  bool first = true;
  size_t pos = 11;
  for (;;) {
    while (held < width && pos < block.size()) {
      buf |= uint64_t{block[pos++]} << held;
      held += 8;
    }
    if (held < width) break;
    uint32_t c = static_cast<uint32_t>(buf & ((1u << width) - 1));
    buf >>= width;
    held -= width;
    codes.push_back(c);
    if (c == 257) break;
    if (c == 0) {
      width = 9;
      next = 258;
      first = true;
      continue;
    }
    if (first) {
      first = false;
      continue;
    }
    if (next < 65536) ++next;
    if (width < 16 && next >= (1u << width)) ++width;
  }
  return codes;
}

TEST(BlockCodec, TwentyBytesGiveTheDocumentedBlock) {
  Bytes in(20, 0x61);
  Bytes block = Compress(in);
  Bytes expected = {0x04, 0x08, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00,
                    0x00, 0x62, 0x04, 0x0E, 0x24, 0x58, 0xB0, 0x60, 0x40};
  EXPECT_EQ(block, expected);
  EXPECT_EQ(Lzw16Codes(block), (std::vector<uint32_t>{98, 258, 259, 260, 261, 261, 257}));
  EXPECT_EQ(Decompress(block), in);
  EXPECT_EQ(BlockLength(block.data(), block.size()), 19u);
  EXPECT_EQ(BlockUncompressedLength(block.data(), block.size()), 20u);
}

TEST(BlockCodec, ShortAndIncompressibleInputIsStored) {
  struct Case {
    Bytes in;
  } cases[] = {{Bytes(19, 0x61)},
               {Bytes{}},
               {archive_test::RandomBytes(5000, 7)},
               {archive_test::RandomBytes(kChunkSize, 8)}};
  for (const auto& c : cases) {
    Bytes block = Compress(c.in);
    ASSERT_EQ(block.size(), c.in.size() + 5);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(BlockUncompressedLength(block.data(), block.size()), c.in.size());
    EXPECT_TRUE(std::equal(c.in.begin(), c.in.end(), block.begin() + 5));
    EXPECT_EQ(Decompress(block), c.in);
  }
}

TEST(BlockCodec, RoundTripsVariedData) {
  using namespace archive_test;
  const Bytes inputs[] = {
      Bytes(20, 0),
      Bytes(100000, 'a'),
      TextBytes(21, 1),
      TextBytes(1000, 2),
      TextBytes(kChunkSize, 3),
      NoiseBytes(kChunkSize, 4, 4),
      NoiseBytes(70000, 5, 16),
      Concat({TextBytes(100000, 6), RandomBytes(60000, 7), Bytes(50000, 0xFF)})};
  for (uint8_t method : {kMethodLzw16, kMethodLzw12}) {
    for (const auto& in : inputs) {
      Bytes block = Compress(in, method);
      ASSERT_GT(block.size(), 0u);
      EXPECT_LE(block.size(), kBlockCapacity);
      EXPECT_EQ(Decompress(block), in) << "method " << int(method) << " size " << in.size();
    }
  }
}

TEST(BlockCodec, FullDictionaryIsKeptWhileTheRatioHolds) {
  // Two-letter noise compresses by more than 80%, where a dip of up to 0.2
  // below the best ratio is tolerated: the frozen dictionary is kept to the
  // end. (The archive never gives more than a chunk; the codec takes any
  // length.)
  Bytes in = archive_test::NoiseBytes(3000000, 11, 2);
  Bytes block = Compress(in);
  ASSERT_EQ(block[0], kMethodLzw16);
  auto codes = Lzw16Codes(block);
  ASSERT_GT(codes.size(), 70000u);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 0u), 0);
  EXPECT_EQ(Decompress(block, in.size()), in);
}

TEST(BlockCodec, FullDictionaryIsResetWhenTheRatioDrops) {
  // The dictionary fills on four-letter noise (best ratio below 80, so no
  // tolerance), then the data turns to 64-letter noise that the frozen
  // dictionary codes badly: code 0 follows.
  Bytes in = archive_test::Concat(
      {archive_test::NoiseBytes(600000, 12, 4), archive_test::NoiseBytes(60000, 13, 64)});
  Bytes block = Compress(in);
  ASSERT_EQ(block[0], kMethodLzw16);
  auto codes = Lzw16Codes(block);
  auto reset = std::find(codes.begin(), codes.end(), 0u);
  ASSERT_NE(reset, codes.end());
  // Not before the dictionary was full: 65,278 entries take as many codes.
  EXPECT_GT(reset - codes.begin(), 65278);
  EXPECT_EQ(codes.back(), 257u);
  EXPECT_EQ(Decompress(block, in.size()), in);
}

TEST(BlockCodec, Lzw12DecodesAHandMadeBlock) {
  // "aaaa": codes 97, escape+0 (the literal code 256, equal to the next free
  // code), 97, escape+3, nine bits each, most significant bit first.
  Bytes block = {0x02, 7, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0x30, 0xC0, 0x00, 0x06, 0x18, 0x00, 0x0C};
  EXPECT_EQ(Decompress(block), Bytes(4, 'a'));
  EXPECT_EQ(Compress(Bytes(4, 'a'), kMethodLzw12), block);
}

TEST(BlockCodec, UnknownMethodsDecodeToNothing) {
  for (uint8_t m : {1, 3, 5, 0xFF}) {
    Bytes block = {m, 3, 0, 0, 0, 3, 0, 0, 0, 0, 0, 'a', 'b', 'c'};
    EXPECT_EQ(BlockUncompressedLength(block.data(), block.size()), 0u);
    EXPECT_EQ(BlockLength(block.data(), block.size()), 0u);
    EXPECT_TRUE(Decompress(block).empty());
  }
}

TEST(BlockCodec, DecodingStopsAtTheInputTheLengthAndTheCapacity) {
  Bytes in = archive_test::TextBytes(100000, 21);
  for (uint8_t method : {kMethodLzw16, kMethodLzw12, kMethodStored}) {
    Bytes block = method == kMethodStored ? Bytes(in.size() + 5) : Compress(in, method);
    if (method == kMethodStored) WriteStoredBlock(in.data(), in.size(), block.data(), block.size());
    // Truncated code stream: a prefix of the data, never more.
    Bytes cut(block.begin(), block.begin() + block.size() / 2);
    Bytes part = Decompress(cut);
    EXPECT_LT(part.size(), in.size());
    EXPECT_TRUE(std::equal(part.begin(), part.end(), in.begin()));
    // Capacity smaller than the data.
    EXPECT_LE(Decompress(block, 1000).size(), 1000u);
    // A header claiming less than the stream holds.
    Bytes shortLen = block;
    shortLen[method == kMethodStored ? 1 : 5] = 10;
    shortLen[method == kMethodStored ? 2 : 6] = 0;
    shortLen[method == kMethodStored ? 3 : 7] = 0;
    shortLen[method == kMethodStored ? 4 : 8] = 0;
    EXPECT_LE(Decompress(shortLen).size(), 10u);
    // Header only, and less than a header.
    EXPECT_TRUE(Decompress(Bytes(block.begin(), block.begin() + 11)).size() <= 6);
    EXPECT_TRUE(Decompress(Bytes(block.begin(), block.begin() + 3)).empty());
  }
}

}  // namespace
