// Lookup of an export in the host's module (the module handle of command 3).
#pragma once

#include "tvstd/abi.h"

namespace tvstd {

// The address of the export, or nullptr when the module is 0 or lacks it.
void* HostModuleSymbol(tv_addr_t module, const char* name);

// Replaces the lookup (nullptr restores the system's); for hosts that are not
// a loadable module, and for tests.
using HostSymbolLookup = void* (*)(tv_addr_t module, const char* name);
void SetHostSymbolLookup(HostSymbolLookup lookup);

}  // namespace tvstd
