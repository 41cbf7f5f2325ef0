/*
 * Passes on GetTickCount, which wraps to zero after about 49.7 days.
 */
#include <windows.h>

#include "util/ticks.h"

namespace tvstd {

uint32_t TickCountMs() { return GetTickCount(); }

}  // namespace tvstd
