// The string table of a module: the DLL's string-table resource on Windows;
// nothing on POSIX, where the compiled-in message table stands alone.
#pragma once

#include <cstddef>

#include "tvstd/abi.h"

namespace tvstd {

// Loads string id of module into out (cut to size - 1, terminated). False when
// there is no module or it has no such string.
bool LoadModuleString(tv_addr_t module, unsigned id, char* out, size_t size);

// This component's own module (0 where modules carry no strings).
tv_addr_t OwnModuleHandle();

}  // namespace tvstd
