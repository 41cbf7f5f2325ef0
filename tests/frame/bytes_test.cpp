// Little-endian fields: loads and stores at every width, the bounded reader at
// and past its end, and the appending writer read back by the reader.
#include "frame/bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace tvstd;

namespace {

TEST(Bytes, LoadsAndStoresAreLittleEndianAtAnyAlignment) {
  // Odd offsets: the fields need no alignment.
  const uint8_t b[] = {0xEE, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xF8};
  EXPECT_EQ(LoadLe16(b + 1), 0x0201u);
  EXPECT_EQ(LoadLe32(b + 1), 0x04030201u);
  EXPECT_EQ(LoadLe64(b + 1), 0xF807060504030201ull);
  EXPECT_EQ(LoadBe32(b + 1), 0x01020304u);
  // The top bit of each byte survives (no sign extension on the way in).
  const uint8_t high[] = {0xFF, 0xFE, 0xFD, 0xFC};
  EXPECT_EQ(LoadLe16(high), 0xFEFFu);
  EXPECT_EQ(LoadLe32(high), 0xFCFDFEFFu);

  uint8_t out[9] = {};
  StoreLe16(out + 1, 0xBEEF);
  EXPECT_EQ(out[1], 0xEF);
  EXPECT_EQ(out[2], 0xBE);
  StoreLe32(out + 1, 0x89ABCDEFu);
  EXPECT_EQ(LoadLe32(out + 1), 0x89ABCDEFu);
  StoreLe64(out + 1, 0x0123456789ABCDEFull);
  EXPECT_EQ(LoadLe64(out + 1), 0x0123456789ABCDEFull);
  EXPECT_EQ(out[0], 0);  // nothing before the field was touched
}

TEST(ByteReader, ReadsFieldsInOrderAndStopsAtTheEnd) {
  const uint8_t b[] = {0x7F, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 'a', 'b', 'c'};
  ByteReader r(b, sizeof b);
  uint8_t u8 = 0;
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  const uint8_t* at = nullptr;
  ASSERT_TRUE(r.U8(&u8));
  ASSERT_TRUE(r.Le16(&u16));
  ASSERT_TRUE(r.Le32(&u32));
  EXPECT_EQ(u8, 0x7F);
  EXPECT_EQ(u16, 0x1234u);
  EXPECT_EQ(u32, 0x12345678u);
  EXPECT_EQ(r.Position(), 7u);
  EXPECT_EQ(r.Remaining(), 3u);
  ASSERT_TRUE(r.Bytes(3, &at));
  EXPECT_EQ(at, b + 7);  // in place, not a copy
  EXPECT_EQ(r.Remaining(), 0u);
  // At the end every field answers false, including an empty one past it.
  EXPECT_FALSE(r.U8(&u8));
  EXPECT_TRUE(r.Skip(0));
  EXPECT_FALSE(r.Skip(1));
}

TEST(ByteReader, AShortFieldFailsWithoutMovingOrWriting) {
  const uint8_t b[] = {1, 2, 3, 4, 5, 6, 7};
  struct Case {
    const char* what;
    size_t start;  // bytes skipped first
    bool (*read)(ByteReader&);
  };
  const Case cases[] = {
      {"16 bits with 1 left", 6,
       [](ByteReader& r) {
         uint16_t v = 0xAAAA;
         return r.Le16(&v) || v != 0xAAAA;
       }},
      {"32 bits with 3 left", 4,
       [](ByteReader& r) {
         uint32_t v = 0xAAAA;
         return r.Le32(&v) || v != 0xAAAA;
       }},
      {"64 bits with 7 left", 0,
       [](ByteReader& r) {
         uint64_t v = 0xAAAA;
         return r.Le64(&v) || v != 0xAAAA;
       }},
      {"bytes beyond the end", 2,
       [](ByteReader& r) {
         const uint8_t* p = nullptr;
         return r.Bytes(6, &p) || p;
       }},
      {"a skip beyond the end", 5, [](ByteReader& r) { return r.Skip(3); }},
      {"a length near the size limit", 1, [](ByteReader& r) { return r.Skip(SIZE_MAX); }},
  };
  for (const Case& c : cases) {
    ByteReader r(b, sizeof b);
    ASSERT_TRUE(r.Skip(c.start)) << c.what;
    EXPECT_FALSE(c.read(r)) << c.what;
    EXPECT_EQ(r.Position(), c.start) << c.what;
    // What is left can still be read.
    EXPECT_TRUE(r.Skip(r.Remaining())) << c.what;
  }
}

TEST(ByteReader, ACopyReadsAheadOnItsOwn) {
  const uint8_t b[] = {4, 0, 0, 0};
  ByteReader r(b, sizeof b);
  ByteReader ahead = r;
  uint32_t size = 0;
  ASSERT_TRUE(ahead.Le32(&size));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(r.Position(), 0u);
}

TEST(ByteReader, NoDataIsAnEmptyInput) {
  ByteReader r(nullptr, 16);
  uint8_t v = 0;
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_FALSE(r.U8(&v));
}

TEST(ByteWriter, AppendsWhatTheReaderReadsBack) {
  std::vector<uint8_t> v = {0xEE};
  ByteWriter w(v);
  w.U8(0x80);
  w.Le16(0xBEEF);
  w.Le32(0x89ABCDEFu);
  w.Le64(0x0123456789ABCDEFull);
  w.Bytes("xy", 2);
  ASSERT_EQ(v.size(), 1u + 1 + 2 + 4 + 8 + 2);
  EXPECT_EQ(v[2], 0xEF);  // low byte first

  ByteReader r(v.data(), v.size());
  uint8_t first = 0, u8 = 0;
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  uint64_t u64 = 0;
  const uint8_t* text = nullptr;
  ASSERT_TRUE(r.U8(&first) && r.U8(&u8) && r.Le16(&u16) && r.Le32(&u32) && r.Le64(&u64) &&
              r.Bytes(2, &text));
  EXPECT_EQ(first, 0xEE);  // what was there stays in front
  EXPECT_EQ(u8, 0x80);
  EXPECT_EQ(u16, 0xBEEFu);
  EXPECT_EQ(u32, 0x89ABCDEFu);
  EXPECT_EQ(u64, 0x0123456789ABCDEFull);
  EXPECT_EQ(text[0], 'x');
  EXPECT_EQ(text[1], 'y');
  EXPECT_EQ(r.Remaining(), 0u);
}

}  // namespace
