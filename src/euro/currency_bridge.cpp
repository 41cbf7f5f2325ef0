// Currency conversions used by the frame. Refused until the arithmetic exists.
#include "frame/currency_bridge.h"

namespace tvstd {

bool CurrencyBytesToLong(const uint8_t*, int32_t*) { return false; }
bool CurrencyBytesToReal(const uint8_t*, double*) { return false; }

}  // namespace tvstd
