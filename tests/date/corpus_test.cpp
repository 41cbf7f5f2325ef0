/*
 * Feeds the bytes of each file in the datetext corpus folder to the fuzz check CheckDateText, so
 * inputs stored there also run as an ordinary test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../fuzz/datetext_checks.h"

namespace {

TEST(DateTextCorpus, EveryInputKeepsTheProperties) {
  const std::filesystem::path dir = std::filesystem::path(TVSTD_FIXTURES) / "datetext" / "corpus";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(
        tvstd::fuzzing::CheckDateText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
        << entry.path();
    ++count;
  }
  // An empty folder would pass the loop with nothing checked.
  EXPECT_GT(count, 0);
}

}  // namespace
