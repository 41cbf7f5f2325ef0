// Registry speed on one workload, the same program on every target: value
// writes and reads, then walks of keys with first-subkey and next-key, over a
// quarter of the keys and over all of them. Run it natively (the database
// store) and under Wine (its registry) and compare with
// bench/registry_compare.sh. TVSTD_BENCH_N sets the value count (100,000) and
// TVSTD_BENCH_KEYS the key count (10,000). The last lines give the growth of
// the walk's time for four times the keys (4 when the walk is linear) and the
// writes per second against the 30,000 they should reach.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "registry/registry.h"

using namespace tvstd::registry;
using Clock = std::chrono::steady_clock;

namespace {

int Count(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

double Report(const char* what, int n, Clock::time_point start) {
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%-8s %8d in %8.3f s  %12.0f per second\n", what, n, s, n / s);
  return s;
}

// Makes n keys under parent, then walks them; the walk's time, or -1 when it
// did not see n keys.
double Walk(Store& store, const std::string& parent, int n, const char* label) {
  if (!CreateKey(store, parent)) return -1;
  for (int i = 0; i < n; ++i) CreateKey(store, parent + "\\k" + std::to_string(100000 + i));
  const auto start = Clock::now();
  int walked = 0;
  for (std::string k = FirstSubKey(store, parent); !k.empty(); k = NextKey(store, k)) ++walked;
  const double s = Report(label, walked, start);
  return walked == n ? s : -1;
}

}  // namespace

int main() {
  const int values = Count("TVSTD_BENCH_N", 100000);
  const int keys = Count("TVSTD_BENCH_KEYS", 10000);
  Store& store = DefaultStore();
  const std::string base = "HKEY_CURRENT_USER\\Software\\TvstdRegistryPerf";
  DeleteKeyTree(store, base);
  if (!CreateKey(store, base) || !CreateKey(store, base + "\\Keys")) {
    std::fprintf(stderr, "cannot create the test key\n");
    return 1;
  }
  auto start = Clock::now();
  for (int i = 0; i < values; ++i) {
    const uint32_t v = static_cast<uint32_t>(i);
    WriteValue(store, base, "v" + std::to_string(i), kRegDword,
               reinterpret_cast<const uint8_t*>(&v), sizeof v);
  }
  const double writeTime = Report("writes", values, start);
  start = Clock::now();
  long long sum = 0;
  for (int i = 0; i < values; ++i)
    sum += InterpretValue(ReadValue(store, base, "v" + std::to_string(i))).number;
  Report("reads", values, start);
  const int quarter = std::max(1, keys / 4);
  const double small = Walk(store, base + "\\Quarter", quarter, "walk/4");
  const double all = Walk(store, base + "\\Keys\\All", keys, "walk");
  if (small > 0 && all > 0)
    std::printf("walk time for %d keys over the time for %d: %.2f (linear: %.2f)\n", keys, quarter,
                all / small, static_cast<double>(keys) / quarter);
  std::printf("writes per second over 30,000: %.2f\n", values / writeTime / 30000);
  DeleteKeyTree(store, base);
  return sum == static_cast<long long>(values) * (values - 1) / 2 && small > 0 && all > 0 ? 0 : 2;
}
