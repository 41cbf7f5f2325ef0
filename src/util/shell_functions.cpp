// Exported routines of this subsystem. Each answers 0 until its engine is wired in.
#include "frame/context.h"
#include "frame/routines.h"

using namespace tvstd;

extern "C" {

// InfoEXE / InfoEXE
int TVSTD_CALL DIVERS_bInfoEXE(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// InstalleIcone / IconInstall
int TVSTD_CALL DIVERS_bInstalleIcone(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// LanceAppliAssociée / ShellExecute
int TVSTD_CALL DIVERS_bExecuteFichier(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// CréeRaccourci / CreateShortCut
int TVSTD_CALL DIVERS_bCreeRaccourci(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

}  // extern "C"
