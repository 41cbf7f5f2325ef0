// Lzw16 block compression and decompression of a mixed corpus (text,
// executables, already-compressed data) in 262,139-byte chunks, against the
// classic LZW tool `compress` and `gzip -1` on the same bytes in the same run.
// Prints MB/s for each and our speed and size relative to the two tools.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "archive/codec.h"

namespace fs = std::filesystem;
using namespace tvstd::archive;

namespace {

using Bytes = std::vector<uint8_t>;

// Adds at most quota bytes to out, counted from its length on entry, so successive calls stack
// their shares one after another. The roots are walked in the order given, and a later root is
// opened only for what the earlier ones left unfilled. An empty ext takes files of every
// extension.
void AppendFiles(Bytes& out, const std::vector<std::string>& roots, const std::string& ext,
                 size_t quota) {
  const size_t target = out.size() + quota;
  for (const auto& root : roots) {
    std::error_code ec;
    // With an error code instead of exceptions, a missing or unreadable root just ends its own
    // walk and the next root is tried.
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator() && out.size() < target; it.increment(ec)) {
      // is_regular_file follows links, so the second test is what keeps a linked file from being
      // read again under another name.
      if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
      if (!ext.empty() && it->path().extension() != ext) continue;
      std::ifstream f(it->path(), std::ios::binary);
      Bytes b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      // The cap of 2 MiB per file keeps one large binary from filling a share: 8 MiB are drawn
      // from at least four files.
      if (b.size() > 2 * 1024 * 1024) b.resize(2 * 1024 * 1024);
      out.insert(out.end(), b.begin(), b.end());
    }
  }
  // The size is tested before a file is added, so the last one can overshoot by just under 2 MiB;
  // the excess is cut here.
  if (out.size() > target) out.resize(target);
}

// Built on the first call and kept for the whole process, so every benchmark works on the same
// bytes. When all folders are full enough it holds 9 + 8 + 4 = 21 MiB, printed as 22.0 MB; missing
// folders only make it shorter.
const Bytes& Corpus() {
  static Bytes corpus = [] {
    Bytes b;
    AppendFiles(b, {"/usr/include"}, ".h", 9u << 20);
    AppendFiles(b, {"/usr/bin", "/usr/lib/x86_64-linux-gnu"}, "", 8u << 20);
    AppendFiles(b, {"/usr/share/man", "/usr/share/doc"}, ".gz", 4u << 20);
    return b;
  }();
  return corpus;
}

// Writes the corpus to a temporary file on the first call, for the tools that read it through the
// shell, and returns the same path afterwards. The stream closes when the lambda ends, so the file
// is complete before a command opens it.
std::string CorpusFile() {
  static std::string path = [] {
    std::string p = (fs::temp_directory_path() / "archive_codec_bench.corpus").string();
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(Corpus().data()), Corpus().size());
    return p;
  }();
  return path;
}

// mbps is the best speed seen. size is a byte count held as a double so that the ratios divide
// without truncation.
struct Result {
  double mbps = 0;
  double size = 0;
};
// Filled by Record and read by PrintRatios, which puts the keys together again from a tool name
// and "compress" or "decompress". A changed label must be changed in both places.
std::map<std::string, Result> g_results;
// FNV-1a of every Lzw16 block of the corpus in order: the codes are fixed by
// the format, so a faster compressor must print the same digest.
uint64_t g_digest = 0;

void Record(const std::string& name, double seconds, size_t bytes, size_t outSize) {
  double mbps = bytes / seconds / 1e6;
  auto& r = g_results[name];
  if (mbps > r.mbps) r.mbps = mbps;
  r.size = static_cast<double>(outSize);
}

// Blocks stay apart because the decoder is handed one whole block at a time.
struct Blocks {
  std::vector<Bytes> blocks;
  size_t total = 0;
};

// Cuts the corpus at multiples of kChunkSize and leaves the rest to the last chunk: 600,000 bytes
// give 262,139, 262,139 and 75,722. Blocks come out in corpus order, which the round trip check
// and the digest rely on.
Blocks CompressCorpus(BlockCodec& codec) {
  const Bytes& in = Corpus();
  Blocks out;
  Bytes buf(kBlockCapacity);
  for (size_t off = 0; off < in.size(); off += kChunkSize) {
    size_t n = std::min(kChunkSize, in.size() - off);
    codec.SetInput(in.data() + off, n);
    codec.SetOutput(buf.data(), buf.size());
    size_t len = codec.Compress();
    // buf is reused for the next chunk, so the len bytes just written are copied out now.
    out.blocks.emplace_back(buf.begin(), buf.begin() + len);
    out.total += len;
  }
  return out;
}

void BM_Lzw16Compress(benchmark::State& state) {
  BlockCodec codec;
  size_t total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    Blocks b = CompressCorpus(codec);
    auto t1 = std::chrono::steady_clock::now();
    total = b.total;
    // Hashed after the clock has stopped. The state carries on from block to block, so the digest
    // depends on the bytes and their order but not on where one block ends.
    uint64_t h = 0xcbf29ce484222325ull;
    for (const Bytes& blk : b.blocks)
      for (uint8_t x : blk) h = (h ^ x) * 0x100000001b3ull;
    g_digest = h;
    double s = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(s);
    Record("lzw16 compress", s, Corpus().size(), total);
  }
  state.SetBytesProcessed(state.iterations() * Corpus().size());
  state.counters["ratio"] = static_cast<double>(total) / Corpus().size();
}

// The archive's own path: chunks compressed several at a time on threads.
void BM_Lzw16CompressChunks(benchmark::State& state) {
  ChunkCompressor compressor;
  const Bytes& in = Corpus();
  size_t total = 0;
  for (auto _ : state) {
    size_t at = 0;
    uint64_t stored = 0;
    auto t0 = std::chrono::steady_clock::now();
    // The reader hands out the corpus through at, a plain counter without a lock, so it relies on
    // being called in order and by one thread at a time. The writer drops the blocks; their total
    // size comes back in stored.
    compressor.Run(
        in.size(),
        [&](uint8_t* chunk, uint32_t n) {
          std::memcpy(chunk, in.data() + at, n);
          at += n;
          return true;
        },
        [](const uint8_t*, size_t) { return true; }, nullptr, &stored);
    auto t1 = std::chrono::steady_clock::now();
    total = stored;
    double s = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(s);
    Record("lzw16 chunks compress", s, in.size(), total);
  }
  state.SetBytesProcessed(state.iterations() * in.size());
}

void BM_Lzw16Decompress(benchmark::State& state) {
  BlockCodec codec;
  Blocks b = CompressCorpus(codec);
  Bytes window(kBlockCapacity);
  // Once, outside the timing: every block fits the format's limit and gives
  // its chunk back exactly.
  {
    const Bytes& in = Corpus();
    size_t off = 0;
    for (const auto& blk : b.blocks) {
      codec.SetInput(blk.data(), blk.size());
      codec.SetOutput(window.data(), window.size());
      const size_t n = codec.Decompress();
      // The length is compared before the contents, so memcmp runs only when n is the size
      // expected for this chunk and stays inside the corpus. The last chunk is expected to be
      // shorter.
      if (blk.size() > kBlockCapacity || n != std::min(kChunkSize, in.size() - off) ||
          std::memcmp(window.data(), in.data() + off, n) != 0) {
        state.SkipWithError("round trip differs");
        return;
      }
      off += n;
    }
  }
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    size_t produced = 0;
    for (const auto& blk : b.blocks) {
      codec.SetInput(blk.data(), blk.size());
      codec.SetOutput(window.data(), window.size());
      produced += codec.Decompress();
    }
    auto t1 = std::chrono::steady_clock::now();
    // Inside the loop only the number of bytes is compared, which costs next to nothing; the
    // contents were compared above.
    if (produced != Corpus().size()) state.SkipWithError("round trip lost bytes");
    double s = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(s);
    Record("lzw16 decompress", s, Corpus().size(), Corpus().size());
  }
  state.SetBytesProcessed(state.iterations() * Corpus().size());
}

// Runs a shell command on the corpus file and times it.
void RunTool(benchmark::State& state, const std::string& name, const std::string& compressCmd,
             bool decompress) {
  const std::string in = CorpusFile();
  // The name becomes the file's suffix, and main removes ".compress" and ".gzip-1" by name, so a
  // new tool needs its own removal there.
  const std::string packed = in + "." + name;
  // This untimed run shows whether the tool can be started, leaves the packed file that the
  // decompression rounds read, and gives the size for the ratios.
  std::string cmd = compressCmd + " < '" + in + "' > '" + packed + "'";
  if (std::system(cmd.c_str()) != 0) {
    state.SkipWithError(("cannot run " + compressCmd).c_str());
    return;
  }
  const size_t packedSize = fs::file_size(packed);
  for (auto _ : state) {
    std::string run = decompress ? compressCmd + " -d < '" + packed + "' > /dev/null"
                                 : compressCmd + " < '" + in + "' > /dev/null";
    auto t0 = std::chrono::steady_clock::now();
    // The time includes starting the shell and the tool and reading the file, while our codec runs
    // in memory.
    int rc = std::system(run.c_str());
    auto t1 = std::chrono::steady_clock::now();
    if (rc != 0) state.SkipWithError("tool failed");
    double s = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(s);
    Record(name + (decompress ? " decompress" : " compress"), s, Corpus().size(), packedSize);
  }
  state.SetBytesProcessed(state.iterations() * Corpus().size());
}

void BM_CompressToolCompress(benchmark::State& s) { RunTool(s, "compress", "compress -c", false); }
void BM_CompressToolDecompress(benchmark::State& s) { RunTool(s, "compress", "compress -c", true); }
void BM_Gzip1Compress(benchmark::State& s) { RunTool(s, "gzip-1", "gzip -1 -c", false); }
void BM_Gzip1Decompress(benchmark::State& s) { RunTool(s, "gzip-1", "gzip -1 -c", true); }

// With manual time only the seconds given to SetIterationTime count, so setup and checks stay out
// of the figures. MinTime has the library add iterations until about a second has been measured.
BENCHMARK(BM_Lzw16Compress)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Lzw16CompressChunks)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Lzw16Decompress)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CompressToolCompress)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CompressToolDecompress)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Gzip1Compress)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Gzip1Decompress)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void PrintRatios() {
  // Looks before it reads, so a benchmark left out by a filter gives zeros and adds no entry to
  // the map.
  auto get = [](const std::string& k) { return g_results.count(k) ? g_results[k] : Result{}; };
  std::printf("\nCorpus: %.1f MB mixed (text, executables, compressed)\n", Corpus().size() / 1e6);
  for (const char* dir : {"compress", "decompress"}) {
    Result ours = get(std::string("lzw16 ") + dir);
    std::printf("lzw16 %-10s %8.1f MB/s", dir, ours.mbps);
    for (const char* tool : {"compress", "gzip-1"}) {
      Result t = get(std::string(tool) + " " + dir);
      // Zero speed means the tool did not run; skipping it also avoids dividing by zero.
      if (t.mbps > 0) std::printf("   %s %.1f MB/s (ours x%.2f)", tool, t.mbps, ours.mbps / t.mbps);
    }
    std::printf("\n");
  }
  const Result chunks = get("lzw16 chunks compress");
  const Result tool = get("compress compress");
  if (chunks.mbps > 0 && tool.mbps > 0)
    std::printf("lzw16 compress on threads (the archive's path) %.1f MB/s (ours x%.2f compress)\n",
                chunks.mbps, chunks.mbps / tool.mbps);
  Result ours = get("lzw16 compress");
  std::printf("compressed size: lzw16 %.3f of input", ours.size / Corpus().size());
  for (const char* tool : {"compress", "gzip-1"}) {
    Result t = get(std::string(tool) + " compress");
    if (t.size > 0)
      std::printf(", %s %.3f (ours/theirs %.3f)", tool, t.size / Corpus().size(),
                  ours.size / t.size);
  }
  std::printf("\n");
  // Stays zero when BM_Lzw16Compress was not among the benchmarks run.
  std::printf("lzw16 blocks digest %016llx\n", static_cast<unsigned long long>(g_digest));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios();
  std::error_code ec;
  // If no tool benchmark ran, this call writes the corpus file for the first time and it is
  // removed at once. The error code lets missing packed files pass.
  fs::remove(CorpusFile(), ec);
  fs::remove(CorpusFile() + ".compress", ec);
  fs::remove(CorpusFile() + ".gzip-1", ec);
  return 0;
}
