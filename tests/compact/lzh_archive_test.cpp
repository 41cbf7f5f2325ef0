// LHA archives: level-2 members written with their CRCs and read back, the
// older header levels other tools write, and damage of every kind.
#include "compact/lzh_archive.h"

#include <gtest/gtest.h>

#include <cstring>

#include "compact_test_util.h"

namespace tvstd::compact {
namespace {

using testing::Bytes;

// Takes archives through LzhWriter and LzhReader in memory, then alters bytes to see which status
// comes back. Source supplies a member's contents to the writer, MemoryOutput collects the
// archive, and Reading feeds it to ReadAll, which gathers Members until no further header can be
// read. OldHeader builds the older levels by hand. Source and Reading hold references to their
// buffers, so a buffer must outlive the writer call or the reader that pulls from it.
class MemoryOutput : public LzhOutput {
 public:
  // Overwrites at the current position and grows the buffer only past its end: with 10 bytes held,
  // 4 bytes written at position 8 replace 2 and leave 12.
  bool Write(const uint8_t* data, size_t n) override {
    if (pos_ + n > bytes.size()) bytes.resize(pos_ + n);
    // An empty vector's data pointer may be null, and memcpy must not get a null pointer even for
    // zero bytes.
    if (n) std::memcpy(bytes.data() + pos_, data, n);
    pos_ += n;
    return true;
  }
  uint64_t Position() override { return pos_; }
  // Moves the position without touching the bytes. After a seek past the end, the next Write or
  // Truncate fills the gap with zeros.
  bool Seek(uint64_t p) override {
    pos_ = static_cast<size_t>(p);
    return true;
  }
  // Cuts at the current position, not at zero, so what lies before it stays and the next Write
  // goes on from there.
  bool Truncate() override {
    bytes.resize(pos_);
    return true;
  }
  Bytes bytes;

 private:
  size_t pos_ = 0;
};

// Each call of the outer function starts again at offset 0, so one Source can supply the same data
// more than once.
std::function<PullFn()> Source(const Bytes& data) {
  return [&data]() -> PullFn {
    size_t at = 0;
    // The offset is part of the lambda, hence mutable. After the last byte n is 0, and further
    // calls copy nothing and return 0.
    return [&data, at](uint8_t* buf, size_t cap) mutable -> long {
      const size_t n = std::min(cap, data.size() - at);
      if (n) std::memcpy(buf, data.data() + at, n);
      at += n;
      return static_cast<long>(n);
    };
  };
}

PullFn Reading(const Bytes& bytes) {
  // The offset is shared, so copies of the returned function advance together, whereas a copy of
  // the lambda in Source carries its own.
  auto at = std::make_shared<size_t>(0);
  return [&bytes, at](uint8_t* buf, size_t cap) -> long {
    const size_t n = std::min(cap, bytes.size() - *at);
    if (n) std::memcpy(buf, bytes.data() + *at, n);
    *at += n;
    return static_cast<long>(n);
  };
}

// One entry as read. The status is what Extract returned; when it is not kOk, data holds whatever
// had been delivered by then.
struct Member {
  LzhEntry entry;
  LzhStatus status;
  Bytes data;
};

// Stops at the first status from Next that is not kOk and passes it out through end: kEnd after a
// proper finish, kDamaged for a bad header. A failed Extract does not stop the loop, so the member
// after a broken one is still read.
std::vector<Member> ReadAll(const Bytes& archive, LzhStatus* end = nullptr) {
  LzhReader r(Reading(archive));
  std::vector<Member> out;
  for (;;) {
    Member m;
    const LzhStatus st = r.Next(&m.entry);
    if (st != LzhStatus::kOk) {
      if (end) *end = st;
      break;
    }
    m.status = r.Extract([&m](const uint8_t* d, size_t n) {
      m.data.insert(m.data.end(), d, d + n);
      return true;
    });
    out.push_back(std::move(m));
  }
  return out;
}

TEST(LzhArchive, MembersRoundTripWithTheirMethodNamesTimesAndAttributes) {
  const Bytes text = testing::Text(300000, 1), noise = testing::Random(50000, 2), empty;
  struct Row {
    std::string path;
    const Bytes* data;
    bool directory;
    uint16_t attributes;
    const char* method;
    std::string readPath;
  };
  // The content decides the method: text is coded, while random bytes and an empty file are
  // stored. A backslash in a path comes back as a slash, and the byte E9 comes back unchanged.
  const Row rows[] = {
      {"text.txt", &text, false, 0x20, "-lh5-", "text.txt"},
      {"noise.bin", &noise, false, 0x21, "-lh0-", "noise.bin"},
      {"empty", &empty, false, 0x20, "-lh0-", "empty"},
      {"d\\e", &empty, true, 0x10, "-lhd-", "d/e"},
      {"d/e/caf\xE9.txt", &text, false, 0x20, "-lh5-", "d/e/caf\xE9.txt"},
  };
  MemoryOutput out;
  LzhWriter w(out);
  // Each member gets a second of its own, so times given to the wrong member would show.
  int64_t t = 1700000000;
  for (const Row& r : rows)
    ASSERT_EQ(w.Add({r.path, t++, r.attributes, r.directory}, Source(*r.data)), LzhStatus::kOk)
        << r.path;
  ASSERT_EQ(w.Finish(), LzhStatus::kOk);
  EXPECT_EQ(out.bytes.back(), 0);
  LzhStatus end = LzhStatus::kOk;
  const auto got = ReadAll(out.bytes, &end);
  EXPECT_EQ(end, LzhStatus::kEnd);
  ASSERT_EQ(got.size(), std::size(rows));
  t = 1700000000;
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(rows[i].path);
    EXPECT_EQ(got[i].status, LzhStatus::kOk);
    EXPECT_EQ(got[i].entry.method, rows[i].method);
    EXPECT_EQ(got[i].entry.level, 2);
    EXPECT_EQ(got[i].entry.path, rows[i].readPath);
    EXPECT_EQ(got[i].entry.mtime, t++);
    EXPECT_EQ(got[i].entry.attributes, rows[i].attributes);
    EXPECT_EQ(got[i].entry.directory, rows[i].directory);
    EXPECT_EQ(got[i].data, *rows[i].data);
  }
  // Stored members hold the bytes as they are.
  EXPECT_EQ(got[1].entry.packed, noise.size());
  EXPECT_LT(got[0].entry.packed, text.size() / 2);
}

TEST(LzhArchive, HeaderSizesWithALowByteOfZeroArePadded) {
  // Fixed part 24 + common 5 + name 3+n + attributes 5 + end 2 = 39 + n.
  MemoryOutput out;
  LzhWriter w(out);
  const Bytes data = {1, 2, 3};
  // A name of 217 characters makes the header exactly 256 = 0x0100 bytes. Its first byte would
  // then be 0, the same as the end mark, so one byte of padding makes it 257 = 0x0101.
  ASSERT_EQ(w.Add({std::string(256 - 39, 'n'), 0, 0x20, false}, Source(data)), LzhStatus::kOk);
  ASSERT_EQ(w.Finish(), LzhStatus::kOk);
  EXPECT_EQ(out.bytes[0], 1);  // 257
  EXPECT_EQ(out.bytes[1], 1);
  const auto got = ReadAll(out.bytes);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data, data);
}

// A level-0 or level-1 header as older tools write it, around stored bytes.
Bytes OldHeader(int level, const std::string& name, const Bytes& data, uint16_t crc) {
  Bytes h = {0, 0, '-', 'l', 'h', '0', '-'};
  const size_t ext = level == 1 ? 3 + 4 : 0;  // one extension: the Unix time
  auto put32 = [&h](uint32_t v) {
    for (int i = 0; i < 4; ++i) h.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  // Level 1 counts its extension with the packed data, so 1000 bytes are entered as 1007. The
  // reader has to take the 7 off again to report the true packed size.
  put32(static_cast<uint32_t>(data.size() + ext));
  put32(static_cast<uint32_t>(data.size()));
  // An MS-DOS time counts years from 1980 and seconds in steps of two, so 44 is 2024 and the final
  // 5 is 10 seconds.
  put32((44u << 25) | (5u << 21) | (6u << 16) | (7u << 11) | (8u << 5) |
        5u);  // 2024-05-06 07:08:10
  h.push_back(0x20);
  h.push_back(static_cast<uint8_t>(level));
  h.push_back(static_cast<uint8_t>(name.size()));
  h.insert(h.end(), name.begin(), name.end());
  h.push_back(static_cast<uint8_t>(crc));
  h.push_back(static_cast<uint8_t>(crc >> 8));
  if (level == 1) {
    h.push_back('U');
    h.push_back(7);  // the extension's size
    h.push_back(0);
  }
  h[0] = static_cast<uint8_t>(h.size() - 2);
  uint8_t sum = 0;
  for (size_t i = 2; i < h.size(); ++i) sum = static_cast<uint8_t>(sum + h[i]);
  h[1] = sum;
  // The extension follows the base header, outside the size and checksum set above. Its time is
  // stored low byte first: 00 F1 53 65 is 0x6553F100.
  if (level == 1) {
    const uint8_t x[] = {0x54, 0x00, 0xF1, 0x53, 0x65, 0, 0};  // 1700000000, then no more
    h.insert(h.end(), x, x + sizeof x);
  }
  h.insert(h.end(), data.begin(), data.end());
  return h;
}

TEST(LzhArchive, OlderHeaderLevelsAreRead) {
  const Bytes data = testing::Text(1000, 4);
  const uint16_t crc = LzhCrc(0, data.data(), data.size());
  Bytes archive = OldHeader(0, "dir\\zero.txt", data, crc);
  const Bytes one = OldHeader(1, "one.txt", data, crc);
  // Both members share one archive, so the reader has to take the level from each header anew.
  archive.insert(archive.end(), one.begin(), one.end());
  archive.push_back(0);
  const auto got = ReadAll(archive);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].entry.path, "dir/zero.txt");
  EXPECT_EQ(got[0].entry.mtime, 1714979290);  // the MS-DOS time, taken as UTC
  EXPECT_EQ(got[1].entry.path, "one.txt");
  EXPECT_EQ(got[1].entry.mtime, 1700000000);  // the extension's Unix time wins
  EXPECT_EQ(got[1].entry.packed, data.size());
  for (const auto& m : got) {
    EXPECT_EQ(m.status, LzhStatus::kOk);
    EXPECT_EQ(m.data, data);
  }
  // A wrong header checksum.
  Bytes bad = archive;
  // The checksum belongs to the first header, so no member may come back although the second is
  // intact.
  bad[1] ^= 1;
  LzhStatus end = LzhStatus::kOk;
  EXPECT_TRUE(ReadAll(bad, &end).empty());
  EXPECT_EQ(end, LzhStatus::kDamaged);
}

TEST(LzhArchive, DamageIsReportedAndOtherMethodsAreNamed) {
  const Bytes text = testing::Text(20000, 5);
  MemoryOutput out;
  LzhWriter w(out);
  ASSERT_EQ(w.Add({"a.txt", 0, 0x20, false}, Source(text)), LzhStatus::kOk);
  // The first member is complete at this point, so this is the offset where the second begins.
  const size_t second = out.bytes.size();
  ASSERT_EQ(w.Add({"b.txt", 0, 0x20, false}, Source(text)), LzhStatus::kOk);
  ASSERT_EQ(w.Finish(), LzhStatus::kOk);
  // Level 2 keeps its whole header size in the first two bytes, low byte first. The value serves
  // for the second member too, whose name is equally long.
  const size_t header = out.bytes[0] | (out.bytes[1] << 8);

  {  // A header byte changed: the header CRC no longer holds.
    Bytes b = out.bytes;
    // Offset 15 lies in the time field, where the changed value is as plausible as the old one, so
    // only the CRC can reveal it.
    b[15] ^= 1;
    LzhStatus end = LzhStatus::kOk;
    EXPECT_TRUE(ReadAll(b, &end).empty());
    EXPECT_EQ(end, LzhStatus::kDamaged);
  }
  {  // A data byte changed: that member fails, the next one still reads.
    Bytes b = out.bytes;
    // The byte lies in the coded data, so the header's sizes still hold and lead the reader to the
    // next member.
    b[header + 100] ^= 0x10;
    const auto got = ReadAll(b);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0].status, LzhStatus::kOk);
    EXPECT_EQ(got[1].status, LzhStatus::kOk);
    EXPECT_EQ(got[1].data, text);
  }
  {  // Another method: named, refused, and skipped over.
    Bytes b = out.bytes;
    b[5] = '6';
    // The header CRC covers the method.
    const size_t crcAt = 27;
    // The CRC is taken over the whole header with its own two bytes as zero. They sit at 27, after
    // the 24 fixed bytes and the size and type of the first extension.
    b[crcAt] = b[crcAt + 1] = 0;
    const uint16_t crc = LzhCrc(0, b.data(), header);
    b[crcAt] = static_cast<uint8_t>(crc);
    b[crcAt + 1] = static_cast<uint8_t>(crc >> 8);
    const auto got = ReadAll(b);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].entry.method, "-lh6-");
    EXPECT_EQ(got[0].status, LzhStatus::kMethod);
    EXPECT_EQ(got[1].data, text);
  }
  {  // Cut inside the second member.
    // Leaves the second header whole with 10 bytes of its data, so the member is still listed and
    // the failure appears in Extract.
    Bytes b(out.bytes.begin(), out.bytes.begin() + static_cast<long>(second + header + 10));
    const auto got = ReadAll(b);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].status, LzhStatus::kOk);
    EXPECT_NE(got[1].status, LzhStatus::kOk);
  }
}

}  // namespace
}  // namespace tvstd::compact
