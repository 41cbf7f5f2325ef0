// Replays the stored fuzz corpus through the fuzz target's own checks, so that
// every input that once found a fault stays tested in ordinary runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "../../fuzz/shell_pe_fuzz.cpp"

TEST(FuzzCorpus, shell_pe) {
  const std::filesystem::path dir =
      std::filesystem::path(TVSTD_FIXTURES) / "shell" / "corpus" / "shell_pe";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    ++count;
  }
  EXPECT_GT(count, 0);
}
