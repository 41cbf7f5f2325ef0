// Deterministic sample data for the archive tests.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace archive_test {

using Bytes = std::vector<uint8_t>;

inline Bytes RandomBytes(size_t n, uint32_t seed, int alphabet = 256) {
  std::mt19937 rng(seed);
  Bytes b(n);
  // Uses the generator's raw output, which the standard fixes for a given seed, so the bytes are
  // the same on all platforms. A smaller alphabet limits values to 0 up to alphabet - 1, and it
  // must not be 0.
  for (auto& x : b) x = static_cast<uint8_t>(rng() % alphabet);
  return b;
}

// Words drawn from a small vocabulary: compresses like ordinary text.
inline Bytes TextBytes(size_t n, uint32_t seed) {
  static const char* const kWords[] = {"the ",  "archive ", "entry ", "block ", "of ",
                                       "data ", "file ",    "part ",  "and ",   "\r\n",
                                       "name ", "size ",    "12345 ", "size, ", "zip. "};
  std::mt19937 rng(seed);
  Bytes b;
  b.reserve(n);
  while (b.size() < n) {
    const char* w = kWords[rng() % (sizeof kWords / sizeof kWords[0])];
    // Cuts the last word short so that the result has exactly n bytes: with n = 6, a first word
    // "archive " leaves "archiv".
    for (const char* p = w; *p && b.size() < n; ++p) b.push_back(static_cast<uint8_t>(*p));
  }
  return b;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace archive_test
