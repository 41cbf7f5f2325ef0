// A process that dies in the middle of changing an archive: for every change
// (add, add directory, delete, delete all, rename) a child process runs it
// with a table of system calls that ends the process at its n-th write,
// truncation or rename, for n = 1, 2, ... until the change completes; a
// write is also cut in half before dying. After every death the archive
// opens as either the old archive, byte for byte, or the new one, and every
// entry extracts to its original bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>

#include "archive/archive.h"
#include "archive/journal.h"
#include "fileio/os.h"
#include "fs_util.h"

using namespace tvstd;
using namespace tvstd::archive;
using namespace archive_test;

namespace {

constexpr int kKilled = 90;    // the child died at the chosen call
constexpr int kCompleted = 0;  // the change ran to its end with code 0
constexpr int kChildFailed = 3;

// The system calls of the child, counting writes, truncations and renames.
struct Killer {
  static inline fsos::OsCalls base{};
  static inline fsos::OsCalls table{};
  static inline int at = 0;
  static inline int calls = 0;
  static inline bool tear = false;

  static bool Due() { return ++calls == at; }
  static uint32_t Write(fsos::OsHandle h, const void* buffer, uint32_t count, uint32_t* done) {
    if (Due()) {
      if (tear && count / 2) base.write(h, buffer, count / 2, done);
      _exit(kKilled);
    }
    return base.write(h, buffer, count, done);
  }
  static uint32_t SetEnd(fsos::OsHandle h) {
    if (Due()) _exit(kKilled);
    return base.setEnd(h);
  }
  static uint32_t Rename(const char* from, const char* to) {
    if (Due()) _exit(kKilled);
    return base.rename(from, to);
  }
  static void Install(int n, bool torn) {
    base = fsos::PlatformOsCalls();
    table = base;
    table.write = Write;
    table.setEnd = SetEnd;
    table.rename = Rename;
    at = n;
    calls = 0;
    tear = torn;
    fsos::SetOsCalls(&table);
  }
};

using Contents = std::map<std::string, Bytes>;  // entry name -> bytes

class KillSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileLayerInit();
    sources_ = {{"r1.bin", RandomBytes(120000, 1)}, {"t.txt", TextBytes(300000, 2)},
                {"r2.bin", RandomBytes(40000, 3)},  {"new.bin", RandomBytes(600000, 4)},
                {"x.txt", TextBytes(5000, 5)},      {"y.bin", RandomBytes(70000, 6)},
                {"z.txt", TextBytes(3000, 7)}};
    for (const char* n : {"r1.bin", "t.txt", "r2.bin", "new.bin"}) WriteFile(dir(n), sources_[n]);
    dir.Make("d\\sub");
    WriteFile(dir("d\\x.txt"), sources_["x.txt"]);
    WriteFile(dir("d\\y.bin"), sources_["y.bin"]);
    WriteFile(dir("d\\sub\\z.txt"), sources_["z.txt"]);
    ArchiveTable t;
    ASSERT_EQ(t.Create("a", dir("base.arc")), kOk);
    for (const char* n : {"r1.bin", "t.txt", "r2.bin"})
      ASSERT_EQ(t.Get("a")->AddFile(dir(n), kPathNone, {}, true), kOk);
  }
  void TearDown() override { FileLayerTerm(); }

  // Entries and their extracted bytes; false when the archive does not open
  // or an entry does not extract.
  bool Read(const std::string& path, std::vector<std::string>* names, Contents* contents) {
    ArchiveTable t;
    if (t.Open("v", path, kOpenRead) != kOk) return false;
    Archive& v = *t.Get("v");
    const std::string out = dir.Make("out" + std::to_string(++outs_));
    for (size_t i = 1; i <= v.entries().size(); ++i) {
      const std::string& name = v.entries()[i - 1].name;
      names->push_back(name);
      if (v.Extract(EntryRef::Index(int32_t(i)), Destination::Directory(out), {}, {}) != kOk)
        return false;
      (*contents)[name] = ReadFile(out + name);
    }
    return true;
  }

  // The sweep of one change; *deaths counts the kill points.
  void Sweep(const char* what, const std::function<int(Archive&)>& change, int* deaths) {
    const Bytes old = ReadFile(dir("base.arc"));
    std::vector<std::string> oldNames, newNames;
    Contents oldContents, newContents;
    EXPECT_TRUE(Read(dir("base.arc"), &oldNames, &oldContents));
    // The change made once without dying gives the new archive.
    WriteFile(dir("ref.arc"), old);
    {
      ArchiveTable t;
      EXPECT_EQ(t.Open("a", dir("ref.arc"), kOpenWrite), kOk);
      EXPECT_EQ(change(*t.Get("a")), kOk) << what;
    }
    const Bytes fresh = ReadFile(dir("ref.arc"));
    EXPECT_TRUE(Read(dir("ref.arc"), &newNames, &newContents)) << what;
    for (const auto& [name, bytes] : newContents) {
      auto source = sources_.find(name == "renamed.bin" ? "r1.bin" : name);
      ASSERT_NE(source, sources_.end()) << what << ": " << name;
      EXPECT_EQ(bytes, source->second) << what << ": " << name;
    }

    int rolledBack = 0, stale = 0, becameNew = 0;
    *deaths = 0;
    for (bool torn : {false, true}) {
      for (int n = 1;; ++n) {
        const std::string at =
            std::string(what) + (torn ? ", torn write " : ", call ") + std::to_string(n);
        WriteFile(dir("work.arc"), old);
        const pid_t pid = fork();
        if (pid == 0) {
          ArchiveTable t;
          if (t.Open("a", dir("work.arc"), kOpenWrite) != kOk) _exit(kChildFailed);
          Killer::Install(n, torn);
          const int code = change(*t.Get("a"));
          _exit(code == kOk ? kCompleted : kChildFailed);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid) << at;
        ASSERT_TRUE(WIFEXITED(status)) << at;
        const int exit = WEXITSTATUS(status);
        ASSERT_TRUE(exit == kKilled || exit == kCompleted) << at << ": exit " << exit;
        const JournalState left = InspectJournal(dir("work.arc"));
        if (left == JournalState::kHot) ++rolledBack;
        if (left == JournalState::kStale) ++stale;

        std::vector<std::string> names;
        Contents contents;
        ASSERT_TRUE(Read(dir("work.arc"), &names, &contents)) << at;
        EXPECT_FALSE(Exists(JournalPath(dir("work.arc")))) << at;
        if (names == oldNames) {
          EXPECT_EQ(contents, oldContents) << at;
          EXPECT_TRUE(ReadFile(dir("work.arc")) == old) << at << ": not the old bytes";
        } else {
          ASSERT_EQ(names, newNames) << at;
          EXPECT_EQ(contents, newContents) << at;
          ++becameNew;
        }
        if (exit == kCompleted) {
          EXPECT_TRUE(ReadFile(dir("work.arc")) == fresh) << at << ": not the new bytes";
          break;
        }
        ++*deaths;
      }
    }
    std::printf(
        "%s: %d kill points: %d rolled back from a journal, %d left an unfinished journal, %d "
        "ended in the new archive (with the 2 runs that completed)\n",
        what, *deaths, rolledBack, stale, becameNew);
  }

  ScratchDir dir;
  Contents sources_;
  int outs_ = 0;
};

TEST_F(KillSweepTest, EveryDeathLeavesTheOldArchiveOrTheNew) {
  struct Change {
    const char* what;
    std::function<int(Archive&)> run;
  } changes[] = {
      {"add", [&](Archive& a) { return a.AddFile(dir("new.bin"), kPathNone, {}, true); }},
      {"add directory", [&](Archive& a) { return a.AddDirectory(dir("d"), true, kPathNone, {}); }},
      {"delete", [&](Archive& a) { return a.Delete(EntryRef::Index(2)); }},
      {"delete all", [&](Archive& a) { return a.DeleteAll(); }},
      {"rename", [&](Archive& a) { return a.Rename(EntryRef::Index(1), "renamed.bin"); }},
  };
  int total = 0;
  for (const auto& c : changes) {
    int deaths = 0;
    Sweep(c.what, c.run, &deaths);
    EXPECT_GT(deaths, 2) << c.what;
    total += deaths;
  }
  std::printf("kill sweep: %d kill points covered\n", total);
}

// Only a complete journal of this very archive is played back. A rename
// dies as soon as its journal is complete and the archive half changed; that
// journal beside another archive, or a user's file of the name, is left alone
// and the archive opens as it is; a journal cut short is removed.
TEST_F(KillSweepTest, OnlyAJournalOfThisArchiveIsPlayedBack) {
  const Bytes old = ReadFile(dir("base.arc"));
  const std::string work = dir("work.arc"), journal = JournalPath(work);
  Bytes hot;
  for (int n = 1; n < 50 && hot.empty(); ++n) {
    WriteFile(work, old);
    FileDelete(journal.c_str());
    const pid_t pid = fork();
    if (pid == 0) {
      ArchiveTable t;
      if (t.Open("a", work, kOpenWrite) != kOk) _exit(kChildFailed);
      Killer::Install(n, false);
      t.Get("a")->Rename(EntryRef::Index(1), "renamed.bin");
      _exit(kCompleted);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (InspectJournal(work) == JournalState::kHot && ReadFile(work) != old)
      hot = ReadFile(journal);
  }
  ASSERT_FALSE(hot.empty());
  // What it keeps of the archive is for its owner's eyes only.
  std::string native;
  struct stat st {};
  ASSERT_TRUE(NativePath(journal.c_str(), &native));
  ASSERT_EQ(stat(native.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  const Bytes half = ReadFile(work);

  struct Case {
    const char* what;
    std::string archive;
    Bytes file;  // in the journal's place
    bool stays;  // the file is left as it is
  } cases[] = {
      {"another archive's journal", dir("other.arc"), hot, true},
      {"a user's file", dir("base.arc"), TextBytes(500, 9), true},
      {"a journal cut short", dir("base.arc"), Bytes(hot.begin(), hot.begin() + 5), false},
      {"an empty journal", dir("base.arc"), Bytes(), false},
  };
  {
    ArchiveTable t;
    ASSERT_EQ(t.Create("o", dir("other.arc")), kOk);
    ASSERT_EQ(t.Get("o")->AddFile(dir("r2.bin"), kPathNone, {}, true), kOk);
  }
  for (const auto& c : cases) {
    const Bytes before = ReadFile(c.archive);
    WriteFile(JournalPath(c.archive), c.file);
    {
      ArchiveTable t;
      ASSERT_EQ(t.Open("a", c.archive, kOpenWrite), kOk) << c.what;
      // A change needs the journal's name, which a file not ours keeps.
      EXPECT_EQ(t.Get("a")->Rename(EntryRef::Index(1), "other"), c.stays ? kCannotWrite : kOk)
          << c.what;
    }
    if (c.stays) {
      EXPECT_TRUE(ReadFile(c.archive) == before) << c.what;
      EXPECT_TRUE(ReadFile(JournalPath(c.archive)) == c.file) << c.what;
    } else {
      EXPECT_FALSE(Exists(JournalPath(c.archive))) << c.what;
    }
    FileDelete(JournalPath(c.archive).c_str());
    WriteFile(c.archive, before);
  }

  // Beside its own archive the journal puts it back.
  std::vector<std::string> names;
  Contents contents;
  EXPECT_TRUE(ReadFile(work) == half);
  ASSERT_TRUE(Read(work, &names, &contents));
  EXPECT_TRUE(ReadFile(work) == old);
  EXPECT_FALSE(Exists(journal));
}

}  // namespace
