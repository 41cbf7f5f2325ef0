// The seeds of both archive fuzz targets, each tried as a block and as a
// directory: whatever parses as a directory must encode back to its bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "archive/codec.h"
#include "archive/format.h"
#include "test_data.h"

using namespace tvstd::archive;
using archive_test::Bytes;

namespace {

std::vector<Bytes> Corpus() {
  std::vector<Bytes> out;
  for (const char* target : {"archive_codec", "archive_directory"}) {
    for (const auto& f : std::filesystem::directory_iterator(std::string(TVSTD_FIXTURES) + "/" +
                                                             target + "/corpus")) {
      std::ifstream in(f.path(), std::ios::binary);
      out.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
  }
  return out;
}

TEST(ArchiveCorpus, DecodersAndParserStayInBounds) {
  auto corpus = Corpus();
  // Keeps the test from passing on an empty corpus.
  ASSERT_GE(corpus.size(), 8u);
  BlockCodec codec;
  Bytes out(kBlockCapacity);
  for (const auto& in : corpus) {
    // Every seed as a block, whole and without its mode byte.
    for (size_t skip : {0, 1}) {
      // Without its first byte a one-byte seed has nothing left to decode.
      if (in.size() <= skip) continue;
      codec.SetInput(in.data() + skip, in.size() - skip);
      codec.SetOutput(out.data(), out.size());
      const size_t n = codec.Decompress();
      // The length claimed by the header is an upper bound; a broken stream may give less.
      EXPECT_LE(n, BlockUncompressedLength(in.data() + skip, in.size() - skip));
    }
    std::vector<ArchiveEntry> entries;
    if (ParseDirectory(in.data(), in.size(), &entries)) {
      // Whatever the parser accepts must encode back to the same bytes, so no field is dropped or
      // altered. A refusal leaves no partial entries.
      EXPECT_EQ(EncodeDirectory(entries, false), in);
    } else {
      EXPECT_TRUE(entries.empty());
    }
  }
}

}  // namespace
