// Memory zone speed and memory. Each row fills one zone with n elements
// (integer keys, 16-character string keys stored with their terminator, or
// large string keys of 1,900 bytes, plain or alike far into them; the value
// is the element's number as a long), then times four phases: adding every
// element, sorting, searching by key after the sort (n/16 keys picked at
// random), and browsing all from first to last. Rows come in pairs: a zone
// held in memory (growth limits raised so that the data area never fills)
// and a zone whose area is capped at about an eighth of its records, the rest
// going to its spill file. Every phase checks its results (each search finds
// its own value, the browse sees all n elements in key order).
//
// Counters give elements per second for each phase (searches per second for
// the search). The last lines give the growth of each phase's cost from n/4 to
// n elements next to the expected growth: 4 × log(n)/log(n/4) for the sort and
// the search (n/16 searches of log n probes), 4 for the add and the browse;
// and check that sorting n in-memory integer keys takes well under a second
// (half a second for a million). A sort lays the in-memory records out in key
// order, so that a browse reads the area front to back; a search still reads
// its element's record somewhere in the area, which costs a memory miss once
// the area outgrows the processor's cache (about 20 MB at a million) and puts
// the in-memory search's growth somewhat above the expected one.
//
// Large keys come only in spilled rows, where the sort must not hold every
// key in memory: their rows also give the heap the sort takes above what the
// zone held before it (sort_heap_MB, the highest over the runs, counted by the
// program's own allocation functions) and the process's peak resident size at
// the end of the row (maxrss_MB, from getrusage). Run a large row alone
// (--benchmark_filter=big/spill/60000) to see that row's own peak.
// The rows of keys alike far into them show the cost of the comparisons that
// need two whole spilled keys, which the sort reads from the spill file
// through a cache of bounded size.
//
// TVSTD_BENCH_ELEMENTS sets n (default 1000000, at least 40000 so that a
// quarter of it still spills), TVSTD_BENCH_BIG_ELEMENTS the n of the large
// keys (default 60000, at least 8000); TVSTD_BENCH_RUNS the number
// of runs of each row, the best of which is kept (default 3). Spill files go
// to a private folder made under TMPDIR (or /tmp) and removed at the end.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "memzone/store.h"
#include "support/counting_heap.h"
#include "tvstd/abi.h"

namespace {

using tvstd::Item;
using tvstd::Zone;

uint32_t EnvNumber(const char* name, uint32_t fallback) {
  const char* v = std::getenv(name);
  long n = v ? std::atol(v) : 0;
  return n > 0 ? static_cast<uint32_t>(n) : fallback;
}

uint32_t Elements() {
  static const uint32_t n = std::max<uint32_t>(EnvNumber("TVSTD_BENCH_ELEMENTS", 1000000), 40000);
  return n;
}

uint32_t BigElements() {
  static const uint32_t n = std::max<uint32_t>(EnvNumber("TVSTD_BENCH_BIG_ELEMENTS", 60000), 8000);
  return n;
}

int Runs() { return static_cast<int>(std::min<uint32_t>(EnvNumber("TVSTD_BENCH_RUNS", 3), 100)); }

// A bijection on 64 bits: distinct inputs give distinct, scattered outputs.
uint64_t Mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

enum class Keys { kInt, kStr16, kBig, kBigAlike };

bool IsBig(Keys keys) { return keys == Keys::kBig || keys == Keys::kBigAlike; }

constexpr uint16_t kBigKey = 1900;  // with the terminator

// The key of element i, in buf. Integer keys are i times an odd constant
// (distinct, in scattered order); string keys are 16 hex digits of Mix(i);
// large keys are those digits followed by filler letters. Large keys alike
// put the digits after a thousand filler letters, except the first key, which
// starts with another letter: no bytes are shared by all keys, and most pairs
// of keys are alike far beyond their first bytes.
Item KeyOf(Keys keys, uint32_t i, uint8_t* buf) {
  if (keys == Keys::kInt) {
    const auto k = static_cast<int32_t>(i * 2654435761u);
    std::memcpy(buf, &k, 4);
    return Item{tvstd::kTagLong, 4, buf};
  }
  static const char kHex[] = "0123456789abcdef";
  uint64_t h = Mix(i);
  for (int d = 15; d >= 0; --d, h >>= 4) buf[d] = static_cast<uint8_t>(kHex[h & 15]);
  if (keys == Keys::kStr16) {
    buf[16] = 0;
    return Item{tvstd::kTagBytes, 17, buf};
  }
  for (uint16_t d = 16; d < kBigKey - 1; ++d) buf[d] = static_cast<uint8_t>('a' + d % 26);
  buf[kBigKey - 1] = 0;
  if (keys == Keys::kBigAlike) {
    constexpr uint16_t kAt = 1000;
    std::memcpy(buf + kAt, buf, 16);
    for (uint16_t d = 0; d < 16; ++d) buf[d] = static_cast<uint8_t>('a' + d % 26);
    if (i == 0) buf[0] = 'Z';
  }
  return Item{tvstd::kTagBytes, kBigKey, buf};
}

uint16_t KeySize(Keys keys) { return keys == Keys::kInt ? 4 : keys == Keys::kStr16 ? 17 : kBigKey; }

const char* KeysName(Keys keys) {
  switch (keys) {
    case Keys::kInt: return "int";
    case Keys::kStr16: return "str16";
    case Keys::kBig: return "big";
    default: return "bigalike";
  }
}

using tvstd::testing::gHeapLive;
using tvstd::testing::gHeapPeak;
using tvstd::testing::MarkHeapPeak;

constexpr uint32_t kRecordOverhead = 11;  // length, mark, two tags and two sizes

struct Config {
  Keys keys;
  bool spill;
  uint32_t n;
};

struct Phases {
  double add = 0, sort = 0, search = 0, browse = 0;
  double sortHeap = 0;  // bytes
};

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// The instance the zones live in, with its spill folder.
class Store {
 public:
  Store() {
    const char* t = std::getenv("TMPDIR");
    std::string tmpl = std::string(t && *t ? t : "/tmp") + "/tvstd-zone-bench-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (::mkdtemp(buf.data())) dir_ = buf.data();
    tvstd::ZoneStoreInit(&inst_);
    std::snprintf(inst_.zoneTempPath, sizeof inst_.zoneTempPath, "%s/", dir_.c_str());
  }
  ~Store() {
    tvstd::ZoneStoreRelease(&inst_);
    if (dir_.empty()) return;
    std::error_code ec;
    if (!std::filesystem::is_empty(dir_, ec))
      std::fprintf(stderr, "memzone_bench: spill files left in %s\n", dir_.c_str());
    std::filesystem::remove_all(dir_, ec);
  }
  bool ok() const { return !dir_.empty(); }
  TvInstanceRecord* inst() { return &inst_; }

 private:
  std::string dir_;
  TvInstanceRecord inst_{};
};

Store& TheStore() {
  static Store store;
  return store;
}

// One run of the four phases over a fresh zone; an empty answer on success,
// otherwise what went wrong.
std::string RunOnce(const Config& c, Phases* t, double* inFileShare) {
  TvInstanceRecord* inst = TheStore().inst();
  const uint32_t record = kRecordOverhead + KeySize(c.keys) + 4;
  if (c.spill) {
    // About an eighth of the records fit in the area; the rest spill.
    inst->zoneGrowthLimitZone =
        static_cast<uint16_t>(uint64_t{c.n} * record / 8 / tvstd::kAreaStep);
  } else {
    inst->zoneGrowthLimitZone = std::numeric_limits<uint16_t>::max();
  }
  inst->zoneGrowthLimitInstance = std::numeric_limits<uint16_t>::max();
  Zone* z = tvstd::ZoneCreate(inst, "BENCH");
  if (!z) return "no zone";
  struct Drop {
    TvInstanceRecord* inst;
    Zone* z;
    ~Drop() { tvstd::ZoneDelete(inst, z); }
  } drop{inst, z};

  uint8_t kbuf[kBigKey];
  int32_t v;
  const Item value{tvstd::kTagLong, 4, reinterpret_cast<const uint8_t*>(&v)};

  auto start = Clock::now();
  for (uint32_t i = 0; i < c.n; ++i) {
    v = static_cast<int32_t>(i);
    if (!tvstd::ZoneAdd(inst, z, KeyOf(c.keys, i, kbuf), value)) return "add failed";
  }
  t->add = Since(start);
  if (z->Count() != c.n) return "wrong count after the add";
  *inFileShare = static_cast<double>(z->countInFile) / c.n;
  if (c.spill != (z->countInFile > c.n / 2)) return "records not where the limits put them";

  const int64_t before = gHeapLive;
  MarkHeapPeak();
  start = Clock::now();
  if (tvstd::ZoneSort(inst, z, 1, false) != 1) return "sort failed";
  t->sort = Since(start);
  t->sortHeap = static_cast<double>(gHeapPeak - before);

  const uint32_t searches = std::max<uint32_t>(c.n / 16, 1);
  start = Clock::now();
  for (uint32_t s = 0; s < searches; ++s) {
    const auto i = static_cast<uint32_t>(Mix(s ^ 0x5eedull) % c.n);
    Item found;
    if (!tvstd::ZoneSearchKey(inst, z, KeyOf(c.keys, i, kbuf), &found)) return "key not found";
    int32_t got;
    std::memcpy(&got, found.data, 4);
    if (found.tag != tvstd::kTagLong || got != static_cast<int32_t>(i)) return "wrong value found";
  }
  t->search = Since(start);

  start = Clock::now();
  uint8_t prev[kBigKey];
  Item prevKey{};
  uint32_t seen = 0;
  uint64_t sum = 0;
  Item k, val;
  for (bool ok = tvstd::ZoneFirst(inst, z, &k, &val); ok; ok = tvstd::ZoneNext(inst, z, &k, &val)) {
    if (seen && tvstd::CompareItems(prevKey, k, false) > 0) return "browse out of order";
    std::memcpy(prev, k.data, std::min<size_t>(k.size, sizeof prev));
    prevKey = Item{k.tag, k.size, prev};
    int32_t got;
    std::memcpy(&got, val.data, 4);
    sum += static_cast<uint32_t>(got);
    ++seen;
  }
  t->browse = Since(start);
  if (seen != c.n || sum != uint64_t{c.n} * (c.n - 1) / 2)
    return "browse did not see every element";
  return {};
}

void ZoneBench(benchmark::State& state, Config c) {
  if (!TheStore().ok()) {
    state.SkipWithError("no private folder for spill files");
    return;
  }
  const double inf = std::numeric_limits<double>::infinity();
  Phases best{inf, inf, inf, inf};
  double share = 0, sortHeap = 0;
  for (auto _ : state) {
    Phases t;
    const std::string error = RunOnce(c, &t, &share);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    best.add = std::min(best.add, t.add);
    best.sort = std::min(best.sort, t.sort);
    best.search = std::min(best.search, t.search);
    best.browse = std::min(best.browse, t.browse);
    sortHeap = std::max(sortHeap, t.sortHeap);
    state.SetIterationTime(t.add + t.sort + t.search + t.browse);
  }
  const double n = c.n;
  state.counters["add/s"] = n / best.add;
  state.counters["sort/s"] = n / best.sort;
  state.counters["search/s"] = std::max(n / 16, 1.0) / best.search;
  state.counters["browse/s"] = n / best.browse;
  state.counters["in_file_%"] = 100 * share;
  if (IsBig(c.keys)) {
    state.counters["sort_heap_MB"] = sortHeap / 1e6;
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    state.counters["maxrss_MB"] = static_cast<double>(ru.ru_maxrss) / 1e3;  // kilobytes
  }
}

std::string RowName(const Config& c) {
  return std::string("MemZone/") + KeysName(c.keys) + "/" + (c.spill ? "spill" : "memory") + "/" +
         std::to_string(c.n);
}

// Prints the usual table, then for each kind of key and storage the growth of
// each phase's cost from n/4 to n elements, and the sort check.
class GrowthReporter : public benchmark::ConsoleReporter {
 public:
  explicit GrowthReporter(std::map<std::string, Config> configs)
      : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular),
        configs_(std::move(configs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      const auto it = configs_.find(r.run_name.function_name);
      if (it == configs_.end() || r.error_occurred) continue;
      Row& row = rows_[Kind(it->second)][it->second.n];
      for (const char* name : kPhases) {
        const auto cnt = r.counters.find(std::string(name) + "/s");
        if (cnt != r.counters.end()) row[name] = cnt->second;
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const uint32_t n = Elements();
    std::printf(
        "\ncost growth from n/4 to n elements (expected: sort and search "
        "4 × log(n)/log(n/4), add and browse 4.00)\n");
    for (const auto& [kind, sizes] : rows_) {
      if (sizes.empty()) continue;
      const uint32_t most = sizes.rbegin()->first;
      const auto big = sizes.find(most), small = sizes.find(most / 4);
      if (small == sizes.end()) continue;
      std::printf("%-14s n %7u, expected %.2f", kind.c_str(), most,
                  4 * std::log(static_cast<double>(most)) / std::log(most / 4.0));
      for (const char* name : kPhases) {
        // Elements (or searches) per run grow by 4; the cost by 4 × speed ratio.
        const double fast = small->second.at(name), slow = big->second.at(name);
        std::printf("  %s %5.2f", name, slow > 0 ? 4 * fast / slow : 0.0);
      }
      std::printf("\n");
    }
    const auto mem = rows_.find("int/memory");
    if (mem != rows_.end() && mem->second.count(n)) {
      // Half a second for a million keys, scaled by n log n for other counts.
      const double million = 1e6, count = n;
      const double budget = 0.5 * count * std::log(count) / (million * std::log(million));
      const double seconds = count / mem->second.at(n).at("sort");
      sortChecked_ = true;
      sortFast_ = seconds < budget;
      std::printf("check: %u in-memory integer keys sort in %.3f s (limit %.3f s): %s\n", n,
                  seconds, budget, sortFast_ ? "ok" : "TOO SLOW");
    }
  }

  // False when the sort check ran and failed.
  bool Passed() const { return !sortChecked_ || sortFast_; }

 private:
  static constexpr const char* kPhases[] = {"add", "sort", "search", "browse"};
  using Row = std::map<std::string, double>;

  static std::string Kind(const Config& c) {
    return std::string(KeysName(c.keys)) + "/" + (c.spill ? "spill" : "memory");
  }

  std::map<std::string, Config> configs_;
  std::map<std::string, std::map<uint32_t, Row>> rows_;
  bool sortChecked_ = false, sortFast_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::map<std::string, Config> configs;
  for (bool spill : {false, true})
    for (Keys keys : {Keys::kInt, Keys::kStr16, Keys::kBig, Keys::kBigAlike}) {
      if (IsBig(keys) && !spill) continue;
      const uint32_t most = IsBig(keys) ? BigElements() : Elements();
      for (uint32_t n : {most / 4, most}) {
        const Config c{keys, spill, n};
        const std::string name = RowName(c);
        configs[name] = c;
        benchmark::RegisterBenchmark(name.c_str(), ZoneBench, c)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(Runs());
      }
    }
  GrowthReporter reporter(configs);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.Passed() ? 0 : 1;
}
