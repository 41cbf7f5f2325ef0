#include "archive/archive.h"

#include <gtest/gtest.h>

#include "archive/codec.h"
#include "frame/bytes.h"
#include "fs_util.h"

using namespace tvstd;
using namespace tvstd::archive;
using namespace archive_test;

namespace {

Bytes Le32(uint32_t v) {
  Bytes b(4);
  StoreLe32(b.data(), v);
  return b;
}

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { FileLayerInit(); }
  void TearDown() override {
    tables_.clear();
    FileLayerTerm();
  }
  ArchiveTable& T() { return table_; }
  // Looks the archive up again on each call, so a test can close and reopen it between calls. Get
  // answers null for a name that is not open, so the name must be in the table.
  Archive& A(const std::string& name = "a") { return *table_.Get(name); }
  // A fresh archive "a" at dir("t.arc").
  void CreateArchive() { ASSERT_EQ(T().Create("a", dir("t.arc")), kOk); }
  // The bytes of t.arc, which its lock keeps from other readers while open:
  // archive "a" is closed for the read and opened again for writing.
  Bytes Snapshot() {
    // Closing releases the lock and lets ReadFile see the whole file.
    T().Close("a");
    Bytes b = ReadFile(dir("t.arc"));
    // The reopened archive has parsed its directory from disk, so entry checks after a Snapshot
    // test what was written, not what was left in memory. EXPECT is used because ASSERT cannot
    // return from a function with a result.
    EXPECT_EQ(T().Open("a", dir("t.arc"), kOpenWrite), kOk);
    return b;
  }

  // Declared before the table and therefore destroyed after it: archives still open are gone
  // before the directory is removed.
  ScratchDir dir;
  ArchiveTable table_;
  std::vector<ArchiveTable> tables_;
};

// ---------------------------------------------------------------------------
// Bytes on disk.

TEST_F(ArchiveTest, CreatedArchiveIsTheSixteenByteEmptyArchive) {
  CreateArchive();
  // Seven magic bytes, a zero flag byte, an entry count of 0, and the directory length 4, which
  // covers just the count: 7 + 1 + 4 + 4 = 16.
  Bytes expected = {'T', 'V', 'Z', 'I', 'P', '1', '0', 0, 0, 0, 0, 0, 4, 0, 0, 0};
  EXPECT_EQ(Snapshot(), expected);
  EXPECT_EQ(A().Size(true), 16u);
}

TEST_F(ArchiveTest, ThreeByteFileIsTheSixtyNineByteArchive) {
  WriteFile(dir("a.txt"), {'a', 'b', 'c'});
  FileSetAttributes(dir("a.txt").c_str(), kAttrArchive);
  CreateArchive();
  ASSERT_EQ(A().AddFile(dir("a.txt"), kPathNone, {}, true), kOk);
  Bytes f = Snapshot();
  ASSERT_EQ(f.size(), 69u);
  EXPECT_EQ(Bytes(f.begin() + 8, f.begin() + 16), (Bytes{0, 3, 0, 0, 0, 'a', 'b', 'c'}));
  EXPECT_EQ(LoadLe32(f.data() + 16), 1u);   // count
  EXPECT_EQ(LoadLe32(f.data() + 20), 45u);  // record length
  EXPECT_EQ(LoadLe32(f.data() + 24), 3u);   // size
  EXPECT_EQ(LoadLe32(f.data() + 28), 8u);   // stored
  FileStatus st{};
  ASSERT_TRUE(FileGetStatus(dir("a.txt").c_str(), &st));
  EXPECT_EQ(LoadLe64(f.data() + 32), st.creationTime);
  EXPECT_EQ(LoadLe64(f.data() + 40), st.lastWriteTime);
  EXPECT_EQ(LoadLe64(f.data() + 48), st.lastAccessTime);
  EXPECT_EQ(LoadLe32(f.data() + 56), kAttrArchive);
  EXPECT_EQ(std::string(f.begin() + 60, f.begin() + 65), "a.txt");
  EXPECT_EQ(LoadLe32(f.data() + 65), 49u);  // D
  EXPECT_EQ(A().Size(true), 69u);
}

TEST_F(ArchiveTest, EmptyFileHasNoDataAndExtractsEmpty) {
  WriteFile(dir("x"), {});
  CreateArchive();
  ASSERT_EQ(A().AddFile(dir("x"), kPathNone, {}, true), kOk);
  Bytes f = Snapshot();
  ASSERT_EQ(f.size(), 8u + 4 + 41 + 4);
  EXPECT_EQ(LoadLe32(f.data() + 8), 1u);
  EXPECT_EQ(LoadLe32(f.data() + 12), 41u);
  EXPECT_EQ(LoadLe32(f.data() + 16), 0u);
  EXPECT_EQ(LoadLe32(f.data() + 20), 0u);
  EXPECT_EQ(f[52], 'x');
  EXPECT_EQ(LoadLe32(f.data() + 53), 45u);
  EXPECT_EQ(A().Size(false), 0u);
  EXPECT_EQ(A().Size(true), 12u + 4 + 40 + 1);
  std::string out = dir.Make("out");
  ASSERT_EQ(A().Extract(EntryRef::Name("X"), Destination::Directory(out), {}, {}), kOk);
  EXPECT_TRUE(Exists(out + "x"));
  EXPECT_TRUE(ReadFile(out + "x").empty());
  FileStatus a{}, b{};
  FileGetStatus(dir("x").c_str(), &a);
  FileGetStatus((out + "x").c_str(), &b);
  EXPECT_EQ(a.lastWriteTime / 10000000, b.lastWriteTime / 10000000);
}

TEST_F(ArchiveTest, ChunkBoundaryMakesOneOrTwoBlocks) {
  // Noise is stored: one block is the chunk + 5 bytes.
  WriteFile(dir("one"), RandomBytes(kChunkSize, 1));
  // One byte over the chunk size forces a second block that holds a single byte: 1 + 5 = 6 bytes
  // stored.
  WriteFile(dir("two"), RandomBytes(kChunkSize + 1, 2));
  CreateArchive();
  ASSERT_EQ(A().AddFile(dir("one"), 0, {}, true), kOk);
  ASSERT_EQ(A().AddFile(dir("two"), 0, {}, true), kOk);
  EXPECT_EQ(A().entries()[0].stored, kChunkSize + 5);
  EXPECT_EQ(A().entries()[1].stored, kChunkSize + 5 + 6);
  Bytes f = Snapshot();
  // Skips the file header, the only block of "one" and the first block of "two". What follows must
  // be a stored block header with length 1.
  const size_t second = 8 + 2 * (kChunkSize + 5);
  EXPECT_EQ(Bytes(f.begin() + second, f.begin() + second + 5), (Bytes{0, 1, 0, 0, 0}));
  std::string out = dir.Make("out");
  ASSERT_EQ(A().ExtractAll(Destination::Directory(out), {}, {}), kOk);
  EXPECT_EQ(ReadFile(out + "one"), ReadFile(dir("one")));
  EXPECT_EQ(ReadFile(out + "two"), ReadFile(dir("two")));
}

// ---------------------------------------------------------------------------
// Opening.

TEST_F(ArchiveTest, DamagedFilesAreRefusedAtOpen) {
  CreateArchive();
  WriteFile(dir("a.txt"), TextBytes(5000, 3));
  ASSERT_EQ(A().AddFile(dir("a.txt"), 0, {}, true), kOk);
  ASSERT_EQ(T().Close("a"), kOk);
  const Bytes good = ReadFile(dir("t.arc"));
  const size_t n = good.size();
  const uint32_t d = LoadLe32(good.data() + n - 4);
  auto with = [&](size_t at, Bytes bytes) {
    Bytes b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + at);
    return b;
  };
  struct Case {
    const char* what;
    Bytes file;
    int code;
  } cases[] = {
      {"magic", with(2, {'z'}), kDamaged},
      {"flag index", with(7, {0x02}), kOutOfOrder},
      {"directory size beyond the file", with(n - 4, Le32(uint32_t(n) + 100)), kDamaged},
      {"directory size huge", with(n - 4, Le32(0xFFFFFFF0u)), kDamaged},
      {"directory size too small", with(n - 4, Le32(3)), kDamaged},
      {"record length below 40", with(n - 4 - d + 4, Le32(39)), kDamaged},
      {"record length beyond the directory", with(n - 4 - d + 4, Le32(1000)), kDamaged},
      {"count that cannot fit", with(n - 4 - d, Le32(0x10000000)), kDamaged},
      {"stored size beyond the data", with(n - 4 - d + 12, Le32(100000)), kDamaged},
      {"truncated", Bytes(good.begin(), good.begin() + 10), kDamaged},
      {"not an archive", Bytes(100, 'x'), kDamaged},
      {"empty", Bytes{}, kDamaged},
      {"multi-part with a tiny part size", with(7, {0x80, 1, 0x10, 0, 0, 0}), kDamaged},
  };
  for (const auto& c : cases) {
    WriteFile(dir("bad.arc"), c.file);
    EXPECT_EQ(T().Open("b", dir("bad.arc"), kOpenWrite | kOpenCreate), c.code) << c.what;
    EXPECT_EQ(T().Get("b"), nullptr);
    EXPECT_EQ(ReadFile(dir("bad.arc")), c.file) << c.what << " was changed";
  }
  EXPECT_EQ(T().Open("b", dir("t.arc"), kOpenRead), kOk);
  EXPECT_EQ(A("b").entries().size(), 1u);
}

TEST_F(ArchiveTest, OpenModesAndNames) {
  // Without the create flag a missing file is an error and is not brought into being.
  EXPECT_EQ(T().Open("a", dir("missing.arc"), kOpenRead), kNotFound);
  EXPECT_FALSE(Exists(dir("missing.arc")));
  EXPECT_EQ(T().Open("a", dir("missing.arc"), kOpenWrite | kOpenCreate), kOk);
  EXPECT_EQ(A().Size(true), 16u);
  EXPECT_TRUE(A().writable());
  // Names are exact, letter case included; a name in use is refused.
  EXPECT_EQ(T().Create("a", dir("other.arc")), kNameInUse);
  EXPECT_FALSE(Exists(dir("other.arc")));
  EXPECT_EQ(T().Open("a", dir("missing.arc"), 0), kNameInUse);
  // The lock on byte 1 makes a second open of the same file fail.
  if (LocksAreEnforced(dir("probe"))) {
    // "A" is a different name from "a", so the call gets as far as the file. The lock makes the
    // magic unreadable, which is reported as damage.
    EXPECT_EQ(T().Open("A", dir("missing.arc"), kOpenRead), kDamaged);
    EXPECT_EQ(T().Close("A"), kNoSuchArchive);
  }
  EXPECT_TRUE(A().locked());
  T().Close("A");
  EXPECT_EQ(T().Close("a"), kOk);
  // Works once "a" is closed and its lock is gone. Opened for reading only, the archive is not
  // writable.
  EXPECT_EQ(T().Open("A", dir("missing.arc"), kOpenRead), kOk);
  EXPECT_FALSE(A("A").writable());
}

TEST_F(ArchiveTest, TableDestructionClosesEveryArchive) {
  {
    // The inner scope ends the table with both archives still open. Where locks are enforced, the
    // opens after it would fail if the destructor left a file locked.
    ArchiveTable t;
    ASSERT_EQ(t.Create("one", dir("1.arc")), kOk);
    ASSERT_EQ(t.Create("two", dir("2.arc")), kOk);
  }
  EXPECT_EQ(T().Open("x", dir("1.arc"), 0), kOk);
  EXPECT_EQ(T().Open("y", dir("2.arc"), 0), kOk);
}

// ---------------------------------------------------------------------------
// Adding.

TEST_F(ArchiveTest, EntryNamesFollowThePathMode) {
  std::string src = dir.Make("data") + "a.txt";
  WriteFile(src, {'1'});
  // Cutting this prefix gives the name expected in directory mode: C:\x\a.txt becomes \x\a.txt,
  // with the leading backslash kept.
  const std::string drive = SplitPath(src.c_str(), kPartDrive);
  struct Case {
    int mode;
    std::string name;
  } cases[] = {{kPathNone, "a.txt"},
               {kPathDirectory, src.substr(drive.size())},
               {kPathDrive, src},
               {kPathName, "a.txt"}};
  for (const auto& c : cases) {
    // A new table per case closes m.arc at the end of the pass. Create then has to start from an
    // empty archive although the file exists, or entries()[0] would still be the name from the
    // first case.
    ArchiveTable t;
    ASSERT_EQ(t.Create("a", dir("m.arc")), kOk);
    ASSERT_EQ(t.Get("a")->AddFile(src, c.mode, {}, true), kOk);
    EXPECT_EQ(t.Get("a")->entries()[0].name, c.name) << c.mode;
  }
}

TEST_F(ArchiveTest, AddChecksComeInOrder) {
  WriteFile(dir("a.txt"), {'1'});
  WriteFile(dir("A.TXT2"), {'2'});
  CreateArchive();
  ASSERT_EQ(A().AddFile(dir("a.txt"), 0, {}, true), kOk);
  EXPECT_EQ(A().AddFile(dir("a.txt"), 0, {}, true), kAlreadyPresent);
  EXPECT_EQ(A().currentFile(), "");
  // There is no such file on disk, yet the answer is "already present": the stored name A.TXT is
  // compared, ignoring case, before the file is looked for.
  EXPECT_EQ(A().AddFile(dir("sub\\A.TXT"), 0, {}, true), kAlreadyPresent);
  EXPECT_EQ(A().AddFile(dir("t.arc"), 0, {}, true), kSelfAdd);
  EXPECT_EQ(A().AddFile(dir("T.ARC"), 0, {}, true), kSelfAdd);
  // Existence is tested after the duplicate and self checks. By then the path has been recorded as
  // the current file, whereas the refused duplicate above left it empty.
  EXPECT_EQ(A().AddFile(dir("nothing.txt"), 0, {}, true), kNotFound);
  EXPECT_EQ(A().currentFile(), dir("nothing.txt"));
  EXPECT_EQ(A().entries().size(), 1u);
  ASSERT_EQ(T().Close("a"), kOk);
  ASSERT_EQ(T().Open("a", dir("t.arc"), kOpenRead), kOk);
  // A.TXT2 exists and is not yet an entry, and index 1 is valid, so read-only is the one reason
  // left for these calls to fail.
  EXPECT_EQ(A().AddFile(dir("A.TXT2"), 0, {}, true), kReadOnly);
  EXPECT_EQ(A().Delete(EntryRef::Index(1)), kReadOnly);
  EXPECT_EQ(A().DeleteAll(), kReadOnly);
  EXPECT_EQ(A().Rename(EntryRef::Index(1), "b"), kReadOnly);
}

TEST_F(ArchiveTest, ProgressOfASixHundredThousandByteFile) {
  WriteFile(dir("big"), TextBytes(600000, 5));
  CreateArchive();
  std::vector<int> seen;
  ASSERT_EQ(A().AddFile(
                dir("big"), 0, [&](int p) { seen.push_back(p); }, true),
            kOk);
  // 33 and 66 are one and two thirds cut to whole percents: 200 / 3 = 66. The opening 0 and the
  // closing 100 are reported as well.
  EXPECT_EQ(seen, (std::vector<int>{0, 33, 66, 100}));
  seen.clear();
  std::string out = dir.Make("out");
  ASSERT_EQ(A().Extract(EntryRef::Index(1), Destination::Directory(out), {},
                        [&](int p) { seen.push_back(p); }),
            kOk);
  // Must stop the test here, because back() on an empty vector is undefined. For extraction just
  // the rising order and the final 100 are fixed, not the steps between.
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 100);
  EXPECT_EQ(ReadFile(out + "big"), ReadFile(dir("big")));
}

TEST_F(ArchiveTest, DirectoryTreeRoundTrip) {
  std::string src = dir.Make("src");
  WriteFile(src + "a.txt", TextBytes(70000, 1));
  WriteFile(src + ".hidden", {'h'});  // names beginning with a dot are skipped
  dir.Make("src\\sub");
  WriteFile(src + "sub\\b.bin", RandomBytes(300000, 2));
  WriteFile(src + "sub\\empty.txt", {});
  dir.Make("src\\sub\\void");
  CreateArchive();
  ASSERT_EQ(A().AddDirectory(src, true, kPathNone, {}), kOk);
  std::vector<std::string> names;
  for (const auto& e : A().entries()) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  // With path mode 0 the empty directory would have no name: it is skipped.
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.bin", "empty.txt"}));

  ArchiveTable t;
  ASSERT_EQ(t.Create("b", dir("tree.arc")), kOk);
  Archive& b = *t.Get("b");
  ASSERT_EQ(b.AddDirectory(src, true, kPathDirectory, {}), kOk);
  ASSERT_EQ(b.entries().size(), 4u);
  const std::string drive = SplitPath(src.c_str(), kPartDrive);
  bool sawDir = false;
  for (const auto& e : b.entries()) {
    if (e.attributes & kAttrDirectory) {
      sawDir = true;
      EXPECT_EQ(e.name, (src + "sub\\void\\").substr(drive.size()));
      EXPECT_EQ(e.size, 0u);
      EXPECT_EQ(e.stored, 0u);
    }
  }
  EXPECT_TRUE(sawDir);
  // Reopened from disk and extracted elsewhere: the same tree.
  ASSERT_EQ(t.Close("b"), kOk);
  ASSERT_EQ(t.Open("b", dir("tree.arc"), kOpenRead), kOk);
  std::string out = dir.Make("out");
  ASSERT_EQ(t.Get("b")->ExtractAll(Destination::Directory(out), {}, {}), kOk);
  const std::string copy = out + src.substr(drive.size() + 1);
  EXPECT_EQ(ReadFile(copy + "a.txt"), ReadFile(src + "a.txt"));
  EXPECT_EQ(ReadFile(copy + "sub\\b.bin"), ReadFile(src + "sub\\b.bin"));
  EXPECT_TRUE(Exists(copy + "sub\\empty.txt"));
  EXPECT_TRUE(DirExists((copy + "sub\\void").c_str()));
  EXPECT_FALSE(Exists(copy + ".hidden"));
}

// ---------------------------------------------------------------------------
// Changing, finding and describing.

TEST_F(ArchiveTest, DeletingTheMiddleEntryKeepsTheOthers) {
  // The sizes differ and the last entry is the largest, so removing the middle one means moving a
  // long run of data down.
  const Bytes data[] = {TextBytes(10000, 1), RandomBytes(50000, 2), TextBytes(300000, 3)};
  CreateArchive();
  for (int i = 0; i < 3; ++i) {
    WriteFile(dir("f" + std::to_string(i)), data[i]);
    ASSERT_EQ(A().AddFile(dir("f" + std::to_string(i)), 0, {}, true), kOk);
  }
  const size_t before = Snapshot().size();
  const uint32_t middle = A().entries()[1].stored;
  // A failed delete must leave the archive open and locked, as must the successful one that
  // follows.
  EXPECT_EQ(A().Delete(EntryRef::Name("nope")), kNotFound);
  EXPECT_TRUE(A().locked());
  ASSERT_EQ(A().Delete(EntryRef::Name("F1")), kOk);
  EXPECT_TRUE(A().locked());
  // The file shrinks by the entry's data and its record: 40 fixed bytes plus the two letters of
  // "f1" make 42.
  EXPECT_EQ(Snapshot().size(), before - middle - 42);
  ASSERT_EQ(T().Close("a"), kOk);
  ASSERT_EQ(T().Open("a", dir("t.arc"), kOpenRead), kOk);
  ASSERT_EQ(A().entries().size(), 2u);
  EXPECT_EQ(A().entries()[0].name, "f0");
  EXPECT_EQ(A().entries()[1].name, "f2");
  std::string out = dir.Make("out");
  // The contents are compared after a reopen, which shows that f2 is still found at its new
  // position.
  ASSERT_EQ(A().ExtractAll(Destination::Directory(out), {}, {}), kOk);
  EXPECT_EQ(ReadFile(out + "f0"), data[0]);
  EXPECT_EQ(ReadFile(out + "f2"), data[2]);
}

TEST_F(ArchiveTest, DeleteAllAndRename) {
  WriteFile(dir("a.txt"), {'1'});
  CreateArchive();
  ASSERT_EQ(A().AddFile(dir("a.txt"), 0, {}, true), kOk);
  // Indexes start at 1, so with a single entry index 2 is already out of range.
  EXPECT_EQ(A().Rename(EntryRef::Index(2), "x"), kNotFound);
  ASSERT_EQ(A().Rename(EntryRef::Name("A.TXT"), "renamed.txt"), kOk);
  // The new name has to come back from disk, not from the entry list in memory.
  ASSERT_EQ(T().Close("a"), kOk);
  ASSERT_EQ(T().Open("a", dir("t.arc"), kOpenWrite), kOk);
  EXPECT_EQ(A().List(), "renamed.txt\r\n");
  ASSERT_EQ(A().DeleteAll(), kOk);
  EXPECT_TRUE(A().entries().empty());
  // Deleting everything cuts the file back to the size of a newly created archive.
  EXPECT_EQ(Snapshot().size(), 16u);
  EXPECT_TRUE(A().locked());
  if (LocksAreEnforced(dir("probe"))) {
    EXPECT_EQ(T().Open("b", dir("t.arc"), 0), kDamaged);
  }
}

TEST_F(ArchiveTest, FindListInfoAndSizes) {
  CreateArchive();
  for (const char* n : {"xab1", "zz", "cAb", "ab"}) {
    WriteFile(dir(n), Bytes(5, 'q'));
    ASSERT_EQ(A().AddFile(dir(n), 0, {}, true), kOk);
  }
  // Entries are numbered 1 xab1, 2 zz, 3 cAb, 4 ab. A loose search finds the pattern anywhere in a
  // name, an exact one wants the whole name, and both ignore case: "ab" from 2 gives 3, exact "AB"
  // gives 4. No match is still kOk with index -1, even when the start lies past the end; a start
  // of 0 is an error.
  int32_t i = 0;
  struct Case {
    const char* pattern;
    bool exact;
    int32_t first;
    int code;
    int32_t index;
  } cases[] = {
      {"ab", false, 2, kOk, 3}, {"ab", false, 1, kOk, 1},  {"AB", true, 1, kOk, 4},
      {"zz", true, 3, kOk, -1}, {"ab", false, 5, kOk, -1}, {"ab", false, 0, kNotFound, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(A().Find(c.pattern, c.exact, c.first, &i), c.code) << c.pattern << c.first;
    EXPECT_EQ(i, c.index) << c.pattern << c.first;
  }
  EXPECT_EQ(A().List(), "xab1\r\nzz\r\ncAb\r\nab\r\n");
  std::string text;
  ASSERT_EQ(A().Info(EntryRef::Name("zz"), false, &text), kOk);
  // Name, size and stored size: five bytes are too few to compress, so they are stored with a
  // 5-byte header.
  EXPECT_EQ(text, "zz\t5\t10");
  ASSERT_EQ(A().Info(EntryRef::Index(2), true, &text), kOk);
  // name, sizes, three dates and times, attributes
  EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 9);
  // Skips the name and both sizes. The date begins with the year, so its first two digits are the
  // century.
  const size_t date = text.find('\t', text.find('\t', 3) + 1) + 1;
  EXPECT_EQ(text.substr(date, 2), "20");
  EXPECT_EQ(A().Info(EntryRef::Index(9), false, &text), kNotFound);
  // A failed call clears the text left by the previous one.
  EXPECT_EQ(text, "");
  uint32_t size = 0;
  EXPECT_EQ(A().EntrySize(EntryRef::Name("AB"), false, &size), kOk);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(A().EntrySize(EntryRef::Name("AB"), true, &size), kOk);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(A().EntrySize(EntryRef::Index(0), true, &size), kNotFound);
  EXPECT_EQ(A().Size(false), 20u);
  EXPECT_EQ(A().Size(true), Snapshot().size());
  std::string part;
  EXPECT_EQ(A().PathPart(1, 15, &part), kOk);
  EXPECT_EQ(part, "xab1");
  EXPECT_EQ(A().PathPart(5, 15, &part), kNotFound);
}

// ---------------------------------------------------------------------------
// Extraction never leaves its destination.

Bytes ArchiveWithNames(const std::vector<std::string>& names) {
  // Writes the archive format directly, because AddFile derives names from real paths and could
  // not produce the ones needed here.
  std::vector<ArchiveEntry> entries;
  Bytes out(kMagic, kMagic + kMagicSize);
  out.push_back(0);
  for (const auto& n : names) {
    // Room for the 5-byte block header and 4 data bytes with one to spare; the resize cuts the
    // block to the length actually written, which becomes the stored size.
    Bytes block(10);
    const char data[] = "evil";
    block.resize(WriteStoredBlock(reinterpret_cast<const uint8_t*>(data), 4, block.data(), 10));
    out.insert(out.end(), block.begin(), block.end());
    ArchiveEntry e;
    e.name = n;
    e.size = 4;
    e.stored = static_cast<uint32_t>(block.size());
    entries.push_back(e);
  }
  Bytes dir = EncodeDirectory(entries, true);
  out.insert(out.end(), dir.begin(), dir.end());
  return out;
}

TEST_F(ArchiveTest, EntryNamesThatClimbOutAreRefused) {
  // Three levels down, so a name that climbs one or two levels would still land inside the scratch
  // directory, where the checks below can find it.
  std::string deep = dir.Make("d1\\d2\\dest");
  std::string cwdSafe = dir.Make("d1\\d2\\dest\\cwd");
  const std::string drive = SplitPath(deep.c_str(), kPartDrive);
  WriteFile(dir("evil.arc"),
            ArchiveWithNames({"..\\..\\evil.txt", "\\ok\\..\\..\\evil2.txt", "../evil3.txt",
                              drive + "\\..\\evil4.txt", "b\\c:d\\evil5.txt", "\\fine\\good.txt"}));
  // Opening accepts these names. They are judged when an entry is extracted.
  ASSERT_EQ(T().Open("e", dir("evil.arc"), kOpenRead), kOk);
  Archive& e = A("e");
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(e.Extract(EntryRef::Index(i), Destination::Directory(deep), {}, {}), kNotFound) << i;
    // Extraction to the path held in the entry itself applies the same rule as extraction into a
    // directory.
    EXPECT_EQ(e.Extract(EntryRef::Index(i), Destination::Mode(kPathDrive), {}, {}), kNotFound) << i;
  }
  for (const char* name : {"evil.txt", "evil2.txt", "evil3.txt", "evil4.txt", "evil5.txt"}) {
    EXPECT_FALSE(Exists(dir(name)));
    EXPECT_FALSE(Exists(dir("d1\\" + std::string(name))));
    EXPECT_FALSE(Exists(dir("d1\\d2\\" + std::string(name))));
  }
  // A leading backslash does not make the name absolute here: it is placed below the destination.
  ASSERT_EQ(e.Extract(EntryRef::Index(6), Destination::Directory(deep), {}, {}), kOk);
  EXPECT_EQ(ReadFile(deep + "fine\\good.txt"), (Bytes{'e', 'v', 'i', 'l'}));
  // One refused name is enough for the whole call to report failure, although entry 6 can be
  // extracted on its own.
  EXPECT_EQ(e.ExtractAll(Destination::Directory(deep), {}, {}), kNotFound);
  // A drive or a server with a share may start a name, and a trailing backslash is allowed. A
  // server without a share is refused.
  EXPECT_TRUE(EntryNameIsSafe("C:\\data\\a.txt"));
  EXPECT_TRUE(EntryNameIsSafe("\\\\srv\\share\\a.txt"));
  EXPECT_TRUE(EntryNameIsSafe("\\dir\\sub\\"));
  EXPECT_FALSE(EntryNameIsSafe("\\\\srv"));
}

// Renaming by name looks the name up first: an absent name is 1 even where the
// archive could not be changed; by position, and for a present name, the
// archive's kind and mode decide first.
TEST_F(ArchiveTest, RenameByNameLooksTheNameUpFirst) {
  WriteFile(dir("a.txt"), {'a', 'b', 'c'});
  {
    ArchiveTable t;
    ASSERT_EQ(t.Create("w", dir("t.arc")), kOk);
    ASSERT_EQ(t.Get("w")->AddFile(dir("a.txt"), kPathNone, {}, true), kOk);
    ASSERT_EQ(t.Get("w")->Split(dir("p.arc"), kMinPartSize, {}, false, 0), kOk);
  }
  ArchiveTable t;
  ASSERT_EQ(t.Open("r", dir("t.arc"), kOpenRead), kOk);
  ASSERT_EQ(t.Open("m", dir("p.arc"), kOpenRead), kOk);
  ASSERT_TRUE(t.Get("m")->multiPart());
  struct Case {
    const char* archive;
    EntryRef ref;
    int code;
  } cases[] = {
      {"r", EntryRef::Name("missing"), kNotFound}, {"r", EntryRef::Name("A.TXT"), kReadOnly},
      {"r", EntryRef::Index(9), kReadOnly},        {"m", EntryRef::Name("missing"), kNotFound},
      {"m", EntryRef::Name("a.txt"), kMultiOnly},  {"m", EntryRef::Index(9), kMultiOnly},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t.Get(c.archive)->Rename(c.ref, "b.txt"), c.code)
        << c.archive << " " << (c.ref.byIndex ? std::to_string(c.ref.index) : c.ref.name);
  }
  EXPECT_EQ(t.Get("r")->List(), "a.txt\r\n");
}

// Adding a directory checks the path first: a missing one is 1 on any
// archive; an existing one on an archive that cannot take it is 10 or 11,
// and neither archive file is touched.
TEST_F(ArchiveTest, AddDirectoryChecksThePathFirst) {
  WriteFile(dir("a.txt"), {'a', 'b', 'c'});
  const std::string tree = dir.Make("tree");
  WriteFile(tree + "f.txt", {'f'});
  {
    ArchiveTable t;
    ASSERT_EQ(t.Create("w", dir("t.arc")), kOk);
    ASSERT_EQ(t.Get("w")->AddFile(dir("a.txt"), kPathNone, {}, true), kOk);
    ASSERT_EQ(t.Get("w")->Split(dir("p.arc"), kMinPartSize, {}, false, 0), kOk);
  }
  const Bytes single = ReadFile(dir("t.arc"));
  const Bytes first = ReadFile(dir("p.arc"));
  ArchiveTable t;
  ASSERT_EQ(t.Open("r", dir("t.arc"), kOpenRead), kOk);
  ASSERT_EQ(t.Open("m", dir("p.arc"), kOpenRead), kOk);
  struct Case {
    const char* archive;
    std::string directory;
    int code;
  } cases[] = {
      {"r", dir("missing"), kNotFound},
      {"m", dir("missing\\"), kNotFound},
      {"r", tree, kReadOnly},
      {"m", tree, kMultiOnly},
  };
  for (const auto& c : cases)
    EXPECT_EQ(t.Get(c.archive)->AddDirectory(c.directory, true, kPathNone, {}), c.code)
        << c.archive << " " << c.directory;
  t.Close("r");
  t.Close("m");
  EXPECT_EQ(ReadFile(dir("t.arc")), single);
  EXPECT_EQ(ReadFile(dir("p.arc")), first);
}

}  // namespace
