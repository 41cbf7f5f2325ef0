// Keystroke playback on a system that installs the journal hook but never
// calls it (Wine, like current Windows without the hook): the events go as
// typed input, and a window of the test, hidden at first and then given the
// focus, receives exactly the parsed key events and their characters.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "frame/routines.h"
#include "support/call_frame.h"
#include "system/keystrokes.h"
#include "system/services.h"

namespace tvstd {
namespace {

using testing::CallFrame;
using testing::kWideResult;

std::vector<keys::KeyEvent> g_keys;
std::string g_chars;

LRESULT CALLBACK Recorder(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP)
    g_keys.push_back({m, static_cast<uint32_t>(wp)});
  if (m == WM_CHAR || m == WM_SYSCHAR) g_chars += static_cast<char>(wp);
  // Alt alone would open the window menu and take the keys that follow.
  if (m == WM_SYSKEYDOWN || m == WM_SYSKEYUP || m == WM_SYSCHAR) return 0;
  return DefWindowProcA(w, m, wp, lp);
}

TEST(KeystrokePlaybackWin32, AWindowGivenTheFocusReceivesExactlyTheParsedEvents) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = Recorder;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "TvstdKeyRecorder";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND w = CreateWindowExA(0, wc.lpszClassName, "keys", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                           nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(w, nullptr);
  ShowWindow(w, SW_SHOW);
  UpdateWindow(w);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);

  const std::string text = "+(ab)c%x{ENTER}1";
  std::vector<keys::KeyEvent> expected;
  ASSERT_TRUE(keys::ParseKeys(text, sys::CharToKey, &expected));
  g_keys.clear();
  g_chars.clear();
  TvInstanceRecord inst{};
  inst.hostInstance = reinterpret_cast<tv_addr_t>(GetModuleHandleA(nullptr));
  CallFrame f(inst, 2, TV_R_ANY, kWideResult);
  const DWORD start = GetTickCount();
  ASSERT_EQ(f.Str(text).Handle(reinterpret_cast<tv_addr_t>(w)).Call(TCH_bEnvoieTouche), 1);
  EXPECT_EQ(f.Short(), 1);
  EXPECT_LT(GetTickCount() - start, 4000u);  // not the five seconds of a stalled hook
  // Typed input leaves the choice of key or system-key message to the
  // system (releasing Alt after a key is a plain key release there): each
  // key and its direction must be the parsed one.
  auto strokes = [](const std::vector<keys::KeyEvent>& events) {
    std::vector<std::pair<bool, uint32_t>> out;
    for (const keys::KeyEvent& e : events)
      if (e.message != keys::kChar)
        out.push_back({e.message == keys::kKeyDown || e.message == keys::kSysKeyDown, e.param});
    return out;
  };
  EXPECT_EQ(strokes(g_keys), strokes(expected));
  // Alt and the key it holds go as system keys.
  ASSERT_EQ(g_keys.size(), 16u);
  EXPECT_EQ(g_keys[8].message, static_cast<uint32_t>(WM_SYSKEYDOWN));
  EXPECT_EQ(g_keys[9].message, static_cast<uint32_t>(WM_SYSKEYDOWN));
  EXPECT_EQ(g_keys[10].message, static_cast<uint32_t>(WM_SYSKEYUP));
  EXPECT_EQ(g_chars, "ABcx\r1");
  DestroyWindow(w);
  UnregisterClassA(wc.lpszClassName, wc.hInstance);
}

}  // namespace
}  // namespace tvstd
