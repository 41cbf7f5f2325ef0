// Replays the stored key-string corpus through the fuzz target's own checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "../../fuzz/keys_fuzz.cpp"

// Feeds each file of the keys corpus directory, read as raw bytes, to LLVMFuzzerTestOneInput,
// whose own checks do the judging.
TEST(FuzzCorpus, keys) {
  const std::filesystem::path dir =
      std::filesystem::path(TVSTD_FIXTURES) / "input" / "corpus" / "keys";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    ++count;
  }
  // An empty directory would otherwise pass without running a single check.
  EXPECT_GT(count, 0);
}
