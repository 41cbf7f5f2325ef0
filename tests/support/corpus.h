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

// Hands every file of `dir` to `each(path, bytes)`; answers how many there were.
template <typename Each>
int ForEachCorpusInput(const std::filesystem::path& dir, Each each) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    each(entry.path(), bytes);
    ++count;
  }
  return count;
}

// Feeds every file of `dir` to a fuzz target; answers how many there were.
inline int ReplayCorpus(const std::filesystem::path& dir,
                        int (*target)(const uint8_t* data, size_t size)) {
  return ForEachCorpusInput(
      dir, [target](const std::filesystem::path&, const std::vector<uint8_t>& bytes) {
        target(bytes.data(), bytes.size());
      });
}

}  // namespace tvstd::testing
