// Exported routines of this subsystem. Each answers 0 until its engine is wired in.
#include "frame/context.h"
#include "frame/routines.h"

using namespace tvstd;

extern "C" {

// eTauxDeChange / eExchangeRate
int TVSTD_CALL EURO_bTauxDeChange(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// eVersEuro / eToEuro
int TVSTD_CALL EURO_bVersEuro(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 4) return 0;
  return 0;
}

// eVersDevise / eToCurrency
int TVSTD_CALL EURO_bVersDevise(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 4) return 0;
  return 0;
}

// eChangeDevise / eChangeCurrency
int TVSTD_CALL EURO_bChangeDevise(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 3) return 0;
  return 0;
}

// eDeviseMemParDefaut / eDefaultMemCurrency
int TVSTD_CALL EURO_bDeviseMemoire(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// eDeviseAffParDefaut / eDefaultViewCurrency
int TVSTD_CALL EURO_bDeviseAffichage(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// eNomDevise / eCurrencyName
int TVSTD_CALL EURO_bNomDevise(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// eInitDevise / eInitCurrency
int TVSTD_CALL EURO_bInitDevise(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// eDifférenceArrondi / eRoundDifference
int TVSTD_CALL EURO_bDifferenceArrondi(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

}  // extern "C"
