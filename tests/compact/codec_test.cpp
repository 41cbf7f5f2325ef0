// The "-lh5-" and older-format codecs between memory buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "compact/lh5.h"
#include "compact/lzw.h"
#include "compact_test_util.h"

namespace tvstd::compact {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(Lh5RoundTrip, GeneratedData) {
  struct Case {
    const char* name;
    Bytes data;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"one byte", {0x41}},
      {"two bytes", {0x00, 0xFF}},
      {"run 10000", Bytes(10000, 'x')},
      {"text 300k", testing::Text(300000, 1)},
      {"binary 200k", testing::Binary(200000, 2)},
      {"random 100k", testing::Random(100000, 3)},
      {"runs", testing::Runs(150000, 4)},
      {"window edge", testing::Text(kLh5Window + 1, 5)},
      {"block edges", testing::Text(4096 * 16 + 7, 6)},
      {"large mixed", testing::Mixed(2'000'000, 7)},
  };
  for (Lh5EncoderOptions opt :
       {Lh5EncoderOptions{}, testing::OptimalOptions(), testing::GreedyOptions()}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      Bytes coded = testing::Lh5EncodeBytes(c.data, opt);
      Bytes back;
      ASSERT_EQ(testing::Lh5DecodeBytes(coded, c.data.size(), &back), CodecStatus::kOk);
      ASSERT_EQ(back, c.data);
    }
  }
}

TEST(Lh5RoundTrip, SmallSourceChunksGiveTheSameStream) {
  Bytes data = testing::Mixed(300000, 9);
  Bytes whole = testing::Lh5EncodeBytes(data, {});
  Bytes dribbled = testing::Lh5EncodeBytes(data, {}, 1001);
  EXPECT_EQ(whole, dribbled);
  Bytes back;
  ASSERT_EQ(testing::Lh5DecodeBytes(whole, data.size(), &back, 7), CodecStatus::kOk);
  EXPECT_EQ(back, data);
}

// Above 2 MiB the input is coded in pieces on several threads: every parse,
// any chunking of the source, and no bigger than on a single thread.
TEST(Lh5RoundTrip, LargeInputsCodedInPiecesSideBySide) {
  const Bytes data = testing::Mixed(5'500'000, 21);
  Lh5EncoderOptions one;
  one.threads = 1;
  const Bytes serial = testing::Lh5EncodeBytes(data, one);
  for (Lh5EncoderOptions opt :
       {Lh5EncoderOptions{}, testing::OptimalOptions(), testing::GreedyOptions()}) {
    opt.threads = 3;
    opt.optimalInPieces = false;  // each parse in pieces, as given
    const Bytes coded = testing::Lh5EncodeBytes(data, opt);
    Bytes back;
    ASSERT_EQ(testing::Lh5DecodeBytes(coded, data.size(), &back), CodecStatus::kOk);
    ASSERT_EQ(back, data);
  }
  Lh5EncoderOptions three;
  three.threads = 3;
  const Bytes coded = testing::Lh5EncodeBytes(data, three);
  EXPECT_EQ(testing::Lh5EncodeBytes(data, three, 100'001), coded);
  // The optimal parse in pieces against the lazy one on a single thread.
  EXPECT_LT(coded.size(), serial.size());

  // A source that fails, or a sink that refuses, after the first pieces.
  size_t at = 0;
  const PullFn failing = [&](uint8_t* b, size_t n) -> long {
    if (at >= 4'000'000) return -1;
    const size_t k = std::min(n, data.size() - at);
    std::memcpy(b, data.data() + at, k);
    at += k;
    return static_cast<long>(k);
  };
  size_t pushed = 0;
  const PushFn keep = [&](const uint8_t*, size_t n) {
    pushed += n;
    return true;
  };
  EXPECT_EQ(Lh5Encode(failing, keep, three), CodecStatus::kSourceFailed);
  at = 0;
  const PushFn refuse = [&](const uint8_t*, size_t) { return false; };
  uint64_t consumed = 0;
  EXPECT_EQ(Lh5Encode(failing, refuse, three, &consumed), CodecStatus::kSinkFailed);
  EXPECT_LT(consumed, data.size());
}

TEST(Lh5RoundTrip, CompressesTextAndRuns) {
  Bytes text = testing::Text(100000, 11);
  EXPECT_LT(testing::Lh5EncodeBytes(text, {}).size(), text.size() / 2);
  Bytes run(10000, 0);
  EXPECT_LT(testing::Lh5EncodeBytes(run, {}).size(), 60u);
}

TEST(Lh5Decode, RejectsDamagedStreams) {
  Bytes data = testing::Mixed(60000, 12);
  Bytes coded = testing::Lh5EncodeBytes(data, {});
  Bytes out;
  // Truncations at several points.
  for (size_t cut : {size_t{0}, size_t{1}, size_t{5}, coded.size() / 2, coded.size() - 1}) {
    SCOPED_TRACE(cut);
    Bytes part(coded.begin(), coded.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(testing::Lh5DecodeBytes(part, data.size(), &out), CodecStatus::kCorrupt);
  }
  // Asking for more than the stream holds.
  EXPECT_EQ(testing::Lh5DecodeBytes(coded, data.size() + 1000, &out), CodecStatus::kCorrupt);
  // Any single flipped bit is either detected or decodes to other bytes, never
  // anything outside the buffers (the sanitizer builds watch that).
  std::mt19937 rng(5);
  for (int i = 0; i < 300; ++i) {
    Bytes bad = coded;
    bad[rng() % bad.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
    testing::Lh5DecodeBytes(bad, data.size(), &out);
  }
}

TEST(Lh5Decode, GoldenRejects) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bits;  // written MSB first
    uint64_t size;
  };
  // Built bit by bit: block count, code-length table, literal table, position table.
  auto stream = [](std::initializer_list<std::pair<unsigned, uint32_t>> fields) {
    testing::BitBuilder b;
    for (auto [n, v] : fields) b.Put(n, v);
    return b.Take();
  };
  std::vector<Case> cases = {
      // A match before any data: single literal-table symbol 256 (length 3),
      // single position symbol 0 (distance 1).
      {"distance before start", stream({{16, 1}, {5, 0}, {5, 0}, {9, 0}, {9, 256}, {4, 0}, {4, 0}}),
       3},
      // Single-symbol form naming a symbol beyond the table.
      {"literal symbol 510", stream({{16, 1}, {5, 0}, {5, 0}, {9, 0}, {9, 510}, {4, 0}, {4, 0}}),
       1},
      {"code-length symbol 19", stream({{16, 1}, {5, 0}, {5, 19}}), 1},
      {"position symbol 14", stream({{16, 1}, {5, 0}, {5, 0}, {9, 0}, {9, 65}, {4, 0}, {4, 14}}),
       1},
      // Code-length table count beyond 19 entries.
      {"code-length count 20", stream({{16, 1}, {5, 20}}), 1},
      // Code-length table with two lengths of 2 only: not a complete code.
      {"incomplete code", stream({{16, 1}, {5, 2}, {3, 2}, {3, 2}, {16, 0}}), 1},
      // Three codes of length 1: over-subscribed.
      {"over-subscribed code", stream({{16, 1}, {5, 3}, {3, 1}, {3, 1}, {3, 1}, {2, 0}, {16, 0}}),
       1},
      // A length of 17 through the unary extension.
      {"length 17", stream({{16, 1}, {5, 1}, {3, 7}, {10, 0x3FF}, {8, 0}}), 1},
      // Match longer than the announced size: 'A', then length 256 at distance 1.
      {"match past the end", {}, 100},  // built below
  };
  // The last case needs two literal-table symbols; build it properly: the
  // code-length table gives lengths 1 to code-length symbols 2 ("zero run")
  // and 3 ("length 1").
  {
    testing::BitBuilder b;
    b.Put(16, 2);
    b.Put(5, 4);                            // code-length table: 4 entries
    b.Put(3, 0), b.Put(3, 0), b.Put(3, 1);  // symbols 0, 1 unused; 2: length 1
    b.Put(2, 0);                            // no zero run after the third
    b.Put(3, 1);                            // symbol 3: length 1
    b.Put(9, 510);                          // literal table: 510 lengths
    // Lengths: 65 zeros, one 1, 443 zeros, one 1 (symbol 509 = length 256).
    b.Put(1, 0), b.Put(9, 65 - 20);   // zero run of 65
    b.Put(1, 1);                      // length 1 for symbol 65
    b.Put(1, 0), b.Put(9, 443 - 20);  // zero run of 443
    b.Put(1, 1);                      // length 1 for symbol 509
    b.Put(4, 0), b.Put(4, 0);         // positions: single symbol 0
    b.Put(1, 0);                      // 'A'
    b.Put(1, 1);                      // match of 256 at distance 1
    cases.back().bits = b.Take();
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    EXPECT_EQ(testing::Lh5DecodeBytes(c.bits, c.size, &out), CodecStatus::kCorrupt);
  }
  // The same hand-built stream is valid for 257 bytes.
  Bytes out;
  ASSERT_EQ(testing::Lh5DecodeBytes(cases.back().bits, 257, &out), CodecStatus::kOk);
  EXPECT_EQ(out, Bytes(257, 'A'));
}

TEST(Lh5Codec, CallbackFailuresAreReported) {
  Bytes data = testing::Text(50000, 13);
  Bytes coded = testing::Lh5EncodeBytes(data, {});
  PullFn failing = [](uint8_t*, size_t) -> long { return -1; };
  PushFn discard = [](const uint8_t*, size_t) { return true; };
  PushFn refuse = [](const uint8_t*, size_t) { return false; };
  EXPECT_EQ(Lh5Encode(failing, discard), CodecStatus::kSourceFailed);
  EXPECT_EQ(Lh5Decode(failing, discard, 10), CodecStatus::kSourceFailed);
  size_t at = 0;
  PullFn whole = [&](uint8_t* b, size_t n) -> long {
    size_t k = std::min(n, coded.size() - at);
    std::memcpy(b, coded.data() + at, k);
    at += k;
    return static_cast<long>(k);
  };
  EXPECT_EQ(Lh5Decode(whole, refuse, data.size()), CodecStatus::kSinkFailed);
  at = 0;
  size_t src = 0;
  PullFn text = [&](uint8_t* b, size_t n) -> long {
    size_t k = std::min(n, data.size() - src);
    std::memcpy(b, data.data() + src, k);
    src += k;
    return static_cast<long>(k);
  };
  EXPECT_EQ(Lh5Encode(text, refuse), CodecStatus::kSinkFailed);
}

// ---------------------------------------------------------------------------

TEST(OldFormat, HandmadeStream) {
  // "ABABABA" then "ABC": clear, A, B, 257 (AB), 259 (ABA, the code being
  // defined), C.
  std::string expect = "ABABABAC";
  testing::BitBuilder b;
  for (unsigned c : {256u, 'A' + 0u, 'B' + 0u, 257u, 259u, 'C' + 0u}) b.Put(9, c);
  Bytes stream = b.Take();
  Bytes out;
  ASSERT_EQ(testing::LzwDecodeBytes(stream, 8, &out), CodecStatus::kOk);
  EXPECT_EQ(std::string(out.begin(), out.end()), expect);
}

TEST(OldFormat, EncoderRoundTripAcrossWidthsAndFullDictionary) {
  for (const Bytes& data : {testing::Text(200000, 21), testing::Random(70000, 22), Bytes(1, 'q')}) {
    Bytes stream = testing::LzwEncode(data);
    Bytes out;
    ASSERT_EQ(testing::LzwDecodeBytes(stream, static_cast<uint32_t>(data.size()), &out),
              CodecStatus::kOk);
    EXPECT_EQ(out, data);
  }
}

TEST(OldFormat, Rejects) {
  testing::BitBuilder noClear;
  noClear.Put(9, 'A');
  testing::BitBuilder future;
  for (unsigned c : {256u, 'A' + 0u, 300u}) future.Put(9, c);
  testing::BitBuilder clearThenCode;
  for (unsigned c : {256u, 257u}) clearThenCode.Put(9, c);
  Bytes out;
  EXPECT_EQ(testing::LzwDecodeBytes(noClear.Take(), 1, &out), CodecStatus::kCorrupt);
  EXPECT_EQ(testing::LzwDecodeBytes(future.Take(), 5, &out), CodecStatus::kCorrupt);
  EXPECT_EQ(testing::LzwDecodeBytes(clearThenCode.Take(), 5, &out), CodecStatus::kCorrupt);
  // Short stream: fewer bytes than announced.
  Bytes stream = testing::LzwEncode(testing::Text(1000, 3));
  EXPECT_EQ(testing::LzwDecodeBytes(stream, 1001, &out), CodecStatus::kCorrupt);
  // Header parsing.
  Bytes header = {'M', 'N', 'E', 'M', 'A',  'R',  'C', 'O', 'L', 'Z', 'C',
                  'S', '@', 0,   0,   0x27, 0x10, 0,   0,   1,   0};
  OldHeader h{};
  ASSERT_TRUE(ParseOldHeader(header.data(), header.size(), &h));
  EXPECT_EQ(h.outputSize, 10000u);
  EXPECT_EQ(h.storedSize, 256u);
  header[0] = 'm';
  EXPECT_FALSE(ParseOldHeader(header.data(), header.size(), &h));
}

}  // namespace
}  // namespace tvstd::compact
