// Replays the key-string fuzz corpus through the fuzz target's own checks.
#include <gtest/gtest.h>

#include "support/corpus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(KeysCorpus, EverySeedPassesTheFuzzChecks) {
  const int seeds = tvstd::testing::ForEachCorpusInput(
      std::filesystem::path(TVSTD_FIXTURES) / "system" / "corpus" / "keys",
      [](const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << path;
      });
  EXPECT_GT(seeds, 0);
}

}  // namespace

#include "../../fuzz/keys_fuzz.cpp"
