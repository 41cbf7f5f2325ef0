// Files an archive operation makes and cannot finish are taken away again: an
// extraction whose write fails, or whose data turns out damaged, leaves no
// short file stamped with the entry's times; a new archive that cannot be
// written (full disk) leaves no 0-byte file.
#include <gtest/gtest.h>

#include "archive/archive.h"
#include "archive/codec.h"
#include "fs_util.h"
#include "support/fault_sweep.h"

using namespace tvstd;
using namespace tvstd::archive;
using namespace archive_test;
namespace faults = tvstd::testing;

namespace {

class FailedOutput : public ::testing::Test {
 protected:
  void SetUp() override { FileLayerInit(); }
  void TearDown() override { FileLayerTerm(); }
  ScratchDir dir;
};

TEST_F(FailedOutput, ExtractionThatCannotWriteLeavesNoFile) {
  // Stored noise of two copy pieces: the first write may go through, the
  // second fail.
  const Bytes data = RandomBytes(kCopyPiece + 100, 3);
  WriteFile(dir("e.bin"), data);
  ArchiveTable t;
  ASSERT_EQ(t.Create("a", dir("t.arc")), kOk);
  Archive& a = *t.Get("a");
  ASSERT_EQ(a.AddFile(dir("e.bin"), kPathNone, {}, true), kOk);
  const uint64_t stamp = a.entries()[0].lastWriteTime;
  const std::string out = dir.Make("out");
  const int runs = faults::FaultSweep(
      faults::kFaultWrite,
      [&](faults::FaultInjector&) {
        return a.Extract(EntryRef::Index(1), Destination::Directory(out), {}, {});
      },
      [&](int n, int code, bool fired) {
        const std::string what = "write " + std::to_string(n) + " failing";
        if (fired) {
          EXPECT_EQ(code, kAccessDenied) << what;
          EXPECT_FALSE(Exists(out + "e.bin")) << what;
        } else {
          ASSERT_EQ(code, kOk) << what;
          EXPECT_EQ(ReadFile(out + "e.bin"), data);
          FileStatus st{};
          ASSERT_TRUE(FileGetStatus((out + "e.bin").c_str(), &st));
          EXPECT_EQ(st.lastWriteTime / 20000000, stamp / 20000000);
        }
      });
  EXPECT_EQ(runs, 3);
}

TEST_F(FailedOutput, DamagedEntryLeavesNoFile) {
  // Two blocks; the second one's method byte is one no codec has.
  WriteFile(dir("e.bin"), RandomBytes(kChunkSize + 1, 4));
  {
    ArchiveTable t;
    ASSERT_EQ(t.Create("a", dir("t.arc")), kOk);
    ASSERT_EQ(t.Get("a")->AddFile(dir("e.bin"), kPathNone, {}, true), kOk);
  }
  Bytes arc = ReadFile(dir("t.arc"));
  arc[kDataStart + kChunkSize + kStoredHeader] = 0xEE;
  WriteFile(dir("t.arc"), arc);
  ArchiveTable t;
  ASSERT_EQ(t.Open("a", dir("t.arc"), kOpenRead), kOk);
  const std::string out = dir.Make("out");
  EXPECT_EQ(t.Get("a")->Extract(EntryRef::Index(1), Destination::Directory(out), {}, {}), kDamaged);
  EXPECT_FALSE(Exists(out + "e.bin"));
}

TEST_F(FailedOutput, ArchiveThatCannotBeWrittenLeavesNoFile) {
  const std::string path = dir("new.arc");
  struct Op {
    const char* what;
    int (*run)(ArchiveTable&, const std::string&);
  } ops[] = {
      {"create", [](ArchiveTable& t, const std::string& p) { return t.Create("a", p); }},
      {"open creating",
       [](ArchiveTable& t, const std::string& p) {
         return t.Open("a", p, kOpenWrite | kOpenCreate);
       }},
  };
  for (const Op& op : ops) {
    const int runs = faults::FaultSweep(
        faults::kFaultWrite | faults::kFaultCreate,
        [&](faults::FaultInjector& f) {
          f.Quietly([&] { FileDelete(path.c_str()); });
          ArchiveTable t;
          return std::make_pair(op.run(t, path), t.size());
        },
        [&](int n, std::pair<int, size_t> result, bool fired) {
          const std::string what = std::string(op.what) + " failing at " + std::to_string(n);
          if (fired) {
            EXPECT_EQ(result.first, kAccessDenied) << what;
            EXPECT_EQ(result.second, 0u) << what;
            EXPECT_FALSE(Exists(path)) << what;
          } else {
            EXPECT_EQ(result.first, kOk) << what;
            EXPECT_EQ(ReadFile(path), EmptyArchiveBytes()) << what;
          }
        });
    EXPECT_EQ(runs, 3) << op.what;
  }
}

}  // namespace
