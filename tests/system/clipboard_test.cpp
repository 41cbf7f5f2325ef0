// Clipboard text and image routines, run against the system clipboard on
// Windows and the in-process one elsewhere.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/bytes.h"
#include "frame/routines.h"
#include "support/call_frame.h"
#include "system/clipboard.h"
#include "system/clipboard_dib.h"
#include "system/desktop.h"
#include "system/services.h"

namespace tvstd {
namespace {

using testing::CallFrame;

// A device-context argument: the context's slot followed by its owner window.
std::string DcSlot(tv_addr_t dc, tv_addr_t owner) {
  // The slot is two native-size values end to end, copied by memcpy. Callers that have no window
  // to repaint pass 0 as the owner.
  std::string s(2 * sizeof(tv_addr_t), '\0');
  std::memcpy(s.data(), &dc, sizeof dc);
  std::memcpy(s.data() + sizeof dc, &owner, sizeof owner);
  return s;
}

// Overwrites four bytes in place and never grows the string, so `at + 4` must not exceed its size.
void Put32(std::string& s, size_t at, uint32_t v) {
  StoreLe32(reinterpret_cast<uint8_t*>(s.data() + at), v);
}
void Put16(std::string& s, size_t at, uint16_t v) {
  StoreLe16(reinterpret_cast<uint8_t*>(s.data() + at), v);
}

// A packed DIB with an information header: `table` colour entries given as 0xRRGGBB
// and the given bits.
std::string InfoDib(int32_t width, int32_t height, uint16_t bits, uint32_t used,
                    const std::vector<uint32_t>& table, const std::string& pixels) {
  // Starting from zeros leaves the fields not set below at 0, among them the compression field,
  // which then means plain uncompressed rows.
  std::string s(40, '\0');
  Put32(s, 0, 40);
  // The casts keep the two's complement pattern of a signed size, so a negative height would reach
  // the header unchanged.
  Put32(s, 4, static_cast<uint32_t>(width));
  Put32(s, 8, static_cast<uint32_t>(height));
  Put16(s, 12, 1);
  Put16(s, 14, bits);
  // Written as given, not derived from `table`: a case can declare 0 and still supply 256 entries.
  Put32(s, 32, used);
  for (uint32_t rgb : table) {
    // Low byte first gives the blue, green, red, reserved order of the format: 0xFF0000 is stored
    // as 00 00 FF 00.
    s += static_cast<char>(rgb);
    s += static_cast<char>(rgb >> 8);
    s += static_cast<char>(rgb >> 16);
    s += '\0';
  }
  // The pixels are appended as they come, so the caller pads each row to a multiple of 4 bytes.
  return s + pixels;
}

// The clipboard outlives a single test, so each one starts from an empty clipboard and leaves none
// of its data to the next.
class Clipboard : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test runs on leftover contents.
  void SetUp() override { ASSERT_TRUE(clip::Empty()); }
  void TearDown() override { clip::Empty(); }
};

// The same routine reads text or draws an image. With no argument and a string result it reads
// text, and an empty clipboard still counts as a successful call.
TEST_F(Clipboard, EmptyClipboardGivesEmptyText) {
  CallFrame f(0, TV_R_STRING);
  ASSERT_EQ(f.Call(&DIVERS_bPressePapier), 1);
  EXPECT_EQ(f.String(), "");
}

TEST_F(Clipboard, TextComesBackByteForByte) {
  // Bytes above 0x7F, a control byte and a CR LF pair would each expose a conversion on the way in
  // or out.
  const std::string text = "Ligne \xE9t\xE9\r\n\x80\x01 fin";
  CallFrame put(0, TV_R_BOOL);
  put.Str(text);
  ASSERT_EQ(put.Call(&DIVERS_bVersPressePapier), 1);
  EXPECT_EQ(put.Short(), 1);

  CallFrame get(0, TV_R_STRING);
  ASSERT_EQ(get.Call(&DIVERS_bPressePapier), 1);
  EXPECT_EQ(get.String(), text);
}

TEST_F(Clipboard, TextSizeComesFromTheSizeArray) {
  struct Case {
    const char* text;
    uint16_t size;
    const char* expect;
  };
  const Case cases[] = {
      {"abcdef", 3, "abc"},  // fewer bytes than the text holds
      {"abc", 4, "abc"},     // the terminator counted, as the host passes strings
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    CallFrame put(0, TV_R_BOOL);
    // The size travels with the pointer: {"abcdef", 3} must stop at "abc" although no zero
    // follows, and {"abc", 4} must not return its zero as a character.
    put.Bytes(c.text, c.size);
    ASSERT_EQ(put.Call(&DIVERS_bVersPressePapier), 1) << c.text;
    EXPECT_EQ(put.Short(), 1) << c.text;
    CallFrame get(0, TV_R_STRING);
    ASSERT_EQ(get.Call(&DIVERS_bPressePapier), 1) << c.text;
    EXPECT_EQ(get.String(), c.expect) << c.text;
  }
}

// Works on bytes in memory alone, so it needs neither the fixture nor a clipboard.
TEST(ClipboardDib, PaletteSizeAndEntries) {
  struct Case {
    const char* name;
    uint16_t bits;
    uint32_t used;
    size_t tableEntries;
    uint32_t expectCount;
  };
  // A used count of 0 means the full table for 8 bits or fewer (2, 16 or 256 entries) but none at
  // 24 bits. A 24-bit image may still carry a table, which moves its bits to 40 + 4 * 2 = 48.
  const Case cases[] = {
      {"8 bits, used 0", 8, 0, 256, 256}, {"8 bits, used 3", 8, 3, 3, 3},
      {"4 bits", 4, 0, 16, 16},           {"1 bit", 1, 0, 2, 2},
      {"24 bits", 24, 0, 0, 0},           {"24 bits, used 2", 24, 2, 2, 2},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> table(c.tableEntries);
    // Gives the channels different values so that a swap shows: entry 1 is 0x020406, red 2, green
    // 4, blue 6.
    for (size_t i = 0; i < table.size(); ++i) table[i] = 0x010203u * static_cast<uint32_t>(i + 1);
    std::string dib = InfoDib(1, 1, c.bits, c.used, table, std::string(4, '\0'));
    clip::DibLayout l;
    ASSERT_TRUE(clip::ReadDibLayout(reinterpret_cast<const uint8_t*>(dib.data()), dib.size(), &l))
        << c.name;
    EXPECT_EQ(l.colourCount, c.expectCount) << c.name;
    ASSERT_EQ(l.palette.size(), c.expectCount) << c.name;
    EXPECT_EQ(l.bitsOffset, 40 + 4 * c.tableEntries) << c.name;
    // The smallest table that is not empty has two entries, so index 1 exists.
    if (!l.palette.empty()) {
      EXPECT_EQ(l.palette[1], (clip::PaletteEntry{2 * 1, 2 * 2, 2 * 3, 0})) << c.name;
    }
    // One byte short of the header and colour table is refused.
    EXPECT_FALSE(
        clip::ReadDibLayout(reinterpret_cast<const uint8_t*>(dib.data()), l.bitsOffset - 1, &l))
        << c.name;
  }
}

TEST(ClipboardDib, CoreHeaderTakesThreeByteEntries) {
  // 12-byte header, 2 x 1, 1 bit: entries (B, G, R) = red, then blue.
  std::string dib = std::string("\x0C\0\0\0\x02\0\x01\0\x01\0\x01\0", 12) +
                    std::string(
                        "\0\0\xFF"
                        "\xFF\0\0",
                        6) +
                    std::string("\x40\0\0\0", 4);
  clip::DibLayout l;
  ASSERT_TRUE(clip::ReadDibLayout(reinterpret_cast<const uint8_t*>(dib.data()), dib.size(), &l));
  // 12 bytes of header plus two entries of 3 bytes. This header has no used count, so the depth of
  // 1 bit alone gives the two entries.
  EXPECT_EQ(l.bitsOffset, 18u);
  ASSERT_EQ(l.palette.size(), 2u);
  EXPECT_EQ(l.palette[0], (clip::PaletteEntry{0xFF, 0, 0, 0}));
  EXPECT_EQ(l.palette[1], (clip::PaletteEntry{0, 0, 0xFF, 0}));
  std::vector<uint32_t> px;
  // The bits byte 0x40 is 01000000 and is read from the high bit: index 0, then 1. Decoded pixels
  // hold red in the low byte, so red is 0x0000FF and blue 0xFF0000.
  ASSERT_TRUE(clip::DecodeDib(reinterpret_cast<const uint8_t*>(dib.data()), dib.size(), l, &px));
  EXPECT_EQ(px, (std::vector<uint32_t>{0x0000FF, 0xFF0000}));
}

// A destination: a memory context with its own 4 x 4 bitmap.
struct Target {
  // Keeps the bitmap the context came with, because the destructor has to put it back.
  Target() {
    dc = sys::CreateCompatibleDC(0);
    bitmap = sys::CreateCompatibleBitmap(0, 4, 4);
    old = sys::SelectBitmap(dc, bitmap);
  }
  ~Target() {
    // The order matters: a bitmap should not be deleted while it is selected into a context.
    sys::SelectBitmap(dc, old);
    sys::DeleteBitmap(bitmap);
    sys::DeleteDC(dc);
  }
  tv_addr_t dc = 0, bitmap = 0, old = 0;
};

TEST_F(Clipboard, EightBitDibWithoutUsedCountDrawsThroughFullPalette) {
  // 3 x 2, bottom row first in the file: bottom = 0 1 2, top = 255 2 0.
  std::vector<uint32_t> table(256, 0);
  table[1] = 0xFF0000;    // red
  table[2] = 0x00FF00;    // green
  table[255] = 0x0000FF;  // blue, reachable only through a 256-entry palette
  // Explicit lengths keep the zero bytes, which would otherwise end the literals. Each row has
  // three indices and one byte of padding.
  std::string bits = std::string("\x00\x01\x02\x00", 4) + std::string("\xFF\x02\x00\x00", 4);
  std::string dib = InfoDib(3, 2, 8, 0, table, bits);
  ASSERT_TRUE(clip::PutData(clip::kCfDib, dib.data(), dib.size()));

  Target t;
  DeskCreateParams p;
  p.style = kWsOverlappedWindow;  // hidden
  DeskWnd owner = DeskCreateWindow(p);
  ASSERT_NE(owner, 0u);
  CallFrame f(1, TV_R_BOOL);
  f.Bytes(DcSlot(t.dc, owner));
  ASSERT_EQ(f.Call(&DIVERS_bPressePapier), 1);
  EXPECT_EQ(f.Short(), 1);
  // GetPixel answers with red in the low byte, the reverse of the 0xRRGGBB used for `table`.
  auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; };
  // The second row in the file is the top one on screen: 255 2 0 gives blue, green, black. The
  // first row, 0 1 2, lands on y = 1 as black, red, green.
  EXPECT_EQ(sys::GetPixel(t.dc, 0, 0), rgb(0, 0, 255));
  EXPECT_EQ(sys::GetPixel(t.dc, 1, 0), rgb(0, 255, 0));
  EXPECT_EQ(sys::GetPixel(t.dc, 2, 0), rgb(0, 0, 0));
  EXPECT_EQ(sys::GetPixel(t.dc, 0, 1), rgb(0, 0, 0));
  EXPECT_EQ(sys::GetPixel(t.dc, 1, 1), rgb(255, 0, 0));
  EXPECT_EQ(sys::GetPixel(t.dc, 2, 1), rgb(0, 255, 0));
  DeskDestroyWindow(owner);
}

TEST_F(Clipboard, BitmapFormatIsDrawnWithItsSize) {
  tv_addr_t memory = sys::CreateCompatibleDC(0);
  tv_addr_t bitmap = sys::CreateCompatibleBitmap(0, 2, 1);
  tv_addr_t old = sys::SelectBitmap(memory, bitmap);
  sys::SetPixel(memory, 0, 0, 0x0000FF);
  sys::SetPixel(memory, 1, 0, 0xFF0000);
  // Deselected before the hand-over, so that the clipboard receives a bitmap no context still
  // holds.
  sys::SelectBitmap(memory, old);
  sys::DeleteDC(memory);
  // From here the clipboard owns the bitmap, so the test does not delete it.
  ASSERT_TRUE(clip::PutBitmap(bitmap));

  Target t;
  // A marker in the first column past the 2-pixel width, to show that drawing stops at the
  // bitmap's edge.
  sys::SetPixel(t.dc, 2, 0, 0x00FF00);
  CallFrame f(1, TV_R_BOOL);
  f.Bytes(DcSlot(t.dc, 0));
  ASSERT_EQ(f.Call(&DIVERS_bPressePapier), 1);
  EXPECT_EQ(f.Short(), 1);
  EXPECT_EQ(sys::GetPixel(t.dc, 0, 0), 0x0000FFu);
  EXPECT_EQ(sys::GetPixel(t.dc, 1, 0), 0xFF0000u);
  EXPECT_EQ(sys::GetPixel(t.dc, 2, 0), 0x00FF00u);  // outside the bitmap: untouched
}

TEST_F(Clipboard, DibWithMissingBitsIsNotDrawn) {
  // 4 x 4 at 8 bits needs 16 bytes of bits; the block stops after 12.
  std::string dib = InfoDib(4, 4, 8, 2, {0xFF0000, 0x00FF00}, std::string(12, '\x01'));
  // Storing the short block succeeds; its size is only found wanting when it is drawn.
  ASSERT_TRUE(clip::PutData(clip::kCfDib, dib.data(), dib.size()));
  Target t;
  CallFrame f(1, TV_R_BOOL);
  f.Bytes(DcSlot(t.dc, 0));
  ASSERT_EQ(f.Call(&DIVERS_bPressePapier), 1);
  // Call still gives 1 because the routine ran; its own answer, false, is in Short.
  EXPECT_EQ(f.Short(), 0);
  EXPECT_EQ(sys::GetPixel(t.dc, 0, 0), 0u);
}

TEST_F(Clipboard, NoImageDrawsNothing) {
  // Text makes the clipboard non-empty, so the refusal comes from the missing image format and not
  // from an empty clipboard.
  ASSERT_TRUE(clip::PutText("x", 1));
  Target t;
  CallFrame f(1, TV_R_BOOL);
  f.Bytes(DcSlot(t.dc, 0));
  ASSERT_EQ(f.Call(&DIVERS_bPressePapier), 1);
  EXPECT_EQ(f.Short(), 0);
}

}  // namespace
}  // namespace tvstd
