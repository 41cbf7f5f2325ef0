// Exported routines of this subsystem. Each answers 0 until its engine is wired in.
#include "frame/context.h"
#include "frame/routines.h"

using namespace tvstd;

extern "C" {

// MciInit / MciStart
int TVSTD_CALL MCI_bMciInit(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// MciTermine / MciStop
int TVSTD_CALL MCI_bMciTermine(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// MciExecute / MciExecute
int TVSTD_CALL MCI_bMciExecute(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// MciMsgErr / MciMsgErr
int TVSTD_CALL MCI_bMciMsgErr(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// MciRecupere / MciRetrieve
int TVSTD_CALL MCI_bMciResult(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// MciVolume / MciVolume
int TVSTD_CALL MCI_bMciVolume(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// MciErr / MciErr
int TVSTD_CALL MCI_bMciErr(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

}  // extern "C"
