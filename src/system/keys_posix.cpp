// Playback into the headless desktop: each event is posted to the window with
// the focus (the active window when none has it) with the parameters the
// system gives key messages, the key state follows, and the thread's queue is
// dispatched after each event with character messages translated through the
// layout of our own. Nothing outside the process sees the keys.
#include <atomic>
#include <mutex>

#include "system/headless.h"
#include "system/keys.h"
#include "system/keys_layout.h"

namespace tvstd::keys {

namespace {

std::mutex g_layoutLock;
const Layout* g_layout = FindLayout("us");
std::atomic<bool> g_playing{false};

const Layout& CurrentLayout() {
  std::lock_guard<std::mutex> g(g_layoutLock);
  return *g_layout;
}

// The character a key gives with this shift state, -1 when none.
int CharacterOf(const Layout& layout, uint32_t vk, uint8_t state) {
  for (int c = 0; c < 256; ++c) {
    const int16_t k = layout.charKey[c];
    if (k != -1 && static_cast<uint32_t>(k & 0xFF) == vk &&
        static_cast<uint8_t>((k >> 8) & 7) == state)
      return c;
  }
  return -1;
}

// Key messages produce characters: with Alt alone a system character,
// otherwise a character of the full shift state (Control with Alt being the
// layout's AltGr).
void Translate(const Layout& layout, const DeskMsg& m, uint8_t state) {
  if (m.message != kWmKeyDown && m.message != kWmSysKeyDown) return;
  const bool system = m.message == kWmSysKeyDown && (state & kAlt) && !(state & kControl);
  const int c = CharacterOf(layout, static_cast<uint32_t>(m.w), system ? state & ~kAlt : state);
  if (c < 0) return;
  DeskPostMessage(m.window, system ? kWmSysChar : kWmChar, static_cast<TvWParam>(c), m.l);
}

void Pump(const Layout& layout, uint8_t state) {
  DeskMsg m;
  while (DeskPeekMessage(&m, 0, 0, 0, true)) {
    if (m.message == kWmQuit) {
      DeskPostQuitMessage(static_cast<int>(m.w));  // left for the program's own loop
      return;
    }
    Translate(layout, m, state);
    DeskDispatchMessage(m);
  }
}

uint8_t ModifierOf(uint32_t vk) {
  switch (vk) {
    case kVkShift: return kShift;
    case kVkControl: return kControl;
    case kVkAlt: return kAlt;
    default: return 0;
  }
}

}  // namespace

int16_t CharToKey(unsigned char c) { return CurrentLayout().charKey[c]; }

uint8_t ScanCode(uint32_t virtualKey) {
  return virtualKey < 256 ? CurrentLayout().scan[virtualKey] : 0;
}

bool SetLayout(const std::string& name) {
  const Layout* l = FindLayout(name);
  if (!l) return false;
  std::lock_guard<std::mutex> g(g_layoutLock);
  g_layout = l;
  return true;
}

void FocusTarget(DeskWnd window) {
  if (!DeskIsWindow(window)) return;
  DeskSetActiveWindow(window);
  DeskSetFocus(window);
}

bool Play(const std::vector<KeyEvent>& events, tv_addr_t) {
  if (g_playing.exchange(true)) return false;  // one playback at a time
  const Layout& layout = CurrentLayout();
  uint8_t state = 0;
  for (const KeyEvent& e : events) {
    DeskWnd target = DeskGetFocus();
    if (!target) target = DeskGetActiveWindow();
    TvLParam l = 1;  // repeat count
    if (e.message != kChar) {
      const bool down = e.message == kKeyDown || e.message == kSysKeyDown;
      if (uint8_t m = ModifierOf(e.param)) state = down ? state | m : state & ~m;
      headless::SetKeyDown(static_cast<int>(e.param), down);
      uint32_t bits = 1u | static_cast<uint32_t>(layout.scan[e.param & 0xFF]) << 16;
      if (state & kAlt) bits |= 1u << 29;  // context code: Alt is down
      if (!down) bits |= 0xC0000000u;      // previous state and transition
      l = static_cast<TvLParam>(bits);
    }
    if (target) DeskPostMessage(target, e.message, e.param, l);
    Pump(layout, state);
  }
  g_playing = false;
  return true;
}

// No journal hook exists here; a call is passed over.
TvLResult JournalHook(int, TvWParam, TvLParam) { return 0; }

}  // namespace tvstd::keys
