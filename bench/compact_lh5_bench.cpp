// Compaction speed and size against real LHA tools and gzip -6 on the same
// bytes in one run. The corpus is about 50 MB cut into 1 MiB files: system
// executables and libraries, text (documentation and headers), and generated
// records; TVSTD_COMPACT_CORPUS=<dir> takes the files of a directory instead.
// Peers missing from the machine are reported as skipped.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "compact/lh5.h"
#include "frame/bytes.h"

namespace {

using namespace tvstd::compact;
using Bytes = std::vector<uint8_t>;
// Parts are cut into pieces of this size, and the last piece of a part may be shorter.
constexpr size_t kPiece = 1u << 20;

// Appends the files under dir until out holds budget bytes. The budget is the total length of out,
// including what it held before the call. The starting folder has depth 0 and folders are entered
// down to depth 4.
void Collect(const std::string& dir, size_t budget, Bytes* out, int depth = 0) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  // Skipping names with a leading dot leaves out hidden files and also "." and "..", which would
  // send the recursion round in circles.
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(d);
  // readdir gives no fixed order; sorting makes the corpus the same from run to run as long as the
  // files are.
  std::sort(names.begin(), names.end());
  for (const auto& n : names) {
    if (out->size() >= budget) return;
    std::string p = dir + "/" + n;
    struct stat st;
    // lstat does not follow links, so a linked folder cannot cause a loop and a linked file is not
    // taken twice.
    if (lstat(p.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode) && depth < 4) {
      Collect(p, budget, out, depth + 1);
    } else if (S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size < (64 << 20)) {
      std::ifstream f(p, std::ios::binary);
      Bytes b((std::istreambuf_iterator<char>(f)), {});
      // Cuts the last file to the space left. The test at the top of the loop guarantees that out
      // is still shorter than budget, so the subtraction cannot wrap.
      size_t take = std::min(b.size(), budget - out->size());
      out->insert(out->end(), b.begin(), b.begin() + static_cast<std::ptrdiff_t>(take));
    }
  }
}

// Records of a little database: keys, dates, amounts, names.
Bytes Records(size_t n) {
  // A fixed seed, so one build makes the same records on every run.
  std::mt19937 rng(7);
  static const char* kNames[] = {"DUPONT", "MARTIN", "DURAND", "LEROY",
                                 "MOREAU", "SIMON",  "LAURENT"};
  std::string s;
  while (s.size() < n) {
    // A record is 45 bytes: fields of 8, 12, 8, 10 and 1, four semicolons and the line end. The
    // names and amounts all fit their widths, so 96 is ample.
    char line[96];
    std::snprintf(line, sizeof line, "%08u;%-12s;19%02u%02u%02u;%10.2f;%c\r\n",
                  static_cast<unsigned>(rng() % 100000000), kNames[rng() % 7],
                  static_cast<unsigned>(rng() % 100), static_cast<unsigned>(1 + rng() % 12),
                  static_cast<unsigned>(1 + rng() % 28), (rng() % 10000000) / 100.0,
                  "ABC"[rng() % 3]);
    s += line;
  }
  // The loop ends on a whole record; this cuts to the exact length. For n = 100 it makes 3
  // records, 135 bytes, and drops 35.
  s.resize(n);
  return Bytes(s.begin(), s.end());
}

struct Corpus {
  std::vector<Bytes> files;
  size_t total = 0;
};

// Built once and held in memory, so all encoders get the same pieces in the same order. Other code
// pairs its own data with files by index.
const Corpus& GetCorpus() {
  static Corpus c = [] {
    Corpus k;
    // The parts are cut separately below, so no piece mixes two kinds of data.
    std::vector<Bytes> parts(4);
    if (const char* dir = std::getenv("TVSTD_COMPACT_CORPUS")) {
      // With a folder of the user's choice the other three parts stay empty and add no pieces.
      Collect(dir, 50u << 20, &parts[0]);
    } else {
      Collect("/usr/bin", 18u << 20, &parts[0]);
      Collect("/usr/lib/x86_64-linux-gnu", 12u << 20, &parts[1]);
      Collect("/usr/share/doc", 6u << 20, &parts[2]);
      // The 14 MiB are the limit for the whole of parts[2], so if documentation fills its 6 MiB,
      // headers add at most 8.
      Collect("/usr/include", 14u << 20, &parts[2]);
      // Records make the corpus up to 50 MiB. The other parts hold at most 18 + 12 + 14 = 44 MiB,
      // so the difference cannot go below zero, and missing system folders are replaced by more
      // records.
      parts[3] = Records(
          50u << 20 > 0 ? (50u << 20) - parts[0].size() - parts[1].size() - parts[2].size() : 0);
    }
    for (const Bytes& p : parts)
      for (size_t at = 0; at < p.size(); at += kPiece)
        k.files.emplace_back(
            p.begin() + static_cast<std::ptrdiff_t>(at),
            p.begin() + static_cast<std::ptrdiff_t>(std::min(p.size(), at + kPiece)));
    for (const Bytes& f : k.files) k.total += f.size();
    return k;
  }();
  return c;
}

// packed stays 0 for decoders. ran tells a finished benchmark from an entry that a lookup has just
// created.
struct Result {
  double seconds = 0;
  size_t packed = 0;
  bool ran = false;
};
std::map<std::string, Result>& Results() {
  static std::map<std::string, Result> r;
  return r;
}

// The starting point of this clock is arbitrary, so only differences between two calls mean
// anything.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Streams left by BM_EncodeOurs for BM_DecodeOurs, one for each corpus piece and in the same
// order.
std::vector<Bytes>& OurStreams() {
  static std::vector<Bytes> s;
  return s;
}

// Stores the figures for BM_Summary, replacing any earlier ones under that name, and shows them as
// counters. A corpus of 52,428,800 bytes in 2 s gives 26.2 MB/s.
void Report(benchmark::State& state, const std::string& name, double seconds, size_t packed) {
  const Corpus& c = GetCorpus();
  Result& r = Results()[name];
  r.seconds = seconds;
  r.packed = packed;
  r.ran = true;
  state.counters["MB_per_s"] = c.total / seconds / 1e6;
  if (packed) state.counters["size_ratio"] = static_cast<double>(packed) / c.total;
}

// Each round encodes every piece as a stream of its own, through callbacks that read from and
// write to memory, so no file access is timed.
void Encode(benchmark::State& state, const std::string& name, const Lh5EncoderOptions& opt,
            bool keep) {
  const Corpus& c = GetCorpus();
  for (auto _ : state) {
    std::vector<Bytes> streams;
    double t0 = Now();
    size_t packed = 0;
    for (const Bytes& f : c.files) {
      Bytes out;
      size_t at = 0;
      PullFn pull = [&](uint8_t* b, size_t cap) -> long {
        // At the end of the piece k is 0, and that return value tells the encoder there is no more
        // input.
        size_t k = std::min(cap, f.size() - at);
        std::memcpy(b, f.data() + at, k);
        at += k;
        return static_cast<long>(k);
      };
      PushFn push = [&](const uint8_t* p, size_t n) {
        out.insert(out.end(), p, p + n);
        return true;
      };
      Lh5Encode(pull, push, opt);
      // A piece of 1,048,576 bytes that encodes to 1,050,000 counts as 1,048,576. The size is read
      // before the move below empties out.
      packed += std::min(out.size(), f.size());  // stored when it does not pay
      if (keep) streams.push_back(std::move(out));
    }
    Report(state, name, Now() - t0, packed);
    // Done after Report has taken the time. The assignment replaces the old set, so the indexes
    // still match the corpus after another round.
    if (keep) OurStreams() = std::move(streams);
  }
}

void BM_EncodeOurs(benchmark::State& s) { Encode(s, "ours", {}, true); }
void BM_EncodeOursOptimal(benchmark::State& s) {
  Lh5EncoderOptions o;
  o.optimal = true;
  o.niceLength = 32;
  Encode(s, "ours optimal", o, false);
}
// With these three options off and a short search chain, the summary can show how much size the
// default settings gain.
void BM_EncodeGreedyBaseline(benchmark::State& s) {
  Lh5EncoderOptions o;
  o.optimal = o.lazy = o.splitBlocks = false;
  o.chainDepth = 16;
  Encode(s, "greedy baseline", o, false);
}

void BM_DecodeOurs(benchmark::State& state) {
  const Corpus& c = GetCorpus();
  for (auto _ : state) {
    double t0 = Now();
    for (size_t i = 0; i < c.files.size(); ++i) {
      // Needs the streams of BM_EncodeOurs, so that benchmark has to run first.
      const Bytes& in = OurStreams()[i];
      size_t at = 0, got = 0;
      PullFn pull = [&](uint8_t* b, size_t cap) -> long {
        size_t k = std::min(cap, in.size() - at);
        std::memcpy(b, in.data() + at, k);
        at += k;
        return static_cast<long>(k);
      };
      // The output is only counted, so the time is the decoder's own, without storing the result.
      PushFn push = [&](const uint8_t*, size_t n) {
        got += n;
        return true;
      };
      if (Lh5Decode(pull, push, c.files[i].size()) != CodecStatus::kOk || got != c.files[i].size())
        state.SkipWithError("decode failed");
    }
    Report(state, "ours decode", Now() - t0, 0);
  }
}

// The shell's command -v succeeds only when it finds the tool.
bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The peers' folder, under TMPDIR, removed with everything in it at exit.
struct PeerFolder {
  std::string path;
  ~PeerFolder() {
    std::error_code ec;
    // The path is empty if no folder was made, and then there is nothing to remove.
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// The first call makes the folder and writes each corpus piece into it as a file; later calls
// return the same path. folder is a static of its own, so its destructor clears up when the
// process ends.
std::string& PeerDir() {
  static PeerFolder folder;
  static std::string dir = [] {
    // An empty TMPDIR is treated like an unset one.
    const char* t = std::getenv("TMPDIR");
    std::string tmpl = std::string(t && *t ? t : "/tmp") + "/tvcompact-bench-XXXXXX";
    // mkdtemp replaces the X characters in place, so afterwards tmpl holds the real name.
    if (!mkdtemp(tmpl.data())) {
      std::perror("tvcompact-bench: cannot make a folder under TMPDIR");
      std::exit(1);
    }
    // Set before the pieces are written, so the folder is also removed if the process exits
    // partway.
    folder.path = tmpl;
    std::string d = tmpl;
    const Corpus& c = GetCorpus();
    for (size_t i = 0; i < c.files.size(); ++i) {
      char name[32];
      // Names run f000.bin, f001.bin and so on. The leading zeros keep the shell's f*.bin in
      // corpus order up to 1000 pieces.
      std::snprintf(name, sizeof name, "/f%03zu.bin", i);
      std::ofstream(d + name, std::ios::binary)
          .write(reinterpret_cast<const char*>(c.files[i].data()),
                 static_cast<std::streamsize>(c.files[i].size()));
    }
    // One byte to pack, for measuring start-up time. Its name does not match f*.bin, so it stays
    // out of the real runs.
    std::ofstream(d + "/tiny.txt") << "x";
    return d;
  }();
  return dir;
}

// A negative result means the command failed, which no measured time can be.
double Run(const std::string& cmd) {
  double t0 = Now();
  if (std::system(cmd.c_str()) != 0) return -1;
  return Now() - t0;
}

// Sum of the packed sizes of an archive's entries (level 0 or 2 headers, as
// the peer writes them).
size_t ArchivePacked(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  Bytes a((std::istreambuf_iterator<char>(f)), {});
  size_t at = 0, total = 0;
  // A zero byte where a header should begin marks the end of the archive. Asking for more than 24
  // bytes keeps the reads at offsets 7 to 10 and 20 within the buffer.
  while (at + 24 < a.size() && a[at] != 0) {
    size_t packed = tvstd::LoadLe32(a.data() + at + 7);
    total += packed;
    unsigned level = a[at + 20];
    // At level 2 the first two bytes give the full header size. At level 0 one byte gives it
    // without itself and the checksum, hence the 2: a size byte of 30 and 1000 packed bytes put
    // the next header 1032 bytes further on.
    size_t header = level == 2 ? tvstd::LoadLe16(a.data() + at) : a[at] + 2u;
    at += header + packed;
  }
  return total;
}

void BM_PeerEncodeLha(benchmark::State& state) {
  if (!Have("jlha")) return state.SkipWithError("jlha (jlha-utils) not installed");
  std::string d = PeerDir();
  for (auto _ : state) {
    // The tool's a command adds to an existing archive, so both are removed before each round.
    std::remove((d + "/peer.lzh").c_str());
    std::remove((d + "/tiny.lzh").c_str());
    // Packing the one-byte file costs almost nothing but starting the tool. That time is taken off
    // the real run, so 3.0 s with a start of 0.4 s are reported as 2.6 s.
    double startup = Run("cd " + d + " && jlha ao5q tiny.lzh tiny.txt >/dev/null 2>&1");
    double t = Run("cd " + d + " && jlha ao5q peer.lzh f*.bin >/dev/null 2>&1");
    if (t < 0) return state.SkipWithError("jlha failed");
    state.counters["startup_s"] = startup;
    // Headers are not counted, as our own streams have none. peer.lzh stays in the folder for the
    // two decoder benchmarks.
    Report(state, "lha encode", t - startup, ArchivePacked(d + "/peer.lzh"));
  }
}

void BM_PeerDecode7zip(benchmark::State& state) {
  // The archive exists only if BM_PeerEncodeLha has finished; looking up a name that is not there
  // creates an entry with ran false.
  if (!Have("7zz") || !Results()["lha encode"].ran)
    return state.SkipWithError("7zz or the archive missing");
  // The t command decodes and checks without writing files. Starting the program is part of this
  // time.
  for (auto _ : state)
    Report(state, "7zz decode", Run("7zz t " + PeerDir() + "/peer.lzh >/dev/null 2>&1"), 0);
}

void BM_PeerDecodeLhasa(benchmark::State& state) {
  if (!Have("lhasa") || !Results()["lha encode"].ran)
    return state.SkipWithError("lhasa or the archive missing");
  for (auto _ : state)
    Report(state, "lhasa decode", Run("lhasa tq " + PeerDir() + "/peer.lzh >/dev/null 2>&1"), 0);
}

void BM_PeerGzip6(benchmark::State& state) {
  if (!Have("gzip")) return state.SkipWithError("gzip not installed");
  std::string d = PeerDir();
  for (auto _ : state) {
    // One gzip process for each piece, so the time includes as many program starts. The outputs
    // end in .bin.gz and are not matched by f*.bin.
    double t = Run("cd " + d + " && for f in f*.bin; do gzip -6 -c \"$f\" > \"$f.gz\"; done");
    size_t packed = 0;
    const Corpus& c = GetCorpus();
    for (size_t i = 0; i < c.files.size(); ++i) {
      char name[40];
      std::snprintf(name, sizeof name, "/f%03zu.bin.gz", i);
      struct stat st;
      if (stat((d + name).c_str(), &st) == 0) packed += static_cast<size_t>(st.st_size);
    }
    Report(state, "gzip -6", t, packed);
  }
}

// Ratios of the figures above, printed once at the end.
void BM_Summary(benchmark::State& state) {
  // The library expects each benchmark to run its loop, even though the work here comes after it.
  for (auto _ : state) {
  }
  auto& r = Results();
  const Corpus& c = GetCorpus();
  std::fprintf(stderr, "\ncorpus: %zu files, %.1f MB\n", c.files.size(), c.total / 1e6);
  std::fprintf(stderr, "%-16s %10s %8s %9s\n", "", "packed", "ratio", "MB/s");
  for (const auto& [name, res] : r)
    if (res.ran)
      std::fprintf(stderr, "%-16s %10zu %8.4f %9.1f\n", name.c_str(), res.packed,
                   res.packed ? static_cast<double>(res.packed) / c.total : 0.0,
                   c.total / res.seconds / 1e6);
  // A benchmark that was skipped has ran false, so its comparisons are left out and nothing is
  // divided by zero.
  auto both = [&](const char* a, const char* b) { return r[a].ran && r[b].ran; };
  if (both("ours", "lha encode")) {
    state.counters["size_vs_lha"] = static_cast<double>(r["ours"].packed) / r["lha encode"].packed;
    // Time of the other over ours, so above 1 we are faster, while in size_vs_lha a value below 1
    // means our output is smaller.
    state.counters["speed_vs_lha"] = r["lha encode"].seconds / r["ours"].seconds;
    std::fprintf(stderr, "ours / lha: size %.4f, encoder %.2fx as fast\n",
                 state.counters["size_vs_lha"].value, state.counters["speed_vs_lha"].value);
  }
  if (both("ours optimal", "lha encode"))
    std::fprintf(stderr, "ours optimal / lha: size %.4f, encoder %.2fx as fast\n",
                 static_cast<double>(r["ours optimal"].packed) / r["lha encode"].packed,
                 r["lha encode"].seconds / r["ours optimal"].seconds);
  if (both("ours", "greedy baseline"))
    std::fprintf(stderr, "ours / greedy baseline: size %.4f\n",
                 static_cast<double>(r["ours"].packed) / r["greedy baseline"].packed);
  if (both("ours", "gzip -6"))
    std::fprintf(stderr, "ours / gzip -6: size %.4f, %.2fx as fast\n",
                 static_cast<double>(r["ours"].packed) / r["gzip -6"].packed,
                 r["gzip -6"].seconds / r["ours"].seconds);
  for (const char* peer : {"7zz decode", "lhasa decode"})
    if (both("ours decode", peer))
      std::fprintf(stderr, "our decoder vs %s: %.2fx as fast\n", peer,
                   r[peer].seconds / r["ours decode"].seconds);
}

// Benchmarks run in the order registered, and that order matters: BM_DecodeOurs needs the streams
// of BM_EncodeOurs, the two peer decoders need the archive from BM_PeerEncodeLha, and BM_Summary
// reads what all the others have stored. One iteration is a full pass over the corpus.
BENCHMARK(BM_EncodeOurs)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeOursOptimal)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeGreedyBaseline)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOurs)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerEncodeLha)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerDecode7zip)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerDecodeLhasa)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerGzip6)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Summary)->Iterations(1);

}  // namespace
