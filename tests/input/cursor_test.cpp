// Cursor routines: loading system cursors and cursor files, a window's own
// cursor through subclassing, unloading and the release of an instance.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/exports.h"
#include "frame/hooks.h"
#include "frame/routines.h"
#include "routine.h"
#include "system/cursor.h"
#include "system/cursor_lists.h"
#include "system/desktop.h"

namespace tvstd {
namespace {

using testing::CallFrame;
using testing::CallOn;
using testing::Slot;
namespace fs = std::filesystem;

// Messages seen by the recording procedure, window by window.
std::vector<uint32_t> g_seen;
// Serves as the former procedure that subclassing must keep reachable. The reply 77 to kWmUser
// lets a test see that the answer itself came back through the chain, not just that the message
// arrived.
TvLResult TVSTD_CALL Recorder(tv_addr_t window, uint32_t message, TvWParam w, TvLParam l) {
  g_seen.push_back(message);
  if (message == kWmUser) return 77;
  return DeskDefWindowProc(window, message, w, l);
}

// A cursor file of `size` bytes: hot spot, and XOR / AND masks whose file row
// r holds the byte r (XOR) and 0x80 + r (AND).
std::string CursorFile(size_t size, uint16_t hotX, uint16_t hotY) {
  std::string s(size, '\0');
  // Sizes below 326 come back as zeros, because the writes below reach offset 325. A size of 327
  // gets valid contents and one spare zero at the end.
  if (size < 326) return s;
  s[10] = static_cast<char>(hotX);
  s[11] = static_cast<char>(hotX >> 8);
  s[12] = static_cast<char>(hotY);
  s[13] = static_cast<char>(hotY >> 8);
  for (int row = 0; row < 32; ++row)
    for (int b = 0; b < 4; ++b) {
      // The XOR mask fills offsets 70 to 197 and the AND mask 198 to 325. The last byte written is
      // 70 + 128 + 31 * 4 + 3 = 325.
      s[70 + row * 4 + b] = static_cast<char>(row);
      s[70 + 128 + row * 4 + b] = static_cast<char>(0x80 + row);
    }
  return s;
}

class Cursors : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CursorModuleCreate(&inst_));
    dir_ = fs::temp_directory_path() /
           ("tvstd_cursor_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir_);
    DeskCreateParams p;
    p.proc = &Recorder;
    window_ = DeskCreateWindow(p);
    ASSERT_NE(window_, 0u);
    // Cleared after the window is made, so that messages from its creation do not count in a test.
    g_seen.clear();
  }
  void TearDown() override {
    // The release comes while the window still exists, so that it can give back the former
    // procedure. A test may already have destroyed the window, hence the check that follows.
    CursorModuleRelease(&inst_);
    if (DeskIsWindow(window_)) DeskDestroyWindow(window_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    FILE* f = std::fopen(p.string().c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return p.string();
  }
  int32_t LoadNumber(int n) {
    CallFrame f(0, TV_R_LONG);
    f.Int(n);
    EXPECT_EQ(CallOn(&inst_, f, &CURS_bCurseurCharge), 1);
    return f.Long();
  }
  // Overload 1 of the same routine takes a path where overload 0 takes a number. A result of 0
  // means that nothing was loaded.
  int32_t LoadFile(const std::string& path) {
    CallFrame f(1, TV_R_LONG);
    f.Str(path);
    EXPECT_EQ(CallOn(&inst_, f, &CURS_bCurseurCharge), 1);
    return f.Long();
  }
  // Answers the cursor the window had before, or 0 when the change is refused. The handle travels
  // as the bytes of its slot.
  int32_t Modify(int32_t cursor, DeskWnd window) {
    CallFrame f(1, TV_R_LONG);
    f.Int(cursor).Bytes(Slot(window));
    EXPECT_EQ(CallOn(&inst_, f, &CURS_bCurseurChange), 1);
    return f.Long();
  }
  int16_t Unload(int32_t cursor) {
    CallFrame f(0, TV_R_BOOL);
    f.Int(cursor);
    EXPECT_EQ(CallOn(&inst_, f, &CURS_bCurseurLibere), 1);
    return f.Short();
  }
  int32_t InUse(DeskWnd window) {
    CallFrame f(1, TV_R_LONG);
    f.Bytes(Slot(window));
    EXPECT_EQ(CallOn(&inst_, f, &CURS_bCurseurIdentifiant), 1);
    return f.Long();
  }
  // The step through uint32_t keeps a negative value from being sign-extended when tv_addr_t is
  // wider than 32 bits.
  tv_addr_t H(int32_t c) { return static_cast<tv_addr_t>(static_cast<uint32_t>(c)); }

  TvInstanceRecord inst_{};
  fs::path dir_;
  DeskWnd window_ = 0;
};

TEST_F(Cursors, SystemCursorsByNumber) {
  for (int n = 0; n <= 10; ++n) EXPECT_NE(LoadNumber(n), 0) << n;
  // Numbers 0 and 3 name the same cursor; the accepted range ends at 10.
  EXPECT_EQ(LoadNumber(0), LoadNumber(3));
  EXPECT_NE(LoadNumber(0), LoadNumber(1));
  EXPECT_EQ(LoadNumber(11), 0);
  EXPECT_EQ(LoadNumber(-1), 0);
}

TEST_F(Cursors, FileMustBeExactly326Bytes) {
  EXPECT_EQ(LoadFile(Write("short.cur", CursorFile(325, 1, 1))), 0);
  EXPECT_EQ(LoadFile(Write("long.cur", CursorFile(327, 1, 1))), 0);
  EXPECT_EQ(LoadFile((dir_ / "missing.cur").string()), 0);
  EXPECT_NE(LoadFile(Write("ok.cur", CursorFile(326, 1, 1))), 0);
}

TEST_F(Cursors, FileHotSpotAndMasks) {
  // A hot spot must lie inside the 32 by 32 image: 40 is out of range and becomes 16, while 31 is
  // the largest value kept.
  int32_t c = LoadFile(Write("spot.cur", CursorFile(326, 40, 31)));
  ASSERT_NE(c, 0);
  cursor::Shape shape;
  ASSERT_TRUE(cursor::Describe(H(c), &shape));
  EXPECT_EQ(shape.hotX, 16);  // above 31
  EXPECT_EQ(shape.hotY, 31);
  // Rows come out top-down: the file's last row first.
  EXPECT_EQ(shape.xorMask[0], 31);
  EXPECT_EQ(shape.xorMask[127], 0);
  EXPECT_EQ(shape.andMask[0], 0x80 + 31);
  // A row takes 4 bytes, so offset 4 * 30 starts output row 30, which is file row 31 - 30 = 1.
  EXPECT_EQ(shape.andMask[4 * 30], 0x80 + 1);
}

TEST_F(Cursors, ModifyNeedsALoadedCursor) {
  int32_t file = LoadFile(Write("a.cur", CursorFile(326, 1, 1)));
  // Unloading first gives a handle that was once valid. A refused change must leave both the
  // window's procedure and its property as they were.
  ASSERT_TRUE(Unload(file));
  EXPECT_EQ(Modify(file, window_), 0);
  EXPECT_EQ(Modify(0, window_), 0);
  EXPECT_EQ(DeskGetWindowProc(window_), &Recorder);
  EXPECT_EQ(DeskGetProp(window_, cursor::kInfoProperty), 0u);
}

TEST_F(Cursors, ModifyTwiceKeepsOneRecord) {
  int32_t first = LoadNumber(1);
  int32_t second = LoadNumber(2);
  // Read before the first change, because a window without a record answers with the current
  // cursor. The second change then answers with the first cursor.
  const int32_t current = static_cast<int32_t>(cursor::Current());
  EXPECT_EQ(Modify(first, window_), current);
  EXPECT_EQ(Modify(second, window_), first);
  EXPECT_EQ(cursor::SubclassedCount(&inst_), 1);
  EXPECT_EQ(DeskGetWindowProc(window_), &lWndProc);
  EXPECT_NE(DeskGetProp(window_, cursor::kInfoProperty), 0u);
  EXPECT_EQ(InUse(window_), second);

  // The set-cursor message is answered with the window's cursor; others reach
  // the former procedure.
  EXPECT_EQ(DeskSendMessage(window_, kWmSetCursor, window_, kHtClient), 0);
  EXPECT_EQ(static_cast<int32_t>(cursor::Current()), second);
  EXPECT_EQ(DeskSendMessage(window_, kWmUser, 0, 0), 77);
  // Only kWmUser was recorded, so the set-cursor message was answered by lWndProc and not passed
  // on.
  EXPECT_EQ(g_seen, (std::vector<uint32_t>{kWmUser}));
}

TEST_F(Cursors, ModifyWithoutWindowSetsTheCurrentCursor) {
  int32_t cross = LoadNumber(1);
  CallFrame f(0, TV_R_LONG);
  f.Int(cross);
  ASSERT_EQ(CallOn(&inst_, f, &CURS_bCurseurChange), 1);
  // Without a window the answer is a plain 1, not the former cursor.
  EXPECT_EQ(f.Long(), 1);
  CallFrame g(0, TV_R_LONG);
  ASSERT_EQ(CallOn(&inst_, g, &CURS_bCurseurIdentifiant), 1);
  EXPECT_EQ(g.Long(), cross);
  EXPECT_EQ(InUse(window_), cross);  // no record of its own
}

TEST_F(Cursors, UnloadUndoesTheSubclassing) {
  int32_t c = LoadFile(Write("u.cur", CursorFile(326, 2, 2)));
  ASSERT_NE(Modify(c, window_), 0);
  EXPECT_EQ(Unload(0), 0);
  // A handle that was not loaded is refused, and the cursor in use stays loaded for the next line.
  EXPECT_EQ(Unload(c + 12345), 0);
  EXPECT_EQ(Unload(c), 1);
  EXPECT_EQ(DeskGetWindowProc(window_), &Recorder);
  EXPECT_EQ(DeskGetProp(window_, cursor::kInfoProperty), 0u);
  EXPECT_EQ(cursor::SubclassedCount(&inst_), 0);
  EXPECT_EQ(Unload(c), 0);  // already gone
}

TEST_F(Cursors, DestroyedWindowRestoresItselfAndIsLeftAlone) {
  int32_t c = LoadNumber(2);
  ASSERT_NE(Modify(c, window_), 0);
  // The window goes while still subclassed. The later unload must still succeed and find no record
  // left for a window that no longer exists.
  ASSERT_TRUE(DeskDestroyWindow(window_));
  EXPECT_EQ(g_seen.front(), kWmDestroy);  // passed on to the former procedure
  EXPECT_EQ(Unload(c), 1);
  EXPECT_EQ(cursor::SubclassedCount(&inst_), 0);
}

// Two windows, one with a system cursor and one with a cursor from a file, show that the release
// walks all the records and clears both list fields of the instance.
TEST_F(Cursors, ReleaseUndoesEverySubclassing) {
  DeskCreateParams p;
  p.proc = &Recorder;
  DeskWnd other = DeskCreateWindow(p);
  ASSERT_NE(Modify(LoadNumber(1), window_), 0);
  ASSERT_NE(Modify(LoadFile(Write("r.cur", CursorFile(326, 0, 0))), other), 0);
  CursorModuleRelease(&inst_);
  EXPECT_EQ(DeskGetWindowProc(window_), &Recorder);
  EXPECT_EQ(DeskGetWindowProc(other), &Recorder);
  EXPECT_EQ(DeskGetProp(other, cursor::kInfoProperty), 0u);
  EXPECT_EQ(inst_.cursorList, 0u);
  EXPECT_EQ(inst_.cursorBlocks, 0u);
  DeskDestroyWindow(other);
  ASSERT_TRUE(CursorModuleCreate(&inst_));  // for TearDown
}

TEST_F(Cursors, PositionModes) {
  // The origins run from 0 to 2, so these are the nearest values outside on either side.
  for (int mode : {3, -1}) {
    CallFrame f(1, TV_R_LONG);
    f.Int(mode);
    ASSERT_EQ(CallOn(&inst_, f, &CURS_bCurseurPos), 1);
    EXPECT_EQ(f.Long(), -1) << mode;
  }
  CallFrame f(0, TV_R_LONG);
  ASSERT_EQ(CallOn(&inst_, f, &CURS_bCurseurPos), 1);
  DeskPoint p;
  ASSERT_TRUE(cursor::GetPos(&p));
  // x is added, not or-ed, so a negative x borrows from the upper half: y = 5 and x = -10 give 5 *
  // 65536 - 10 = 327670.
  EXPECT_EQ(f.Long(), static_cast<int32_t>((static_cast<uint32_t>(p.y) << 16) + p.x));
}

}  // namespace
}  // namespace tvstd
