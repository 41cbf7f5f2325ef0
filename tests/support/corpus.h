// Replays a stored fuzz corpus through the fuzz target's own checks, so that
// every input that once found a fault stays tested in ordinary runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace tvstd::testing {

// Feeds every file of `dir` to `target`; answers how many files there were.
inline int ReplayCorpus(const std::filesystem::path& dir,
                        int (*target)(const uint8_t* data, size_t size)) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    target(bytes.data(), bytes.size());
    ++count;
  }
  return count;
}

}  // namespace tvstd::testing
