// The component's Currency: an 80-bit little-endian two's-complement integer
// holding the amount times 1,000,000. The host turns script literals into it
// and prints it back as decimal text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tvhost {

using Currency = std::array<uint8_t, 10>;

// Parses [+|-]digits[.digits] (the whole text). Decimals beyond the sixth round
// half away from zero. False on bad syntax or when the amount does not fit.
bool CurrencyFromDecimal(std::string_view text, Currency* out);
// Decimal text without trailing zeros: "15.24", "100", "-0.5".
std::string CurrencyToDecimal(const Currency& value);

}  // namespace tvhost
