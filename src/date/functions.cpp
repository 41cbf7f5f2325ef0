// Exported routines of this subsystem. Each answers 0 until its engine is wired in.
#include "frame/context.h"
#include "frame/routines.h"

using namespace tvstd;

extern "C" {

// DateSys / DateSys
int TVSTD_CALL DATE_bDateSys(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// HeureSys / TimeSys
int TVSTD_CALL DATE_bHeureSys(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// EntierVersDate / IntegerToDate
int TVSTD_CALL DATE_bEntierVersDate(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// EntierVersJour / IntegerToDay
int TVSTD_CALL DATE_bEntierVersJour(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// EntierVersHeure / IntegerToTime
int TVSTD_CALL DATE_bEntierVersHeure(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// HeureVersEntier / TimeToInteger
int TVSTD_CALL DATE_bHeureVersEntier(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// HeureVersChaine / TimeToString
int TVSTD_CALL DATE_bHeureVersChaine(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// DateVersEntier / DateToInteger
int TVSTD_CALL DATE_bDateVersEntier(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// DateVersChaine / DateToString
int TVSTD_CALL DATE_bDateVersChaine(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// DateValide / DateValid
int TVSTD_CALL DATE_bDateValide(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// NuméroDeSemaine / WeekNumber
int TVSTD_CALL DATE_bNumeroDeSemaine(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// EntierVersJourEnLettre / IntegerToDayInAlpha
int TVSTD_CALL DATE_bEntierVersJourEnLettre(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// EntierVersNuméroDeSemaine / IntegerToWeekNumber
int TVSTD_CALL DATE_bEntierVersNumeroDeSemaine(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// EntierVersMoisEnLettre / IntegerToMonthInAlpha
int TVSTD_CALL DATE_bEntierVersMoisEnLettre(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// HeureValide / TimeValid
int TVSTD_CALL DATE_bHeureValide(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// DateDifférence / DateDifference
int TVSTD_CALL DATE_bDateDifference(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// HeureDifférence / TimeDifference
int TVSTD_CALL DATE_bHeureDifference(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// DateHeureDifférence / DateTimeDifference
int TVSTD_CALL DATE_bDateHeureDifference(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// ChaineVersDate / StringToDate
int TVSTD_CALL DATE_bChaineVersDate(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

}  // extern "C"
