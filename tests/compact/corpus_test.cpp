// Replays the fuzz corpus: every stored input goes through the decoders the
// way the fuzz targets feed them, and the valid ones must decode exactly.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "compact_test_util.h"
#include "fileio/fileio.h"

namespace tvstd::compact {
namespace {

using testing::Bytes;

// Names without a file under the target's corpus folder are skipped, not failed, so each caller
// must assert the number it expects. The twelve names cover six complete and six cut inputs, and a
// target whose folder holds the complete ones alone yields 6.
std::vector<std::pair<std::string, Bytes>> Corpus(const std::string& target) {
  std::vector<std::pair<std::string, Bytes>> out;
  std::string dir = std::string(TVSTD_FIXTURES) + "/" + target + "/corpus/";
  for (const char* name :
       {"byte", "run", "text", "binary", "random", "mixed", "byte_truncated", "run_truncated",
        "text_truncated", "binary_truncated", "random_truncated", "mixed_truncated"}) {
    std::ifstream f(dir + name, std::ios::binary);
    if (!f) continue;
    out.push_back({name, Bytes(std::istreambuf_iterator<char>(f), {})});
  }
  return out;
}

// Reads the decoded size from the first three bytes, low byte first: 10 27 00 in hex gives 0x10 +
// 0x27 * 256 = 10000. The input must hold at least three bytes, as nothing here checks its length.
uint32_t SizeOf(const Bytes& input) { return input[0] | input[1] << 8 | uint32_t{input[2]} << 16; }

TEST(Corpus, Lh5) {
  auto corpus = Corpus("compact_lh5");
  ASSERT_EQ(corpus.size(), 12u);
  for (const auto& [name, input] : corpus) {
    SCOPED_TRACE(name);
    // The coded stream starts after the three-byte size, which the decoder receives as a separate
    // argument.
    Bytes stream(input.begin() + 3, input.end()), out;
    CodecStatus s = testing::Lh5DecodeBytes(stream, SizeOf(input), &out);
    bool truncated = name.find("truncated") != std::string::npos;
    // A cut stream must be reported as corrupt, so running out of input may not pass for a normal
    // end.
    EXPECT_EQ(s, truncated ? CodecStatus::kCorrupt : CodecStatus::kOk);
    if (!truncated) {
      EXPECT_EQ(out.size(), SizeOf(input));
    }
  }
}

TEST(Corpus, OlderFormat) {
  auto corpus = Corpus("compact_lzw");
  ASSERT_EQ(corpus.size(), 6u);
  for (const auto& [name, input] : corpus) {
    SCOPED_TRACE(name);
    Bytes stream(input.begin() + 3, input.end()), out;
    EXPECT_EQ(testing::LzwDecodeBytes(stream, SizeOf(input), &out), CodecStatus::kOk);
    EXPECT_EQ(out.size(), SizeOf(input));
  }
}

TEST(Corpus, RoundTrip) {
  auto corpus = Corpus("compact_roundtrip");
  ASSERT_EQ(corpus.size(), 6u);
  // These inputs are raw data without a size prefix, so the whole input is encoded and its own
  // length is the size to decode.
  for (const auto& [name, input] : corpus) {
    SCOPED_TRACE(name);
    Lh5EncoderOptions opt;
    opt.segmentSymbols = 256;
    Bytes out;
    ASSERT_EQ(testing::Lh5DecodeBytes(testing::Lh5EncodeBytes(input, opt), input.size(), &out),
              CodecStatus::kOk);
    EXPECT_EQ(out, input);
  }
}

}  // namespace
}  // namespace tvstd::compact
