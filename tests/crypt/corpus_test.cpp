/*
 * Replays the saved crypt_text inputs through the fuzz entry point, requiring a count above zero.
 */
#include <gtest/gtest.h>

#include "../../fuzz/crypt_text_fuzz.cpp"
#include "support/corpus.h"

TEST(FuzzCorpus, crypt_text) {
  EXPECT_GT(tvstd::testing::ReplayCorpus(
                std::filesystem::path(TVSTD_FIXTURES) / "crypt" / "corpus" / "crypt_text",
                LLVMFuzzerTestOneInput),
            0);
}
