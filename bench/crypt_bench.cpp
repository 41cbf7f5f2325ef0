// File encryption speed, both algorithms and both formats, against a standard
// cipher of the system's openssl on the same bytes in the same run, each
// direction against the same direction of the peer; and the cipher kernels
// alone on the same bytes in memory, which bound what a whole file can reach.
// Each row reports MB/s; the last lines give every file row as a ratio to
// openssl's and to its kernel's. TVSTD_BENCH_MB sets the file size (default 100).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "crypt/cipher.h"
#include "crypt/file_crypt.h"
#include "fileio/fileio.h"
#include "support/data_gen.h"

namespace {

size_t Megabytes() {
  const char* v = std::getenv("TVSTD_BENCH_MB");
  return v && std::atoi(v) > 0 ? static_cast<size_t>(std::atoi(v)) : 100;
}

// A folder of the run's own under TMPDIR, removed with its files at exit;
// the names below are prefixes of files in it.
struct BenchFolder {
  std::string path;
  ~BenchFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

const std::string& Dir() {
  static BenchFolder folder;
  static const std::string dir = [] {
    const char* t = std::getenv("TMPDIR");
    std::string tmpl = std::string(t && *t ? t : "/tmp") + "/tvstd-crypt-bench-XXXXXX";
    if (!mkdtemp(tmpl.data())) {
      std::perror("crypt_bench: cannot make a folder under TMPDIR");
      std::exit(1);
    }
    folder.path = tmpl;
    return tmpl + "/";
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

// The cipher alone (and the check sum), piece by piece over the file's bytes
// in memory: what a whole file would cost without its I/O.
void Kernel(benchmark::State& state) {
  const int algorithm = static_cast<int>(state.range(0));
  const bool decrypt = state.range(1) != 0;
  std::vector<uint8_t> data = tvstd::testing::GenerateData(Megabytes() << 20, 12345, 0.0);
  auto cipher = tvstd::crypt::CreateCipher(algorithm);
  cipher->InitPassword("bench");
  uint32_t sum = 0;
  for (auto _ : state) {
    for (size_t at = 0; at < data.size(); at += tvstd::crypt::kPieceSize) {
      const size_t n = std::min<size_t>(tvstd::crypt::kPieceSize, data.size() - at);
      if (decrypt) {
        cipher->Decrypt(data.data() + at, n);
        sum += tvstd::crypt::ByteSum(data.data() + at, n);
      } else {
        sum += tvstd::crypt::ByteSum(data.data() + at, n);
        cipher->Encrypt(data.data() + at, n);
      }
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

// The peer: openssl's AES-128-CBC over the same file, each direction. The
// password travels in the environment, not on the command line.
void OpenSsl(benchmark::State& state) {
  setenv("TVSTD_BENCH_PASS", "bench", 1);
  const bool text = state.range(0) != 0;
  const bool decrypt = state.range(1) != 0;
  const std::string enc = Dir() + "openssl", dec = Dir() + "openssl-dec";
  const std::string base = "openssl enc -aes-128-cbc -pbkdf2 -pass env:TVSTD_BENCH_PASS" +
                           std::string(text ? " -a" : "");
  const std::string encrypt = base + " -in '" + Plain() + "' -out '" + enc + "'";
  const std::string cmd = decrypt ? base + " -d -in '" + enc + "' -out '" + dec + "'" : encrypt;
  if (decrypt && std::system(encrypt.c_str()) != 0) state.SkipWithError("openssl failed");
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("openssl failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Megabytes() << 20));
  std::remove(enc.c_str());
  std::remove(dec.c_str());
}

BENCHMARK(OpenSsl)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(Kernel)
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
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

// Prints the usual table, then each file row's speed as a ratio to openssl's
// in the same direction and format (binary or base64 text), and, for the
// binary form, as the share of its kernel's speed it keeps.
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
      // "<Encrypt|Decrypt>/<algorithm>/<format>/...".
      const bool decrypt = name.rfind("Decrypt", 0) == 0;
      if (!decrypt && name.rfind("Encrypt", 0) != 0) continue;
      const size_t a = name.find('/'), b = name.find('/', a + 1);
      const std::string algorithm = name.substr(a + 1, b - a - 1);
      const std::string format = name.substr(b + 1, 1);
      const std::string direction = decrypt ? "1" : "0";
      const auto peer =
          speed_.find("OpenSsl/" + format + "/" + direction + "/iterations:2/real_time");
      if (peer != speed_.end() && peer->second > 0)
        std::printf("ratio %-40s %6.2f x openssl aes-128-cbc%s%s\n", name.c_str(),
                    speed / peer->second, decrypt ? " -d" : "", format == "1" ? " -a" : "");
      const auto kernel =
          speed_.find("Kernel/" + algorithm + "/" + direction + "/iterations:2/real_time");
      if (format == "0" && kernel != speed_.end() && speed > 0)
        std::printf("ratio %-40s %6.2f x its time of the kernel alone\n", name.c_str(),
                    kernel->second / speed);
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
