// Exported routines of this subsystem. Each answers 0 until its engine is wired in.
#include "frame/context.h"
#include "frame/routines.h"

using namespace tvstd;

extern "C" {

// gLien / gLink
int TVSTD_CALL DESSIN_bgLien(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// gFond / gBackground
int TVSTD_CALL DESSIN_bgFond(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// gStylo / gPen
int TVSTD_CALL DESSIN_bgStylo(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// gRectangle / gRectangle
int TVSTD_CALL DESSIN_bgRectangle(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 7) return 0;
  return 0;
}

// gCercle / gCircle
int TVSTD_CALL DESSIN_bgCercle(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 7) return 0;
  return 0;
}

// gLigne / gLine
int TVSTD_CALL DESSIN_bgLigne(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 6) return 0;
  return 0;
}

// gImage / gImage
int TVSTD_CALL DESSIN_bgImage(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// gCoord / gCoord
int TVSTD_CALL DESSIN_bgCoord(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 4) return 0;
  return 0;
}

// gCadrage / gAlignment
int TVSTD_CALL DESSIN_bgCadrage(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 3) return 0;
  return 0;
}

// gARécupérer / gARetrieve
int TVSTD_CALL DESSIN_bgARecuperer(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// RVB / RGB
int TVSTD_CALL DESSIN_bRVB(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

}  // extern "C"
