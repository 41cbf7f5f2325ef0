// The host module is an HMODULE.
#include <windows.h>

#include "euro/host_symbol.h"

namespace tvstd {

void* SystemModuleSymbol(tv_addr_t module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(module), name));
}

}  // namespace tvstd
