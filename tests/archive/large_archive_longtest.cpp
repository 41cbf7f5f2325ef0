// Archives at the size limits of their 32-bit fields: a real archive past
// 2 GiB made, reopened, listed, extracted, added to and deleted from; sparse
// sources and archives at 4 GiB, where every operation that would pass a
// field is refused and leaves the archive as it was. They need disk more than
// time, so they form a program of their own, labelled long.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "archive/archive.h"
#include "archive/archive_io.h"
#include "archive/codec.h"
#include "frame/bytes.h"
#include "fs_util.h"

using namespace tvstd;
using namespace tvstd::archive;
using namespace archive_test;

namespace {

constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr size_t kPiece = 1 << 20;

// A checksum over a stream of bytes, fed in pieces of any size.
class Checksum {
 public:
  void Add(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 0x100000001B3u;
    length_ += n;
  }
  bool operator==(const Checksum& o) const { return h_ == o.h_ && length_ == o.length_; }
  uint64_t length() const { return length_; }

 private:
  uint64_t h_ = 0xCBF29CE484222325u;
  uint64_t length_ = 0;
};

// Writes `n` random bytes (a fast generator: nothing in it compresses) and
// answers their checksum; never more than a piece in memory.
Checksum WriteRandomFile(const std::string& path, uint64_t n, uint64_t seed) {
  Checksum sum;
  FileStream s;
  EXPECT_TRUE(s.Open(path.c_str(), kStreamCreate | kStreamReadWrite));
  tvstd::testing::SeededBits bits(seed);
  std::vector<uint8_t> piece(kPiece);
  for (uint64_t done = 0; done < n;) {
    const size_t k = static_cast<size_t>(std::min<uint64_t>(kPiece, n - done));
    for (size_t i = 0; i < k; i += 8) {
      const uint64_t v = bits.Next();
      std::memcpy(piece.data() + i, &v, std::min<size_t>(8, k - i));
    }
    s.Write(piece.data(), static_cast<uint32_t>(k));
    sum.Add(piece.data(), k);
    done += k;
  }
  EXPECT_EQ(s.GetLength(), n);
  return sum;
}

Checksum FileChecksum(const std::string& path) {
  Checksum sum;
  FileStream s;
  if (!s.Open(path.c_str(), kReadShared)) return sum;
  std::vector<uint8_t> piece(kPiece);
  for (uint32_t got; (got = s.Read(piece.data(), kPiece)) > 0;) sum.Add(piece.data(), got);
  return sum;
}

uint64_t FileLength(const std::string& path) {
  FileStream s;
  return s.Open(path.c_str(), kReadShared) ? s.GetLength() : 0;
}

// The last `n` bytes of a file, and its first 16: enough to see that an
// archive whose middle is a hole kept its header, directory and size.
Bytes Ends(const std::string& path, uint64_t n) {
  FileStream s;
  if (!s.Open(path.c_str(), kReadShared)) return {};
  const uint64_t length = s.GetLength();
  n = std::min(n, length);
  Bytes b(16 + n);
  if (s.Read(b.data(), 16) != std::min<uint64_t>(16, length)) return {};
  if (s.Seek(static_cast<int64_t>(length - n), 0) != length - n ||
      s.Read(b.data() + 16, static_cast<uint32_t>(n)) != n)
    return {};
  return b;
}

// A file of `length` bytes that takes no disk: a hole.
bool MakeSparseFile(const std::string& path, uint64_t length) {
  FileStream s;
  return s.Open(path.c_str(), kStreamCreate | kStreamReadWrite) && s.SetLength(length) &&
         s.GetLength() == length;
}

ArchiveEntry Entry(const std::string& name, uint32_t size, uint32_t stored) {
  ArchiveEntry e;
  e.name = name;
  e.size = size;
  e.stored = stored;
  e.creationTime = e.lastWriteTime = e.lastAccessTime = 0x01D0000000000000u;
  e.attributes = kAttrArchive;
  return e;
}

// A single-file archive whose first entry's data is a hole of `holeStored`
// bytes (never extracted), followed by the blocks `tail` of the entries
// after it, and the directory of `entries`.
bool MakeSparseArchive(const std::string& path, const std::vector<ArchiveEntry>& entries,
                       uint64_t holeStored, const Bytes& tail) {
  FileStream s;
  if (!s.Open(path.c_str(), kStreamCreate | kStreamReadWrite)) return false;
  Bytes head(kMagic, kMagic + kMagicSize);
  head.push_back(0);
  s.Write(head.data(), 8);
  if (!s.SetLength(kDataStart + holeStored) || s.Seek(0, 2) != kDataStart + holeStored)
    return false;
  if (!tail.empty()) s.Write(tail.data(), static_cast<uint32_t>(tail.size()));
  const Bytes dir = EncodeDirectory(entries, true);
  s.Write(dir.data(), static_cast<uint32_t>(dir.size()));
  return s.GetLength() == kDataStart + holeStored + tail.size() + dir.size();
}

// The blocks an incompressible payload is stored as.
Bytes StoredBlocks(const Bytes& data) {
  Bytes out;
  for (size_t at = 0; at < data.size(); at += kChunkSize) {
    const size_t n = std::min(kChunkSize, data.size() - at);
    out.push_back(kMethodStored);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> 8 * i));
    out.insert(out.end(), data.begin() + at, data.begin() + at + n);
  }
  return out;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

class LargeArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { FileLayerInit(); }
  void TearDown() override {
    table_ = ArchiveTable();
    FileLayerTerm();
  }
  Archive& A() { return *table_.Get("a"); }
  void Reopen() {
    table_.Close("a");
    ASSERT_EQ(table_.Open("a", dir("t.arc"), kOpenWrite), kOk);
  }
  // The archive's ends as a reader sees them, with the archive closed for it.
  Bytes ArchiveEnds() {
    table_.Close("a");
    Bytes b = Ends(dir("t.arc"), kPiece);
    EXPECT_EQ(table_.Open("a", dir("t.arc"), kOpenWrite), kOk);
    return b;
  }

  ScratchDir dir;
  ArchiveTable table_;
};

TEST_F(LargeArchiveTest, ArchivePastTwoGiBOpensListsExtractsAddsAndDeletes) {
  const uint64_t big = 2200000000u;
  // The source and the archive, then the archive and the extracted copy.
  std::error_code error;
  const auto space = std::filesystem::space(std::filesystem::temp_directory_path(), error);
  if (error || space.available < 5 * kGiB)
    GTEST_SKIP() << "needs 5 GiB free in the temporary folder";
  const auto start = std::chrono::steady_clock::now();
  const Checksum bigSum = WriteRandomFile(dir("big.bin"), big, 1);
  const Bytes small = RandomBytes(300000, 2);
  const Bytes last = RandomBytes(1000, 3);
  ASSERT_TRUE(WriteFile(dir("small.bin"), small));
  ASSERT_TRUE(WriteFile(dir("last.bin"), last));
  std::printf("[ made %llu bytes in %.1f s ]\n", static_cast<unsigned long long>(big),
              Seconds(start));

  ASSERT_EQ(table_.Create("a", dir("t.arc")), kOk);
  auto step = std::chrono::steady_clock::now();
  ASSERT_EQ(A().AddFile(dir("big.bin"), kPathNone, {}, true), kOk);
  std::printf("[ added in %.1f s ]\n", Seconds(step));
  FileDelete(dir("big.bin").c_str());  // its checksum is kept; the disk is not
  // Its data runs past 2 GiB; small.bin's begins there.
  ASSERT_EQ(A().AddFile(dir("small.bin"), kPathNone, {}, true), kOk);

  const uint64_t chunks = (big + kChunkSize - 1) / kChunkSize;
  const uint64_t bigStored = big + chunks * kStoredHeader;
  Reopen();
  ASSERT_EQ(A().entries().size(), 2u);
  EXPECT_EQ(A().List(), "big.bin\r\nsmall.bin\r\n");
  EXPECT_EQ(A().entries()[0].size, big);
  EXPECT_EQ(A().entries()[0].stored, bigStored);
  EXPECT_EQ(A().DataOffset(1), kDataStart + bigStored);
  std::string info;
  ASSERT_EQ(A().Info(EntryRef::Index(1), false, &info), kOk);
  EXPECT_EQ(info, "big.bin\t2200000000\t" + std::to_string(bigStored));

  step = std::chrono::steady_clock::now();
  const std::string out = dir.Make("out");
  ASSERT_EQ(A().ExtractAll(Destination::Directory(out), {}, {}), kOk);
  std::printf("[ extracted in %.1f s ]\n", Seconds(step));
  EXPECT_TRUE(FileChecksum(out + "big.bin") == bigSum);
  FileDelete((out + "big.bin").c_str());
  EXPECT_EQ(ReadFile(out + "small.bin"), small);

  // Adding, renaming and deleting past 2 GiB.
  ASSERT_EQ(A().AddFile(dir("last.bin"), kPathNone, {}, true), kOk);
  ASSERT_EQ(A().Rename(EntryRef::Name("small.bin"), "renamed.bin"), kOk);
  ASSERT_EQ(A().Delete(EntryRef::Name("renamed.bin")), kOk);
  Reopen();
  EXPECT_EQ(A().List(), "big.bin\r\nlast.bin\r\n");
  ASSERT_EQ(A().Extract(EntryRef::Name("last.bin"), Destination::Directory(out), {}, {}), kOk);
  EXPECT_EQ(ReadFile(out + "last.bin"), last);

  // Deleting the big entry moves what follows it back from past 2 GiB.
  ASSERT_EQ(A().Delete(EntryRef::Index(1)), kOk);
  Reopen();
  EXPECT_EQ(A().List(), "last.bin\r\n");
  FileDelete((out + "last.bin").c_str());
  ASSERT_EQ(A().Extract(EntryRef::Index(1), Destination::Directory(out), {}, {}), kOk);
  EXPECT_EQ(ReadFile(out + "last.bin"), last);
  table_.Close("a");
  EXPECT_EQ(FileLength(dir("t.arc")),
            kDataStart + last.size() + kStoredHeader + 4 + kRecordFixed + 8 + 4);
  std::printf("[ whole test %.1f s ]\n", Seconds(start));
}

TEST_F(LargeArchiveTest, SourceOfFourGiBOrMoreIsRefusedAndNothingChanges) {
  const Bytes kept = RandomBytes(5000, 4);
  ASSERT_TRUE(WriteFile(dir("kept.bin"), kept));
  ASSERT_EQ(table_.Create("a", dir("t.arc")), kOk);
  ASSERT_EQ(A().AddFile(dir("kept.bin"), kPathNone, {}, true), kOk);
  const Bytes before = ArchiveEnds();
  for (const uint64_t size : {4 * kGiB, 4 * kGiB + 100}) {
    SCOPED_TRACE(size);
    const std::string src = dir.Make("in") + "huge.bin";
    ASSERT_TRUE(MakeSparseFile(src, size));
    EXPECT_EQ(A().AddFile(src, kPathNone, {}, true), kCannotWrite);
    EXPECT_EQ(A().AddDirectory(dir("in"), true, kPathNone, {}), kCannotWrite);
    EXPECT_EQ(A().List(), "kept.bin\r\n");
    EXPECT_EQ(ArchiveEnds(), before);
    FileDelete(src.c_str());
  }
  Reopen();
  EXPECT_EQ(A().List(), "kept.bin\r\n");
  const std::string out = dir.Make("out");
  ASSERT_EQ(A().ExtractAll(Destination::Directory(out), {}, {}), kOk);
  EXPECT_EQ(ReadFile(out + "kept.bin"), kept);
}

// An archive whose first entry is a hole, sized so that adding p.bin (random,
// so stored: its blocks as large as they come) ends the archive at exactly
// 4 GiB - 1; one byte more is refused.
TEST_F(LargeArchiveTest, ArchiveReachesFourGiBMinusOneAndNoFurther) {
  const Bytes payload = RandomBytes(1000000, 5);
  ASSERT_TRUE(WriteFile(dir("p.bin"), payload));
  ASSERT_TRUE(WriteFile(dir("q.bin"), RandomBytes(payload.size() + 1, 6)));
  ASSERT_TRUE(WriteFile(dir("e.bin"), {}));
  dir.Make("empty");
  const Bytes blocks = StoredBlocks(payload);
  const std::vector<ArchiveEntry> hole = {Entry("hole.bin", 0xF0000000u, 0)};
  const uint64_t after =
      kDataStart + blocks.size() + DirectorySize({hole[0], Entry("p.bin", 0, 0)}) + 4;
  const uint64_t holeStored = kMaxArchiveLength - after;
  std::vector<ArchiveEntry> entries = hole;
  entries[0].stored = static_cast<uint32_t>(holeStored);
  ASSERT_TRUE(MakeSparseArchive(dir("t.arc"), entries, holeStored, {}));
  ASSERT_EQ(table_.Open("a", dir("t.arc"), kOpenWrite), kOk);

  const Bytes before = ArchiveEnds();
  EXPECT_EQ(A().AddFile(dir("q.bin"), kPathNone, {}, true), kCannotWrite);
  EXPECT_EQ(ArchiveEnds(), before);
  EXPECT_EQ(A().entries().size(), 1u);

  ASSERT_EQ(A().AddFile(dir("p.bin"), kPathNone, {}, true), kOk);
  EXPECT_EQ(A().entries()[1].stored, blocks.size());
  Reopen();
  EXPECT_EQ(FileLength(dir("t.arc")), kMaxArchiveLength);
  ASSERT_EQ(A().entries().size(), 2u);
  EXPECT_EQ(A().DataOffset(1), kDataStart + holeStored);
  const std::string out = dir.Make("out");
  ASSERT_EQ(A().Extract(EntryRef::Name("p.bin"), Destination::Directory(out), {}, {}), kOk);
  EXPECT_EQ(ReadFile(out + "p.bin"), payload);

  // Full: nothing that grows the directory goes in, and the archive is
  // left as it was.
  const Bytes full = ArchiveEnds();
  EXPECT_EQ(A().AddFile(dir("e.bin"), kPathNone, {}, true), kCannotWrite);
  EXPECT_EQ(A().AddDirectory(dir("empty"), false, kPathDirectory, {}), kCannotWrite);
  EXPECT_EQ(A().Rename(EntryRef::Name("p.bin"), "p2.bin"), kCannotWrite);
  EXPECT_EQ(A().List(), "hole.bin\r\np.bin\r\n");
  EXPECT_EQ(ArchiveEnds(), full);
  // A name of the same length still changes.
  ASSERT_EQ(A().Rename(EntryRef::Name("p.bin"), "r.bin"), kOk);
  EXPECT_EQ(FileLength(dir("t.arc")), kMaxArchiveLength);

  // Deleting near 4 GiB cuts the archive back to the hole and its record.
  ASSERT_EQ(A().Delete(EntryRef::Name("r.bin")), kOk);
  Reopen();
  EXPECT_EQ(A().List(), "hole.bin\r\n");
  EXPECT_EQ(FileLength(dir("t.arc")), kDataStart + holeStored + DirectorySize(hole) + 4);
}

// A multi-part archive reads by offsets within a part: an entry more than
// 2 GiB into the first part extracts; parts that would join into more than
// 4 GiB - 1 are not merged, and no destination is made.
TEST_F(LargeArchiveTest, MultiPartOffsetsPastTwoGiBAndMergeLimit) {
  const Bytes payload = RandomBytes(400000, 7);
  const Bytes blocks = StoredBlocks(payload);
  const uint64_t holeStored = 3 * kGiB;
  const std::vector<ArchiveEntry> entries = {
      Entry("hole.bin", static_cast<uint32_t>(holeStored), static_cast<uint32_t>(holeStored)),
      Entry("p.bin", static_cast<uint32_t>(payload.size()), static_cast<uint32_t>(blocks.size()))};
  const Bytes dirBytes = EncodeDirectory(entries, false);
  const uint32_t partSize = 0xF0000000u;
  {
    FileStream s;
    ASSERT_TRUE(s.Open(dir("m.arc").c_str(), kStreamCreate | kStreamReadWrite));
    Bytes head(kMagic, kMagic + kMagicSize);
    tvstd::ByteWriter w(head);
    w.U8(kFlagMultiPart);
    w.U8(1);
    w.Le32(partSize);
    w.Bytes(dirBytes.data(), dirBytes.size());
    s.Write(head.data(), static_cast<uint32_t>(head.size()));
    const uint64_t at = head.size() + holeStored;
    ASSERT_TRUE(s.SetLength(at));
    ASSERT_EQ(s.Seek(0, 2), at);
    s.Write(blocks.data(), static_cast<uint32_t>(blocks.size()));
    ASSERT_EQ(s.GetLength(), at + blocks.size());
  }
  ASSERT_EQ(table_.Open("m", dir("m.arc"), kOpenRead), kOk);
  Archive& m = *table_.Get("m");
  ASSERT_TRUE(m.multiPart());
  const std::string out = dir.Make("out");
  ASSERT_EQ(m.Extract(EntryRef::Name("p.bin"), Destination::Directory(out), {}, {}), kOk);
  EXPECT_EQ(ReadFile(out + "p.bin"), payload);
  table_.Close("m");

  // Two parts whose entries add up to more than 4 GiB.
  const uint32_t bigPart = 0xC0000000u;
  const std::vector<ArchiveEntry> two = {Entry("a.bin", 0xB0000000u, 0xB0000000u),
                                         Entry("b.bin", 0x60000000u, 0x60000000u)};
  const Bytes twoDir = EncodeDirectory(two, false);
  {
    FileStream s;
    ASSERT_TRUE(s.Open(dir("n.arc").c_str(), kStreamCreate | kStreamReadWrite));
    Bytes head(kMagic, kMagic + kMagicSize);
    tvstd::ByteWriter w(head);
    w.U8(kFlagMultiPart);
    w.U8(2);
    w.Le32(bigPart);
    w.Bytes(twoDir.data(), twoDir.size());
    s.Write(head.data(), static_cast<uint32_t>(head.size()));
    ASSERT_TRUE(s.SetLength(bigPart));
  }
  {
    FileStream s;
    ASSERT_TRUE(s.Open(PartName(dir("n.arc"), 1).c_str(), kStreamCreate | kStreamReadWrite));
    Bytes head(kMagic, kMagic + kMagicSize);
    head.push_back(kFlagMultiPart + 1);
    s.Write(head.data(), 8);
    ASSERT_TRUE(s.SetLength(8 + 0x110000000u + kFirstPartHeader + twoDir.size() - bigPart));
  }
  ASSERT_EQ(table_.Open("n", dir("n.arc"), kOpenRead), kOk);
  EXPECT_EQ(table_.Get("n")->Merge(dir("joined.arc"), {}), kCannotWrite);
  EXPECT_FALSE(Exists(dir("joined.arc")));
}

}  // namespace
