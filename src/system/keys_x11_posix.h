// Typed keys on the real display: the parsed key events of EnvoieTouche played
// into the X input focus through the XTest extension (libX11 and libXtst
// loaded at run time), with each virtual key pressed as its key symbol and
// each character event as the key of its character.
#pragma once

#include <cstdint>
#include <vector>

#include "system/keystrokes.h"

namespace tvstd::keys::x11 {

// Whether DISPLAY is set and its server takes XTest events.
bool Available();
// Plays the events; false when the display cannot take them.
bool Play(const std::vector<KeyEvent>& events);
// Closes the connection (at the last instance's release).
void Close();

// The key symbol a virtual key is pressed as (0 when none), and the one of a
// character of the ANSI code page.
unsigned long SymbolOfKey(uint32_t virtualKey);
unsigned long SymbolOfCharacter(unsigned char c);

}  // namespace tvstd::keys::x11
