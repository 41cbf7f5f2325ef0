// Exported routines of this subsystem. Each answers 0 until its engine is wired in.
#include "frame/context.h"
#include "frame/routines.h"

using namespace tvstd;

extern "C" {

// fCrypte / fCrypt
int TVSTD_CALL CRYPT_bfCrypte(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 3) return 0;
  return 0;
}

// fDécrypte / fUncrypt
int TVSTD_CALL CRYPT_bfDecrypte(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 3) return 0;
  return 0;
}

// Crypte / Crypt
int TVSTD_CALL CRYPT_bCrypte(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 3) return 0;
  return 0;
}

// Décrypte / Unrypt
int TVSTD_CALL CRYPT_bDecrypte(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 3) return 0;
  return 0;
}

// CrypteMsgErreur / CryptMsgError
int TVSTD_CALL CRYPT_bCrypteMsgErreur(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

}  // extern "C"
