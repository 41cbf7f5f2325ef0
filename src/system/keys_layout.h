// Keyboard layouts of our own for the headless desktop: which key (and shift
// state) gives each character, and the scan code of each key.
#pragma once

#include <cstdint>
#include <string>

namespace tvstd::keys {

struct Layout {
  const char* name;
  // Per character: virtual key in the low byte, shift state in the high
  // byte, -1 when no key gives it.
  int16_t charKey[256];
  uint8_t scan[256];
};

// "us" or "fr"; nullptr for another name.
const Layout* FindLayout(const std::string& name);

}  // namespace tvstd::keys
