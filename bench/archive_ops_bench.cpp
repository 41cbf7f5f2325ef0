// Whole-archive operations on a mixed corpus (text, executables, compressed
// files; 200 MB unless ARCHIVE_BENCH_MB says otherwise): adding the corpus
// as one directory, extracting it all, and deleting the first entry, against
// zip/unzip and tar with gzip on the same files in the same run. Also the
// codec alone on the same bytes in memory, to show how much of the time the
// file handling around it takes. And what the rollback journal costs on
// adds and deletes, against the same operations without it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/codec.h"
#include "archive/journal.h"
#include "fileio/fileio.h"

namespace fs = std::filesystem;
using namespace tvstd;
using namespace tvstd::archive;

namespace {

// bytes is the sum of the sizes in files, which lists the copies in the order they were made. Both
// grow only after a copy has succeeded.
struct Corpus {
  fs::path root;  // native directory holding the files
  size_t bytes = 0;
  std::vector<fs::path> files;
};

// Megabytes are decimal. An unset, non-numeric or non-positive value falls back to 200, giving
// 200,000,000 bytes. The size_t factor makes the product wide enough for values such as 3000,
// whose 3,000,000,000 bytes would not fit an int.
size_t CorpusTarget() {
  const char* mb = std::getenv("ARCHIVE_BENCH_MB");
  return (mb && std::atoi(mb) > 0 ? std::atoi(mb) : 200) * size_t{1000000};
}

// Copies files until the corpus has grown by quota bytes. Files are copied whole, so the total can
// pass the target by up to 20,000,000 bytes, the largest size accepted below.
void CopyFrom(Corpus& c, const std::string& from, const std::string& ext, size_t quota) {
  const size_t target = c.bytes + quota;
  std::error_code ec;
  int n = 0;
  for (auto it = fs::recursive_directory_iterator(from, ec);
       !ec && it != fs::recursive_directory_iterator() && c.bytes < target; it.increment(ec)) {
    if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
    if (!ext.empty() && it->path().extension() != ext) continue;
    const auto size = it->file_size(ec);
    // ec is looked at first because the size means nothing after a failed query. Empty files add
    // no bytes to measure, and very large ones would use up a share alone.
    if (ec || size == 0 || size > 20000000) continue;
    // Numbered names: the system's own may differ only in letter case, which
    // one archive cannot hold.
    fs::path dst =
        c.root / std::to_string(n / 500) / (std::to_string(n) + it->path().extension().string());
    // Counted before the copy is tried, so a failed file uses up its number. n starts at 0 for
    // each source: file 1234 with extension .h becomes 2/1234.h, and if an earlier source already
    // took that name, the earlier copy stays and this file is passed over.
    ++n;
    fs::create_directories(dst.parent_path(), ec);
    if (fs::exists(dst)) continue;
    // A file that cannot be read is left out of both the list and the byte count, so the speeds
    // rest on what is really in the folder.
    if (!fs::copy_file(it->path(), dst, ec)) continue;
    c.bytes += size;
    c.files.push_back(dst);
  }
}

// Built on the first call. The parent folder is cleared first, and since it also holds the
// archives and extracted trees, nothing from an earlier run is mixed in.
Corpus& TheCorpus() {
  static Corpus c = [] {
    Corpus k;
    k.root = fs::temp_directory_path() / "archive_ops_bench" / "corpus";
    std::error_code ec;
    fs::remove_all(k.root.parent_path(), ec);
    fs::create_directories(k.root);
    const size_t t = CorpusTarget();
    // With the default of 200 MB this asks for 60 MB of headers and 100 MB of libraries, and the
    // two calls after them fill up the rest.
    CopyFrom(k, "/usr/include", ".h", t * 3 / 10);
    CopyFrom(k, "/usr/lib/x86_64-linux-gnu", "", t * 5 / 10);
    // Should overshoot have taken k.bytes past t, the unsigned subtraction wraps, but CopyFrom
    // adds k.bytes back: its target is again t and it copies nothing.
    CopyFrom(k, "/usr/share/doc", ".gz", t - k.bytes);
    CopyFrom(k, "/usr/bin", "", t - k.bytes);
    return k;
  }();
  return c;
}

// Paths lie beside the corpus folder and not in it, so archives and extracted files do not become
// input. The call also builds the corpus if needed, before anything is written to the folder that
// building clears.
fs::path Work(const std::string& name) { return TheCorpus().root.parent_path() / name; }

// The Windows-style path the file layer takes for a native one.
std::string Win(const fs::path& p) { return p.string(); }

// Zero seconds stands for not measured, zero size for no size recorded.
struct Row {
  double seconds = 0;
  size_t size = 0;
};
std::map<std::string, Row> g_rows;

// Keeps the fastest round: 2.5 s and then 2.1 s leave 2.1. A size of 0 leaves the stored one
// alone, so calls that only time something need not repeat it.
void Keep(const std::string& name, double s, size_t size = 0) {
  Row& r = g_rows[name];
  if (r.seconds == 0 || s < r.seconds) r.seconds = s;
  if (size) r.size = size;
}

// Wall time, so waiting for the disk and for child processes counts as well as our own work.
double Time(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A failing command is reported on stderr and the caller goes on, with its time still recorded.
void Shell(const std::string& cmd) {
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", cmd.c_str());
}

// Add, extract and delete run in this order on one archive, each needing the result of the one
// before. Only the add time goes to the library; Print takes all three from g_rows. The table
// lives inside the loop, so it is destroyed before FileLayerTerm.
void BM_Ours(benchmark::State& state) {
  FileLayerInit();
  Corpus& c = TheCorpus();
  const std::string arc = Win(Work("ours.arc"));
  const std::string out = Win(Work("ours_out"));
  for (auto _ : state) {
    std::error_code ec;
    fs::remove(Work("ours.arc"), ec);
    fs::remove_all(Work("ours_out"), ec);
    ArchiveTable t;
    double s = Time([&] {
      t.Create("a", arc);
      const int code = t.Get("a")->AddDirectory(Win(c.root), true, kPathDirectory, {});
      if (code != kOk) {
        std::fprintf(stderr, "add: code %d at %s\n", code, t.Get("a")->currentFile().c_str());
        state.SkipWithError("add failed");
      }
    });
    // The size is read here, before the delete below changes the archive.
    Keep("add", s, fs::file_size(Work("ours.arc")));
    state.SetIterationTime(s);
    fs::create_directories(Work("ours_out"));
    s = Time([&] {
      if (t.Get("a")->ExtractAll(Destination::Directory(out), {}, {}) != kOk)
        state.SkipWithError("extract failed");
    });
    Keep("extract", s);
    s = Time([&] {
      // Entries are counted from 1, so this is the first one and everything behind it is affected.
      if (t.Get("a")->Delete(EntryRef::Index(1)) != kOk) state.SkipWithError("delete failed");
    });
    Keep("delete first", s);
  }
  FileLayerTerm();
}

void BM_ZipUnzip(benchmark::State& state) {
  Corpus& c = TheCorpus();
  const std::string zip = Work("theirs.zip").string();
  const std::string out = Work("zip_out").string();
  for (auto _ : state) {
    std::error_code ec;
    // zip updates an archive that already exists, so the old one has to go for each round to be a
    // full add.
    fs::remove(zip, ec);
    fs::remove_all(out, ec);
    // Packing from inside the corpus folder stores relative names, the form in which the delete
    // below names its file.
    double s = Time([&] { Shell("cd '" + c.root.string() + "' && zip -q -r '" + zip + "' ."); });
    Keep("zip add", s, fs::file_size(zip));
    state.SetIterationTime(s);
    s = Time([&] { Shell("unzip -q -o '" + zip + "' -d '" + out + "'"); });
    Keep("zip extract", s);
    // The first file copied, as a path such as 0/0.h. This needs at least one file in the corpus.
    const std::string first = fs::relative(c.files.front(), c.root).string();
    s = Time([&] { Shell("zip -q -d '" + zip + "' '" + first + "'"); });
    Keep("zip delete first", s);
  }
}

void BM_TarGzip(benchmark::State& state) {
  Corpus& c = TheCorpus();
  const std::string tgz = Work("theirs.tgz").string();
  const std::string out = Work("tar_out").string();
  for (auto _ : state) {
    std::error_code ec;
    fs::remove(tgz, ec);
    fs::remove_all(out, ec);
    // tar -C wants an existing folder, so it is made here, outside the clock.
    fs::create_directories(out);
    double s = Time([&] { Shell("tar czf '" + tgz + "' -C '" + c.root.string() + "' ."); });
    Keep("tar add", s, fs::file_size(tgz));
    state.SetIterationTime(s);
    s = Time([&] { Shell("tar xzf '" + tgz + "' -C '" + out + "'"); });
    Keep("tar extract", s);
    // tar has no delete of a compressed archive: unpack, drop, repack.
    const std::string first = "./" + fs::relative(c.files.front(), c.root).string();
    // The name starts with "./" because the archive was packed from "." and tar matches the stored
    // name. All four commands are timed together, and the && chain replaces the archive only after
    // the delete has worked.
    s = Time([&] {
      Shell("gzip -dc '" + tgz + "' > '" + tgz + ".tar' && tar --delete -f '" + tgz + ".tar' '" +
            first + "' && gzip -c '" + tgz + ".tar' > '" + tgz + "' && rm '" + tgz + ".tar'");
    });
    Keep("tar delete first", s);
  }
}

// The codec alone: every file in 262,139-byte chunks, in memory.
void BM_CodecOnly(benchmark::State& state) {
  Corpus& c = TheCorpus();
  // All files are read into memory before any clock starts, so these figures hold no disk time.
  std::vector<std::vector<uint8_t>> data;
  for (const auto& f : c.files) {
    std::ifstream in(f, std::ios::binary);
    data.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  BlockCodec codec;
  std::vector<uint8_t> block(kBlockCapacity), window(kBlockCapacity);
  std::vector<std::vector<uint8_t>> blocks;
  for (auto _ : state) {
    blocks.clear();
    double s = Time([&] {
      // Every file starts a new chunk: one of 300,000 bytes gives chunks of 262,139 and 37,861.
      // The copy into blocks is part of the compression time.
      for (const auto& d : data)
        for (size_t off = 0; off < d.size(); off += kChunkSize) {
          codec.SetInput(d.data() + off, std::min(kChunkSize, d.size() - off));
          codec.SetOutput(block.data(), block.size());
          const size_t n = codec.Compress();
          blocks.emplace_back(block.begin(), block.begin() + n);
        }
    });
    Keep("codec compress", s);
    state.SetIterationTime(s);
    s = Time([&] {
      for (const auto& b : blocks) {
        codec.SetInput(b.data(), b.size());
        codec.SetOutput(window.data(), window.size());
        // The result is not used otherwise, and this keeps the compiler from dropping the work.
        benchmark::DoNotOptimize(codec.Decompress());
      }
    });
    Keep("codec decompress", s);
  }
}

// What the rollback journal costs: one file added to and deleted from an
// archive of many small entries (the journal then holds the directory), and
// the middle entry of a larger one deleted (the journal holds everything after
// it), each with and without the journal, alternately, the best of several.
void BM_JournalCost(benchmark::State& state) {
  FileLayerInit();
  // A folder of its own: the corpus is not needed here.
  const fs::path dir = fs::temp_directory_path() / "archive_ops_bench_journal";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir / "small");
  std::string noise(4096, '\0');
  // The fixed start value gives the same bytes on every run. x carries on between calls of fill,
  // so the files differ from each other. Each byte is taken from the top of x, as the low bits of
  // such a generator repeat after a short period.
  uint32_t x = 12345;
  auto fill = [&](std::string& b) {
    for (char& ch : b) ch = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  };
  for (int i = 0; i < 2000; ++i) {
    fill(noise);
    std::ofstream(dir / "small" / ("f" + std::to_string(i) + ".bin"), std::ios::binary) << noise;
  }
  // Noise hardly compresses, so three files of 8,000,000 bytes make an archive of about the 24 MB
  // named in the labels.
  std::string big(8000000, '\0');
  for (const char* n : {"big1.bin", "big2.bin", "big3.bin"}) {
    fill(big);
    std::ofstream(dir / n, std::ios::binary) << big;
  }
  std::string one(100000, '\0');
  fill(one);
  std::ofstream(dir / "one.bin", std::ios::binary) << one;
  {
    // This table is limited to the block, so it is gone before the archives are copied and opened
    // again.
    ArchiveTable t;
    t.Create("m", Win(dir / "many.arc"));
    t.Get("m")->AddDirectory(Win(dir / "small"), false, kPathNone, {});
    t.Create("b", Win(dir / "big.arc"));
    for (const char* n : {"big1.bin", "big2.bin", "big3.bin"})
      t.Get("b")->AddFile(Win(dir / n), kPathNone, {}, true);
  }
  // An untouched copy of the large archive. Each middle delete starts from it, so all rounds do
  // the same work.
  const std::string base = Win(dir / "big.arc") + ".base";
  fs::copy_file(dir / "big.arc", base, ec);
  for (auto _ : state) {
    for (bool journal : {true, false}) {
      // The setting applies to the whole process and not to one archive, so it is set before the
      // archives are opened and has to be put back after the loop.
      SetJournalForMeasurement(journal);
      const std::string tag = journal ? " journal" : " bare";
      ArchiveTable t;
      t.Open("m", Win(dir / "many.arc"), kOpenWrite);
      Archive& m = *t.Get("m");
      double s = Time([&] { m.AddFile(Win(dir / "one.bin"), kPathNone, {}, true); });
      Keep("add to 2000" + tag, s);
      // With 2001 entries this deletes number 2001, the last one, and the archive is back at 2000
      // for the next round.
      s = Time([&] { m.Delete(EntryRef::Index(static_cast<int32_t>(m.entries().size()))); });
      Keep("delete from 2000" + tag, s);
      t.Close("m");
      fs::copy_file(base, dir / "big.arc", fs::copy_options::overwrite_existing, ec);
      t.Open("b", Win(dir / "big.arc"), kOpenWrite);
      // Number 2 of 3 leaves one entry of 8,000,000 bytes behind it.
      s = Time([&] { t.Get("b")->Delete(EntryRef::Index(2)); });
      Keep("delete middle of 24 MB" + tag, s);
      state.SetIterationTime(s);
    }
  }
  // BM_Ours runs later in the same process and must be measured with the journal on.
  SetJournalForMeasurement(true);
  fs::remove_all(dir, ec);
  FileLayerTerm();
}

// Fixed counts, as each round moves a lot of data; Keep then picks the best of seven journal
// rounds, or of two for the others.
BENCHMARK(BM_JournalCost)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ZipUnzip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TarGzip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CodecOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void Print() {
  const double mb = TheCorpus().bytes / 1e6;
  // Corpus megabytes per second, or 0 for an operation that has no time recorded.
  auto rate = [&](const std::string& k) {
    return g_rows.count(k) && g_rows[k].seconds > 0 ? mb / g_rows[k].seconds : 0.0;
  };
  std::printf("\nCorpus: %.1f MB in %zu files\n", mb, TheCorpus().files.size());
  for (const char* op : {"add", "extract"}) {
    const std::string o = op;
    std::printf("%-8s ours %7.1f MB/s   zip %7.1f MB/s (x%.2f)   tar+gzip %7.1f MB/s (x%.2f)\n", op,
                rate(o), rate("zip " + o), rate(o) / rate("zip " + o), rate("tar " + o),
                rate(o) / rate("tar " + o));
  }
  // These are times and not speeds, so the ratio is theirs over ours: 3.0 s for zip against our
  // 0.5 s prints x6.00. As with the speeds above, more than 1 means ours is faster.
  std::printf("delete first entry: ours %.3f s   zip %.3f s (x%.2f)   tar+gzip %.3f s (x%.2f)\n",
              g_rows["delete first"].seconds, g_rows["zip delete first"].seconds,
              g_rows["zip delete first"].seconds / g_rows["delete first"].seconds,
              g_rows["tar delete first"].seconds,
              g_rows["tar delete first"].seconds / g_rows["delete first"].seconds);
  std::printf("archive size: ours %.3f of input   zip %.3f   tar+gzip %.3f\n",
              g_rows["add"].size / 1e6 / mb, g_rows["zip add"].size / 1e6 / mb,
              g_rows["tar add"].size / 1e6 / mb);
  for (const char* op : {"add to 2000", "delete from 2000", "delete middle of 24 MB"}) {
    const std::string o = op;
    // Here more than 1 is the price of the journal: 12 ms with and 8 ms without print x1.50.
    const double with = g_rows[o + " journal"].seconds, without = g_rows[o + " bare"].seconds;
    std::printf("journal cost, %-24s %8.2f ms with, %8.2f ms without (x%.2f)\n", op, with * 1e3,
                without * 1e3, without > 0 ? with / without : 0.0);
  }
  // Our add at 40 MB/s against 50 MB/s for the codec alone prints 80%.
  std::printf(
      "against the codec alone: add %.0f%% of codec compress speed, extract %.0f%% of "
      "codec decompress speed\n",
      100 * rate("add") / rate("codec compress"), 100 * rate("extract") / rate("codec decompress"));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Print asks for the corpus, so a run limited to BM_JournalCost builds it here, and the lines
  // below remove it again with all archives and extracted files.
  Print();
  std::error_code ec;
  fs::remove_all(TheCorpus().root.parent_path(), ec);
  return 0;
}
