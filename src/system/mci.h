// The Media Control Interface: command strings with their result text and
// error code, error texts, and the volumes of the wave and MIDI outputs.
//
// On Windows these are the winmm calls. Elsewhere a small command interpreter
// of our own runs "waveaudio" devices on WAV files (or on an empty recording
// buffer with "open new"): it opens, reports status, and plays silently with
// a position that follows the clock. Two wave and two MIDI outputs of our own
// hold volumes.
#pragma once

#include <cstdint>
#include <string>

#include "system/desktop.h"

namespace tvstd::mci {

// The longest result text handed back, terminator not counted.
constexpr size_t kResultChars = 255;

// Sends a command string; result receives the returned text (empty when the
// command returns none). Returns the error code, 0 for success.
uint32_t SendString(const std::string& command, std::string* result, DeskWnd notify);
// The system's text for an error code; false when it has none.
bool ErrorText(uint32_t code, std::string* text);

// Output volumes: low word left, high word right. Codes: 0 success,
// kNotSupported when the device has no volume control, others for errors
// (such as kBadDevice for a device that does not exist).
constexpr uint32_t kBadDevice = 2;
constexpr uint32_t kNotSupported = 8;
uint32_t GetVolume(bool midi, unsigned device, uint32_t* volume);
uint32_t SetVolume(bool midi, unsigned device, uint32_t volume);

// MciVolume: the volume of the first output that answers (device 0, or 1 when
// 0 has no volume control), set to newVolume when asked; 0 on any error.
int32_t Volume(const std::string& kind, bool set, uint32_t newVolume);

}  // namespace tvstd::mci
