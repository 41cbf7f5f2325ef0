// Multimedia on Linux, which has no MCI. A host may answer the commands;
// else, with a desktop or a sound server, the waveaudio device plays WAV files
// through SDL2 (see sound_posix.h), and the component's own output is the
// wave output's device 0. Without either, every command names a device MCI
// does not know, as on a system without multimedia drivers; output devices
// have the volumes a host gives them.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "system/headless_state_posix.h"
#include "system/services.h"
#include "system/sound_posix.h"
#include "system/wave_mci.h"

namespace tvstd::sys {

using internal::S;
using internal::State;

constexpr uint32_t kMciInvalidDeviceName = 263;

uint32_t MciSendString(const char* command, char* result, size_t resultSize, DeskWnd notify) {
  headless::MciHandler handler;
  {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    handler = s.mci;
  }
  std::string text;
  uint32_t code = kMciInvalidDeviceName;
  if (handler) {
    code = handler(command ? command : "", &text);
  } else if (mci::WaveMci* sound = DesktopSound()) {
    code = sound->Execute(command ? command : "", &text, notify);
    if (code == mci::WaveMci::kNotMine) {
      code = kMciInvalidDeviceName;
      text.clear();
    }
  }
  if (result && resultSize) {
    size_t n = std::min(text.size(), resultSize - 1);
    std::memcpy(result, text.data(), n);
    result[n] = '\0';
  }
  return code;
}

bool MciErrorText(uint32_t code, std::string* text) {
  const char* t = mci::ErrorText(code);
  if (!t) return false;
  *text = t;
  return true;
}

uint32_t GetOutVolume(bool midi, unsigned device, uint32_t* volume) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.outDevices.find({midi, device});
  if (it == s.outDevices.end()) {
    mci::WaveMci* sound = midi || device ? nullptr : DesktopSound();
    if (!sound) return 2;
    *volume = sound->Volume();
    return 0;
  }
  if (!it->second.volume) return it->second.code;
  *volume = *it->second.volume;
  return 0;
}

uint32_t SetOutVolume(bool midi, unsigned device, uint32_t volume) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.outDevices.find({midi, device});
  if (it == s.outDevices.end()) {
    mci::WaveMci* sound = midi || device ? nullptr : DesktopSound();
    if (!sound) return 2;
    sound->SetVolume(volume);
    return 0;
  }
  if (!it->second.volume) return it->second.code;
  it->second.volume = volume;
  return 0;
}

}  // namespace tvstd::sys
