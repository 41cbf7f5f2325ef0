// Exported routines of this subsystem. Each answers 0 until its engine is wired in.
#include "frame/context.h"
#include "frame/routines.h"

using namespace tvstd;

extern "C" {

// zipCrée / zipCreate
int TVSTD_CALL ZIP_bzipCree(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// zipOuvre / zipOpen
int TVSTD_CALL ZIP_bzipOuvre(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// zipFerme / zipClose
int TVSTD_CALL ZIP_bzipFerme(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// zipAjouteFichier / zipAddFile
int TVSTD_CALL ZIP_bzipAjouteFichier(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// zipAjouteRépertoire / zipAddDirectory
int TVSTD_CALL ZIP_bzipAjouteRepertoire(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 3) return 0;
  return 0;
}

// zipExtraitFichier / zipExtractFile
int TVSTD_CALL ZIP_bzipExtraitFichier(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 10) return 0;
  return 0;
}

// zipExtraitTout / zipExtractAll
int TVSTD_CALL ZIP_bzipExtraitTout(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 5) return 0;
  return 0;
}

// zipSupprimeFichier / zipDeleteFile
int TVSTD_CALL ZIP_bzipSupprimeFichier(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// zipSupprimeTout / zipDeleteAll
int TVSTD_CALL ZIP_bzipSupprimeTout(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// zipDécoupe / zipSplit
int TVSTD_CALL ZIP_bzipDecoupe(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 6) return 0;
  return 0;
}

// zipRegroupe / zipMerge
int TVSTD_CALL ZIP_bzipRegroupe(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// zipNbPartie / zipNbPart
int TVSTD_CALL ZIP_bzipNbPartie(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// zipNbPartieNécessaire / zipNbPartNeeded
int TVSTD_CALL ZIP_bzipNbPartieNecessaire(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// zipNbFichier / zipNbFile
int TVSTD_CALL ZIP_bzipNbFichier(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// zipInfoFichier / zipInfoFile
int TVSTD_CALL ZIP_bzipInfoFichier(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 4) return 0;
  return 0;
}

// zipListeFichier / zipListFile
int TVSTD_CALL ZIP_bzipListeFichier(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// zipChercheFichier / zipFindFile
int TVSTD_CALL ZIP_bzipChercheFichier(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 3) return 0;
  return 0;
}

// zipExtraitChemin / zipExtractPath
int TVSTD_CALL ZIP_bzipExtraitChemin(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// zipTailleFichier / zipFileSize
int TVSTD_CALL ZIP_bzipTailleFichier(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 4) return 0;
  return 0;
}

// zipTaille / zipSize
int TVSTD_CALL ZIP_bzipTaille(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// zipEstMulti / zipIsMulti
int TVSTD_CALL ZIP_bzipEstMulti(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// zipMsgErreur / zipMsgError
int TVSTD_CALL ZIP_bzipMsgErreur(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// zipFichierEnCours / zipCurrentFile
int TVSTD_CALL ZIP_bzipFichierErreur(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// zipChangeChemin / zipChangePath
int TVSTD_CALL ZIP_bzipChangeChemin(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

}  // extern "C"
