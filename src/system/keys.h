// Keystroke playback: the key strings of EnvoieTouche turned into key events
// (keys_parse.cpp, pure), and the platform that plays them (keys_win32.cpp
// through a journal-playback hook, keys_posix.cpp into the headless desktop).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/exports.h"
#include "system/desktop.h"

namespace tvstd::keys {

constexpr uint32_t kKeyDown = 256;
constexpr uint32_t kKeyUp = 257;
constexpr uint32_t kChar = 258;
constexpr uint32_t kSysKeyDown = 260;
constexpr uint32_t kSysKeyUp = 261;

constexpr uint32_t kVkShift = 16;
constexpr uint32_t kVkControl = 17;
constexpr uint32_t kVkAlt = 18;

// Modifier flags, also the shift state a character needs.
constexpr uint8_t kShift = 1;
constexpr uint8_t kControl = 2;
constexpr uint8_t kAlt = 4;

struct KeyEvent {
  uint32_t message = 0;
  uint32_t param = 0;  // virtual key, or the character code of kChar
  bool operator==(const KeyEvent&) const = default;
};

// The layout's character-to-key translation: virtual key in the low byte,
// shift state (kShift, kControl, kAlt) in the high byte; -1 when no key of the
// layout produces the character.
using CharToKeyFn = std::function<int16_t(unsigned char)>;

// A queue longer than this is refused rather than built (a repeat count can
// otherwise ask for billions of events).
constexpr size_t kMaxEvents = size_t{1} << 20;

// Parses a key string into its events. False when the string is malformed
// (unclosed group or braces, a count not starting with a digit, modifiers with
// nothing after them) or too long to play; out is then unspecified.
bool ParseKeys(std::string_view text, const CharToKeyFn& charToKey, std::vector<KeyEvent>* out);

// --- platform -------------------------------------------------------------

// The current keyboard layout's translation (see CharToKeyFn).
int16_t CharToKey(unsigned char c);
// The scan code of a virtual key in the current layout, 0 when none.
uint8_t ScanCode(uint32_t virtualKey);
// Brings the window to the foreground and gives it the focus.
void FocusTarget(DeskWnd window);
// Plays the events while the calling thread keeps dispatching its messages.
// False when no playback can be set up (one already runs, or the system
// refuses the hook and offers no other way).
bool Play(const std::vector<KeyEvent>& events, tv_addr_t hostInstance);
// The journal-playback hook procedure behind the export lJournalPlaybackProc.
TvLResult JournalHook(int code, TvWParam w, TvLParam l);

// Off Windows: the layout the headless desktop translates with, "us" (the
// default) or "fr". False for another name, the layout then unchanged.
bool SetLayout(const std::string& name);

}  // namespace tvstd::keys
