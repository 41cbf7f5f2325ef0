// Window geometry that only frames and parents bring out: the client-area
// origin of the mouse position and a child window rebuilt in place.
#include <gtest/gtest.h>

#include "frame/hooks.h"
#include "frame/routines.h"
#include "support/call_frame.h"
#include "system/desktop.h"
#include "system/services.h"

using namespace tvstd;
using tvstd::testing::CallFrame;
using tvstd::testing::kWideResult;

namespace {

class Geometry : public ::testing::Test {
 protected:
  void SetUp() override { DeskReset(); }
  void TearDown() override { DeskReset(); }
};

// A captioned window with a menu: its client area starts inside the frame,
// below the caption and the menu bar.
TEST_F(Geometry, CursorPositionOfTheClientAreaStartsInsideTheFrame) {
  DeskCreateParams p;
  p.className = "TvstdReviewTest";
  p.style = kWsOverlappedWindow;
  p.rect = {40, 50, 340, 290};
  DeskWnd w = DeskCreateWindow(p);
  ASSERT_NE(w, 0u);
  tv_addr_t bar = sys::CreateMenuBar();
  ASSERT_TRUE(sys::AppendMenuItem(bar, 1, "Item"));
  ASSERT_TRUE(sys::SetWindowMenu(w, bar));
  DeskSetActiveWindow(w);
  ASSERT_EQ(DeskGetActiveWindow(), w);

  TvInstanceRecord inst{};
  CallFrame move(2, TV_R_ANY, kWideResult);
  ASSERT_EQ(move.On(&inst).Int(2).Int(7).Int(9).Call(CURS_bCurseurPos), 1);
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
  EXPECT_EQ(window.Long(), ((pos.y - r.top) << 16) + (pos.x - r.left));
  DeskDestroyWindow(w);
}

// The rectangle is taken in screen coordinates and given back in the
// parent's client coordinates, so a child stays where it was.
TEST_F(Geometry, AspectChangeOfAChildKeepsItInPlace) {
  DeskCreateParams p;
  p.className = "TvstdReviewTest";
  p.style = kWsOverlappedWindow;
  p.rect = {60, 70, 460, 370};
  DeskWnd parent = DeskCreateWindow(p);
  ASSERT_NE(parent, 0u);
  DeskCreateParams c;
  c.className = "TvstdReviewTest";
  c.style = kWsChild | kWsVisible | kWsCaption | kWsSysMenu;
  c.rect = {15, 25, 215, 125};
  c.parent = parent;
  DeskWnd child = DeskCreateWindow(c);
  ASSERT_NE(child, 0u);
  DeskRect before, after;
  ASSERT_TRUE(DeskGetWindowRect(child, &before));
  for (int add : {0, 1}) {
    SCOPED_TRACE(add);
    CallFrame f(1, TV_R_ANY, kWideResult);
    ASSERT_EQ(f.Handle(child).Int(40).Int(add).Call(API_bChangeTypeFen), 1);
    EXPECT_EQ(f.Short(), 1);
    ASSERT_TRUE(DeskGetWindowRect(child, &after));
    EXPECT_EQ(after, before);
  }
  DeskDestroyWindow(parent);
}

}  // namespace
