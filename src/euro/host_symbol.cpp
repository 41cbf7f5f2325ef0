// Dispatch of the host export lookup to the system's or a replacement.
#include "euro/host_symbol.h"

namespace tvstd {

void* SystemModuleSymbol(tv_addr_t module, const char* name);  // host_symbol_<os>.cpp

namespace {
HostSymbolLookup gLookup = nullptr;
}

void SetHostSymbolLookup(HostSymbolLookup lookup) { gLookup = lookup; }

void* HostModuleSymbol(tv_addr_t module, const char* name) {
  if (gLookup) return gLookup(module, name);
  if (!module) return nullptr;
  return SystemModuleSymbol(module, name);
}

}  // namespace tvstd
