// The key-string grammar, checked against a small layout of the test's own so
// that the events do not depend on the machine's keyboard.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "../util/call_frame.h"
#include "frame/routines.h"
#include "system/keys.h"

namespace tvstd {
namespace {

using keys::KeyEvent;
using testing::CallFrame;

constexpr uint32_t D = keys::kKeyDown, U = keys::kKeyUp, SD = keys::kSysKeyDown,
                   SU = keys::kSysKeyUp, CH = keys::kChar;

// Letters on their own keys (capitals with Shift), '!' as Shift+1, '+' as
// Shift with the '=' key, '@' as Control+Alt+2; nothing gives 'é'.
int16_t TestLayout(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<int16_t>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<int16_t>(c | keys::kShift << 8);
  if (c == '!') return static_cast<int16_t>('1' | keys::kShift << 8);
  if (c == '+') return static_cast<int16_t>(0xBB | keys::kShift << 8);
  if (c == '@') return static_cast<int16_t>('2' | (keys::kControl | keys::kAlt) << 8);
  return -1;
}

std::vector<KeyEvent> Parse(const std::string& text, bool* ok) {
  std::vector<KeyEvent> out;
  *ok = keys::ParseKeys(text, &TestLayout, &out);
  return out;
}

TEST(KeyStrings, Events) {
  struct Case {
    const char* text;
    std::vector<KeyEvent> events;
  };
  const Case cases[] = {
      {"", {}},
      {"+(ab)", {{D, 16}, {D, 'A'}, {U, 'A'}, {D, 'B'}, {U, 'B'}, {U, 16}}},
      {"+ab", {{D, 16}, {D, 'A'}, {U, 'A'}, {U, 16}, {D, 'B'}, {U, 'B'}}},
      {"{F10}", {{D, 121}, {U, 121}}},
      {"{F1}", {{D, 112}, {U, 112}}},
      {"{F16}", {{D, 127}, {U, 127}}},
      {"{insert}", {{D, 45}, {U, 45}}},
      {"{Entree}{echap}", {{D, 13}, {U, 13}, {D, 27}, {U, 27}}},
      {"{TAB 0}", {}},
      {"{TAB 2}", {{D, 9}, {U, 9}, {D, 9}, {U, 9}}},
      {"{ENTERxyz}", {{D, 13}, {U, 13}}},  // the rest up to '}' is skipped
      {"%f", {{SD, 18}, {SD, 'F'}, {SU, 'F'}, {SU, 18}}},
      {"^%f", {{D, 17}, {D, 18}, {D, 'F'}, {U, 'F'}, {U, 17}, {U, 18}}},
      {"+^x", {{D, 16}, {D, 17}, {D, 'X'}, {U, 'X'}, {U, 16}, {U, 17}}},
      {"%+x", {{SD, 16}, {SD, 18}, {SD, 'X'}, {SU, 'X'}, {SU, 16}, {SU, 18}}},
      // A character's own Shift is pressed around it, unless already held.
      {"A", {{D, 16}, {D, 'A'}, {U, 'A'}, {U, 16}}},
      {"+A", {{D, 16}, {D, 'A'}, {U, 'A'}, {U, 16}}},
      {"{! 2}", {{D, 16}, {D, '1'}, {U, '1'}, {U, 16}, {D, 16}, {D, '1'}, {U, '1'}, {U, 16}}},
      // Control with Alt: key messages for everything.
      {"@", {{D, 17}, {D, 18}, {D, '2'}, {U, '2'}, {U, 17}, {U, 18}}},
      // Characters no key gives, and the grammar's own characters in braces.
      {"\xE9", {{CH, 0xE9}}},
      {"{\xE9 3}", {{CH, 0xE9}, {CH, 0xE9}, {CH, 0xE9}}},
      {"{+}", {{D, 16}, {D, 0xBB}, {U, 0xBB}, {U, 16}}},
      {"{}}{{}{(}{%}", {{CH, '}'}, {CH, '{'}, {CH, '('}, {CH, '%'}}},
      {"(a(b))", {{D, 'A'}, {U, 'A'}, {D, 'B'}, {U, 'B'}}},
  };
  for (const Case& c : cases) {
    bool ok = false;
    EXPECT_EQ(Parse(c.text, &ok), c.events) << c.text;
    EXPECT_TRUE(ok) << c.text;
  }
}

TEST(KeyStrings, Malformed) {
  for (const char* text : {"{TAB x}", "{TAB", "(ab", "{TAB }", "{", "{}", "a+", "%",
                           "{a 99999999999}", "((((", "{F1 2"}) {
    bool ok = true;
    Parse(text, &ok);
    EXPECT_FALSE(ok) << text;
  }
  // Nesting deeper than any real string.
  bool ok = true;
  Parse(std::string(100000, '(') + "a" + std::string(100000, ')'), &ok);
  EXPECT_FALSE(ok);
}

TEST(KeyStrings, RoutineRefusesMalformedAndSkipsEmptyPlayback) {
  struct Case {
    const char* text;
    int16_t result;
  };
  for (const Case& c : {Case{"(ab", 0}, Case{"{TAB x}", 0}, Case{"", 1}, Case{"{TAB 0}", 1}}) {
    CallFrame f(0, TV_R_BOOL);
    f.Str(c.text);
    ASSERT_EQ(f.Call(&TCH_bEnvoieTouche), 1) << c.text;
    EXPECT_EQ(f.Short(), c.result) << c.text;
  }
}

TEST(KeyStrings, PlaybackReturns) {
  // Where the system takes a playback hook and never calls it, the call must
  // still come back.
  const auto start = std::chrono::steady_clock::now();
  CallFrame f(0, TV_R_BOOL);
  f.Str("{NUMLOCK}{NUMLOCK}");
  ASSERT_EQ(f.Call(&TCH_bEnvoieTouche), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace tvstd
