// Seeded sample data for tests and benchmarks, with a knob for how well it
// compresses. The same seed gives the same bytes on every platform and
// standard library (the generator is ours, not a <random> distribution), so a
// failure seen under Wine replays natively.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvstd::testing {

using Bytes = std::vector<uint8_t>;

// A 64-bit mixing generator (splitmix64): small, fast, and well spread from
// any seed, including 0 and small consecutive ones.
class SeededBits {
 public:
  explicit SeededBits(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n), n > 0.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(((Next() >> 32) * n) >> 32); }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

 private:
  uint64_t state_;
};

// `n` bytes from `seed`. `compressibility` runs from 0, uniform random bytes
// that no coder shrinks, to 1, a few bytes repeated over and over. In between
// it is about the share of the bytes that repeat earlier ones: copies of 3 to
// 34 bytes from the last 4 KB, the repeats that dictionary coders find in text
// and records. The other bytes are literals from an alphabet that narrows as
// the knob rises (printable characters once it has fewer than 225 letters),
// which entropy coders reward. gzip keeps roughly 1 - compressibility of it:
// 0 for noise, about 0.5 for binary records, 0.7 to 0.8 for ordinary text.
inline Bytes GenerateData(size_t n, uint64_t seed, double compressibility) {
  const double c = std::clamp(compressibility, 0.0, 1.0);
  SeededBits bits(seed);
  Bytes out;
  out.reserve(n);
  if (c == 0.0) {
    while (out.size() < n) {
      const uint64_t v = bits.Next();
      for (int i = 0; i < 8 && out.size() < n; ++i) out.push_back(static_cast<uint8_t>(v >> 8 * i));
    }
    return out;
  }
  constexpr uint32_t kMinCopy = 3, kCopySpan = 32;
  constexpr double kMeanCopy = kMinCopy + (kCopySpan - 1) / 2.0;
  constexpr size_t kWindow = 4096;
  // Chance of a copy at each step for a share `c` of copied bytes.
  const double copyChance = c / (kMeanCopy - c * kMeanCopy + c);
  const auto alphabet = std::max<uint32_t>(2, static_cast<uint32_t>(256.0 * (1.0 - c) + 0.5));
  const uint32_t first = alphabet <= 224 ? 0x20 : 0;
  while (out.size() < n) {
    const uint32_t length = kMinCopy + bits.Below(kCopySpan);
    if (out.size() >= 2 * kCopySpan && bits.Unit() < copyChance) {
      // From at least `length` back, so that a copy never runs into itself.
      const size_t reach = std::min(out.size(), kWindow) - length;
      const size_t from = out.size() - length - bits.Below(static_cast<uint32_t>(reach) + 1);
      for (size_t i = 0; i < length && out.size() < n; ++i) out.push_back(out[from + i]);
    } else {
      out.push_back(static_cast<uint8_t>(first + bits.Below(alphabet)));
    }
  }
  return out;
}

}  // namespace tvstd::testing
