// Mouse cursors: loading, windows given their own cursor through subclassing,
// unloading and release, and the mouse position; on both desktops.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/exports.h"
#include "frame/hooks.h"
#include "frame/routines.h"
#include "support/call_frame.h"
#include "system/cursors.h"
#include "system/desktop.h"
#include "system/services.h"

using namespace tvstd;
using tvstd::testing::CallFrame;
using tvstd::testing::kWideResult;

namespace {

// A cursor file as the resource editor writes one: 22 bytes of header and
// directory, a 40-byte bitmap header, two palette entries, then the XOR and
// AND masks, each bottom-up.
std::string CursorFile(int hotX, int hotY, size_t size = cursors::kCursorFileSize) {
  // The string starts as zeros, so header fields not set below read as 0. The default size is a
  // whole file; the tests pass one byte more or less to get files that must be refused.
  std::string b(size, '\0');
  b[2] = 2;  // cursor resource
  b[4] = 1;  // one image
  b[6] = 32;
  b[7] = 32;
  b[10] = static_cast<char>(hotX);
  b[12] = static_cast<char>(hotY);
  b[18] = 22;
  // The masks need 22 + 40 + 8 + 128 + 128 = 326 bytes. A shorter string gets none, so the loop
  // stays within it.
  for (int row = 0; row < 32 && size >= 326; ++row) {
    for (int i = 0; i < 4; ++i) {
      // All four bytes of a row hold the row's number, which shows where each file row ends up.
      // The AND rows also carry 0x80, so the two masks cannot be mistaken for each other.
      b[70 + row * 4 + i] = static_cast<char>(row);               // XOR, file row order
      b[70 + 128 + row * 4 + i] = static_cast<char>(0x80 | row);  // AND
    }
  }
  return b;
}

TEST(CursorFile, MasksAreTurnedTopDownAndFarHotSpotsCentred) {
  cursors::CursorFileImage image;
  // The picture has 32 rows, so a hot spot at y = 40 lies outside it and becomes 16, while x = 5
  // is kept.
  ASSERT_TRUE(cursors::ParseCursorFile(CursorFile(5, 40), &image));
  EXPECT_EQ(image.hotX, 5);
  EXPECT_EQ(image.hotY, 16);
  EXPECT_EQ(image.xorMask[0], 31);   // the file's last row comes first
  EXPECT_EQ(image.xorMask[127], 0);  // and its first row last
  EXPECT_EQ(image.andMask[0], 0x80 | 31);
  // Byte 4 * 30 starts row 30 counted from the top, which is file row 31 - 30 = 1, hence 0x81.
  EXPECT_EQ(image.andMask[4 * 30], 0x80 | 1);
  // The edge of the range: 31 is the last position kept, 32 the first one replaced by 16.
  ASSERT_TRUE(cursors::ParseCursorFile(CursorFile(31, 32), &image));
  EXPECT_EQ(image.hotX, 31);
  EXPECT_EQ(image.hotY, 16);
  // The size has to match exactly, so one byte too many fails just as one too few does.
  EXPECT_FALSE(cursors::ParseCursorFile(CursorFile(1, 1, 327), &image));
  EXPECT_FALSE(cursors::ParseCursorFile(CursorFile(1, 1, 325), &image));
}

TEST(CursorFile, StandardNumbers) {
  // Numbers 0 and 3 both mean the arrow. A number with no cursor, on either side of the range,
  // gives 0.
  EXPECT_EQ(cursors::StandardCursorId(0), sys::kIdcArrow);
  EXPECT_EQ(cursors::StandardCursorId(3), sys::kIdcArrow);
  EXPECT_EQ(cursors::StandardCursorId(2), sys::kIdcIBeam);
  EXPECT_EQ(cursors::StandardCursorId(10), sys::kIdcWait);
  EXPECT_EQ(cursors::StandardCursorId(11), 0);
  EXPECT_EQ(cursors::StandardCursorId(-1), 0);
}

// Global because a window procedure has no way to reach the fixture. SetUp empties it.
std::vector<uint32_t> g_messages;

// The procedure the windows have before any subclassing. It records just the three messages the
// tests ask about, and its answer of 77 to kWmUser shows that a result comes back through the
// subclass procedure.
TvLResult TVSTD_CALL Original(tv_addr_t w, uint32_t m, TvWParam wp, TvLParam lp) {
  if (m == kWmSetCursor || m == kWmDestroy || m == kWmUser) g_messages.push_back(m);
  if (m == kWmUser) return 77;
  return DeskDefWindowProc(w, m, wp, lp);
}

class Cursors : public ::testing::Test {
 protected:
  void SetUp() override {
    DeskReset();
    g_messages.clear();
    inst_ = TvInstanceRecord{};
    ASSERT_TRUE(CursorModuleCreate(&inst_));
    dir_ = std::filesystem::temp_directory_path() / "tvstd-cursors";
    std::filesystem::create_directories(dir_);
  }
  // The release comes before the desktop is reset because it puts back the procedures of windows
  // that still exist. The error_code overload keeps a failed clean-up from throwing.
  void TearDown() override {
    CursorModuleRelease(&inst_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    DeskReset();
  }

  // The default rectangle lies far off screen. The position test passes its own, as it needs known
  // coordinates.
  DeskWnd Make(DeskRect rect = {-3000, -3000, -2900, -2950}) {
    DeskCreateParams p;
    p.className = "TvstdCursorTest";
    p.style = kWsPopup;
    p.rect = rect;
    p.proc = Original;
    return DeskCreateWindow(p);
  }
  // Binary mode matters: mask row 10 is made of 0x0A bytes, which a text stream may expand to two
  // bytes each, changing the file's size. The temporary stream closes at the end of the statement,
  // so the file is complete when the path is returned.
  std::string Write(const std::string& name, const std::string& bytes) {
    auto path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The returned 1 only says that the call went through; the cursor is in the frame's result, 0
  // when nothing was loaded. Going through uint32_t keeps a handle with its top bit set from
  // widening as a negative number.
  tv_addr_t Load(int number) {
    CallFrame f(0, TV_R_ANY, kWideResult);
    EXPECT_EQ(f.On(&inst_).Int(number).Call(CURS_bCurseurCharge), 1);
    return static_cast<uint32_t>(f.Long());
  }
  tv_addr_t LoadFile(const std::string& path) {
    CallFrame f(1, TV_R_ANY, kWideResult);
    EXPECT_EQ(f.On(&inst_).Str(path).Call(CURS_bCurseurCharge), 1);
    return static_cast<uint32_t>(f.Long());
  }
  // Answers the cursor that was in force before: the window's own if it had been given one,
  // otherwise the current cursor. The answer is 0 when the cursor is refused.
  tv_addr_t Give(tv_addr_t cursor, DeskWnd w) {
    CallFrame f(1, TV_R_ANY, kWideResult);
    EXPECT_EQ(f.On(&inst_).Int(static_cast<int64_t>(cursor)).Handle(w).Call(CURS_bCurseurChange),
              1);
    return static_cast<uint32_t>(f.Long());
  }
  // With no window the shorter form of the call is used, which asks for the current cursor.
  tv_addr_t InUse(DeskWnd w) {
    CallFrame f(w ? 1 : 0, TV_R_ANY, kWideResult);
    f.On(&inst_);
    if (w) f.Handle(w);
    EXPECT_EQ(f.Call(CURS_bCurseurIdentifiant), 1);
    return static_cast<uint32_t>(f.Long());
  }
  // Two results are kept apart: Call says that the routine ran, Short whether the cursor was in
  // fact unloaded.
  bool Unload(tv_addr_t cursor) {
    CallFrame f(0, TV_R_ANY, kWideResult);
    EXPECT_EQ(f.On(&inst_).Int(static_cast<int64_t>(cursor)).Call(CURS_bCurseurLibere), 1);
    return f.Short() == 1;
  }

  TvInstanceRecord inst_;
  std::filesystem::path dir_;
};

TEST_F(Cursors, StandardAndFileCursorsLoadAndBadOnesDoNot) {
  EXPECT_NE(Load(0), 0u);
  EXPECT_NE(Load(10), 0u);
  EXPECT_EQ(Load(11), 0u);
  EXPECT_NE(LoadFile(Write("ok.cur", CursorFile(3, 4))), 0u);
  // A file of the wrong size and a missing file both give 0, while the call itself still returns
  // 1, as LoadFile checks.
  EXPECT_EQ(LoadFile(Write("long.cur", CursorFile(3, 4, 327))), 0u);
  EXPECT_EQ(LoadFile((dir_ / "missing.cur").string()), 0u);
}

TEST_F(Cursors, AWindowShowsItsCursorOnSetCursorAndPassesTheRestOn) {
  DeskWnd w = Make();
  tv_addr_t arrow = Load(0);
  tv_addr_t wait = Load(10);
  sys::SetCursor(arrow);
  EXPECT_EQ(Give(wait, w), arrow);  // no record yet: the current cursor
  EXPECT_EQ(DeskGetWindowProc(w), lWndProc);
  EXPECT_EQ(InUse(w), wait);
  // Giving the window a cursor leaves the current one alone. It changes only when kWmSetCursor
  // arrives, below.
  EXPECT_EQ(InUse(0), arrow);

  EXPECT_EQ(DeskSendMessage(w, kWmSetCursor, w, kHtClient), 0);
  EXPECT_EQ(sys::GetCursor(), wait);
  EXPECT_EQ(DeskSendMessage(w, kWmUser, 0, 0), 77);
  EXPECT_EQ(g_messages, std::vector<uint32_t>{kWmUser});  // set-cursor was not passed on
}

TEST_F(Cursors, ACursorNotLoadedHereLeavesTheWindowAlone) {
  DeskWnd w = Make();
  // Loaded straight from the system and not through the module, so the module has no entry for it.
  tv_addr_t foreign = sys::LoadSystemCursor(sys::kIdcCross);
  EXPECT_EQ(Give(foreign, w), 0u);
  EXPECT_EQ(DeskGetWindowProc(w), Original);
  EXPECT_EQ(DeskGetProp(w, cursors::kInfoProperty), 0u);
  EXPECT_FALSE(Unload(foreign));
  EXPECT_FALSE(Unload(0));
  // Without a window any cursor becomes the current one.
  CallFrame f(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(f.On(&inst_).Int(static_cast<int64_t>(foreign)).Call(CURS_bCurseurChange), 1);
  // In this form the result is 1 for success, not the previous cursor.
  EXPECT_EQ(f.Long(), 1);
  EXPECT_EQ(sys::GetCursor(), foreign);
}

TEST_F(Cursors, ChangingTwiceReturnsTheFirstAndKeepsOneRecord) {
  DeskWnd w = Make();
  tv_addr_t first = LoadFile(Write("a.cur", CursorFile(1, 1)));
  tv_addr_t second = LoadFile(Write("b.cur", CursorFile(2, 2)));
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  Give(first, w);
  EXPECT_EQ(Give(second, w), first);
  EXPECT_EQ(InUse(w), second);
  // Unloading the cursor in use undoes the one subclassing entirely.
  EXPECT_TRUE(Unload(second));
  // Back to Original in one step. Had the second change subclassed the window again, lWndProc
  // would have been saved as the procedure to put back.
  EXPECT_EQ(DeskGetWindowProc(w), Original);
  EXPECT_EQ(DeskGetProp(w, cursors::kInfoProperty), 0u);
  EXPECT_FALSE(Unload(second));
  // The first cursor stayed loaded after it was replaced in the window, so it can still be
  // unloaded, once.
  EXPECT_TRUE(Unload(first));
}

TEST_F(Cursors, DestroyRestoresTheWindowAndReleaseUndoesTheRest) {
  DeskWnd gone = Make();
  DeskWnd kept = Make();
  tv_addr_t wait = Load(10);
  Give(wait, gone);
  Give(wait, kept);
  DeskDestroyWindow(gone);
  EXPECT_EQ(g_messages, std::vector<uint32_t>{kWmDestroy});  // passed on to the original

  // One window is already destroyed and the other still shows the cursor. The release has to cope
  // with both and leave the instance with neither list nor blocks.
  CursorModuleRelease(&inst_);
  EXPECT_EQ(DeskGetWindowProc(kept), Original);
  EXPECT_EQ(DeskGetProp(kept, cursors::kInfoProperty), 0u);
  EXPECT_EQ(tv_addr_t{inst_.cursorList}, 0u);
  EXPECT_EQ(tv_addr_t{inst_.cursorBlocks}, 0u);
  ASSERT_TRUE(CursorModuleCreate(&inst_));  // for TearDown
}

TEST_F(Cursors, PositionPacksYAboveXAndMovesFromTheChosenOrigin) {
  CallFrame bad(1, TV_R_ANY, kWideResult);
  // 3 is not an origin, so the position is -1 although the call returns 1.
  ASSERT_EQ(bad.On(&inst_).Int(3).Call(CURS_bCurseurPos), 1);
  EXPECT_EQ(bad.Long(), -1);
  CallFrame noActive(1, TV_R_ANY, kWideResult);
  // Origin 1 measures from the active window; without one there is nothing to measure from and the
  // answer is again -1.
  DeskSetActiveWindow(0);
  ASSERT_EQ(noActive.On(&inst_).Int(1).Call(CURS_bCurseurPos), 1);
  EXPECT_EQ(noActive.Long(), -1);

  DeskWnd w = Make({100, 120, 300, 220});
  DeskSetActiveWindow(w);
  ASSERT_EQ(DeskGetActiveWindow(), w);
  CallFrame move(2, TV_R_ANY, kWideResult);
  // The window's corner is at (100, 120), so the mouse goes to (105, 126).
  ASSERT_EQ(move.On(&inst_).Int(1).Int(5).Int(6).Call(CURS_bCurseurPos), 1);
  CallFrame screen(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(screen.On(&inst_).Call(CURS_bCurseurPos), 1);
  // y fills the upper 16 bits and x the lower ones. Measured from the window again, the same point
  // is (126 - 120, 105 - 100), that is y = 6 and x = 5.
  EXPECT_EQ(screen.Long(), (126 << 16) + 105);
  CallFrame relative(1, TV_R_ANY, kWideResult);
  ASSERT_EQ(relative.On(&inst_).Int(1).Call(CURS_bCurseurPos), 1);
  EXPECT_EQ(relative.Long(), (6 << 16) + 5);
  CallFrame client(1, TV_R_ANY,
                   kWideResult);  // a pop-up without frame: its client corner is its corner
  ASSERT_EQ(client.On(&inst_).Int(2).Call(CURS_bCurseurPos), 1);
  EXPECT_EQ(client.Long(), (6 << 16) + 5);
}

// A captioned window with a menu: its client area starts inside the frame,
// below the caption and the menu bar.
TEST_F(Cursors, PositionOfTheClientAreaStartsInsideTheFrame) {
  DeskCreateParams p;
  p.className = "TvstdCursorTest";
  p.style = kWsOverlappedWindow;
  p.rect = {40, 50, 340, 290};
  DeskWnd w = DeskCreateWindow(p);
  ASSERT_NE(w, 0u);
  tv_addr_t bar = sys::CreateMenuBar();
  ASSERT_TRUE(sys::AppendMenuItem(bar, 1, "Item"));
  // The menu has to be in place before the mouse is moved, since the bar pushes the client area
  // down.
  ASSERT_TRUE(sys::SetWindowMenu(w, bar));
  DeskSetActiveWindow(w);
  ASSERT_EQ(DeskGetActiveWindow(), w);

  // A zeroed record that never went through CursorModuleCreate is enough here: the position calls
  // do not need the cursor lists.
  TvInstanceRecord inst{};
  CallFrame move(2, TV_R_ANY, kWideResult);
  ASSERT_EQ(move.On(&inst).Int(2).Int(7).Int(9).Call(CURS_bCurseurPos), 1);
  // The expected point is worked out from the real client corner, because the sizes of frame,
  // caption and menu bar depend on the desktop.
  DeskPoint corner{0, 0};
  ASSERT_TRUE(DeskClientToScreen(w, &corner));
  DeskPoint pos;
  ASSERT_TRUE(sys::GetCursorPos(&pos));
  EXPECT_EQ(pos, (DeskPoint{corner.x + 7, corner.y + 9}));

  CallFrame client(1, TV_R_ANY, kWideResult), window(1, TV_R_ANY, kWideResult);
  ASSERT_EQ(client.On(&inst).Int(2).Call(CURS_bCurseurPos), 1);
  EXPECT_EQ(client.Long(), (9 << 16) + 7);
  DeskRect r;
  ASSERT_TRUE(DeskGetWindowRect(w, &r));
  ASSERT_EQ(window.On(&inst).Int(1).Call(CURS_bCurseurPos), 1);
  // Origin 1 counts from the outer corner, so frame, caption and menu bar are included in the
  // distance.
  EXPECT_EQ(window.Long(), ((pos.y - r.top) << 16) + (pos.x - r.left));
  DeskDestroyWindow(w);
}

}  // namespace
