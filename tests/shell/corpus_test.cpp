/*
 * Runs the inputs stored under shell/corpus/shell_pe through the fuzz target, whose source is
 * included directly.
 */
#include <gtest/gtest.h>

#include "../../fuzz/shell_pe_fuzz.cpp"
#include "support/corpus.h"

TEST(FuzzCorpus, shell_pe) {
  EXPECT_GT(tvstd::testing::ReplayCorpus(
                std::filesystem::path(TVSTD_FIXTURES) / "shell" / "corpus" / "shell_pe",
                LLVMFuzzerTestOneInput),
            0);
}
