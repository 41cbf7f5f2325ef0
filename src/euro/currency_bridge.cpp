// Currency conversions used by the frame's in-place argument conversion.
#include "frame/currency_bridge.h"

#include "euro/currency.h"

namespace tvstd {

bool CurrencyBytesToLong(const uint8_t* tenBytes, int32_t* out) {
  return CurrencyToLong(Currency::FromBytes(tenBytes), out);
}

bool CurrencyBytesToReal(const uint8_t* tenBytes, double* out) {
  return CurrencyToReal(Currency::FromBytes(tenBytes), out);
}

}  // namespace tvstd
