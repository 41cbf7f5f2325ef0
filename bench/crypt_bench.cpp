// File encryption speed, both algorithms and both formats, against a standard
// cipher of the system's openssl on the same bytes in the same run. Each row
// reports MB/s; the last lines give every row as a ratio to openssl's.
// TVSTD_BENCH_MB sets the file size (default 100).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "crypt/file_crypt.h"
#include "fileio/fileio.h"
#include "support/data_gen.h"

namespace {

size_t Megabytes() {
  const char* v = std::getenv("TVSTD_BENCH_MB");
  return v && std::atoi(v) > 0 ? static_cast<size_t>(std::atoi(v)) : 100;
}

const std::string& Dir() {
  static const std::string dir = [] {
    const char* t = std::getenv("TMPDIR");
    return std::string(t && *t ? t : "/tmp") + "/tvstd-crypt-bench-";
  }();
  return dir;
}

const std::string& Plain() {
  static const std::string path = [] {
    const std::string p = Dir() + "plain";
    std::ofstream out(p, std::ios::binary);
    const auto chunk = tvstd::testing::GenerateData(1 << 20, 12345, 0.0);
    for (size_t i = 0; i < Megabytes(); ++i)
      out.write(reinterpret_cast<const char*>(chunk.data()),
                static_cast<std::streamsize>(chunk.size()));
    return p;
  }();
  return path;
}

void Encrypt(benchmark::State& state) {
  tvstd::FileLayerInit();
  const int algorithm = static_cast<int>(state.range(0));
  const int format = static_cast<int>(state.range(1));
  const std::string enc = Dir() + "enc";
  for (auto _ : state) {
    if (tvstd::crypt::CryptFile(Plain().c_str(), enc.c_str(), "bench", algorithm, format) != 0)
      state.SkipWithError("encryption failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Megabytes() << 20));
  std::remove(enc.c_str());
  tvstd::FileLayerTerm();
}

void Decrypt(benchmark::State& state) {
  tvstd::FileLayerInit();
  const int algorithm = static_cast<int>(state.range(0));
  const int format = static_cast<int>(state.range(1));
  const std::string enc = Dir() + "enc", dec = Dir() + "dec";
  tvstd::crypt::CryptFile(Plain().c_str(), enc.c_str(), "bench", algorithm, format);
  for (auto _ : state) {
    if (tvstd::crypt::UncryptFile(enc.c_str(), dec.c_str(), "bench", algorithm, format) != 0)
      state.SkipWithError("decryption failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Megabytes() << 20));
  std::remove(enc.c_str());
  std::remove(dec.c_str());
  tvstd::FileLayerTerm();
}

// The peer: openssl's AES-128-CBC over the same file. The password travels in
// the environment, not on the command line.
void OpenSsl(benchmark::State& state) {
  setenv("TVSTD_BENCH_PASS", "bench", 1);
  const std::string out = Dir() + "openssl";
  const std::string cmd = "openssl enc -aes-128-cbc -pbkdf2 -pass env:TVSTD_BENCH_PASS -in '" +
                          Plain() + "' -out '" + out + "'" + (state.range(0) ? " -a" : "");
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("openssl failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Megabytes() << 20));
  std::remove(out.c_str());
}

BENCHMARK(OpenSsl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(Encrypt)
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(Decrypt)
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// Prints the usual table, then each row's speed as a ratio to openssl's speed
// in the same format (binary or base64 text).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      const auto it = r.counters.find("bytes_per_second");
      if (it != r.counters.end()) speed_[r.benchmark_name()] = it->second;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, speed] : speed_) {
      if (name.rfind("OpenSsl", 0) == 0) continue;
      // "Encrypt/<algorithm>/<format>/...": the format is the third field.
      const size_t a = name.find('/'), b = name.find('/', a + 1);
      const std::string format = name.substr(b + 1, 1);
      const auto peer = speed_.find("OpenSsl/" + format + "/iterations:2/real_time");
      if (peer == speed_.end() || peer->second <= 0) continue;
      std::printf("ratio %-40s %6.2f x openssl aes-128-cbc%s\n", name.c_str(), speed / peer->second,
                  format == "1" ? " -a" : "");
    }
  }

 private:
  std::map<std::string, double> speed_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::remove(Plain().c_str());
  return 0;
}
