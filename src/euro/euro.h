// Conversions between the euro and the currencies it replaced, over the host's
// rate table (TvRateTable, in the host's memory).
#pragma once

#include <cstdint>
#include <string>

#include "euro/currency.h"
#include "tvstd/abi.h"

namespace tvstd {

constexpr uint32_t kEuroRate = 1000000;  // the euro's own rate, and "no conversion"
constexpr int32_t kDefaultViewIndex = 65535;

// A currency index of a call: 0 to count − 1, or 65535 (also given as −1) for
// the default display currency when allowDefault. False when invalid.
bool ResolveCurrency(const TvRateTable& table, int32_t index, bool allowDefault, uint16_t* out);
uint32_t CurrencyRate(const TvRateTable& table, uint16_t index);
// Up to 7 characters; empty when the table has no names.
std::string CurrencyName(const TvRateTable& table, uint16_t index);
// Writes the rate and the name's first 7 characters of an existing entry.
void SetCurrencyEntry(TvRateTable& table, uint16_t index, const char* name, uint32_t rate);

// amount ÷ (fromRate / 10^6) × (toRate / 10^6); a rate of 10^6 on one side is
// no step, equal rates no conversion at all.
Currency ConvertAmount(const Currency& amount, uint32_t fromRate, uint32_t toRate);

struct Conversion {
  Currency result;  // rounded to the decimals
  Currency loss;    // amount − result converted back, rounded the same way
};
// Decimals below 0 count as 0; 6 or more mean no rounding.
Conversion ConvertWithLoss(const Currency& amount, uint32_t fromRate, uint32_t toRate,
                           int decimals);

}  // namespace tvstd
