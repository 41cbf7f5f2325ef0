// The headless desktop's keyboard, a US layout: key states, the keys that
// give a character and back, and keystroke playback, which posts each event
// to the window with the focus and dispatches it at once. With a display and
// no headless window holding the focus, the events are typed on the display.
#include <mutex>
#include <vector>

#include "system/headless.h"
#include "system/headless_state_posix.h"
#include "system/keys_x11_posix.h"
#include "system/services.h"

namespace tvstd::sys {

using internal::S;
using internal::State;

int16_t KeyState(int virtualKey, bool) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (virtualKey < 0 || virtualKey > 255) return 0;
  return s.keys[static_cast<size_t>(virtualKey)] ? static_cast<int16_t>(0x8000) : 0;
}

// ---------------------------------------------------------------------------
// Keystroke playback.

namespace {

struct LayoutKey {
  unsigned char plain;
  unsigned char shifted;
  uint8_t vk;
};

constexpr LayoutKey kLayout[] = {
    {'`', '~', 0xC0},   {'1', '!', '1'},    {'2', '@', '2'},    {'3', '#', '3'},
    {'4', '$', '4'},    {'5', '%', '5'},    {'6', '^', '6'},    {'7', '&', '7'},
    {'8', '*', '8'},    {'9', '(', '9'},    {'0', ')', '0'},    {'-', '_', 0xBD},
    {'=', '+', 0xBB},   {'[', '{', 0xDB},   {']', '}', 0xDD},   {'\\', '|', 0xDC},
    {';', ':', 0xBA},   {'\'', '"', 0xDE},  {',', '<', 0xBC},   {'.', '>', 0xBE},
    {'/', '?', 0xBF},   {' ', ' ', 0x20},   {'\r', '\r', 0x0D}, {'\t', '\t', 0x09},
    {'\b', '\b', 0x08}, {0x1B, 0x1B, 0x1B},
};

}  // namespace

int16_t CharToKey(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<int16_t>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<int16_t>(0x100 | c);
  for (const LayoutKey& k : kLayout) {
    if (k.plain == c) return k.vk;
    if (k.shifted == c) return static_cast<int16_t>(0x100 | k.vk);
  }
  return -1;
}

void BringToFront(DeskWnd window) {
  DeskWnd top = window;
  while (DeskWnd parent = DeskGetParent(top)) top = parent;
  DeskSetActiveWindow(top);
  DeskSetFocus(window);
}

bool PlayKeys(const std::vector<keys::KeyEvent>& events, tv_addr_t) {
  if (!DeskGetFocus() && !DeskGetActiveWindow() && keys::x11::Available())
    return keys::x11::Play(events);
  keys::Playback& playback = keys::CurrentPlayback();
  playback.hook = 1;
  playback.queue = &events;
  for (playback.cursor = 0; playback.cursor < events.size(); ++playback.cursor) {
    const keys::KeyEvent& e = events[playback.cursor];
    DeskWnd target = DeskGetFocus();
    if (!target) target = DeskGetActiveWindow();
    const bool down = e.message == keys::kKeyDown || e.message == keys::kSysKeyDown;
    const bool up = e.message == keys::kKeyUp || e.message == keys::kSysKeyUp;
    if (down || up) headless::SetKeyDown(static_cast<int>(e.param & 0xFF), down);
    if (target) {
      // Repeat count 1, the key in place of a scan code, the previous state
      // and transition bits of a release, the context bit of Alt.
      uint32_t l = 1 | ((e.param & 0xFF) << 16);
      if (up) l |= 0xC0000000u;
      if ((e.message == keys::kSysKeyDown || e.message == keys::kSysKeyUp) &&
          KeyState(18, true) < 0)
        l |= 1u << 29;
      DeskPostMessage(target, e.message, e.param, static_cast<TvLParam>(l));
    }
    DeskDispatchPending();
  }
  playback = keys::Playback{};
  return true;
}

TvLResult JournalHook(int, TvWParam, TvLParam) { return 0; }

}  // namespace tvstd::sys

namespace tvstd::headless {

char KeyCharacter(uint32_t virtualKey, bool shift) {
  if (virtualKey >= 'A' && virtualKey <= 'Z')
    return static_cast<char>(shift ? virtualKey : virtualKey - 'A' + 'a');
  for (const sys::LayoutKey& k : sys::kLayout)
    if (k.vk == virtualKey) return static_cast<char>(shift ? k.shifted : k.plain);
  return 0;
}

}  // namespace tvstd::headless
