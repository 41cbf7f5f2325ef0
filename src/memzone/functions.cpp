// Exported routines of this subsystem. Each answers 0 until its engine is wired in.
#include "frame/context.h"
#include "frame/routines.h"

using namespace tvstd;

extern "C" {

// MemSupprime / MemDelete
int TVSTD_CALL MEM_bMemSupprime(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// MemPositionne / MemSetPosition
int TVSTD_CALL MEM_bMemPositionne(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// MemModifie / MemModify
int TVSTD_CALL MEM_bMemModifie(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// MemAjoute / MemAdd
int TVSTD_CALL MEM_bMemAjoute(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 3) return 0;
  return 0;
}

// MemRécupère / MemRetrieve
int TVSTD_CALL MEM_bMemRecupere(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// MemRecherche / MemSeek
int TVSTD_CALL MEM_bMemRecherche(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 3) return 0;
  return 0;
}

// MemPremier / MemFirst
int TVSTD_CALL MEM_bMemPremier(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// MemSuivant / MemNext
int TVSTD_CALL MEM_bMemSuivant(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// MemDernier / MemLast
int TVSTD_CALL MEM_bMemDernier(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// MemPrécédent / MemPrevious
int TVSTD_CALL MEM_bMemPrecedent(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// MemOccurrence / MemCount
int TVSTD_CALL MEM_bMemOccurrence(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// MemTrouve / MemFound
int TVSTD_CALL MEM_bMemTrouve(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// MemEnDehors / MemOut
int TVSTD_CALL MEM_bMemEnDehors(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// MemEncours / MemCurrent
int TVSTD_CALL MEM_bMemEnCours(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// MemSupprimeTout / MemDeleteAll
int TVSTD_CALL MEM_bMemSupprimeTout(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// MemTri / MemSort
int TVSTD_CALL MEM_bMemTri(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 4) return 0;
  return 0;
}

// MemCrée / MemCreate
int TVSTD_CALL MEM_bMemCree(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// MemExiste / MemExist
int TVSTD_CALL MEM_bMemExiste(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// MemValCle / MemKeyVal
int TVSTD_CALL MEM_bMemValCle(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

}  // extern "C"
