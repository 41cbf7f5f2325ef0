// Playback into the headless desktop: the messages a window receives, their
// parameters, the focus given to the target and the layouts of our own.
#include <gtest/gtest.h>

#include <vector>

#include "frame/routines.h"
#include "routine.h"
#include "system/desktop.h"
#include "system/keys.h"

namespace tvstd {
namespace {

using testing::CallFrame;
using testing::Slot;

// Plays key strings through TCH_bEnvoieTouche into headless windows and compares the exact
// messages that arrive. Both windows share Recorder, which puts key messages in g_seen and their
// last parameter in g_lparams, at the same index. Focus starts on the window that is not the usual
// target, so a test can tell whether playback moved it. A test that sends twice must clear g_seen
// between the two. The layout outlives a test, so TearDown sets "us" again.
struct Seen {
  uint32_t message;
  TvWParam w;
  bool operator==(const Seen&) const = default;
};
std::vector<Seen> g_seen;
std::vector<TvLParam> g_lparams;

TvLResult TVSTD_CALL Recorder(tv_addr_t window, uint32_t message, TvWParam w, TvLParam l) {
  // The range test leaves out focus and other traffic, which would break the exact comparisons.
  if (message >= kWmKeyDown && message <= kWmSysChar) {
    g_seen.push_back({message, w});
    g_lparams.push_back(l);
  }
  return DeskDefWindowProc(window, message, w, l);
}

class Playback : public ::testing::Test {
 protected:
  void SetUp() override {
    DeskCreateParams p;
    p.proc = &Recorder;
    window_ = DeskCreateWindow(p);
    other_ = DeskCreateWindow(p);
    DeskSetFocus(other_);
    g_seen.clear();
    g_lparams.clear();
  }
  void TearDown() override {
    keys::SetLayout("us");
    DeskDestroyWindow(window_);
    DeskDestroyWindow(other_);
  }
  int16_t Send(const std::string& text, DeskWnd target) {
    CallFrame f(2, TV_R_BOOL);
    f.Str(text).Bytes(Slot(target));
    EXPECT_EQ(f.Call(&TCH_bEnvoieTouche), 1);
    return f.Short();
  }
  DeskWnd window_ = 0, other_ = 0;
};

TEST_F(Playback, GroupAndRepeatReachTheTargetInOrder) {
  ASSERT_EQ(Send("+(ab){ENTER 2}", window_), 1);
  EXPECT_EQ(DeskGetFocus(), window_);
  // Shift (16) goes down once before the group and up once after it, so both letters are capitals
  // and the two ENTER strokes come without Shift.
  const std::vector<Seen> expected = {
      {kWmKeyDown, 16}, {kWmKeyDown, 'A'}, {kWmChar, 'A'}, {kWmKeyUp, 'A'},  {kWmKeyDown, 'B'},
      {kWmChar, 'B'},   {kWmKeyUp, 'B'},   {kWmKeyUp, 16}, {kWmKeyDown, 13}, {kWmChar, 13},
      {kWmKeyUp, 13},   {kWmKeyDown, 13},  {kWmChar, 13},  {kWmKeyUp, 13},
  };
  EXPECT_EQ(g_seen, expected);
  // Repeat 1 and the scan code; key-up messages carry the transition bits.
  EXPECT_EQ(g_lparams[1], TvLParam{1 | 30 << 16});
  EXPECT_EQ(g_lparams[2], TvLParam{1 | 30 << 16});
  // Bits 31 and 30 mark the release, the low word is the repeat count 1, and scan code 30 sits
  // from bit 16 up, as in the key-down message.
  EXPECT_EQ(static_cast<uint32_t>(g_lparams[3]), 0xC0000001u | 30u << 16);
}

TEST_F(Playback, AltGivesSystemKeysAndCharacters) {
  ASSERT_EQ(Send("%f", window_), 1);
  EXPECT_EQ(g_seen, (std::vector<Seen>{{kWmSysKeyDown, 18},
                                       {kWmSysKeyDown, 'F'},
                                       {kWmSysChar, 'f'},
                                       {kWmSysKeyUp, 'F'},
                                       {kWmSysKeyUp, 18}}));
  EXPECT_NE(g_lparams[1] & (TvLParam{1} << 29), 0);  // Alt is down
  g_seen.clear();
  ASSERT_EQ(Send("^%f", window_), 1);
  // Control with Alt turns the system messages into ordinary ones, and F then gives no character.
  EXPECT_EQ(g_seen, (std::vector<Seen>{{kWmKeyDown, 17},
                                       {kWmKeyDown, 18},
                                       {kWmKeyDown, 'F'},
                                       {kWmKeyUp, 'F'},
                                       {kWmKeyUp, 17},
                                       {kWmKeyUp, 18}}));
}

TEST_F(Playback, CharactersWithoutKeysAndControlLetters) {
  ASSERT_EQ(Send("\xE9^c", window_), 1);
  // No key of this layout gives 0xE9, so it arrives as a lone character message. Control with C
  // gives 'C' - 'A' + 1 = 3.
  EXPECT_EQ(g_seen, (std::vector<Seen>{{kWmChar, 0xE9},
                                       {kWmKeyDown, 17},
                                       {kWmKeyDown, 'C'},
                                       {kWmChar, 3},
                                       {kWmKeyUp, 'C'},
                                       {kWmKeyUp, 17}}));
}

TEST_F(Playback, WithoutTargetTheFocusedWindowGetsTheKeys) {
  // Overload 0 carries no window, so the focus set in SetUp decides who receives the keys.
  CallFrame f(0, TV_R_BOOL);
  f.Str("1");
  ASSERT_EQ(f.Call(&TCH_bEnvoieTouche), 1);
  EXPECT_EQ(f.Short(), 1);
  EXPECT_EQ(DeskGetFocus(), other_);
  EXPECT_EQ(g_seen, (std::vector<Seen>{{kWmKeyDown, '1'}, {kWmChar, '1'}, {kWmKeyUp, '1'}}));
}

TEST_F(Playback, FrenchLayout) {
  EXPECT_FALSE(keys::SetLayout("xx"));
  ASSERT_TRUE(keys::SetLayout("fr"));
  // '1' needs Shift, '@' is AltGr (Control with Alt) on the 0 key, 'é' has a key.
  ASSERT_EQ(Send("1@\xE9", window_), 1);
  // '@' does produce a character although Control and Alt are down, because the layout assigns one
  // to that combination; compare "^%f" above.
  const std::vector<Seen> expected = {
      {kWmKeyDown, 16}, {kWmKeyDown, '1'}, {kWmChar, '1'},    {kWmKeyUp, '1'}, {kWmKeyUp, 16},
      {kWmKeyDown, 17}, {kWmKeyDown, 18},  {kWmKeyDown, '0'}, {kWmChar, '@'},  {kWmKeyUp, '0'},
      {kWmKeyUp, 17},   {kWmKeyUp, 18},    {kWmKeyDown, '2'}, {kWmChar, 0xE9}, {kWmKeyUp, '2'},
  };
  EXPECT_EQ(g_seen, expected);
  EXPECT_EQ(keys::ScanCode('A'), 16);  // A sits where Q is on a US keyboard
}

}  // namespace
}  // namespace tvstd
