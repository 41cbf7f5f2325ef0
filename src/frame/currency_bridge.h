// The two Currency conversions the frame's argument conversion needs; they live
// with the currency arithmetic.
#pragma once

#include <cstdint>

namespace tvstd {

bool CurrencyBytesToLong(const uint8_t* tenBytes, int32_t* out);
bool CurrencyBytesToReal(const uint8_t* tenBytes, double* out);

}  // namespace tvstd
