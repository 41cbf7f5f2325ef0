// Win32: strings come from a module's string-table resource.
#include <windows.h>

#include "frame/string_resource.h"

namespace tvstd {

// An empty string counts as absent, since LoadStringA returns 0 for both; callers then fall back
// to the compiled-in table.
bool LoadModuleString(tv_addr_t module, unsigned id, char* out, size_t size) {
  if (!module || !out || size == 0) return false;
  out[0] = '\0';
  // LoadStringA takes its buffer size as an int, so a larger size_t is capped before the cast.
  int capacity = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
  int n = LoadStringA(reinterpret_cast<HINSTANCE>(module), id, out, capacity);
  if (n <= 0) {
    out[0] = '\0';
    return false;
  }
  return true;
}

tv_addr_t OwnModuleHandle() {
  HMODULE self = nullptr;
  // Passing an address inside this code finds the module that contains it, the DLL rather than the
  // host's executable. The reference count is left alone, so the handle needs no FreeLibrary. On
  // failure self stays null and LoadModuleString refuses it.
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(&OwnModuleHandle), &self);
  return reinterpret_cast<tv_addr_t>(self);
}

}  // namespace tvstd
