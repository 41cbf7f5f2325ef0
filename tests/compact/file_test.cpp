// Compacted files through the file access layer: the format, the give-up rule,
// destination rules, the older format, sizes, comparison, stop and progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "compact/compact_file.h"
#include "compact/ui.h"
#include "compact_test_util.h"
#include "fileio/fileio.h"
#include "frame/bytes.h"
#include "frame/exports.h"
#include "support/layer_files.h"

namespace tvstd::compact {
namespace {

using testing::Bytes;

// Records what an operation reports; can answer a report with a stop request
// the way a program's handler calls fStopCompacte.
class FakeUi : public CompactUi {
 public:
  tv_addr_t ActiveWindow() override { return window; }
  void SendProgress(tv_addr_t to, int percent) override {
    reports.push_back(percent);
    targets.push_back(to);
    // The count is compared after the report is recorded, so 2 stops inside the second report and
    // 0 never stops. A test that reuses the fake must clear reports first, or the count is already
    // past the mark.
    if (stopAtReport && static_cast<int>(reports.size()) == stopAtReport) RequestStop();
  }
  void DispatchPending() override { ++dispatches; }
  // Time moves only when the code looks at the clock, by tick for each look. Throttling is
  // therefore repeatable and independent of the speed of the machine.
  uint32_t Ticks() override { return now += tick; }
  uintptr_t ShowBackground(int language) override {
    shownLanguage = language;
    // Tokens count up from 1, so hidden can be checked against the exact background that was
    // shown.
    return ++backgrounds;
  }
  void HideBackground(uintptr_t token) override { hidden.push_back(token); }

  tv_addr_t window = 0x1234;
  uint32_t now = 0, tick = 600;
  int stopAtReport = 0;
  std::vector<int> reports;
  std::vector<tv_addr_t> targets;
  int dispatches = 0;
  int shownLanguage = -1;
  uintptr_t backgrounds = 0;
  std::vector<uintptr_t> hidden;
};

class CompactFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FileLayerInit());
    dir_ = testing::FreshTestDir("tvcompact");
    ASSERT_FALSE(dir_.empty());
    SetCompactUi(&ui_);
  }
  // The fake is detached first because it is a member and dies with the fixture. Names are
  // collected before anything is deleted, so the search is not disturbed by its own deletions.
  // Only files directly in the directory are deleted here; a test that creates a subdirectory has
  // to empty and remove it itself.
  void TearDown() override {
    SetCompactUi(nullptr);
    FindRecord r{};
    std::string pattern = dir_ + "*";
    std::vector<std::string> names;
    if (FileFindFirst(pattern.c_str(), &r, 0)) {
      do names.push_back(r.name);
      while (FileFindNext(&r));
      FileFindClose(&r);
    }
    for (const auto& n : names) FileDelete((dir_ + n).c_str());
    DirRemove(dir_.c_str());
    FileLayerTerm();
  }

  std::string P(const std::string& name) const { return dir_ + name; }
  void Write(const std::string& path, const Bytes& data) {
    ::tvstd::testing::WriteLayerFile(path, data);
  }
  std::optional<Bytes> Read(const std::string& path) {
    return ::tvstd::testing::ReadLayerFile(path);
  }
  // Zero counts as existing, so an empty output file left behind is still noticed; a negative size
  // means there is no such regular file.
  bool Exists(const std::string& path) { return FileRegularSize(path.c_str()) >= 0; }

  std::string dir_;
  FakeUi ui_;
};

TEST_F(CompactFileTest, FormatAndGiveUpRule) {
  struct Case {
    const char* name;
    Bytes data;
    bool stored;
  };
  // A compacted file spends 286 bytes around its coded data, so 283 or 284 equal bytes cannot get
  // smaller and are stored. With 300 bytes the coded data has to fit in 13 bytes to give a smaller
  // file, which a single long run does.
  std::vector<Case> cases = {
      {"empty", {}, true},
      {"283 identical bytes", Bytes(283, 'a'), true},
      {"284 identical bytes", Bytes(284, 'a'), true},
      {"300 identical bytes", Bytes(300, 'a'), false},
      {"10000 identical bytes", Bytes(10000, 'a'), false},
      {"random", testing::Random(100000, 1), true},
      {"text", testing::Text(300000, 2), false},
      {"mixed over many blocks", testing::Mixed(1500000, 3), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string src = P("source.dat"), dst = P("packed.tvc"), back = P("back.dat");
    Write(src, c.data);
    ASSERT_EQ(CompactFile(src.c_str(), dst.c_str()), kCompactOk);
    auto packed = Read(dst);
    ASSERT_TRUE(packed);
    if (c.stored) {
      // Stored means a plain copy with no header at all, which is why DecompactFile below must
      // also accept a file that has none.
      EXPECT_EQ(*packed, c.data);
    } else {
      ASSERT_GT(packed->size(), kCompactOverhead);
      EXPECT_LT(packed->size(), c.data.size());
      const Bytes& f = *packed;
      // The layout checked here is one byte 0x20, the method name with its terminator at 1 to 6,
      // the coded size at 7, the original size at 11, both low byte first, and the source path at
      // 15.
      EXPECT_EQ(f[0], 0x20);
      EXPECT_EQ(std::memcmp(f.data() + 1, "-lh5-\0", 6), 0);
      // The size field counts the coded bytes alone; the header and the two closing zero bytes
      // make up the overhead.
      EXPECT_EQ(LoadLe32(f.data() + 7) + kCompactOverhead, f.size());
      EXPECT_EQ(LoadLe32(f.data() + 11), c.data.size());
      // The string is built up to the first zero byte, so this also requires the stored path to be
      // terminated.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + 15)), src);
      EXPECT_EQ(f[f.size() - 2], 0);
      EXPECT_EQ(f[f.size() - 1], 0);
      EXPECT_EQ(CompactedSize(dst.c_str()), static_cast<int32_t>(f.size()));
      EXPECT_EQ(OriginalSize(dst.c_str()), static_cast<int32_t>(c.data.size()));
    }
    ASSERT_EQ(DecompactFile(dst.c_str(), back.c_str(), 0, 0), kCompactOk);
    EXPECT_EQ(Read(back), c.data);
    // Removed so that the next case cannot pass on the output of this one.
    FileDelete(back.c_str());
  }
}

// Every file of a 20 MB corpus (1 MiB files of text, records, runs, noise and
// their mixtures) comes back byte for byte, compacted or stored.
TEST_F(CompactFileTest, MixedCorpusRoundTrip) {
  size_t total = 0, packed = 0;
  // The bound is on the bytes produced, not on a file count. Noise files are 256 KiB, so a round
  // of five adds 4.25 MiB; four rounds give 17 MiB and three more files reach 20 MiB, which ends
  // the loop after 23 files. The same three names are reused, so both operations must also replace
  // an existing, possibly longer, destination.
  for (unsigned i = 0; total < (20u << 20); ++i) {
    Bytes data;
    switch (i % 5) {
      case 0: data = testing::Text(1u << 20, i); break;
      case 1: data = testing::Binary(1u << 20, i); break;
      case 2: data = testing::Runs(1u << 20, i); break;
      case 3: data = testing::Random(1u << 18, i); break;
      default: data = testing::Mixed(1u << 20, i); break;
    }
    SCOPED_TRACE(i);
    std::string src = P("c.dat"), dst = P("c.tvc"), back = P("c.out");
    Write(src, data);
    ASSERT_EQ(CompactFile(src.c_str(), dst.c_str()), kCompactOk);
    ASSERT_EQ(DecompactFile(dst.c_str(), back.c_str(), 0, 0), kCompactOk);
    ASSERT_TRUE(Read(back) == data);
    total += data.size();
    packed += static_cast<size_t>(FileRegularSize(dst.c_str()));
  }
  // The bound holds for the corpus as a whole, since the noise files are stored at full size and
  // cannot meet it alone.
  EXPECT_LT(packed, total / 2);
}

TEST_F(CompactFileTest, DestinationRules) {
  Bytes data = testing::Text(50000, 4);
  std::string src = P("orig.txt"), packed = P("orig.tvc");
  Write(src, data);
  ASSERT_EQ(CompactFile(src.c_str(), packed.c_str()), kCompactOk);
  // With the original gone, finding it again below proves that it was written from the compacted
  // file.
  FileDelete(src.c_str());

  // No destination: the path stored in the header.
  ASSERT_EQ(DecompactFile(packed.c_str(), nullptr, 0, 0), kCompactOk);
  EXPECT_EQ(Read(src), data);
  FileDelete(src.c_str());
  // A file name, with trailing spaces ignored.
  ASSERT_EQ(DecompactFile(packed.c_str(), (P("named.txt") + "   ").c_str(), 0, 0), kCompactOk);
  EXPECT_EQ(Read(P("named.txt")), data);
  // A directory: the stored file name inside it.
  std::string sub = P("out");
  ASSERT_TRUE(DirCreate(sub.c_str()));
  // The destination ends in a backslash and names no file, so the last part of the stored path,
  // orig.txt, is appended to it.
  ASSERT_EQ(DecompactFile(packed.c_str(), (sub + "\\").c_str(), 0, 0), kCompactOk);
  EXPECT_EQ(Read(sub + "\\orig.txt"), data);
  // The subdirectory must be empty before DirRemove, and TearDown does not look inside it.
  FileDelete((sub + "\\orig.txt").c_str());
  DirRemove(sub.c_str());
  // Decoding over the compacted file itself is refused and destroys nothing.
  EXPECT_EQ(DecompactFile(packed.c_str(), packed.c_str(), 0, 0), kCompactDestination);
  // The header still answers with the original size, so the refusal came before the file was
  // opened for writing and cut to nothing.
  EXPECT_EQ(OriginalSize(packed.c_str()), 50000);
  // A destination that cannot be created.
  EXPECT_EQ(DecompactFile(packed.c_str(), P("no\\such\\dir\\x").c_str(), 0, 0),
            kCompactDestination);
}

// The source is opened first: without a destination an existing source
// answers "destination cannot be created", a missing one "source cannot be
// opened".
TEST_F(CompactFileTest, CompactingWithoutADestination) {
  Write(P("src.txt"), Bytes(5000, 'x'));
  EXPECT_EQ(CompactFile(P("src.txt").c_str(), nullptr), kCompactDestination);
  EXPECT_EQ(nfCompacte(0, P("src.txt").c_str(), nullptr), kCompactDestination);
  // Both arguments are unusable here, and the answer about the source wins because it is tried
  // first.
  EXPECT_EQ(CompactFile(P("missing.txt").c_str(), nullptr), kCompactSourceOpen);
  EXPECT_EQ(CompactFile(nullptr, P("out.tvc").c_str()), kCompactSourceOpen);
}

TEST_F(CompactFileTest, OffsetInsideALargerFile) {
  Bytes data = testing::Binary(40000, 5);
  std::string src = P("a.bin"), packed = P("a.tvc"), big = P("bundle.bin");
  Write(src, data);
  ASSERT_EQ(CompactFile(src.c_str(), packed.c_str()), kCompactOk);
  Bytes bundle = testing::Random(1000, 6);
  Bytes p = *Read(packed);
  bundle.insert(bundle.end(), p.begin(), p.end());
  Write(big, bundle);
  // The offset equals the length of the noise placed in front, so the header is looked for at byte
  // 1000 and not at the start of the file.
  ASSERT_EQ(DecompactFile(big.c_str(), P("out.bin").c_str(), 1000, 0), kCompactOk);
  EXPECT_EQ(Read(P("out.bin")), data);
}

TEST_F(CompactFileTest, LastWriteTimeCarriesOver) {
  std::string src = P("t.txt"), packed = P("t.tvc"), back = P("t2.txt");
  Write(src, testing::Text(20000, 7));
  FileHandle h;
  ASSERT_TRUE(FileOpen(src.c_str(), kFileWrite, &h));
  // The date is set after the content is written and the handle is closed before compacting, so
  // the old date is the one CompactFile finds.
  ASSERT_TRUE(FileSetTime(h, LocalDateTime{2001, 3, 4, 5, 6, 8}));
  FileClose(h);
  ASSERT_EQ(CompactFile(src.c_str(), packed.c_str()), kCompactOk);
  ASSERT_EQ(DecompactFile(packed.c_str(), back.c_str(), 0, 0), kCompactOk);
  // Both steps are checked: source to compacted file, then compacted file to output. A failure on
  // the first path shows which step lost the date.
  for (const std::string& path : {packed, back}) {
    ASSERT_TRUE(FileOpen(path.c_str(), kFileRead, &h));
    LocalDateTime t{};
    ASSERT_TRUE(FileGetTime(h, &t));
    FileClose(h);
    EXPECT_EQ(t.year, 2001);
    EXPECT_EQ(t.day, 4);
    EXPECT_EQ(t.minute, 6);
  }
}

TEST_F(CompactFileTest, MissingSourcesAndPlainFiles) {
  std::string missing = P("missing.txt"), dst = P("dst.tvc");
  EXPECT_EQ(CompactFile(missing.c_str(), dst.c_str()), kCompactSourceOpen);
  // A source that cannot be opened must not leave an empty destination behind.
  EXPECT_FALSE(Exists(dst));
  EXPECT_EQ(DecompactFile(missing.c_str(), dst.c_str(), 0, 0), kCompactSourceOpen);
  // The size queries keep two failures apart: -1 for a file that cannot be opened, and -2 below
  // for one that opens but is not compacted.
  EXPECT_EQ(CompactedSize(missing.c_str()), -1);
  EXPECT_EQ(OriginalSize(missing.c_str()), -1);

  // A plain file is a stored copy: copied to a destination, left alone without one.
  Bytes text = testing::Text(5000, 8);
  std::string plain = P("plain.txt");
  Write(plain, text);
  EXPECT_EQ(CompactedSize(plain.c_str()), -2);
  EXPECT_EQ(OriginalSize(plain.c_str()), -2);
  EXPECT_EQ(DecompactFile(plain.c_str(), P("copy.txt").c_str(), 0, 0), kCompactOk);
  EXPECT_EQ(Read(P("copy.txt")), text);
  EXPECT_EQ(DecompactFile(plain.c_str(), nullptr, 0, 0), kCompactOk);
  EXPECT_EQ(Read(plain), text);
  // An empty file too.
  Write(P("empty"), {});
  EXPECT_EQ(DecompactFile(P("empty").c_str(), P("empty2").c_str(), 0, 0), kCompactOk);
  // Read returns an optional, so this asks for a file that exists and is empty; a missing one
  // would compare unequal.
  EXPECT_EQ(Read(P("empty2")), Bytes{});
}

TEST_F(CompactFileTest, DamagedCompactedFilesLeaveNoOutput) {
  Bytes data = testing::Text(100000, 9);
  std::string src = P("d.txt"), packed = P("d.tvc"), out = P("d.out");
  Write(src, data);
  ASSERT_EQ(CompactFile(src.c_str(), packed.c_str()), kCompactOk);
  Bytes good = *Read(packed);
  struct Case {
    const char* name;
    Bytes file;
  };
  // The header survives in the first half and still announces the full coded size, so the damage
  // lies in the missing data.
  Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  Bytes garbage = good;
  // The coded data begins at byte 284, so starting at 300 leaves the header valid and the error
  // has to be found while decoding. XOR with a nonzero value changes every byte it touches.
  for (size_t i = 300; i < garbage.size(); i += 7) garbage[i] ^= 0x5A;
  Bytes bigger = good;
  // The low three bytes become FF FF 0F, and the fourth is already 0 for 100000, so the header
  // announces 1048575 bytes.
  bigger[11] = 0xFF, bigger[12] = 0xFF, bigger[13] = 0x0F;  // original size beyond the data
  Bytes lh0 = good;
  // The capital letters must still be recognised as a method: a file taken for a plain one would
  // be copied and answer kCompactOk.
  std::memcpy(lh0.data() + 1, "-LH0-", 5);  // the coded bytes are far fewer than announced
  for (const Case& c : {Case{"truncated", truncated}, Case{"garbage", garbage},
                        Case{"original size too large", bigger}, Case{"-lh0- too short", lh0}}) {
    SCOPED_TRACE(c.name);
    Write(packed, c.file);
    EXPECT_EQ(DecompactFile(packed.c_str(), out.c_str(), 0, 0), kCompactBadSource);
    // Decoding may have written part of the data before the error shows, so the output has to be
    // removed on failure.
    EXPECT_FALSE(Exists(out));
  }
}

TEST_F(CompactFileTest, StoredBytesMethod) {
  Bytes data = testing::Random(20000, 10);
  // The buffer is zero-filled, which leaves the stored path empty; decoding therefore needs the
  // explicit destination given below.
  Bytes file(1 + kHeaderSize, 0);
  file[0] = 0x20;
  std::memcpy(file.data() + 1, "-lh0-", 5);
  // Stored bytes are not coded, so the coded and the original size are the same number.
  StoreLe32(file.data() + 7, 20000);
  StoreLe32(file.data() + 11, 20000);
  file.insert(file.end(), data.begin(), data.end());
  file.push_back(0), file.push_back(0);
  Write(P("s.tvc"), file);
  // The total is 20000 data bytes plus 286: the leading byte, the rest of the header and the two
  // closing zeros.
  EXPECT_EQ(CompactedSize(P("s.tvc").c_str()), 20000 + 286);
  ASSERT_EQ(DecompactFile(P("s.tvc").c_str(), P("s.out").c_str(), 0, 0), kCompactOk);
  EXPECT_EQ(Read(P("s.out")), data);
}

TEST_F(CompactFileTest, OlderFormat) {
  Bytes data = testing::Text(120000, 11);
  Bytes file(kOldMagic, kOldMagic + kOldMagicSize);
  // Appends a number high byte first, the reverse of the newer header: 120000 is 0x0001D4C0 and
  // goes out as 00 01 D4 C0.
  auto be = [&](uint32_t v) {
    for (int i = 3; i >= 0; --i) file.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  Bytes stream = testing::LzwEncode(data);
  be(static_cast<uint32_t>(data.size()));
  // Unlike the newer format, this size includes the header, so CompactedSize below can equal the
  // whole file's length.
  be(static_cast<uint32_t>(stream.size() + kOldHeaderSize));
  file.insert(file.end(), stream.begin(), stream.end());
  std::string old = P("legacy.dat");
  Write(old, file);
  EXPECT_EQ(CompactedSize(old.c_str()), static_cast<int32_t>(file.size()));
  EXPECT_EQ(OriginalSize(old.c_str()), static_cast<int32_t>(data.size()));
  // With a destination.
  ASSERT_EQ(DecompactFile(old.c_str(), P("legacy.out").c_str(), 0, 0), kCompactOk);
  EXPECT_EQ(Read(P("legacy.out")), data);
  // Although the fake clock jumps 600 at each look, decoding this format reports once, at the end.
  EXPECT_EQ(ui_.reports, std::vector<int>{100});
  // A damaged one in place: nothing changes.
  Bytes damaged(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() / 2));
  Write(old, damaged);
  EXPECT_EQ(DecompactFile(old.c_str(), nullptr, 0, 0), kCompactBadSource);
  EXPECT_EQ(Read(old), damaged);
  // The intermediate file takes the name of the source with the extension $$$, and it must be gone
  // after a failure as well as after a success.
  EXPECT_FALSE(Exists(P("legacy.$$$")));
  // In place: decoded under the same name, the intermediate file gone.
  Write(old, file);
  ASSERT_EQ(DecompactFile(old.c_str(), nullptr, 0, 0), kCompactOk);
  EXPECT_EQ(Read(old), data);
  EXPECT_FALSE(Exists(P("legacy.$$$")));
}

TEST_F(CompactFileTest, LockedFirstByteReadsAsM) {
  // The text goes through the coder while the noise ends up as a stored copy, so both ways of
  // writing the output meet the locked byte.
  for (const Bytes& data : {testing::Text(30000, 12), testing::Random(3000, 13)}) {
    std::string src = P("locked.db"), packed = P("locked.tvc"), back = P("locked.out");
    Write(src, data);
    FileHandle holder;
    // The holder shares everything, so opening the file again succeeds and only reading its first
    // byte can fail.
    ASSERT_TRUE(FileOpen(src.c_str(), kFileRead | kFileWrite | kFileShareAll, &holder));
    ASSERT_TRUE(FileLock(holder, 0, 1));
    {
      // Tests whether the lock binds a second handle of this process. If the byte can be read, the
      // case cannot be produced here and the test is skipped; the skip leaves the function, so
      // both handles are closed before it.
      FileHandle probe;
      ASSERT_TRUE(FileOpen(src.c_str(), kFileRead | kFileShareAll, &probe));
      uint8_t b;
      bool readable = FileRead(probe, &b, 1);
      FileClose(probe);
      if (readable) {
        FileClose(holder);
        GTEST_SKIP() << "byte-range locks do not bind other handles of the same process here";
      }
    }
    EXPECT_EQ(CompactFile(src.c_str(), packed.c_str()), kCompactOk);
    FileUnlock(holder, 0, 1);
    FileClose(holder);
    ASSERT_EQ(DecompactFile(packed.c_str(), back.c_str(), 0, 0), kCompactOk);
    Bytes expect = data;
    // Only the unreadable byte is replaced; everything after it must come through unchanged.
    expect[0] = 'M';
    EXPECT_EQ(Read(back), expect);
  }
}

TEST_F(CompactFileTest, ProgressAndStop) {
  Bytes data = testing::Mixed(600000, 14);
  std::string src = P("big.bin"), packed = P("big.tvc"), out = P("big.out");
  Write(src, data);
  // Reports climb to 100 and are throttled by the clock.
  ASSERT_EQ(CompactFile(src.c_str(), packed.c_str()), kCompactOk);
  ASSERT_GT(ui_.reports.size(), 2u);
  EXPECT_TRUE(std::is_sorted(ui_.reports.begin(), ui_.reports.end()));
  EXPECT_EQ(ui_.reports.back(), 100);
  // Every report but one is followed by a dispatch of pending messages, so the two counts differ
  // by exactly one.
  EXPECT_EQ(ui_.dispatches + 1, static_cast<int>(ui_.reports.size()));
  ui_.reports.clear();
  ui_.tick = 1;  // 1 ms per look at the clock: one report only, then the final 100
  ASSERT_EQ(DecompactFile(packed.c_str(), out.c_str(), 0, 0), kCompactOk);
  EXPECT_EQ(ui_.reports.size(), 2u);
  FileDelete(out.c_str());

  // A stop requested outside a report is not seen.
  ui_.tick = 600;
  RequestStop();
  EXPECT_EQ(DecompactFile(packed.c_str(), out.c_str(), 0, 0), kCompactOk);
  FileDelete(out.c_str());
  // A stop from the handler of the second report stops either operation and
  // leaves no output.
  ui_.stopAtReport = 2;
  // Without this the list already holds the reports of earlier runs, its length never equals 2
  // again, and no stop is requested.
  ui_.reports.clear();
  EXPECT_EQ(DecompactFile(packed.c_str(), out.c_str(), 0, 0), kCompactStopped);
  EXPECT_FALSE(Exists(out));
  ui_.reports.clear();
  // Deleted so that the check after the stopped compaction speaks of that run and not of the file
  // made earlier.
  FileDelete(packed.c_str());
  EXPECT_EQ(CompactFile(src.c_str(), packed.c_str()), kCompactStopped);
  EXPECT_FALSE(Exists(packed));
}

// With no window active, the reports go to the progress window of the call
// (a console host keeps none active); an active window still has them.
TEST_F(CompactFileTest, ProgressFallsBackToTheCallsWindow) {
  const std::string src = P("f.bin"), packed = P("f.tvc");
  Write(src, testing::Mixed(100000, 3));
  ui_.window = 0;
  ASSERT_EQ(CompactFile(src.c_str(), packed.c_str()), kCompactOk);
  EXPECT_TRUE(ui_.reports.empty());
  FileDelete(packed.c_str());
  {
    // The fallback window holds only while this object lives, so the inner braces decide which
    // calls have it.
    CallWindowScope scope(0x77);
    ASSERT_EQ(CompactFile(src.c_str(), packed.c_str()), kCompactOk);
    ASSERT_FALSE(ui_.targets.empty());
    // No earlier run sent a report, so the list holds this run's targets alone, and all of them
    // must be the fallback window.
    EXPECT_EQ(std::count(ui_.targets.begin(), ui_.targets.end(), tv_addr_t{0x77}),
              static_cast<long>(ui_.targets.size()));
    EXPECT_EQ(ui_.reports.back(), 100);
    FileDelete(packed.c_str());
    ui_.window = 0x1234;
    // Cleared so that the first entry belongs to the next run, where the active window must win
    // although the scope is still open.
    ui_.targets.clear();
    ASSERT_EQ(CompactFile(src.c_str(), packed.c_str()), kCompactOk);
    EXPECT_EQ(ui_.targets.front(), tv_addr_t{0x1234});
  }
  FileDelete(packed.c_str());
  // The scope ended: nothing is reported without an active window.
  ui_.window = 0;
  ui_.reports.clear();
  ASSERT_EQ(CompactFile(src.c_str(), packed.c_str()), kCompactOk);
  EXPECT_TRUE(ui_.reports.empty());
}

TEST_F(CompactFileTest, InstallationBackgroundForTheEngineComponent) {
  std::string src = P("TV553VS.DLL"), packed = P("TV553VS.DL_");
  Write(src, testing::Binary(30000, 15));
  ASSERT_EQ(CompactFile(src.c_str(), packed.c_str()), kCompactOk);
  // The name occurs here in the source path, while the compacted file is called TV553VS.DL_, and
  // that shows nothing.
  EXPECT_EQ(ui_.backgrounds, 0u);
  // The name must be in the compacted file's path, in capitals.
  std::string named = P("TV553VS.DLL.tvc");
  ASSERT_EQ(CompactFile(src.c_str(), named.c_str()), kCompactOk);
  ASSERT_EQ(DecompactFile(named.c_str(), P("engine.dll").c_str(), 0, 1), kCompactOk);
  EXPECT_EQ(ui_.backgrounds, 1u);
  // The language shown is the last argument given to DecompactFile.
  EXPECT_EQ(ui_.shownLanguage, 1);
  // The token handed out on showing must come back exactly once, so the background is not left
  // standing.
  EXPECT_EQ(ui_.hidden, std::vector<uintptr_t>{1});
  // Where the file system ignores case this is the same file as the one before, so the text of the
  // path makes the difference. The count staying at 1 shows that lower case does not match.
  std::string lower = P("tv553vs.dll.tvc");
  ASSERT_EQ(CompactFile(src.c_str(), lower.c_str()), kCompactOk);
  ASSERT_EQ(DecompactFile(lower.c_str(), P("engine2.dll").c_str(), 0, 0), kCompactOk);
  EXPECT_EQ(ui_.backgrounds, 1u);
}

TEST_F(CompactFileTest, Compare) {
  Bytes a = testing::Text(16000, 16);  // two full reads, then an empty one
  Bytes b = a;
  // The difference is in the very last byte, so a comparison that ends early would call the files
  // equal.
  b.back() ^= 1;
  // The shorter file is a prefix of the other, so the length alone tells them apart. It is tried
  // in both positions because either side may run out first.
  Bytes shorter(a.begin(), a.end() - 1);
  Write(P("a"), a);
  Write(P("a2"), a);
  Write(P("b"), b);
  Write(P("s"), shorter);
  EXPECT_EQ(CompareFiles(P("a").c_str(), P("a2").c_str()), 0);
  EXPECT_EQ(CompareFiles(P("a").c_str(), P("b").c_str()), 1);
  EXPECT_EQ(CompareFiles(P("a").c_str(), P("s").c_str()), 1);
  EXPECT_EQ(CompareFiles(P("s").c_str(), P("a").c_str()), 1);
  // The same path text answers at once, even for a file that does not exist.
  EXPECT_EQ(CompareFiles(P("none").c_str(), P("none").c_str()), 0);
  // The sign separates a failure from a difference, and the value tells which file could not be
  // opened: -1 the first, -2 the second.
  EXPECT_EQ(CompareFiles(P("none").c_str(), P("a").c_str()), -1);
  EXPECT_EQ(CompareFiles(P("a").c_str(), P("none").c_str()), -2);
}

}  // namespace
}  // namespace tvstd::compact
