// Registry speed on one workload, the same program on every target: value
// writes and reads, then a walk of keys with first-subkey and next-key. Run it
// natively (the database store) and under Wine (its registry) and compare with
// bench/registry_compare.sh. TVSTD_BENCH_N sets the value count (100,000) and
// TVSTD_BENCH_KEYS the key count (10,000).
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

void Report(const char* what, int n, Clock::time_point start) {
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%-8s %8d in %8.3f s  %12.0f per second\n", what, n, s, n / s);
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
  Report("writes", values, start);
  start = Clock::now();
  long long sum = 0;
  for (int i = 0; i < values; ++i)
    sum += InterpretValue(ReadValue(store, base, "v" + std::to_string(i))).number;
  Report("reads", values, start);
  for (int i = 0; i < keys; ++i) CreateKey(store, base + "\\Keys\\k" + std::to_string(100000 + i));
  start = Clock::now();
  int walked = 0;
  for (std::string k = FirstSubKey(store, base + "\\Keys"); !k.empty(); k = NextKey(store, k))
    ++walked;
  Report("walk", walked, start);
  DeleteKeyTree(store, base);
  return sum == static_cast<long long>(values) * (values - 1) / 2 && walked == keys ? 0 : 2;
}
