// Replays the fuzz corpus through the code the fuzz targets run.
#include <gtest/gtest.h>

#include <filesystem>

#include "biff_builder.h"
#include "fuzz_bodies.h"

namespace fs = std::filesystem;

// Feeds every entry of the cfb and biff corpus directories to the matching fuzz body, naming the
// current file in any failure report.
TEST(XlsFuzzCorpus, Replays) {
  const fs::path root = fs::path(TVSTD_FIXTURES) / "xls" / "corpus";
  size_t count = 0;
  for (const char* target : {"cfb", "biff"}) {
    ASSERT_TRUE(fs::is_directory(root / target)) << target;
    for (const auto& entry : fs::directory_iterator(root / target)) {
      xlstest::Bytes input = xlstest::ReadFile(entry.path().string());
      SCOPED_TRACE(entry.path().string());
      if (std::string(target) == "cfb")
        xlsfuzz::CompoundOne(input.data(), input.size());
      else
        xlsfuzz::BiffOne(input.data(), input.size());
      ++count;
    }
  }
  // With empty directories the loops would run nothing and the test would pass without this check.
  EXPECT_GT(count, 0u);
}
