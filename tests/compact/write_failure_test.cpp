// Compaction and decompaction under failing writes, truncations, renames,
// opens, flushes and copies, at every call in turn: the source stays as it was, a failure is
// reported as one (never as success), a failed decompaction leaves no output,
// and the older format decoded in place gets its file back under its name.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "compact/compact_file.h"
#include "compact/ui.h"
#include "compact_test_util.h"
#include "fileio/fileio.h"
#include "support/fault_sweep.h"
#include "support/layer_files.h"

namespace tvstd::compact {
namespace {

using testing::Bytes;
namespace faults = tvstd::testing;

// No window, a clock that moves fast enough to report now and then.
class QuietUi : public CompactUi {
 public:
  tv_addr_t ActiveWindow() override { return 0; }
  void SendProgress(tv_addr_t, int) override {}
  void DispatchPending() override {}
  // The clock moves by calls and not by real time: 700, 1400, 2100 and so on. It is not reset
  // between the runs of a sweep.
  uint32_t Ticks() override { return now += 700; }
  uintptr_t ShowBackground(int) override { return 1; }
  void HideBackground(uintptr_t) override {}
  uint32_t now = 0;
};

// Puts the quiet UI in place for the length of one test and clears the directory afterwards,
// whatever the runs left in it.
class CompactWriteFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FileLayerInit());
    dir_ = testing::FreshTestDir("tvcfail");
    ASSERT_FALSE(dir_.empty());
    SetCompactUi(&ui_);
  }
  void TearDown() override {
    // The UI object is a member of the fixture, so it is taken out of use before the fixture is
    // destroyed.
    SetCompactUi(nullptr);
    // Listing has closed its search and returned a finished list, so the deletions do not disturb
    // a search in progress.
    for (const auto& n : Listing()) FileDelete((dir_ + n).c_str());
    DirRemove(dir_.c_str());
    FileLayerTerm();
  }
  std::string P(const std::string& name) const { return dir_ + name; }
  // Returns names without the directory, which callers put in front again. If the first search
  // finds nothing the list is empty and there is no search to close.
  std::vector<std::string> Listing() {
    std::vector<std::string> names;
    FindRecord r{};
    if (FileFindFirst((dir_ + "*").c_str(), &r, 0x27)) {
      do names.push_back(r.name);
      while (FileFindNext(&r));
      FileFindClose(&r);
    }
    return names;
  }
  void Write(const std::string& path, const Bytes& data) {
    ::tvstd::testing::WriteLayerFile(path, data);
  }
  // The tests take nullopt as "no such file". An empty Bytes does not equal it, so an empty output
  // left behind would fail them too.
  std::optional<Bytes> Read(const std::string& path) {
    return ::tvstd::testing::ReadLayerFile(path);
  }

  std::string dir_;
  QuietUi ui_;
};

constexpr unsigned kKinds =
    faults::kFaultChanges | faults::kFaultOpen | faults::kFaultFlush | faults::kFaultCopy;

TEST_F(CompactWriteFailure, CompactionReportsEveryFailureAndKeepsTheSource) {
  // Text is coded; random bytes take the stored copy over the coded start.
  for (const Bytes& data : {testing::Text(70000, 1), testing::Random(30000, 2)}) {
    const std::string src = P("source.txt"), dst = P("packed.cmp"), back = P("back.txt");
    Write(src, data);
    int failures = 0;
    // Each run goes through the first lambda and is judged by the second. There, fired tells
    // whether the planned failure was reached; a run in which it was not is a plain compaction and
    // must succeed.
    const int runs = faults::FaultSweep(
        kKinds,
        [&](faults::FaultInjector& f) {
          // Clears the previous run's output outside the fault injection, so every run starts
          // alike and the failure falls within CompactFile.
          f.Quietly([&] { FileDelete(dst.c_str()); });
          return CompactFile(src.c_str(), dst.c_str());
        },
        [&](int n, int16_t code, bool fired) {
          const std::string what = "failing at " + std::to_string(n);
          EXPECT_EQ(Read(src), data) << what;
          if (fired) {
            EXPECT_NE(code, kCompactOk) << what;
            // The code depends on which call failed, so any of these four will do. Another one,
            // such as kCompactStopped, would misstate the cause.
            EXPECT_TRUE(code == kCompactSourceOpen || code == kCompactDestination ||
                        code == kCompactBadSource || code == kCompactDiskFull)
                << what << ": " << code;
            ++failures;
          } else {
            // ASSERT_EQ returns from this lambda only, which skips the decompaction below but does
            // not end the test function.
            ASSERT_EQ(code, kCompactOk) << what;
            ASSERT_EQ(DecompactFile(dst.c_str(), back.c_str(), 0, 0), kCompactOk);
            EXPECT_EQ(Read(back), data);
          }
        });
    // With the count below, this means at least two failures were really injected; a sweep that
    // hit no call would prove nothing.
    EXPECT_GT(runs, 2);
    // Just one run, the clean one, may pass without its failure firing.
    EXPECT_EQ(failures, runs - 1);
  }
}

TEST_F(CompactWriteFailure, FailedDecompactionLeavesNoOutput) {
  const Bytes data = testing::Text(90000, 3);
  const std::string src = P("source.txt"), packed = P("packed.cmp"), out = P("out.txt");
  Write(src, data);
  ASSERT_EQ(CompactFile(src.c_str(), packed.c_str()), kCompactOk);
  // Kept for comparison, because decompaction must leave its input alone whether or not it
  // succeeds.
  const auto compacted = Read(packed);
  const int runs = faults::FaultSweep(
      kKinds,
      [&](faults::FaultInjector&) { return DecompactFile(packed.c_str(), out.c_str(), 0, 0); },
      [&](int n, int16_t code, bool fired) {
        const std::string what = "failing at " + std::to_string(n);
        EXPECT_EQ(Read(packed), compacted) << what;
        if (fired) {
          // Unlike in the compaction test, kCompactBadSource is not accepted: the packed file is
          // whole, and a failed call must not make it pass for damaged.
          EXPECT_TRUE(code == kCompactSourceOpen || code == kCompactDestination ||
                      code == kCompactDiskFull)
              << what << ": " << code;
          // The output is not deleted between runs, so a leftover from any failed run would show
          // here.
          EXPECT_EQ(Read(out), std::nullopt) << what;
        } else {
          ASSERT_EQ(code, kCompactOk) << what;
          EXPECT_EQ(Read(out), data) << what;
        }
      });
  EXPECT_GT(runs, 2);
}

TEST_F(CompactWriteFailure, FailedCopyOfAPlainFileLeavesNoOutput) {
  // These bytes are in neither compacted format, so DecompactFile makes a plain copy and the clean
  // run expects the source's own bytes.
  const Bytes data = testing::Random(200000, 5);
  const std::string src = P("plain.bin"), out = P("copy.bin");
  Write(src, data);
  const int runs = faults::FaultSweep(
      kKinds, [&](faults::FaultInjector&) { return DecompactFile(src.c_str(), out.c_str(), 0, 0); },
      [&](int n, int16_t code, bool fired) {
        const std::string what = "failing at " + std::to_string(n);
        EXPECT_EQ(Read(src), data) << what;
        if (fired) {
          EXPECT_NE(code, kCompactOk) << what;
          EXPECT_EQ(Read(out), std::nullopt) << what;
        } else {
          ASSERT_EQ(code, kCompactOk) << what;
          EXPECT_EQ(Read(out), data) << what;
        }
      });
  // Two runs are enough here, one with a failure and one without.
  EXPECT_GT(runs, 1);
}

TEST_F(CompactWriteFailure, OlderFormatInPlaceGetsItsFileBack) {
  const Bytes data = testing::Text(50000, 4);
  // The older format, built by hand: the magic, the original size, the size of header and stream
  // together, then the LZW stream.
  Bytes file(kOldMagic, kOldMagic + kOldMagicSize);
  // Appends the high byte first: 50000 = 0xC350 becomes 00 00 C3 50.
  auto be = [&](uint32_t v) {
    for (int i = 3; i >= 0; --i) file.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const Bytes stream = testing::LzwEncode(data);
  be(static_cast<uint32_t>(data.size()));
  be(static_cast<uint32_t>(stream.size() + kOldHeaderSize));
  file.insert(file.end(), stream.begin(), stream.end());
  const std::string old = P("legacy.dat");
  const int runs = faults::FaultSweep(
      kKinds,
      [&](faults::FaultInjector& f) {
        // A successful run replaces the file by its decoded contents, so the packed form is put
        // back before each run, outside the fault injection.
        f.Quietly([&] { Write(old, file); });
        // With no destination given, the result takes the place of the source under the same name.
        return DecompactFile(old.c_str(), nullptr, 0, 0);
      },
      [&](int n, int16_t code, bool fired) {
        const std::string what = "failing at " + std::to_string(n);
        // Holds after success and failure alike: a temporary file left over, or the original left
        // under another name, would fail it.
        EXPECT_EQ(Listing(), std::vector<std::string>{"legacy.dat"}) << what;
        if (fired) {
          EXPECT_NE(code, kCompactOk) << what;
          // A failure at any step must give back the packed bytes in full, not a partly decoded
          // file.
          EXPECT_EQ(Read(old), file) << what;
        } else {
          ASSERT_EQ(code, kCompactOk) << what;
          EXPECT_EQ(Read(old), data) << what;
        }
      });
  EXPECT_GT(runs, 3);
}

}  // namespace
}  // namespace tvstd::compact
