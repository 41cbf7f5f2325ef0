// Exported routines of this subsystem. Each answers 0 until its engine is wired in.
#include "frame/context.h"
#include "frame/routines.h"

using namespace tvstd;

extern "C" {

// RegistreLit / RegistryQueryValue
int TVSTD_CALL REG_bRegistreLit(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 4) return 0;
  return 0;
}

// RegistreEcrit / RegistrySetValue
int TVSTD_CALL REG_bRegistreEcrit(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 10) return 0;
  return 0;
}

// RegistrePremièreSousClé / RegistryFirstSubKey
int TVSTD_CALL REG_bRegistrePremiereSousCle(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// RegistreCléSuivante / RegistryNextKey
int TVSTD_CALL REG_bRegistreCleSuivante(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// RegistreSupprimeClé / RegistryDeleteKey
int TVSTD_CALL REG_bRegistreSupprimeCle(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// RegistreCréeClé / RegistryCreateKey
int TVSTD_CALL REG_bRegistreCreeCle(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// RegistreExiste / RegistryExist
int TVSTD_CALL REG_bRegistreExiste(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 3) return 0;
  return 0;
}

}  // extern "C"
