// Exported routines of this subsystem. Each answers 0 until its engine is wired in.
#include "frame/context.h"
#include "frame/routines.h"

using namespace tvstd;

extern "C" {

// VersPressePapier / ToClipboard
int TVSTD_CALL DIVERS_bVersPressePapier(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// PressePapier / Clipboard
int TVSTD_CALL DIVERS_bPressePapier(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

}  // extern "C"
