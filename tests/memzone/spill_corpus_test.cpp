// Replays the spill file fuzz corpus: malformed spill contents must be refused
// without reading past what was stored (the sanitizer builds check that).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "../../fuzz/memzone_spill_fuzz.cpp"

namespace {

TEST(SpillCorpus, EveryInputRunsClean) {
  std::filesystem::path dir = std::filesystem::path(TVSTD_FIXTURES) / "memzone_spill" / "corpus";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << entry.path();
    ++count;
  }
  EXPECT_GE(count, 7);
}

}  // namespace
