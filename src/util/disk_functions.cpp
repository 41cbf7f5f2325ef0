// Exported routines of this subsystem. Each answers 0 until its engine is wired in.
#include "frame/context.h"
#include "frame/routines.h"

using namespace tvstd;

extern "C" {

// fRepDroit / fDirAttrib
int TVSTD_CALL DIVERS_bDisqueValide(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// fTailleDisque / fDiskSize
int TVSTD_CALL DIVERS_bTailleDisque(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// fExtraitChemin / fExtractPath
int TVSTD_CALL DIVERS_bExtraitChemin(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// fCheminCourt / fShortPath
int TVSTD_CALL DIVERS_bCheminCourt(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// fRépertoireTemp / fTempPath
int TVSTD_CALL FIC_bfRepTemp(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// fFichierTemp / fTempFile
int TVSTD_CALL FIC_bfFicTemp(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 3) return 0;
  return 0;
}

}  // extern "C"
