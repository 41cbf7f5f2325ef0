// The in-process clipboard: drawing lets the owner window repaint, and the
// clipboard owns the bitmap handed to it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/routines.h"
#include "support/call_frame.h"
#include "system/clipboard.h"
#include "system/desktop.h"
#include "system/headless.h"
#include "system/services.h"

namespace tvstd {
namespace {

using testing::CallFrame;

TEST(ClipboardHeadless, DrawingInvalidatesTheOwnerWithErasing) {
  tv_addr_t bitmap = sys::CreateCompatibleBitmap(0, 1, 1);
  ASSERT_TRUE(clip::PutBitmap(bitmap));
  DeskCreateParams p;
  DeskWnd owner = DeskCreateWindow(p);
  tv_addr_t dc = sys::GetDC(owner);
  const int before = headless::Invalidations(owner);

  std::string slot(2 * sizeof(tv_addr_t), '\0');
  std::memcpy(slot.data(), &dc, sizeof dc);
  std::memcpy(slot.data() + sizeof dc, &owner, sizeof owner);
  CallFrame f(1, TV_R_BOOL);
  f.Bytes(slot);
  ASSERT_EQ(f.Call(&DIVERS_bPressePapier), 1);
  EXPECT_EQ(f.Short(), 1);
  bool erase = false;
  EXPECT_EQ(headless::Invalidations(owner, &erase), before + 1);
  EXPECT_TRUE(erase);

  // Emptying the clipboard frees its bitmap.
  ASSERT_TRUE(clip::Empty());
  EXPECT_FALSE(sys::DeleteBitmap(bitmap));
  sys::ReleaseDC(owner, dc);
  DeskDestroyWindow(owner);
}

}  // namespace
}  // namespace tvstd
