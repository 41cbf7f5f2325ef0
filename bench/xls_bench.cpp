// Spreadsheet reading speed: a generated BIFF8 workbook of 10 columns is
// opened and every cell read through the xls engine, at 25,000 and 50,000 rows,
// and the same files are read in the same run by another reader (the npm
// package "xlsx", through bench/xls_peer/read.js). Each row reports cells per
// second; the last lines give the ratio to the peer and how the time grows
// when the rows double.
//
// A BIFF8 row number has 16 bits, so one sheet holds at most 65,536 rows: the
// doubling is shown from 25,000 to 50,000 rows.
//
// The peer needs node and the package: `npm install --prefix bench/xls_peer`.
// Without them its rows are left out with a message. TVSTD_XLS_PEER names
// another folder holding read.js and its node_modules.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "xls/workbook.h"
#include "xls_workbook.h"

namespace {

using namespace xlstest;
using xlsbench::kColumns;
using xlsbench::WorkbookBytes;

std::string TempDir() {
  const char* t = std::getenv("TMPDIR");
  return std::string(t && *t ? t : "/tmp");
}

// The workbook of that many rows, written once per run.
const std::string& WorkbookFile(int rows) {
  static std::map<int, std::string> files;
  auto it = files.find(rows);
  if (it != files.end()) return it->second;
  const std::string path = TempDir() + "/tvstd-xls-bench-" + std::to_string(rows) + ".xls";
  WriteFile(path, WorkbookBytes(rows));
  return files.emplace(rows, path).first->second;
}

void RemoveWorkbooks() {
  for (int rows : {25000, 50000})
    std::remove((TempDir() + "/tvstd-xls-bench-" + std::to_string(rows) + ".xls").c_str());
}

// Opens the file and reads every cell's text, the title row included.
void Tvstd(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string& path = WorkbookFile(rows);
  TvInstanceRecord instance;
  std::memset(&instance, 0, sizeof instance);
  instance.language = 1;
  size_t cells = 0, length = 0;
  for (auto _ : state) {
    tvstd::xls::Workbook book(&instance, 0);
    if (!book.Open(path.c_str())) {
      state.SkipWithError(book.ErrorText());
      return;
    }
    std::string text;
    cells = 0;
    const auto n = static_cast<int32_t>(book.RowCount());
    for (int32_t i = 1; i <= n; ++i)
      for (int32_t j = 1; j <= book.ColumnCount(); ++j)
        if (book.Data(i, j, 256, &text)) length += text.size(), ++cells;
  }
  benchmark::DoNotOptimize(length);
  if (cells != static_cast<size_t>(rows + 1) * kColumns)
    state.SkipWithError(("read " + std::to_string(cells) + " cells").c_str());
  state.counters["cells_per_second"] = benchmark::Counter(
      static_cast<double>(cells * state.iterations()), benchmark::Counter::kIsRate);
}

std::filesystem::path PeerDir() {
  if (const char* d = std::getenv("TVSTD_XLS_PEER")) return d;
  return std::filesystem::path(__FILE__).parent_path() / "xls_peer";
}

// Why the peer cannot run here, or empty when it can.
std::string PeerMissing() {
  static const std::string why = []() -> std::string {
    if (std::system("node --version >/dev/null 2>&1") != 0) return "node is not installed";
    const std::filesystem::path dir = PeerDir();
    if (!std::filesystem::exists(dir / "read.js")) return "no " + (dir / "read.js").string();
    if (!std::filesystem::exists(dir / "node_modules" / "xlsx" / "package.json"))
      return "the npm package xlsx is missing (npm install --prefix " + dir.string() + ")";
    return "";
  }();
  return why;
}

// The peer reads the same file; its own clock times the open and the reading
// of every cell, leaving Node's start-up out.
void XlsxPeer(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string cmd =
      "node '" + (PeerDir() / "read.js").string() + "' '" + WorkbookFile(rows) + "'";
  long cells = 0;
  for (auto _ : state) {
    FILE* p = popen(cmd.c_str(), "r");
    double ms = 0;
    long length = 0;
    const bool read = p && std::fscanf(p, "%ld %lf %ld", &cells, &ms, &length) == 3;
    const bool ok = p && pclose(p) == 0 && read;
    if (!ok) {
      state.SkipWithError("the peer failed");
      return;
    }
    state.SetIterationTime(ms / 1000);
  }
  if (cells != static_cast<long>(rows + 1) * kColumns)
    state.SkipWithError(("the peer read " + std::to_string(cells) + " cells").c_str());
  state.counters["cells_per_second"] =
      benchmark::Counter(static_cast<double>(cells) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

BENCHMARK(Tvstd)
    ->Arg(25000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Prints the usual table, then the engine's speed as a ratio to the peer's at
// each size, and the time at 50,000 rows over the time at 25,000.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.error_occurred) continue;
      const std::string name = r.benchmark_name();
      const std::string who = name.substr(0, name.find('/'));
      const int rows = std::atoi(name.c_str() + name.find('/') + 1);
      const auto it = r.counters.find("cells_per_second");
      if (it != r.counters.end()) speed_[who][rows] = it->second;
      time_[who][rows] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [who, bySize] : speed_)
      for (const auto& [rows, speed] : bySize)
        std::printf("%-8s %6d rows: %12.0f cells/s\n", who.c_str(), rows, speed);
    const auto& ours = speed_["Tvstd"];
    const auto& peer = speed_["XlsxPeer"];
    for (const auto& [rows, speed] : ours) {
      const auto p = peer.find(rows);
      if (p != peer.end() && p->second > 0)
        std::printf("ratio %6d rows: %6.2f x the xlsx package\n", rows, speed / p->second);
    }
    if (peer.empty()) std::printf("ratio: no peer run (%s)\n", PeerMissing().c_str());
    for (const auto& [who, bySize] : time_) {
      const auto a = bySize.find(25000), b = bySize.find(50000);
      if (a != bySize.end() && b != bySize.end() && a->second > 0)
        std::printf("%-8s time at 50000 rows / time at 25000 rows: %.2f\n", who.c_str(),
                    b->second / a->second);
    }
  }

 private:
  std::map<std::string, std::map<int, double>> speed_, time_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The peer's rows exist only where it can run, so a machine without node or
  // the package still runs the engine's rows and succeeds.
  if (PeerMissing().empty())
    benchmark::RegisterBenchmark("XlsxPeer", XlsxPeer)
        ->Arg(25000)
        ->Arg(50000)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
  else
    std::printf("peer skipped: %s\n", PeerMissing().c_str());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  RemoveWorkbooks();
  return 0;
}
