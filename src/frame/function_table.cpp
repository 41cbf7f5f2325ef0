// The function and constant tables handed to the host by command 3. The records are
// the host's packed binary layout; names are Windows-1252 bytes exactly as the host
// matches them.
#include "frame/tables.h"

#include <array>
#include <initializer_list>

#include "frame/routines.h"

namespace tvstd {
namespace {

constexpr TvSignature Sig(uint8_t result, std::initializer_list<uint8_t> params,
                          bool wide = false) {
  TvSignature s{};
  s.count = static_cast<uint8_t>(params.size() | (wide ? 0x80 : 0));
  s.result = result;
  int i = 0;
  for (uint8_t p : params) s.params[i++].code = p;
  return s;
}

// The signature records of every routine, in the table's order, from the
// routine list.
#define SIG(result, ...) Sig(result, {__VA_ARGS__}),
#define WIDE(result, ...) Sig(result, {__VA_ARGS__}, true),
#define ROUTINE(symbol, fr, en, overloads) overloads
#define EXPORT(symbol)
#define EXPORT_POSIX(symbol)
constexpr TvSignature kSignatures[] = {
#include "frame/routines.def"
};
#undef ROUTINE
#undef SIG
#undef WIDE

// Where each routine's records start.
#define ROUTINE(symbol, fr, en, overloads) routine_list::symbol,
constexpr int kOverloadCounts[] = {
#include "frame/routines.def"
};
#undef ROUTINE

constexpr std::array<int, kFunctionCount> FirstSignatures() {
  std::array<int, kFunctionCount> first{};
  int next = 0;
  for (int i = 0; i < kFunctionCount; ++i) {
    first[i] = next;
    next += kOverloadCounts[i];
  }
  return first;
}
constexpr std::array<int, kFunctionCount> kFirstSignature = FirstSignatures();

}  // namespace

#define ROUTINE(symbol, fr, en, overloads)                  \
  {routine_list::symbol,                                    \
   &kSignatures[kFirstSignature[routine_list::k_##symbol]], \
   fr,                                                      \
   en,                                                      \
   &symbol,                                                 \
   0},
const TvFunctionEntry kFunctionTable[kFunctionCount] = {
#include "frame/routines.def"
};
#undef ROUTINE
#undef EXPORT
#undef EXPORT_POSIX

// A row holds the French name, the English name, a type code and a value. With code 3 the value is
// the number itself; with code 12 it is the address of a string literal, which lives as long as
// the module. That reinterpret_cast is why the table cannot be constexpr. Values have meaning only
// within their family: scMenu and scPasCoulPerso are both 4. The sc colours from 0 to 20, the te
// keys and the sfa states equal the Windows COLOR_, VK_ and SW_ numbers, whereas the copie values
// are small ordinals, not Windows raster codes. Flags can overlap: facBrTitre, 40, contains the 8
// of facMenuSys.
const TvConstant kConstantTable[kConstantCount] = {
    {"scBordActif", "scActiveBorder", 3, 10},
    {"scBrTitreActif", "scActiveCaption", 3, 2},
    {"scEspaceApp", "scAppWorkSpace", 3, 12},
    {"scFond", "scBackGround", 3, 1},
    {"scBordBtn", "scBtnFace", 3, 15},
    {"scBtnSelect", "scBtnHighLight", 3, 20},
    {"scOmbreBtn", "scBtnShadow", 3, 16},
    {"scBtnTexte", "scBtnText", 3, 18},
    {"scTitre", "scCaptionText", 3, 9},
    {"scTexteGrise", "scGrayText", 3, 17},
    {"scFondObj", "scHighLight", 3, 13},
    {"scTexteSelect", "scHighLightText", 3, 14},
    {"scBordInactif", "scInactiveBorder", 3, 11},
    {"scBrTitreInactif", "scInactiveCaption", 3, 3},
    {"scTitreInactif", "scInactiveCaptionText", 3, 19},
    {"scMenu", "scMenu", 3, 4},
    {"scTexteMenu", "scMenuText", 3, 7},
    {"scAscenseur", "scScrollBar", 3, 0},
    {"scFenetre", "scWindow", 3, 5},
    {"scTourFen", "scWindowFrame", 3, 6},
    {"scTexteFen", "scWindowText", 3, 8},
    {"teBoutonG", "kpLButton", 3, 1},
    {"teBoutonD", "kpRButton", 3, 2},
    {"teShift", "kpShift", 3, 16},
    {"teControl", "kpControl", 3, 17},
    {"teAlt", "kpAlt", 3, 18},
    {"cpEcran", "cpScreen", 3, 0},
    {"cpFenetre", "cpWindow", 3, 1},
    {"cpClient", "cpClient", 3, 2},
    {"copieToutNoir", "copyBlackness", 3, 0},
    {"copieDstInverse", "copyDstInvert", 3, 1},
    {"copieFusionCopie", "copyMergeCopy", 3, 2},
    {"copieFusionPeint", "copyMergePaint", 3, 3},
    {"copiePasSrcCopie", "copyNotSrcCopy", 3, 4},
    {"copiePasSrcEfface", "copyNotSrcErase", 3, 5},
    {"copiePatCopie", "copyPatCopy", 3, 6},
    {"copiePatInverse", "copyPatInvert", 3, 7},
    {"copiePatPeint", "copyPatPaint", 3, 8},
    {"copieSrcEt", "copySrcAnd", 3, 9},
    {"copieSrcCopie", "copySrcCopy", 3, 10},
    {"copieSrcEfface", "copySrcErase", 3, 11},
    {"copieSrcInverse", "copySrcInvert", 3, 12},
    {"copieSrcPeint", "copySrcPaint", 3, 13},
    {"copieToutBlanc", "copyWhiteness", 3, 14},
    {"sfaCache", "swsHide", 3, 0},
    {"sfaMaximise", "swsMaximize", 3, 3},
    {"sfaMinimise", "swsMinimize", 3, 6},
    {"sfaRestaure", "swsRestore", 3, 9},
    {"sfaVisible", "swsVisible", 3, 5},
    {"sfaIconise", "swsIconic", 3, 2},
    {"sfaRafraichie", "swsRefresh", 3, 8},
    {"sfaReactive", "swsActivate", 3, 4},
    {"sfaNormal", "swsNormal", 3, 1},
    {"scInit", "scInit", 3, 1},
    {"scPasCoulPerso", "scNotPersoColor", 3, 4},
    {"scCoulPerso", "scPersoColor", 3, 2},
    {"scAide", "scHelp", 3, 8},
    {"scCoulSolide", "scSolidColor", 3, 128},
    {"scToutesCoul", "scAnyColor", 3, 256},
    {"smeErreurCritique", "smeFailCriticalError", 3, 1},
    {"smeEPG", "smeGPF", 3, 2},
    {"smeErreurFichier", "smeOpenFileError", 3, 32768},
    {"facBtnMax", "facMaxBtn", 3, 1},
    {"facBtnIco", "facIcoBtn", 3, 2},
    {"facMenuSys", "facSysMenu", 3, 8},
    {"facBrTitre", "facCaption", 3, 40},
    {"facRedim", "facTickFrame", 3, 4},
    {"JaugeCompactage", "CompressGauge", 3, 1174},
    {"ascHorz", "sbHorz", 3, 0},
    {"ascVert", "sbVert", 3, 1},
    {"ascTous", "sbBoth", 3, 3},
    {"copieEcran", "copyScreen", 3, 1},
    {"xlsTypeCha\xEEne", "xlsTypeString", 3, 1},
    {"xlsTypeDouble", "xlsTypeDouble", 3, 2},
    {"xlsTypeDate", "xlsTypeDate", 3, 3},
    {"xlsTypeHeure", "xlsTypeTime", 3, 4},
    {"xlsTypeErreur", "xlsTypeError", 3, 0},
    {"xlsTitreErreur", "xlsTitleError", 12, reinterpret_cast<uintptr_t>("\x01")},
    {"xlsDonn\xE9"
     "eErreur",
     "xlsDataError", 12, reinterpret_cast<uintptr_t>("\x01")},
    {"fDisque", "fDrive", 3, 1},
    {"fRepertoire", "fDirectory", 3, 2},
    {"fFichier", "fFilename", 3, 4},
    {"fExtension", "fExtension", 3, 8},
    {"mSurValRetour", "mOnReturnVal", 3, 0},
    {"mSurValTri", "mSurValTri", 3, 1},
    {"eEUR", "eEUR", 3, 0},
    {"eFRF", "eFRF", 3, 1},
    {"eITL", "eITL", 3, 2},
    {"eBEF", "eBEF", 3, 3},
    {"eLUF", "eLUF", 3, 4},
    {"eDEM", "eDEM", 3, 5},
    {"eATS", "eATS", 3, 6},
    {"eDKK", "eDKK", 3, 7},
    {"eESP", "eESP", 3, 8},
    {"eIEP", "eIEP", 3, 9},
    {"eNLG", "eNLG", 3, 10},
    {"ePTE", "ePTE", 3, 11},
    {"eGBP", "eGBP", 3, 12},
    {"eSEK", "eSEK", 3, 13},
    {"eGRD", "eGRD", 3, 14},
    {"eFIM", "eFIM", 3, 15},
    {"zipAucun", "zipNone", 3, 0},
    {"zipDisque", "zipDrive", 3, 1},
    {"zipRepertoire", "zipDirectory", 3, 2},
    {"zipFichier", "zipFilename", 3, 4},
    {"zipExtension", "zipExtension", 3, 8},
    {"zipLecture", "zipRead", 3, 0},
    {"zipEcriture", "zipWrite", 3, 1},
    {"zipCr\xE9"
     "ationSiInexistant",
     "zipCreateIfNotFound", 3, 2},
    {"SysVersionNum\xE9ro", "SysVersionNumber", 3, 1},
    {"SysVersionCompil", "SysVersionBuild", 3, 2},
    {"SysVersionPlateForme", "SysVersionPlatform", 3, 3},
    {"SysVersionInfo", "SysVersionInfo", 3, 4},
    {"CrypteAucun", "CryptNone", 3, 0},
    {"CrypteRapide", "CryptFast", 3, 1},
    {"CrypteS\xE9"
     "curis\xE9",
     "CryptSecure", 3, 2},
};

}  // namespace tvstd
