// Multimedia on Linux, which has no MCI: without a host to answer, every
// command names a device MCI does not know, as on a system without
// multimedia drivers; output devices have the volumes a host gives them.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "system/headless_state_posix.h"
#include "system/services.h"

namespace tvstd::sys {

using internal::S;
using internal::State;

constexpr uint32_t kMciInvalidDeviceName = 263;

uint32_t MciSendString(const char* command, char* result, size_t resultSize, DeskWnd) {
  headless::MciHandler handler;
  {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    handler = s.mci;
  }
  std::string text;
  uint32_t code = handler ? handler(command ? command : "", &text) : kMciInvalidDeviceName;
  if (result && resultSize) {
    size_t n = std::min(text.size(), resultSize - 1);
    std::memcpy(result, text.data(), n);
    result[n] = '\0';
  }
  return code;
}

bool MciErrorText(uint32_t code, std::string* text) {
  static const std::map<uint32_t, const char*> kTexts = {
      {0, "The specified command was carried out."},
      {257, "Invalid device ID. Use the ID given to the device when the device was opened."},
      {259, "The driver cannot recognize the specified command parameter."},
      {261, "The driver cannot recognize the specified command."},
      {263, "The specified device is not open or is not recognized by MCI."},
      {274, "The MCI device the system is using does not support the specified command."},
      {275, "Cannot find the specified file. Make sure the path and filename are correct."},
  };
  auto it = kTexts.find(code);
  if (it == kTexts.end()) return false;
  *text = it->second;
  return true;
}

uint32_t GetOutVolume(bool midi, unsigned device, uint32_t* volume) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.outDevices.find({midi, device});
  if (it == s.outDevices.end()) return 2;
  if (!it->second.volume) return it->second.code;
  *volume = *it->second.volume;
  return 0;
}

uint32_t SetOutVolume(bool midi, unsigned device, uint32_t volume) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.outDevices.find({midi, device});
  if (it == s.outDevices.end()) return 2;
  if (!it->second.volume) return it->second.code;
  it->second.volume = volume;
  return 0;
}

}  // namespace tvstd::sys
