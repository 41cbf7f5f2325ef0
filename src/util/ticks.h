// The system tick count in milliseconds (wraps around), used where a value
// that changes with time is wanted, such as a seed.
#pragma once

#include <cstdint>

namespace tvstd {

uint32_t TickCountMs();

}  // namespace tvstd
