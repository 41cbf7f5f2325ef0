// Exported routines of this subsystem. Each answers 0 until its engine is wired in.
#include "frame/context.h"
#include "frame/routines.h"

using namespace tvstd;

extern "C" {

// CurseurPos / CursorPos
int TVSTD_CALL CURS_bCurseurPos(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 3) return 0;
  return 0;
}

// CurseurCharge / CursorLoad
int TVSTD_CALL CURS_bCurseurCharge(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// CurseurDecharge / CursorUnload
int TVSTD_CALL CURS_bCurseurLibere(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// CurseurModifie / CursorModify
int TVSTD_CALL CURS_bCurseurChange(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// CurseurEnCours / CursorInUse
int TVSTD_CALL CURS_bCurseurIdentifiant(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

}  // extern "C"
#include "frame/exports.h"

extern "C" TvLResult TVSTD_CALL lWndProc(tv_addr_t, uint32_t, TvWParam, TvLParam) { return 0; }
