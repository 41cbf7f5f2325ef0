// Rate table access and conversions through the euro.
#include "euro/euro.h"

#include <cstring>

namespace tvstd {

bool ResolveCurrency(const TvRateTable& table, int32_t index, bool allowDefault, uint16_t* out) {
  // The replacement index goes through the same range check as one given directly, so a default
  // view outside the table is refused too.
  if (allowDefault && (index == kDefaultViewIndex || index == -1)) index = table.defaultView;
  if (index < 0 || index >= table.count) return false;
  *out = static_cast<uint16_t>(index);
  return true;
}

uint32_t CurrencyRate(const TvRateTable& table, uint16_t index) {
  // The rate stays 0 when the table carries no rates.
  uint32_t rate = 0;
  if (table.rates)
    std::memcpy(&rate, reinterpret_cast<const uint8_t*>(table.rates) + 4u * index, 4);
  return rate;
}

std::string CurrencyName(const TvRateTable& table, uint16_t index) {
  if (!table.names) return {};
  const char* entry = reinterpret_cast<const char*>(table.names) + 8u * index;
  // Entries are 8 bytes apart; reading at most 7 keeps a name without a terminator from running
  // into the next entry.
  return std::string(entry, strnlen(entry, 7));
}

void SetCurrencyEntry(TvRateTable& table, uint16_t index, const char* name, uint32_t rate) {
  if (table.rates) std::memcpy(reinterpret_cast<uint8_t*>(table.rates) + 4u * index, &rate, 4);
  if (table.names) {
    char* entry = reinterpret_cast<char*>(table.names) + 8u * index;
    size_t n = name ? strnlen(name, 7) : 0;
    std::memcpy(entry, name, n);
    entry[n] = '\0';
  }
}

Currency ConvertAmount(const Currency& amount, uint32_t fromRate, uint32_t toRate) {
  if (fromRate == toRate) return amount;
  // Arithmetic failures leave the value as computed so far: the functions do
  // not report them.
  Currency euros = amount;
  // With rates 2000000 and 3000000, an amount of 100 becomes 50 euros and then 150.
  if (fromRate != kEuroRate) CurrencyDivide(amount, Currency::FromMillionths(fromRate), &euros);
  Currency result = euros;
  if (toRate != kEuroRate) CurrencyMultiply(euros, Currency::FromMillionths(toRate), &result);
  return result;
}

Conversion ConvertWithLoss(const Currency& amount, uint32_t fromRate, uint32_t toRate,
                           int decimals) {
  Conversion c;
  CurrencyRound(ConvertAmount(amount, fromRate, toRate), decimals, &c.result);
  // The loss starts from the rounded result. Changing 10 from rate 3000000 to 1000000 with 0
  // decimals gives 3.33, rounded to 3; converted back that is 9, so the loss is 1.
  Currency back = ConvertAmount(c.result, toRate, fromRate);
  Currency diff;
  CurrencySubtract(amount, back, &diff);
  CurrencyRound(diff, decimals, &c.loss);
  return c;
}

}  // namespace tvstd
