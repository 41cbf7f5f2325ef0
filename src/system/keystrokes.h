// Keystroke playback: the key strings of EnvoieTouche turned into key events,
// and the process-wide state of the one playback that may run.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace tvstd::keys {

constexpr uint32_t kKeyDown = 256;
constexpr uint32_t kKeyUp = 257;
constexpr uint32_t kChar = 258;
constexpr uint32_t kSysKeyDown = 260;
constexpr uint32_t kSysKeyUp = 261;

constexpr int kShift = 1;
constexpr int kControl = 2;
constexpr int kAlt = 4;

struct KeyEvent {
  uint32_t message = 0;
  uint32_t param = 0;  // virtual-key code, or the character for kChar
  bool operator==(const KeyEvent&) const = default;
};

// The system's character-to-key translation: virtual key in the low byte and
// the shift state (kShift, kControl, kAlt) in the high byte; -1 when no key of
// the layout produces the character.
using CharToKey = std::function<int16_t(unsigned char)>;

// False when the string is malformed (or nests groups more than 256 deep, or
// asks for more than a million events); out then holds nothing useful.
bool ParseKeys(std::string_view text, const CharToKey& charToKey, std::vector<KeyEvent>* out);

// The playback in progress (process-wide; one at a time).
struct Playback {
  uintptr_t hook = 0;  // 0 when none runs
  const std::vector<KeyEvent>* queue = nullptr;
  size_t cursor = 0;  // index of the event being played
};
Playback& CurrentPlayback();

}  // namespace tvstd::keys
