// Deterministic sample data for the archive tests.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/data_gen.h"

namespace archive_test {

using tvstd::testing::Bytes;

// Incompressible bytes: archives store them.
inline Bytes RandomBytes(size_t n, uint32_t seed) {
  return tvstd::testing::GenerateData(n, seed, 0.0);
}

// Uniform noise over the first `alphabet` byte values. The dictionary tests of
// the codec are tuned to how well such noise codes (two letters compress by
// more than 80%, four letters fill the dictionary), so it keeps its own
// generator.
inline Bytes NoiseBytes(size_t n, uint32_t seed, int alphabet) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng() % alphabet);
  return b;
}

// Data that compresses like ordinary text.
inline Bytes TextBytes(size_t n, uint32_t seed) {
  return tvstd::testing::GenerateData(n, seed, 0.8);
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace archive_test
