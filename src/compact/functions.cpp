// Exported routines of this subsystem. Each answers 0 until its engine is wired in.
#include "frame/context.h"
#include "frame/routines.h"

using namespace tvstd;

extern "C" {

// fCompacte / fCompress
int TVSTD_CALL COMP_bfCompacte(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// fDécompacte / fUncompress
int TVSTD_CALL COMP_bfDecompacte(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 3) return 0;
  return 0;
}

// fCompare / fCompare
int TVSTD_CALL COMP_bfCompare(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// fTailleDécompacté / fSizeUncompressed
int TVSTD_CALL COMP_bfTailleDecompacte(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// fTailleCompacté / fSizeCompressed
int TVSTD_CALL COMP_bfTailleCompacte(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// fStopCompacte / fStopCompress
int TVSTD_CALL COMP_bfStopCompacte(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

}  // extern "C"
#include "frame/exports.h"

extern "C" {

int32_t TVSTD_CALL nfCompacte(tv_addr_t, const char*, const char*) { return -1; }
int32_t TVSTD_CALL nfDecompacte(tv_addr_t, int32_t, const char*, const char*) { return -1; }
int32_t TVSTD_CALL lfTailleCompacte(tv_addr_t, const char*) { return -1; }
int32_t TVSTD_CALL lfTailleDecompacte(tv_addr_t, const char*) { return -1; }
TvLResult TVSTD_CALL WndProcFond(tv_addr_t, uint32_t, TvWParam, TvLParam) { return 0; }

}  // extern "C"
