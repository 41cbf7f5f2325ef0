// What a host or a test can set on the in-process multimedia outputs (not on
// Windows, where the system's drivers answer).
#pragma once

#include <cstdint>

namespace tvstd::mci::headless {

// How output `device` (0 or 1) of the wave or MIDI kind answers volume
// requests: `answer` 0 with the given volume, or an error code for both
// reading and setting.
void SetOutput(bool midi, unsigned device, uint32_t answer, uint32_t volume);
// Outputs back to their defaults (wave 0 and 1 with volumes, MIDI 0 without
// volume control, MIDI 1 with one) and every device closed.
void Reset();

}  // namespace tvstd::mci::headless
