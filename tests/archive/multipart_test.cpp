// Multi-part archives, and the sweep of injected failures (writes, truncations,
// renames, opens, flushes, copies) over every operation that changes an archive.
#include <gtest/gtest.h>

#include <map>

#include "archive/archive.h"
#include "fs_util.h"
#include "support/fault_sweep.h"

using namespace tvstd;
using namespace tvstd::archive;
using namespace archive_test;

namespace {

// Drives archives through splitting, merging and changing, and judges the results from the files
// on disk. Build fills one archive and remembers what went in; ExpectIntact and Names then open a
// path through a table of their own, so they see what was written and not what an open archive
// still holds in memory. originals_ links the two sides: each entry name met in a checked archive
// must be a key there. The last test sets t_ aside, makes a new archive for each injected failure
// and extends originals_ with the names its operations can produce.
class MultiPartTest : public ::testing::Test {
 protected:
  void SetUp() override { FileLayerInit(); }
  void TearDown() override { FileLayerTerm(); }

  // Archive "a" at t.arc holding the given files (added with path mode 0).
  void Build(const std::map<std::string, Bytes>& files) {
    ASSERT_EQ(t_.Create("a", dir("t.arc")), kOk);
    // The map iterates in name order, which fixes the entry positions: with ThreePartFiles, n1.bin
    // is 1, n2.bin is 2 and t.txt is 3. Tests that pass EntryRef::Index rely on this.
    for (const auto& [name, data] : files) {
      WriteFile(dir(name), data);
      ASSERT_EQ(t_.Get("a")->AddFile(dir(name), 0, {}, true), kOk);
    }
    originals_ = files;
  }
  Archive& A(const std::string& n = "a") { return *t_.Get(n); }

  // Every entry of the archive at path extracts to its original bytes.
  void ExpectIntact(const std::string& path, const std::string& what) {
    ArchiveTable t;
    ASSERT_EQ(t.Open("v", path, kOpenRead), kOk) << what;
    Archive& v = *t.Get("v");
    std::string out = dir.Make("check");
    // EntryRef::Index counts from 1 while entries() counts from 0, hence the i - 1 below.
    for (size_t i = 1; i <= v.entries().size(); ++i) {
      const std::string& name = v.entries()[i - 1].name;
      // This must come before originals_[name] below: operator[] would add an unknown name with
      // empty data, and an unexpected empty entry would then pass.
      ASSERT_TRUE(originals_.count(name)) << what << ": " << name;
      ASSERT_EQ(v.Extract(EntryRef::Index(int32_t(i)), Destination::Directory(out), {}, {}), kOk)
          << what << ": " << name;
      EXPECT_EQ(ReadFile(out + name), originals_[name]) << what << ": " << name;
    }
  }
  // An archive that does not open gives an empty list, so callers that expect entries must check
  // for that.
  std::vector<std::string> Names(const std::string& path) {
    ArchiveTable t;
    std::vector<std::string> names;
    if (t.Open("v", path, kOpenRead) == kOk)
      for (const auto& e : t.Get("v")->entries()) names.push_back(e.name);
    return names;
  }

  // Declared before t_ and therefore destroyed after it: the table goes while the scratch
  // directory object still exists.
  ScratchDir dir;
  ArchiveTable t_;
  std::map<std::string, Bytes> originals_;
};

// The 650000 random bytes do not compress, so they alone set a floor for the archive's size; the
// text adds a compressed entry. Changing these sizes can change the part count of 3 that the tests
// expect.
std::map<std::string, Bytes> ThreePartFiles() {
  return {{"n1.bin", RandomBytes(350000, 1)},
          {"n2.bin", RandomBytes(300000, 2)},
          {"t.txt", TextBytes(200000, 3)}};
}

// ---------------------------------------------------------------------------

TEST_F(MultiPartTest, PartsNeeded) {
  Build({});
  uint32_t n = 0;
  EXPECT_EQ(A().PartsNeeded(kMinPartSize, 0, &n), kOk);
  EXPECT_EQ(n, 1u);
  // One byte under the minimum is already refused, by PartsNeeded and by Split alike.
  EXPECT_EQ(A().PartsNeeded(kMinPartSize - 1, 0, &n), kBadPartSize);
  EXPECT_EQ(A().Split(dir("p\\x.arc"), kMinPartSize - 1, {}, false, 0), kBadPartSize);
  EXPECT_EQ(A().Merge(dir("m.arc"), {}), kSingleOnly);
  EXPECT_EQ(A().Split("\\\\server\\share\\x", kMinPartSize, {}, false, 0), kNotFound);
  // The target is the open archive's own file, which a split must not overwrite.
  EXPECT_EQ(A().Split(dir("t.arc"), kMinPartSize, {}, false, 0), kAccessDenied);
}

TEST_F(MultiPartTest, SplitReadAndMergeBack) {
  Build(ThreePartFiles());
  uint32_t n = 0;
  ASSERT_EQ(A().PartsNeeded(kMinPartSize, 0, &n), kOk);
  ASSERT_EQ(n, 3u);
  std::string parts = dir.Make("p");
  std::vector<std::string> created;
  {
    // Used here for its record of created files; the split has to succeed under it. The inner
    // block ends it before the checks start.
    tvstd::testing::FaultInjector log(0);
    ASSERT_EQ(A().Split(parts + "x.arc", kMinPartSize, {}, false, 0), kOk);
    created = log.Created();
  }
  // The last part first, the first part last.
  std::vector<std::string> made;
  // Other created files may be in the record, so only paths containing "x." count. Both "x.arc"
  // and "x.001" are five characters long, so the last five give the bare file name.
  for (const auto& c : created)
    if (c.find("x.") != std::string::npos) made.push_back(c.substr(c.size() - 5));
  EXPECT_EQ(made, (std::vector<std::string>{"x.002", "x.001", "x.arc"}));
  EXPECT_EQ(ReadFile(parts + "x.arc").size(), kMinPartSize);
  EXPECT_EQ(ReadFile(parts + "x.001").size(), kMinPartSize);
  EXPECT_LT(ReadFile(parts + "x.002").size(), kMinPartSize);
  const Bytes p1 = ReadFile(parts + "x.001");
  EXPECT_EQ(Bytes(p1.begin(), p1.begin() + 8), (Bytes{'T', 'V', 'Z', 'I', 'P', '1', '0', 0x81}));
  // The archive itself is whole again after the copy-mode split.
  ASSERT_EQ(t_.Close("a"), kOk);
  // Read after the split, so the merge below is compared with the file as the split left it;
  // ExpectIntact shows that this file is itself whole.
  const Bytes original = ReadFile(dir("t.arc"));
  ExpectIntact(dir("t.arc"), "after split");

  ASSERT_EQ(t_.Open("m", parts + "x.arc", kOpenRead), kOk);
  Archive& m = A("m");
  EXPECT_TRUE(m.multiPart());
  EXPECT_EQ(m.partCount(), 3u);
  EXPECT_EQ(m.partSize(), kMinPartSize);
  EXPECT_EQ(m.reserve(), 0u);
  EXPECT_EQ(m.Size(true), original.size() + 8 * 3 + 5 - 12 + 0);
  // Adding, deleting and splitting again are all refused on a multi-part archive, even with valid
  // arguments.
  EXPECT_EQ(m.AddFile(dir("n1.bin"), 0, {}, true), kMultiOnly);
  EXPECT_EQ(m.Delete(EntryRef::Index(1)), kMultiOnly);
  EXPECT_EQ(m.Split(dir("again.arc"), kMinPartSize, {}, false, 0), kMultiOnly);
  t_.Close("m");
  ExpectIntact(parts + "x.arc", "multi-part");
  ASSERT_EQ(t_.Open("m", parts + "x.arc", kOpenRead), kOk);
  // Merging onto the archive's own first part is refused, and the parts must survive that: the
  // merge on the next line still reads them.
  EXPECT_EQ(A("m").Merge(parts + "x.arc", {}), kAccessDenied);
  ASSERT_EQ(A("m").Merge(dir("merged.arc"), {}), kOk);
  EXPECT_EQ(ReadFile(dir("merged.arc")), original);
}

TEST_F(MultiPartTest, FirstPartKeepsTheReserveFree) {
  Build(ThreePartFiles());
  std::string parts = dir.Make("p");
  ASSERT_EQ(A().Split(parts + "r.arc", kMinPartSize, {}, false, 5000), kOk);
  EXPECT_EQ(ReadFile(parts + "r.arc").size(), kMinPartSize - 5000);
  ASSERT_EQ(t_.Open("r", parts + "r.arc", kOpenRead), kOk);
  // The archive was reopened from its parts, so the reserve is known from them and not from the
  // Split call.
  EXPECT_EQ(A("r").reserve(), 5000u);
  t_.Close("r");
  ExpectIntact(parts + "r.arc", "with reserve");
}

TEST_F(MultiPartTest, MissingPartPromptsAndCancelStops) {
  Build(ThreePartFiles());
  std::string parts = dir.Make("p");
  ASSERT_EQ(A().Split(parts + "x.arc", kMinPartSize, {}, false, 0), kOk);
  // Part numbers start at 1 with x.arc, so x.001 is part 2, the number the prompts below must ask
  // for. Opening still works without it.
  ASSERT_EQ(FileRename((parts + "x.001").c_str(), (parts + "away").c_str()), true);
  ASSERT_EQ(t_.Open("m", parts + "x.arc", kOpenRead), kOk);
  std::vector<int> asked;
  auto cancel = [&](int number, const std::string&, const std::string&) {
    asked.push_back(number);
    return false;
  };
  EXPECT_EQ(A("m").Merge(dir("merged.arc"), cancel), kPartMissing);
  EXPECT_EQ(asked, std::vector<int>{2});
  // What was joined so far refuses to open: its flag names the next part.
  ArchiveTable t;
  EXPECT_EQ(t.Open("z", dir("merged.arc"), kOpenRead), kOutOfOrder);
  // An entry that reaches into the missing part asks for it too.
  asked.clear();
  std::string out = dir.Make("out");
  int code = kOk;
  // Entries that lie wholly in the first part may extract, so the loop runs on until one fails.
  // That failure is reported as kDamaged, where the merge gave kPartMissing.
  for (int i = 1; i <= 3 && code == kOk; ++i)
    code = A("m").Extract(EntryRef::Index(i), Destination::Directory(out), cancel, {});
  EXPECT_EQ(code, kDamaged);
  EXPECT_EQ(asked, std::vector<int>{2});
  // Putting the medium back (the prompt says retry) lets the merge finish.
  auto insert = [&](int, const std::string&, const std::string&) {
    return FileRename((parts + "away").c_str(), (parts + "x.001").c_str());
  };
  // This rename has to fail: it proves x.001 is still away, so the next merge really depends on
  // the prompt. That merge also replaces the partial merged.arc left by the cancelled one.
  ASSERT_EQ(FileRename((parts + "x.001").c_str(), (parts + "away").c_str()), false);
  EXPECT_EQ(A("m").Merge(dir("merged.arc"), insert), kOk);
  ExpectIntact(dir("merged.arc"), "merged after prompt");
}

TEST_F(MultiPartTest, MultiDiskSplitMovesTheArchiveOut) {
  Build(ThreePartFiles());
  t_.Close("a");
  // The bytes are taken now because the multi-disk split removes t.arc.
  const Bytes original = ReadFile(dir("t.arc"));
  ASSERT_EQ(t_.Open("a", dir("t.arc"), kOpenWrite), kOk);
  std::string parts = dir.Make("p");
  // Called on the table, not the archive, since the name "a" must be gone from the table
  // afterwards.
  ASSERT_EQ(t_.Split("a", parts + "x.arc", kMinPartSize, {}, true, 0), kOk);
  EXPECT_EQ(t_.Get("a"), nullptr);
  EXPECT_FALSE(Exists(dir("t.arc")));
  ASSERT_EQ(t_.Open("m", parts + "x.arc", kOpenRead), kOk);
  ASSERT_EQ(A("m").Merge(dir("merged.arc"), {}), kOk);
  EXPECT_EQ(ReadFile(dir("merged.arc")), original);
}

// ---------------------------------------------------------------------------
// Injected failures: after each, the archive opens and every entry it lists
// is whole; the entries the operation did not touch are all there; the open
// archive lists what its file holds, and takes one more file without harm.

TEST_F(MultiPartTest, FailedChangesLeaveAWholeArchive) {
  const auto files = ThreePartFiles();
  WriteFile(dir("new.txt"), TextBytes(600000, 9));
  const std::vector<std::string> base = {"n1.bin", "n2.bin", "t.txt"};
  // An empty directory is stored by its path: mode 0 would give it no name.
  const std::string emptyDir = SplitPath(dir.Make("d").c_str(), kPartDirectory);
  struct Op {
    const char* what;
    std::function<int(Archive&)> run;
    std::vector<std::string> after;  // names when the operation succeeded
  } ops[] = {
      {"add",
       [&](Archive& a) { return a.AddFile(dir("new.txt"), 0, {}, true); },
       {"n1.bin", "n2.bin", "t.txt", "new.txt"}},
      {"add directory",
       [&](Archive& a) { return a.AddDirectory(dir.Make("d"), false, kPathDirectory, {}); },
       {"n1.bin", "n2.bin", "t.txt", emptyDir}},
      {"delete", [&](Archive& a) { return a.Delete(EntryRef::Index(2)); }, {"n1.bin", "t.txt"}},
      {"rename",
       [&](Archive& a) { return a.Rename(EntryRef::Index(3), "T.TXT"); },
       {"n1.bin", "n2.bin", "T.TXT"}},
      {"split",
       [&](Archive& a) { return a.Split(dir.Make("sp") + "s.arc", kMinPartSize, {}, false, 0); },
       base},
  };
  // The operation's code, the entries the open archive lists after it, and
  // the code of one more add.
  struct Outcome {
    // -1 marks a run whose setup failed before the operation; the check stops on it.
    int code = -1;
    std::vector<std::string> listed;
    int later = -1;
  };
  WriteFile(dir("late.txt"), TextBytes(30000, 10));
  for (const auto& op : ops) {
    int failures = 0;
    const int runs = tvstd::testing::FaultSweep(
        tvstd::testing::kFaultChanges | tvstd::testing::kFaultOpen | tvstd::testing::kFaultFlush |
            tvstd::testing::kFaultCopy,
        [&](tvstd::testing::FaultInjector& faults) {
          // Each run builds its own archive, so damage cannot carry over from one failure point to
          // the next. The table is destroyed on return, before the check opens f.arc.
          ArchiveTable t;
          // Building runs quietly so that the injected failures fall on the operation under test.
          const bool built = faults.Quietly([&] {
            if (t.Create("a", dir("f.arc")) != kOk) return false;
            for (const auto& [name, data] : files) {
              WriteFile(dir(name), data);
              if (t.Get("a")->AddFile(dir(name), 0, {}, true) != kOk) return false;
            }
            return true;
          });
          Outcome out;
          if (!built) return out;
          out.code = op.run(*t.Get("a"));
          // Taken before late.txt is added, so it shows the state the operation itself left.
          for (const auto& e : t.Get("a")->entries()) out.listed.push_back(e.name);
          // The archive stays usable: one more file goes in and nothing breaks.
          out.later =
              faults.Quietly([&] { return t.Get("a")->AddFile(dir("late.txt"), 0, {}, true); });
          return out;
        },
        [&](int n, const Outcome& out, bool fired) {
          const std::string what = std::string(op.what) + " failing at " + std::to_string(n);
          const int code = out.code;
          ASSERT_NE(code, -1) << what;
          // Only a run without an injected failure has to succeed. When one fired, the operation
          // may still return kOk, and is then held to its full result below.
          if (!fired) {
            EXPECT_EQ(code, kOk) << what;
          }
          if (code != kOk) ++failures;
          // Start from the built files and add each name an operation can leave behind. Keys are
          // case-sensitive, so "T.TXT" needs its own entry beside "t.txt".
          originals_ = files;
          originals_["new.txt"] = ReadFile(dir("new.txt"));
          originals_[emptyDir] = {};
          originals_["T.TXT"] = files.at("t.txt");
          originals_["late.txt"] = ReadFile(dir("late.txt"));
          ExpectIntact(dir("f.arc"), what);
          auto names = Names(dir("f.arc"));
          EXPECT_EQ(out.later, kOk) << what;
          ASSERT_FALSE(names.empty()) << what;
          EXPECT_EQ(names.back(), "late.txt") << what;
          // With late.txt off the end, the rest can be compared directly with the earlier listing
          // and the expected names.
          names.pop_back();
          // The open archive listed what its file held, failed or not.
          EXPECT_EQ(out.listed, names) << what;
          if (code == kOk) {
            EXPECT_EQ(names, op.after) << what;
          } else if (std::string(op.what) != "delete") {
            EXPECT_EQ(names, base) << what;
          } else {
            // A failed delete may leave n2.bin listed or already gone; either passes, as long as
            // the two entries it was not asked to delete remain.
            for (const char* kept : {"n1.bin", "t.txt"})
              EXPECT_NE(std::find(names.begin(), names.end(), kept), names.end()) << what;
          }
        });
    // Guards against a sweep that passes because no failure ever reached the operation.
    EXPECT_GT(failures, 0) << op.what;
    EXPECT_GT(runs, 2) << op.what;
  }
}

}  // namespace
