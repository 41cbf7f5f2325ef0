// Exported routines of the currency conversion functions.
#include <cstring>

#include "euro/currency.h"
#include "euro/euro.h"
#include "euro/host_symbol.h"
#include "euro/round_difference.h"
#include "frame/context.h"
#include "frame/hooks.h"
#include "frame/message_ids.h"
#include "frame/messages.h"
#include "frame/routine.h"

using namespace tvstd;
using namespace tvstd::msg;

namespace {

constexpr int32_t kMissingCurrency = 1;
constexpr int32_t kMissingDecimals = 2;

// The host's rate table, obtained once per instance from the host module's
// export; nullptr when the host has none.
TvRateTable* RateTable(TvCallContext* ctx) {
  TvInstanceRecord* inst = CtxInstance(ctx);
  if (!inst) return nullptr;
  if (inst->euroRatesObtained && inst->euroRateTable)
    return reinterpret_cast<TvRateTable*>(inst->euroRateTable);
  void* symbol = HostModuleSymbol(HostModuleHandle(), TVSTD_RATE_EXPORT);
  if (!symbol) return nullptr;
  tv_addr_t address = reinterpret_cast<TvRateTableExport>(symbol)();
  if (!address) return nullptr;
  inst->euroRateTable = address;
  inst->euroRatesObtained = 1;
  return reinterpret_cast<TvRateTable*>(address);
}

Currency ArgCurrency(const TvCallContext* ctx, int i) {
  const uint8_t* p = CtxArgCurrency(ctx, i);
  return p ? Currency::FromBytes(p) : Currency{};
}

int SetCurrencyResult(TvCallContext* ctx, const Currency& value) {
  uint8_t bytes[10];
  value.ToBytes(bytes);
  return CtxSetCurrency(ctx, bytes);
}

// Stores the loss into argument i (a Currency variable) and marks it written.
void StoreLoss(TvCallContext* ctx, int i, const Currency& loss) {
  uint8_t* p = CtxArgCurrency(ctx, i);
  if (!p) return;
  loss.ToBytes(p);
  CtxMarkOutput(ctx, i);
}

// One conversion: amount (argument 1) from the rate of argument `fromArg` to the
// rate of `toArg` (0 = the euro), decimals and loss variable at the given
// argument numbers when present (0 = absent).
int Convert(TvCallContext* ctx, int fromArg, int toArg, int decimalsArg, int lossArg) {
  TvRateTable* table = RateTable(ctx);
  if (!table) return ReportError(ctx, kRatesMissing);
  uint32_t rates[2] = {kEuroRate, kEuroRate};
  const int args[2] = {fromArg, toArg};
  for (int k = 0; k < 2; ++k) {
    if (args[k] < 0) continue;
    int32_t index = args[k] ? CtxArgInt(ctx, args[k]) : kMissingCurrency;
    uint16_t resolved;
    if (!ResolveCurrency(*table, index, true, &resolved)) return ReportError(ctx, kBadCurrency);
    rates[k] = CurrencyRate(*table, resolved);
  }
  int decimals = decimalsArg ? CtxArgInt(ctx, decimalsArg) : kMissingDecimals;
  Conversion c = ConvertWithLoss(ArgCurrency(ctx, 1), rates[0], rates[1], decimals);
  if (lossArg) StoreLoss(ctx, lossArg, c.loss);
  return SetCurrencyResult(ctx, c.result);
}

// Reads (and with an argument in range, sets) one default currency field.
int DefaultCurrency(TvCallContext* ctx, uint16_t TvRateTable::*field) {
  TvRateTable* table = RateTable(ctx);
  if (!table) return ReportError(ctx, kRatesMissing);
  uint16_t old = table->*field;
  if (CtxOverload(ctx) == 1) {
    int32_t index = CtxArgInt(ctx, 1);
    if (index >= 0 && index < table->count) table->*field = static_cast<uint16_t>(index);
  }
  return CtxSetShort(ctx, static_cast<int16_t>(old));
}

}  // namespace

// eTauxDeChange / eExchangeRate
TVSTD_ROUTINE(EURO_bTauxDeChange) {
  TvRateTable* table = RateTable(ctx);
  if (!table) return ReportError(ctx, kRatesMissing);
  int32_t index = CtxOverload(ctx) == 1 ? CtxArgInt(ctx, 1) : kMissingCurrency;
  uint16_t resolved;
  if (!ResolveCurrency(*table, index, true, &resolved)) return ReportError(ctx, kBadCurrency);
  return CtxSetReal(ctx, CurrencyRate(*table, resolved) / 1e6);
}

// eVersEuro / eToEuro: (amount[, currency[, decimals[, loss]]])
TVSTD_ROUTINE(EURO_bVersEuro) {
  const int o = CtxOverload(ctx);
  return Convert(ctx, o >= 1 ? 2 : 0, -1, o >= 2 ? 3 : 0, o >= 3 ? 4 : 0);
}

// eVersDevise / eToCurrency: (amount in euros[, currency[, decimals[, loss]]])
TVSTD_ROUTINE(EURO_bVersDevise) {
  const int o = CtxOverload(ctx);
  return Convert(ctx, -1, o >= 1 ? 2 : 0, o >= 2 ? 3 : 0, o >= 3 ? 4 : 0);
}

// eChangeDevise / eChangeCurrency: (amount, from, to[, decimals[, loss]])
TVSTD_ROUTINE(EURO_bChangeDevise) {
  const int o = CtxOverload(ctx);
  return Convert(ctx, 2, 3, o >= 1 ? 4 : 0, o >= 2 ? 5 : 0);
}

// eDeviseMemParDefaut / eDefaultMemCurrency
TVSTD_ROUTINE(EURO_bDeviseMemoire) { return DefaultCurrency(ctx, &TvRateTable::defaultMemory); }

// eDeviseAffParDefaut / eDefaultViewCurrency
TVSTD_ROUTINE(EURO_bDeviseAffichage) { return DefaultCurrency(ctx, &TvRateTable::defaultView); }

// eNomDevise / eCurrencyName
TVSTD_ROUTINE(EURO_bNomDevise) {
  TvRateTable* table = RateTable(ctx);
  if (!table) return ReportError(ctx, kRatesMissing);
  int32_t index = CtxOverload(ctx) == 1 ? CtxArgInt(ctx, 1) : kMissingCurrency;
  uint16_t resolved;
  if (!ResolveCurrency(*table, index, false, &resolved)) return ReportError(ctx, kBadCurrency);
  return CtxSetString(ctx, CurrencyName(*table, resolved));
}

// eInitDevise / eInitCurrency: (currency, name, rate)
TVSTD_ROUTINE(EURO_bInitDevise) {
  TvRateTable* table = RateTable(ctx);
  if (!table) return ReportError(ctx, kRatesMissing);
  uint16_t index;
  if (!ResolveCurrency(*table, CtxArgInt(ctx, 1), false, &index))
    return ReportError(ctx, kBadCurrency);
  Currency scaled;
  int32_t rate = 0;
  bool ok = CurrencyMultiply(ArgCurrency(ctx, 3), Currency::FromLong(1000000), &scaled);
  CurrencyToLong(scaled, &rate);
  if (index == 0 && (!ok || static_cast<uint32_t>(rate) != kEuroRate))
    return ReportError(ctx, kBadCurrency);
  // A rate of 0 or below, or one past 4294.967295, would divide by zero or
  // wrap in the host's 32-bit field: it is refused and nothing changes.
  const Currency given = ArgCurrency(ctx, 3);
  Currency headroom;
  bool inRange = !given.IsNegative() && !given.IsZero() &&
                 CurrencySubtract(Currency::FromMillionths(0xFFFFFFFFll), given, &headroom) &&
                 !headroom.IsNegative();
  if (!ok || !inRange) return ReportError(ctx, kBadCurrency);
  SetCurrencyEntry(*table, index, CtxArgString(ctx, 2), static_cast<uint32_t>(rate));
  return 1;
}

// eDifférenceArrondi / eRoundDifference: (currency edit window)
TVSTD_ROUTINE(EURO_bDifferenceArrondi) {
  uint8_t difference[10] = {};
  tv_addr_t window = CtxArgHandle(ctx, 1);
  if (window) AskRoundDifference(window, difference);
  return CtxSetCurrency(ctx, difference);
}
