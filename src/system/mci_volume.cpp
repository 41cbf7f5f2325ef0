#include <cctype>

#include "system/mci.h"

namespace tvstd::mci {

namespace {

bool IsMidi(const std::string& kind) {
  static const char kMid[] = "mid";
  if (kind.size() != 3) return false;
  for (size_t i = 0; i < 3; ++i)
    if (std::tolower(static_cast<unsigned char>(kind[i])) != kMid[i]) return false;
  return true;
}

// The first output may have no volume control of its own; the system says so
// with "not supported", which older drivers report as "not enabled" (5).
constexpr uint32_t kNotEnabled = 5;

}  // namespace

int32_t Volume(const std::string& kind, bool set, uint32_t newVolume) {
  const bool midi = IsMidi(kind);
  unsigned device = 0;
  uint32_t volume = 0;
  uint32_t code = GetVolume(midi, device, &volume);
  if (code == kNotEnabled || code == kNotSupported) {
    device = 1;
    code = GetVolume(midi, device, &volume);
  }
  if (code != 0) return 0;
  if (set && SetVolume(midi, device, newVolume) != 0) return 0;
  return static_cast<int32_t>(volume);
}

}  // namespace tvstd::mci
