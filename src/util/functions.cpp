// Exported routines of this subsystem. Each answers 0 until its engine is wired in.
#include "frame/context.h"
#include "frame/routines.h"

using namespace tvstd;

extern "C" {

// Hasard / Random
int TVSTD_CALL DIVERS_bHasard(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 3) return 0;
  return 0;
}

// InitHasard / InitRandom
int TVSTD_CALL DIVERS_bInitHasard(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// Phonétique / Phonetic
int TVSTD_CALL DIVERS_bPhonetique(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// sCalculeCrc16 / sComputeCrc16
int TVSTD_CALL DIVERS_bCalcCrc16(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// EstPair / IsEven
int TVSTD_CALL NUM_bEstPair(TvCallContext* ctx) {
  if (CtxOverload(ctx) != 0) return 0;
  // The remainder keeps the sign of x: -4 is even, -3 odd.
  CtxSetBool(ctx, CtxArgInt(ctx, 1) % 2 == 0 ? 1 : 0);
  return 1;
}

// EstImpair / IsOdd
int TVSTD_CALL NUM_bEstImpair(TvCallContext* ctx) {
  if (CtxOverload(ctx) != 0) return 0;
  CtxSetBool(ctx, CtxArgInt(ctx, 1) % 2 == 0 ? 0 : 1);
  return 1;
}

}  // extern "C"
