// Key strings of EnvoieTouche turned into key events, with a fixed layout so
// that the cases do not depend on the machine's keyboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/routines.h"
#include "support/call_frame.h"
#include "system/keystrokes.h"

using namespace tvstd;
using namespace tvstd::keys;
using tvstd::testing::CallFrame;
using tvstd::testing::kWideResult;

namespace {

// Letters and digits on their keys, '!' on Shift+1, '+' on Shift and the
// equals key, nothing for other characters.
int16_t Layout(unsigned char c) {
  // The result packs the key code in the low byte and Shift in 0x100. 'a' gives 0x41, 'A' gives
  // 0x141, and -1 means that no key types the character.
  if (c >= 'a' && c <= 'z') return static_cast<int16_t>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<int16_t>(0x100 | c);
  if (c >= '0' && c <= '9') return c;
  if (c == '!') return 0x100 | '1';
  if (c == '+') return 0x100 | 0xBB;
  return -1;
}

KeyEvent D(uint32_t vk) { return {kKeyDown, vk}; }
KeyEvent U(uint32_t vk) { return {kKeyUp, vk}; }
KeyEvent SD(uint32_t vk) { return {kSysKeyDown, vk}; }
KeyEvent SU(uint32_t vk) { return {kSysKeyUp, vk}; }
// A character event stands alone, with no down or up. It is expected where Layout answers -1, as
// for '}' or 0xE9.
KeyEvent C(uint32_t c) { return {kChar, c}; }

TEST(KeyStrings, BecomeTheEventsOfTheirKeysAndModifiers) {
  // A modifier covers one item or one group: in "+ab" Shift is up again before B. "+A" needs Shift
  // twice over but presses it once. Alt alone turns the events into system ones, while Ctrl with
  // Alt keeps plain ones. "{TABLE}" still gives key 9, yet "{F16}" is not taken for F1.
  struct {
    const char* text;
    std::vector<KeyEvent> events;
  } cases[] = {
      {"a", {D('A'), U('A')}},
      {"+(ab)", {D(16), D('A'), U('A'), D('B'), U('B'), U(16)}},
      {"+ab", {D(16), D('A'), U('A'), U(16), D('B'), U('B')}},
      {"A", {D(16), D('A'), U('A'), U(16)}},
      {"+A", {D(16), D('A'), U('A'), U(16)}},
      {"+(A)", {D(16), D('A'), U('A'), U(16)}},
      {"{F10}", {D(121), U(121)}},
      {"{F1}", {D(112), U(112)}},
      {"{F16}", {D(127), U(127)}},
      {"{insert}", {D(45), U(45)}},
      {"{Entree 2}", {D(13), U(13), D(13), U(13)}},
      {"{TABLE}", {D(9), U(9)}},
      {"{TAB 0}", {}},
      {"", {}},
      {"{a 3}", {D('A'), U('A'), D('A'), U('A'), D('A'), U('A')}},
      {"{+}", {D(16), D(0xBB), U(0xBB), U(16)}},
      {"{}}", {C('}')}},
      {"\xE9", {C(0xE9)}},
      {"%f", {SD(18), SD('F'), SU('F'), SU(18)}},
      {"^%f", {D(17), D(18), D('F'), U('F'), U(17), U(18)}},
      {"+%f", {SD(16), SD(18), SD('F'), SU('F'), SU(16), SU(18)}},
      {"%(ab)", {SD(18), SD('A'), SU('A'), SD('B'), SU('B'), SU(18)}},
      {"^!", {D(17), D(16), D('1'), U('1'), U(16), U(17)}},
      {"a)", {D('A'), U('A'), C(')')}},
  };
  for (const auto& c : cases) {
    std::vector<KeyEvent> events;
    EXPECT_TRUE(ParseKeys(c.text, Layout, &events)) << c.text;
    EXPECT_EQ(events, c.events) << c.text;
  }
}

TEST(KeyStrings, MalformedOnesAreRefused) {
  // Refused are a count that is no number or is missing, an unclosed brace or group, empty braces,
  // and a modifier with nothing after it.
  for (const char* text : {"{TAB x}", "{TAB", "(ab", "{", "{}", "+", "a^", "{TAB }", "((a)"}) {
    std::vector<KeyEvent> events;
    EXPECT_FALSE(ParseKeys(text, Layout, &events)) << text;
  }
}

TEST(KeyStrings, NestingAndRepeatsAreBounded) {
  std::vector<KeyEvent> events;
  // Parentheses add no events, so 200 levels around one letter still give just its down and up. At
  // 300 levels the string is refused.
  EXPECT_TRUE(ParseKeys(std::string(200, '(') + "a" + std::string(200, ')'), Layout, &events));
  EXPECT_EQ(events.size(), 2u);
  EXPECT_FALSE(ParseKeys(std::string(300, '(') + "a" + std::string(300, ')'), Layout, &events));
  std::string many;
  // Twenty items of 99999 presses would make 1,999,980 presses, or 3,999,960 events.
  for (int i = 0; i < 20; ++i) many += "{a 99999}";
  EXPECT_FALSE(ParseKeys(many, Layout, &events));
}

TEST(KeyStrings, TheRoutineFailsOnAMalformedStringAndSucceedsOnAnEmptyOne) {
  CallFrame bad(0, TV_R_ANY, kWideResult), empty(0), nothing(0);
  // The call itself returns 1 even for a malformed string; the failure shows only in the result,
  // 0.
  ASSERT_EQ(bad.Str("{TAB").Call(TCH_bEnvoieTouche), 1);
  ASSERT_EQ(empty.Str("").Call(TCH_bEnvoieTouche), 1);
  ASSERT_EQ(nothing.Str("{ENTER 0}").Call(TCH_bEnvoieTouche), 1);
  EXPECT_EQ(bad.Short(), 0);
  EXPECT_EQ(empty.Short(), 1);
  EXPECT_EQ(nothing.Short(), 1);
}

}  // namespace
