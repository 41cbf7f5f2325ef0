// Libraries the desktop services open at run time (fontconfig, FreeType, X11,
// XTest, SDL2, libpng), so that a machine without one still loads the
// component and falls back to what it does without.
#pragma once

#include <dlfcn.h>

namespace tvstd::sys {

// Looks up one function of an opened library into a typed pointer.
template <typename F>
bool Bind(void* lib, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(lib, name));
  return out != nullptr;
}

}  // namespace tvstd::sys
