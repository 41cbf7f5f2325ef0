// Exported routines of this subsystem. Each answers 0 until its engine is wired in.
#include "frame/context.h"
#include "frame/routines.h"

using namespace tvstd;

extern "C" {

// xlsOuvre / xlsOpen
int TVSTD_CALL XLS_bxlsOuvre(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// xlsFerme / xlsClose
int TVSTD_CALL XLS_bxlsFerme(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// xlsVersion / xlsVersion
int TVSTD_CALL XLS_bxlsVersion(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// xlsNbColonnes / xlsNbColumns
int TVSTD_CALL XLS_bxlsNombreColonnes(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// xlsNbLignes / xlsNbRows
int TVSTD_CALL XLS_bxlsNombreLignes(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// xlsTypeColonne / xlsColumnType
int TVSTD_CALL XLS_bxlsTypeColonne(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// xlsTitreColonne / ColumnTitle
int TVSTD_CALL XLS_bxlsTitreColonne(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// xlsDonnée / xlsData
int TVSTD_CALL XLS_bxlsDonnee(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// xlsErreur / xlsError
int TVSTD_CALL XLS_bxlsErreur(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

}  // extern "C"
