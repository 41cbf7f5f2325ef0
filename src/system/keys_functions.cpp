// Exported routines of this subsystem. Each answers 0 until its engine is wired in.
#include "frame/context.h"
#include "frame/routines.h"

using namespace tvstd;

extern "C" {

// EnvoieTouche / SendKey
int TVSTD_CALL TCH_bEnvoieTouche(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 3) return 0;
  return 0;
}

}  // extern "C"
#include "frame/exports.h"

extern "C" TvLResult TVSTD_CALL lJournalPlaybackProc(int, TvWParam, TvLParam) { return 0; }
