// The host module is a handle from dlopen.
#include <dlfcn.h>

#include "euro/host_symbol.h"

namespace tvstd {

void* SystemModuleSymbol(tv_addr_t module, const char* name) {
  return dlsym(reinterpret_cast<void*>(module), name);
}

}  // namespace tvstd
