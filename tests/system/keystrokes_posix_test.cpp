// A key string played into a window arrives as exactly the key and character
// messages of its items, in order: modifiers held around a group, a repeat
// count pressing the key again.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frame/routines.h"
#include "support/call_frame.h"
#include "system/desktop.h"
#include "system/headless.h"

using namespace tvstd;
using tvstd::testing::CallFrame;
using tvstd::testing::kWideResult;

namespace {

struct Seen {
  uint32_t message;
  uint32_t code;
  bool operator==(const Seen& o) const { return message == o.message && code == o.code; }
};
std::vector<Seen> g_seen;

TvLResult TVSTD_CALL Recorder(tv_addr_t w, uint32_t m, TvWParam wp, TvLParam lp) {
  if (m >= kWmKeyDown && m <= kWmSysKeyUp + 1) g_seen.push_back({m, static_cast<uint32_t>(wp)});
  return DeskDefWindowProc(w, m, wp, lp);
}

TEST(KeystrokePlayback, GroupAndRepeatReachTheWindowInOrder) {
  headless::Reset();
  g_seen.clear();
  DeskCreateParams p;
  p.style = kWsPopup | kWsVisible;
  p.proc = Recorder;
  const DeskWnd w = DeskCreateWindow(p);
  ASSERT_NE(w, 0u);
  CallFrame f(2, TV_R_ANY, kWideResult);
  ASSERT_EQ(f.Str("+(ab){ENTER 2}").Handle(w).Call(TCH_bEnvoieTouche), 1);
  EXPECT_EQ(f.Short(), 1);
  const uint32_t down = kWmKeyDown, up = kWmKeyUp, ch = kWmChar;
  const std::vector<Seen> expected = {
      {down, 16}, {down, 'A'}, {ch, 'A'},  {up, 'A'}, {down, 'B'}, {ch, 'B'},  {up, 'B'},
      {up, 16},   {down, 13},  {ch, '\r'}, {up, 13},  {down, 13},  {ch, '\r'}, {up, 13},
  };
  ASSERT_EQ(g_seen.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(g_seen[i].message, expected[i].message) << "message " << i;
    EXPECT_EQ(g_seen[i].code, expected[i].code) << "message " << i;
  }
  DeskDestroyWindow(w);
  headless::Reset();
}

}  // namespace
