// Pointer position on the headless screen: the three origins, the packing of
// the result and the move that follows it.
#include <gtest/gtest.h>

#include "frame/routines.h"
#include "routine.h"
#include "system/cursor.h"
#include "system/desktop.h"

namespace tvstd {
namespace {

using testing::CallFrame;
using testing::CallOn;

int32_t Pos(TvInstanceRecord* inst, std::initializer_list<int32_t> args) {
  CallFrame f(static_cast<int>(args.size() == 3 ? 2 : args.size()), TV_R_LONG);
  for (int32_t a : args) f.Int(a);
  EXPECT_EQ(CallOn(inst, f, &CURS_bCurseurPos), 1);
  return f.Long();
}

TEST(CursorPosition, OriginsPackingAndMove) {
  TvInstanceRecord inst{};
  DeskCreateParams p;
  p.rect = {100, 50, 300, 250};
  DeskWnd w = DeskCreateWindow(p);
  DeskSetActiveWindow(w);
  ASSERT_TRUE(cursor::SetPos(130, 70));

  EXPECT_EQ(Pos(&inst, {}), (70 << 16) + 130);
  EXPECT_EQ(Pos(&inst, {1}), (20 << 16) + 30);
  EXPECT_EQ(Pos(&inst, {2}), (20 << 16) + 30);  // headless windows have no frame

  // Left of the window: x is negative and borrows from the rotated y.
  ASSERT_TRUE(cursor::SetPos(90, 55));
  EXPECT_EQ(Pos(&inst, {1}), static_cast<int32_t>((5u << 16) + static_cast<uint32_t>(-10)));

  // The move comes after the reading, relative to the chosen origin.
  EXPECT_EQ(Pos(&inst, {1, 1, 2}), static_cast<int32_t>((5u << 16) + static_cast<uint32_t>(-10)));
  DeskPoint at;
  ASSERT_TRUE(cursor::GetPos(&at));
  EXPECT_EQ(at, (DeskPoint{101, 52}));
  Pos(&inst, {0, 5000, 6});
  ASSERT_TRUE(cursor::GetPos(&at));
  EXPECT_EQ(at, (DeskPoint{1023, 6}));  // kept on the screen

  DeskSetActiveWindow(0);
  EXPECT_EQ(Pos(&inst, {1}), -1);
  EXPECT_EQ(Pos(&inst, {2, 0, 0}), -1);
  EXPECT_NE(Pos(&inst, {0}), -1);
  DeskDestroyWindow(w);
}

}  // namespace
}  // namespace tvstd
