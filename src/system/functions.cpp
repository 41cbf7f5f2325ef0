// Exported routines of this subsystem. Each answers 0 until its engine is wired in.
#include "frame/context.h"
#include "frame/routines.h"

using namespace tvstd;

extern "C" {

// SysXRes / SysXRes
int TVSTD_CALL API_bSysXRes(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// SysYRes / SysYRes
int TVSTD_CALL API_bSysYRes(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// SysMetrique / SysMetric
int TVSTD_CALL API_bSysMetrics(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// SysCouleurRes / SysColorRes
int TVSTD_CALL API_bSysNbCouleur(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// SysInstance / SysInstance
int TVSTD_CALL API_bModuleHandle(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// ExeLancé / ExeRunning
int TVSTD_CALL API_bModuleUsage(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// SysFenTitre / SysWinTitle
int TVSTD_CALL API_bFenTitre(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// SysCouleur / SysColor
int TVSTD_CALL API_bSysCouleur(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// SysRep / SysDir
int TVSTD_CALL API_bWinRep(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// TermineApp / TerminateApp
int TVSTD_CALL API_bTermineApp(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// ToucheEnfoncé / KeyPress
int TVSTD_CALL API_bEtatTouche(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// SysFenHandle / SysWinHandle
int TVSTD_CALL API_bFenTrouve(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// SysDonneFocus / SysSetFocus
int TVSTD_CALL API_bDonneFocus(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// SysFenActive / SysWinActive
int TVSTD_CALL API_bFenActive(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// SysFenAffiche / SysWinShow
int TVSTD_CALL API_bFenAffiche(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// SysIconisé / SysIconize
int TVSTD_CALL API_bEstIconise(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// SysHandleValide / SysValidHandle
int TVSTD_CALL API_bEstFenetre(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// SelectCouleur / SelectColor
int TVSTD_CALL API_bSelectCouleur(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 3) return 0;
  return 0;
}

// ReseauConnecte / NetworkConnect
int TVSTD_CALL API_bReseauConnexion(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// ReseauDéconnecte / NetworkDisconnect
int TVSTD_CALL API_bReseauDeconnexion(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// ReseauNomRep / NetworkDirName
int TVSTD_CALL API_bReseauNomRep(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// TexteLargeur / TextWidth
int TVSTD_CALL API_bLargeurTexte(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// TexteHauteur / TextHeight
int TVSTD_CALL API_bHauteurTexte(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// SysModeErreur / SysErrorMode
int TVSTD_CALL API_bModeErreur(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// SysNomExe / SysNameExe
int TVSTD_CALL API_bModuleNom(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// SysRecupereMenu / SysGetMenu
int TVSTD_CALL API_bDonneMenu(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// SysRecupereSousMenu / SysGetSubMenu
int TVSTD_CALL API_bDonneSousMenu(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// FenAspectChange / FenAspectChange
int TVSTD_CALL API_bChangeTypeFen(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// SysEspace / SysSpace
int TVSTD_CALL API_bSysEspace(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// ExplorerAccepte / ExplorerAccept
int TVSTD_CALL API_bExplorerAccepte(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 3) return 0;
  return 0;
}

// ExplorerRecupere / ExporerRetrieve
int TVSTD_CALL API_bExplorerRecupere(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

// CurseurCapture / CursorCapture
int TVSTD_CALL API_bCurseurCaptureEve(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 3) return 0;
  return 0;
}

// PoliceListe / FontList
int TVSTD_CALL API_bListePolice(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// ReseauUtilisateur / NetworkUser
int TVSTD_CALL API_bReseauDonneUtilisateur(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// dCopieImage / dCopyBlt
int TVSTD_CALL API_bCopieImage(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 18) return 0;
  return 0;
}

// dPixelCouleur / dPixelColor
int TVSTD_CALL API_bPixelCouleur(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// AscenseurAffiche / ScrollBarShow
int TVSTD_CALL API_bAscenseurAffiche(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 3) return 0;
  return 0;
}

// SysRecupereDC / SysGetDC
int TVSTD_CALL API_bSysRecupereDC(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// SysLibereDC / SysReleaseDC
int TVSTD_CALL API_bSysLibereDC(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 1) return 0;
  return 0;
}

// SysVersionWindows / SysWindowsVersion
int TVSTD_CALL SYS_bSysVersionWindows(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 2) return 0;
  return 0;
}

}  // extern "C"
#include "frame/exports.h"

extern "C" int TVSTD_CALL nEnumPolice(const void*, const void*, uint32_t, TvLParam) { return 0; }
