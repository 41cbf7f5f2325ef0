// The component's handle values (32-bit numbers in a tv_addr_t) as the
// system's handle types, for the Windows side of the system services.
#pragma once

#include <windows.h>

#include "system/desktop.h"
#include "tvstd/abi.h"

namespace tvstd::sys {

inline HWND H(DeskWnd w) { return reinterpret_cast<HWND>(w); }
inline HDC Dc(tv_addr_t h) { return reinterpret_cast<HDC>(h); }
inline tv_addr_t A(const void* p) { return reinterpret_cast<tv_addr_t>(p); }

}  // namespace tvstd::sys
