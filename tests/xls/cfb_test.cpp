// The compound-file reader: finding and copying streams of versions 3 and 4,
// regular and mini streams, and refusing damaged files without reading
// outside them.
#include "xls/cfb.h"

#include <gtest/gtest.h>

#include <functional>

#include "biff_builder.h"

using namespace tvstd::xls;
using namespace xlstest;

namespace {

// The i / 251 term keeps 512-byte blocks from being alike: i * 7 alone repeats after 256 bytes, so
// sectors read in the wrong order could go unnoticed. Byte 0 is seed, byte 512 is seed + 2.
Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
  return b;
}

// "Book" comes before name in the list, so the order of preference is part of what the tests
// check.
CfbResult Read(const Bytes& file, Bytes* out, std::u16string_view name = u"Workbook") {
  MemorySource src(file.data(), file.size());
  return ReadCompoundStream(src, {u"Book", name}, out);
}

}  // namespace

TEST(CompoundFile, ReadsRegularAndMiniStreamsOfBothVersions) {
  for (int version : {3, 4}) {
    // The sizes cover a stream without sectors, both sides of the 4096-byte limit, and 70000
    // bytes, which take 137 sectors in version 3 and so more than the 128 entries of one FAT
    // sector.
    for (size_t size : {size_t{0}, size_t{100}, size_t{4095}, size_t{4096}, size_t{70000}}) {
      Bytes data = Pattern(size, static_cast<uint8_t>(size));
      Bytes file = CompoundBuilder(version)
                       .Add(u"\x05SummaryInformation", Pattern(300, 1))
                       .Add(u"Workbook", data)
                       .Add(u"Other", Pattern(5000, 2))
                       .Build();
      Bytes out;
      ASSERT_EQ(Read(file, &out), CfbResult::kOk) << version << " " << size;
      EXPECT_EQ(out, data) << version << " " << size;
    }
  }
}

TEST(CompoundFile, PrefersBookAndIgnoresCase) {
  Bytes book = Pattern(200, 9), workbook = Pattern(6000, 3);
  // "book" is added last, so neither its place in the directory nor its case may decide.
  Bytes file = CompoundBuilder().Add(u"WORKBOOK", workbook).Add(u"book", book).Build();
  Bytes out;
  ASSERT_EQ(Read(file, &out), CfbResult::kOk);
  EXPECT_EQ(out, book);

  // "Books" merely starts with the wanted name and must not match.
  file = CompoundBuilder().Add(u"Workbook", workbook).Add(u"Books", book).Build();
  ASSERT_EQ(Read(file, &out), CfbResult::kOk);
  EXPECT_EQ(out, workbook);

  // An intact file without the stream gives kNoStream, unlike the kNotCompound of damaged ones.
  file = CompoundBuilder().Add(u"WordDocument", book).Build();
  EXPECT_EQ(Read(file, &out), CfbResult::kNoStream);
}

TEST(CompoundFile, FollowsTheDifatPastTheHeader) {
  // More than 109 FAT sectors of 512 bytes: the DIFAT chain is needed.
  Bytes data = Pattern(109 * 128 * 512 + 10000, 5);
  Bytes file = CompoundBuilder(3).Add(u"Workbook", data).Build();
  // Guards the test itself: the builder makes 111 FAT sectors here, two more than the header can
  // name.
  ASSERT_GT(tvstd::LoadLe32(file.data() + 72), 0u);  // DIFAT sectors in use
  Bytes out;
  ASSERT_EQ(Read(file, &out), CfbResult::kOk);
  EXPECT_EQ(out, data);
}

// Each case changes a freshly built file. streamSize decides which path is hit: 6000 bytes use the
// FAT, 100 and 3000 the mini FAT. Workbook is directory entry 1 and Zeta entry 2, so a link of 2
// in EntryOffset(1) names itself.
TEST(CompoundFile, RefusesDamagedFiles) {
  struct Case {
    const char* what;
    size_t streamSize;
    std::function<void(Bytes&, const CfbLayout&)> damage;
  };
  // Works for any sector since the builder keeps the FAT sectors next to each other.
  auto fatEntry = [](const CfbLayout& l, uint32_t sector) { return l.fatOffset + 4 * sector; };
  const Case cases[] = {
      {"bad signature", 6000, [](Bytes& f, const CfbLayout&) { f[0] = 0; }},
      {"unknown version", 6000, [](Bytes& f, const CfbLayout&) { Set16(f, 26, 5); }},
      {"sector shift of the other version", 6000,
       [](Bytes& f, const CfbLayout&) { Set16(f, 30, 12); }},
      {"FAT sector outside the file", 6000,
       [](Bytes& f, const CfbLayout&) { Set32(f, 76, 0x00FFFFFF); }},
      {"FAT sector count beyond the file", 6000,
       [](Bytes& f, const CfbLayout&) { Set32(f, 44, 0x7FFFFFFF); }},
      {"chain loops onto itself", 6000,
       [&](Bytes& f, const CfbLayout& l) {
         // The first of the stream's 12 sectors names itself as the next, so following the chain
         // would never end.
         Set32(f, fatEntry(l, l.startSector[0]), l.startSector[0]);
       }},
      {"chain runs into a free sector", 6000,
       [&](Bytes& f, const CfbLayout& l) { Set32(f, fatEntry(l, l.startSector[0]), 0xFFFFFFFF); }},
      {"chain points past the file", 6000,
       [&](Bytes& f, const CfbLayout& l) { Set32(f, fatEntry(l, l.startSector[0]), 0x00100000); }},
      {"chain shares the directory's sector", 6000,
       [&](Bytes& f, const CfbLayout& l) {
         // Header offset 48 holds the first directory sector, which then belongs to two chains.
         uint32_t dirSector = tvstd::LoadLe32(f.data() + 48);
         Set32(f, fatEntry(l, l.startSector[0]), dirSector);
       }},
      {"stream larger than its chain", 6000,
       [](Bytes& f, const CfbLayout& l) { Set32(f, l.EntryOffset(0) + 120, 6000 + 512 * 3); }},
      {"stream larger than the file", 6000,
       [](Bytes& f, const CfbLayout& l) { Set32(f, l.EntryOffset(0) + 120, 0x7FFFFFF0); }},
      {"directory entry is its own sibling", 6000,
       [](Bytes& f, const CfbLayout& l) { Set32(f, l.EntryOffset(1) + 68, 2); }},
      {"directory sibling points back to the root", 6000,
       [](Bytes& f, const CfbLayout& l) { Set32(f, l.EntryOffset(1) + 72, 0); }},
      {"directory link outside the directory", 6000,
       [](Bytes& f, const CfbLayout& l) { Set32(f, l.EntryOffset(1) + 72, 4000); }},
      {"root entry is no root", 6000,
       [](Bytes& f, const CfbLayout& l) { f[l.dirOffset + 66] = 1; }},
      {"mini chain loops", 100,
       [](Bytes& f, const CfbLayout& l) {
         // Header offset 60 holds the first mini FAT sector. A 100-byte stream has a mini sector
         // as its start, so startSector indexes the mini FAT here.
         uint32_t miniFat = tvstd::LoadLe32(f.data() + 60);
         Set32(f, l.SectorOffset(miniFat) + 4 * l.startSector[0], l.startSector[0]);
       }},
      {"mini stream shorter than the stream", 3000,
       [](Bytes& f, const CfbLayout& l) { Set32(f, l.dirOffset + 120, 64); }},
      {"file cut after the header", 6000, [](Bytes& f, const CfbLayout&) { f.resize(512); }},
  };
  for (const Case& c : cases) {
    CfbLayout layout;
    // Stream 0 is read; stream 1 is a sibling so that the tree has links.
    Bytes file = CompoundBuilder(3)
                     .Add(u"Workbook", Pattern(c.streamSize, 1))
                     .Add(u"Zeta", Pattern(700, 2))
                     .Build(&layout);
    c.damage(file, layout);
    // Starts out non-empty so that the check below proves that a refused read clears it.
    Bytes out = {1};
    EXPECT_EQ(Read(file, &out), CfbResult::kNotCompound) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
}

TEST(CompoundFile, AcceptsACutLastSector) {
  // Some writers leave the last sector short; the missing bytes read as zeros.
  Bytes data = Pattern(5000, 4);
  Bytes file = CompoundBuilder(3).Add(u"Workbook", data).Build();
  // 5000 bytes fill 10 sectors with 120 bytes of padding, and these are the last in the file.
  // Cutting 100 bytes removes padding alone, so the data must still come back whole.
  file.resize(file.size() - 100);
  Bytes out;
  ASSERT_EQ(Read(file, &out), CfbResult::kOk);
  EXPECT_EQ(out, data);
}
