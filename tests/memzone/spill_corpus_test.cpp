// Replays the spill file fuzz corpus: malformed spill contents must be refused
// without reading past what was stored (the sanitizer builds check that).
#include <gtest/gtest.h>

#include "../../fuzz/memzone_spill_fuzz.cpp"
#include "support/corpus.h"

namespace {

TEST(SpillCorpus, EveryInputRunsClean) {
  const int count = tvstd::testing::ForEachCorpusInput(
      std::filesystem::path(TVSTD_FIXTURES) / "memzone_spill" / "corpus",
      [](const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << path;
      });
  EXPECT_GE(count, 7);
}

}  // namespace
