// The function and constant tables against the published list: every name
// (Windows-1252 bytes), routine, overload and parameter code, the 0x80 bit of
// the two widest dCopieImage forms, and every constant.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/routines.h"
#include "frame/tables.h"
#include "support/values.h"

namespace {

using tvstd::testing::Val;

// One row of the expected list, matched to the table entry at the same index. The names are raw
// bytes, the routine is compared by address, and the overloads are a compact text that Overloads
// rebuilds from the binary records, so that one string comparison covers a whole list of
// signatures.
struct ExpectedFunction {
  // A literal with an accent is split where the next letter is also a hexadecimal digit: "\xE9"
  // followed directly by "c" would be read as one longer escape. Keep the split when adding such a
  // name.
  const char* fr;
  const char* en;
  // Tells apart entries whose signatures are alike, such as MciInit and MciTermine, which both
  // read 3().
  TvRoutine routine;
  // A result code, then the parameter codes in brackets. 6(02)|6(02,08) stands for two overloads
  // with result 6: the first takes one parameter of code 0x02, the second adds one of code 0x08.
  // The order matters, since a routine learns which overload was called from its index.
  const char* overloads;
};

// One row of the expected constants. For the two rows of type 12 the table holds the address of a
// string, so their value of 0 is only a filler and is not compared.
struct ExpectedConstant {
  const char* fr;
  const char* en;
  // Chooses the comparison in the test: 3 reads the table value as a number, and any other type
  // takes the string branch.
  int type;
  int value;
};

// Expected function table: French and English names (Windows-1252), routine,
// and overloads written as result(params) in hexadecimal, "|" between overloads,
// "*" after a record whose count byte carries 0x80.
const ExpectedFunction kExpectedFunctions[180] = {
    {"DateSys", "DateSys", &DATE_bDateSys, "6()|0(0B)"},
    {"HeureSys", "TimeSys", &DATE_bHeureSys, "6()|0(0B)"},
    {"EntierVersDate", "IntegerToDate", &DATE_bEntierVersDate, "6(02)|6(02,08)"},
    {"EntierVersJour", "IntegerToDay", &DATE_bEntierVersJour, "1(02)"},
    {"EntierVersHeure", "IntegerToTime", &DATE_bEntierVersHeure, "6(02)"},
    {"HeureVersEntier", "TimeToInteger", &DATE_bHeureVersEntier, "2(08)"},
    {"HeureVersChaine", "TimeToString", &DATE_bHeureVersChaine, "6(08)"},
    {"DateVersEntier", "DateToInteger", &DATE_bDateVersEntier, "2(08)"},
    {"DateVersChaine", "DateToString", &DATE_bDateVersChaine, "6(08)|6(08,08)"},
    {"DateValide", "DateValid", &DATE_bDateValide, "3(08)"},
    {"Num\xE9roDeSemaine", "WeekNumber", &DATE_bNumeroDeSemaine, "2(08)"},
    {"EntierVersJourEnLettre", "IntegerToDayInAlpha", &DATE_bEntierVersJourEnLettre, "6(02)"},
    {"EntierVersNum\xE9roDeSemaine", "IntegerToWeekNumber", &DATE_bEntierVersNumeroDeSemaine,
     "2(02)"},
    {"EntierVersMoisEnLettre", "IntegerToMonthInAlpha", &DATE_bEntierVersMoisEnLettre, "6(02)"},
    {"HeureValide", "TimeValid", &DATE_bHeureValide, "1(08)"},
    {"MemSupprime", "MemDelete", &MEM_bMemSupprime, "3(08)|3(08,02)"},
    {"MemPositionne", "MemSetPosition", &MEM_bMemPositionne, "9(02)|9(08,02)"},
    {"MemModifie", "MemModify", &MEM_bMemModifie, "3(00,00,02)|3(08,00,00,02)"},
    {"MemAjoute", "MemAdd", &MEM_bMemAjoute, "3(00)|3(00,00)|3(08,00,00)"},
    {"MemR\xE9"
     "cup\xE8re",
     "MemRetrieve", &MEM_bMemRecupere, "9(02)|9(08,02)"},
    {"MemRecherche", "MemSeek", &MEM_bMemRecherche, "9(00)|9(08,00)|9(08,00,02)"},
    {"MemPremier", "MemFirst", &MEM_bMemPremier, "9()|9(08)"},
    {"MemSuivant", "MemNext", &MEM_bMemSuivant, "9()|9(08)"},
    {"MemDernier", "MemLast", &MEM_bMemDernier, "9()|9(08)"},
    {"MemPr\xE9"
     "c\xE9"
     "dent",
     "MemPrevious", &MEM_bMemPrecedent, "9()|9(08)"},
    {"MemOccurrence", "MemCount", &MEM_bMemOccurrence, "2()|2(08)"},
    {"MemTrouve", "MemFound", &MEM_bMemTrouve, "3()|3(08)"},
    {"MemEnDehors", "MemOut", &MEM_bMemEnDehors, "3()|3(08)"},
    {"MemEncours", "MemCurrent", &MEM_bMemEnCours, "2()|2(08)"},
    {"MemSupprimeTout", "MemDeleteAll", &MEM_bMemSupprimeTout, "3()|3(08)"},
    {"MemTri", "MemSort", &MEM_bMemTri, "3(02)|3(08)|3(08,02)|3(08,02,0C)"},
    {"MemCr\xE9"
     "e",
     "MemCreate", &MEM_bMemCree, "3(08)"},
    {"MemExiste", "MemExist", &MEM_bMemExiste, "3(08)"},
    {"MemValCle", "MemKeyVal", &MEM_bMemValCle, "9()|9(08)"},
    {"VersPressePapier", "ToClipboard", &DIVERS_bVersPressePapier, "3(08)"},
    {"PressePapier", "Clipboard", &DIVERS_bPressePapier, "6()|3(0F)"},
    {"InfoEXE", "InfoEXE", &DIVERS_bInfoEXE, "6(08)|6(08,08)"},
    {"Hasard", "Random", &DIVERS_bHasard, "9()|9(02)|9(02,02)"},
    {"InitHasard", "InitRandom", &DIVERS_bInitHasard, "0()|0(02)"},
    {"SysXRes", "SysXRes", &API_bSysXRes, "1()"},
    {"SysYRes", "SysYRes", &API_bSysYRes, "1()"},
    {"SysMetrique", "SysMetric", &API_bSysMetrics, "1(02)"},
    {"SysCouleurRes", "SysColorRes", &API_bSysNbCouleur, "2()"},
    {"SysInstance", "SysInstance", &API_bModuleHandle, "5()|5(08)"},
    {"ExeLanc\xE9", "ExeRunning", &API_bModuleUsage, "1()|1(08)"},
    {"SysFenTitre", "SysWinTitle", &API_bFenTitre, "6()|6(02)"},
    {"SysCouleur", "SysColor", &API_bSysCouleur, "2(02)|3(02,02)"},
    {"SysRep", "SysDir", &API_bWinRep, "6()|6(02)"},
    {"TermineApp", "TerminateApp", &API_bTermineApp, "3(08)"},
    {"ToucheEnfonc\xE9", "KeyPress", &API_bEtatTouche, "3(02)|3(02,02)"},
    {"SysFenHandle", "SysWinHandle", &API_bFenTrouve, "5(08)"},
    {"CurseurPos", "CursorPos", &CURS_bCurseurPos, "2()|2(02)|2(02,02,02)"},
    {"SysDonneFocus", "SysSetFocus", &API_bDonneFocus, "5(02)|5(02,02)"},
    {"SysFenActive", "SysWinActive", &API_bFenActive, "5()|5(02)"},
    {"SysFenAffiche", "SysWinShow", &API_bFenAffiche, "3(02)|3(02,02)"},
    {"SysIconis\xE9", "SysIconize", &API_bEstIconise, "3(02)"},
    {"SysHandleValide", "SysValidHandle", &API_bEstFenetre, "3(02)"},
    {"SelectCouleur", "SelectColor", &API_bSelectCouleur, "3(02)|3(02,02)|3(02,02,02)"},
    {"ReseauConnecte", "NetworkConnect", &API_bReseauConnexion, "2(08,08)|2(08,08,08)"},
    {"ReseauD\xE9"
     "connecte",
     "NetworkDisconnect", &API_bReseauDeconnexion, "2(0B)"},
    {"ReseauNomRep", "NetworkDirName", &API_bReseauNomRep, "6(08)"},
    {"TexteLargeur", "TextWidth", &API_bLargeurTexte, "2(10,08)"},
    {"TexteHauteur", "TextHeight", &API_bHauteurTexte, "2(10,08)"},
    {"SysModeErreur", "SysErrorMode", &API_bModeErreur, "2(02)"},
    {"MciInit", "MciStart", &MCI_bMciInit, "3()"},
    {"MciTermine", "MciStop", &MCI_bMciTermine, "3()"},
    {"MciExecute", "MciExecute", &MCI_bMciExecute, "3(08)|3(08,10)"},
    {"MciMsgErr", "MciMsgErr", &MCI_bMciMsgErr, "6()"},
    {"MciRecupere", "MciRetrieve", &MCI_bMciResult, "6()"},
    {"MciVolume", "MciVolume", &MCI_bMciVolume, "2(08)|2(08,02)"},
    {"RegistreLit", "RegistryQueryValue", &REG_bRegistreLit,
     "9(08,08)|9(08,08,02)|9(08,04)|9(08,04,02)"},
    {"RegistreEcrit", "RegistrySetValue", &REG_bRegistreEcrit,
     "3(08,08,08)|3(08,08,04)|3(08,08,05)|3(08,08,07)|3(08,08,09,02)|3(08,04,08)|3(08,04,04)|3(08,"
     "04,05)|3(08,04,07)|3(08,04,09,02)"},
    {"RegistrePremi\xE8reSousCl\xE9", "RegistryFirstSubKey", &REG_bRegistrePremiereSousCle,
     "6()|6(08)"},
    {"RegistreCl\xE9Suivante", "RegistryNextKey", &REG_bRegistreCleSuivante, "6(08)"},
    {"RegistreSupprimeCl\xE9", "RegistryDeleteKey", &REG_bRegistreSupprimeCle, "3(08)"},
    {"RegistreCr\xE9"
     "eCl\xE9",
     "RegistryCreateKey", &REG_bRegistreCreeCle, "3(08)"},
    {"SysNomExe", "SysNameExe", &API_bModuleNom, "6(02)"},
    {"Phon\xE9tique", "Phonetic", &DIVERS_bPhonetique, "6(0B)"},
    {"SysRecupereMenu", "SysGetMenu", &API_bDonneMenu, "5()|5(02)"},
    {"SysRecupereSousMenu", "SysGetSubMenu", &API_bDonneSousMenu, "5(02,02)"},
    {"FenAspectChange", "FenAspectChange", &API_bChangeTypeFen, "3(10,02)|3(10,02,02)"},
    {"MciErr", "MciErr", &MCI_bMciErr, "2()"},
    {"CurseurCharge", "CursorLoad", &CURS_bCurseurCharge, "2(02)|2(08)"},
    {"CurseurDecharge", "CursorUnload", &CURS_bCurseurLibere, "3(02)"},
    {"CurseurModifie", "CursorModify", &CURS_bCurseurChange, "2(02)|2(02,10)"},
    {"CurseurEnCours", "CursorInUse", &CURS_bCurseurIdentifiant, "2()|2(10)"},
    {"SysEspace", "SysSpace", &API_bSysEspace, "2()"},
    {"ExplorerAccepte", "ExplorerAccept", &API_bExplorerAccepte, "0()|0(02)|0(02,10)"},
    {"ExplorerRecupere", "ExporerRetrieve", &API_bExplorerRecupere, "9(02)|9(02,02)"},
    {"CurseurCapture", "CursorCapture", &API_bCurseurCaptureEve, "2()|2(02)|2(02,02)"},
    {"PoliceListe", "FontList", &API_bListePolice, "6()"},
    {"ReseauUtilisateur", "NetworkUser", &API_bReseauDonneUtilisateur, "6()"},
    {"fRepDroit", "fDirAttrib", &DIVERS_bDisqueValide, "1(0B)"},
    {"sCalculeCrc16", "sComputeCrc16", &DIVERS_bCalcCrc16, "1(0B)"},
    {"fCompacte", "fCompress", &COMP_bfCompacte, "1(08,08)"},
    {"fD\xE9"
     "compacte",
     "fUncompress", &COMP_bfDecompacte, "1(08)|1(08,08)|1(08,08,02)"},
    {"fCompare", "fCompare", &COMP_bfCompare, "1(08,08)"},
    {"fTailleD\xE9"
     "compact\xE9",
     "fSizeUncompressed", &COMP_bfTailleDecompacte, "2(08)"},
    {"dCopieImage", "dCopyBlt", &API_bCopieImage,
     "3(0F,0F)|3(0F,0F,02)|3(0F,0F,02,02)|3(0F,0F,02,02,02)|3(0F,0F,02,02,02,02)|3(0F,0F,02,02,02,"
     "02,02)|3(0F,0F,02,02,02,02,02,02)|3(0F,0F,02,02,02,02,02,02,02)|3(0F,0F,02,02,02,02,02,02,02,"
     "02)*|3(02,0F)|3(02,0F,02)|3(02,0F,02,02)|3(02,0F,02,02,02)|3(02,0F,02,02,02,02)|3(02,0F,02,"
     "02,02,02,02)|3(02,0F,02,02,02,02,02,02)|3(02,0F,02,02,02,02,02,02,02)|3(02,0F,02,02,02,02,02,"
     "02,02,02)*"},
    {"dPixelCouleur", "dPixelColor", &API_bPixelCouleur, "2(0F,02,02)"},
    {"AscenseurAffiche", "ScrollBarShow", &API_bAscenseurAffiche, "0(10)|0(10,02)|0(10,02,02)"},
    {"SysRecupereDC", "SysGetDC", &API_bSysRecupereDC, "5(02)"},
    {"SysLibereDC", "SysReleaseDC", &API_bSysLibereDC, "0()"},
    {"gLien", "gLink", &DESSIN_bgLien, "6(08)"},
    {"gFond", "gBackground", &DESSIN_bgFond, "6(04)|6(08)"},
    {"gStylo", "gPen", &DESSIN_bgStylo, "6(02)|6(08)"},
    {"gRectangle", "gRectangle", &DESSIN_bgRectangle,
     "6()|6(02)|6(02,02)|6(02,02,02)|6(02,02,02,02)|6(02,02,02,02,02)|6(02,02,02,02,02,02)"},
    {"gCercle", "gCircle", &DESSIN_bgCercle,
     "6()|6(02)|6(02,02)|6(02,02,02)|6(02,02,02,02)|6(02,02,02,02,02)|6(02,02,02,02,02,02)"},
    {"gLigne", "gLine", &DESSIN_bgLigne,
     "6()|6(02)|6(02,02)|6(02,02,02)|6(02,02,02,02)|6(02,02,02,02,02)"},
    {"gImage", "gImage", &DESSIN_bgImage, "6(08)|6(02,02)"},
    {"gCoord", "gCoord", &DESSIN_bgCoord, "6(02,02)|6(08,02)|6(02,08)|6(08,08)"},
    {"gCadrage", "gAlignment", &DESSIN_bgCadrage, "6(08,08)|6(08,08,02)|6(08,08,02,02)"},
    {"gAR\xE9"
     "cup\xE9rer",
     "gARetrieve", &DESSIN_bgARecuperer, "6(08)"},
    {"RVB", "RGB", &DESSIN_bRVB, "2(02,02,02)"},
    {"fTailleCompact\xE9", "fSizeCompressed", &COMP_bfTailleCompacte, "2(08)"},
    {"fStopCompacte", "fStopCompress", &COMP_bfStopCompacte, "0()"},
    {"xlsOuvre", "xlsOpen", &XLS_bxlsOuvre, "1(08)"},
    {"xlsFerme", "xlsClose", &XLS_bxlsFerme, "0(02)"},
    {"xlsVersion", "xlsVersion", &XLS_bxlsVersion, "1(02)"},
    {"xlsNbColonnes", "xlsNbColumns", &XLS_bxlsNombreColonnes, "1(02)"},
    {"xlsNbLignes", "xlsNbRows", &XLS_bxlsNombreLignes, "1(02)"},
    {"xlsTypeColonne", "xlsColumnType", &XLS_bxlsTypeColonne, "1(02,02)"},
    {"xlsTitreColonne", "ColumnTitle", &XLS_bxlsTitreColonne, "6(02,02)"},
    {"xlsDonn\xE9"
     "e",
     "xlsData", &XLS_bxlsDonnee, "6(02,02,02)"},
    {"xlsErreur", "xlsError", &XLS_bxlsErreur, "6(02)"},
    {"fTailleDisque", "fDiskSize", &DIVERS_bTailleDisque, "4(0B)"},
    {"fExtraitChemin", "fExtractPath", &DIVERS_bExtraitChemin, "6(08,02)"},
    {"fCheminCourt", "fShortPath", &DIVERS_bCheminCourt, "6(08)"},
    {"eTauxDeChange", "eExchangeRate", &EURO_bTauxDeChange, "4()|4(04)"},
    {"eVersEuro", "eToEuro", &EURO_bVersEuro, "8(13)|8(13,04)|8(13,04,04)|8(13,04,04,07)"},
    {"eVersDevise", "eToCurrency", &EURO_bVersDevise, "8(13)|8(13,04)|8(13,04,04)|8(13,04,04,07)"},
    {"eChangeDevise", "eChangeCurrency", &EURO_bChangeDevise,
     "8(13,04,04)|8(13,04,04,04)|8(13,04,04,04,07)"},
    {"eDeviseMemParDefaut", "eDefaultMemCurrency", &EURO_bDeviseMemoire, "1()|1(04)"},
    {"eDeviseAffParDefaut", "eDefaultViewCurrency", &EURO_bDeviseAffichage, "1()|1(04)"},
    {"eNomDevise", "eCurrencyName", &EURO_bNomDevise, "6()|6(04)"},
    {"eInitDevise", "eInitCurrency", &EURO_bInitDevise, "0(04,08,13)"},
    {"InstalleIcone", "IconInstall", &DIVERS_bInstalleIcone, "3(08,08,08)"},
    {"LanceAppliAssoci\xE9"
     "e",
     "ShellExecute", &DIVERS_bExecuteFichier, "3(08)"},
    {"eDiff\xE9renceArrondi", "eRoundDifference", &EURO_bDifferenceArrondi, "8(10)"},
    {"Cr\xE9"
     "eRaccourci",
     "CreateShortCut", &DIVERS_bCreeRaccourci, "3(08,08,08,02)"},
    {"zipCr\xE9"
     "e",
     "zipCreate", &ZIP_bzipCree, "2(08,08)"},
    {"zipOuvre", "zipOpen", &ZIP_bzipOuvre, "2(08,08)|2(08,08,02)"},
    {"zipFerme", "zipClose", &ZIP_bzipFerme, "2(08)"},
    {"zipAjouteFichier", "zipAddFile", &ZIP_bzipAjouteFichier, "2(08,08)|2(08,08,02)"},
    {"zipAjouteR\xE9pertoire", "zipAddDirectory", &ZIP_bzipAjouteRepertoire,
     "2(08,08)|2(08,08,02)|2(08,08,02,02)"},
    {"zipExtraitFichier", "zipExtractFile", &ZIP_bzipExtraitFichier,
     "2(08,08)|2(08,08,08)|2(08,08,02)|2(08,08,08,08)|2(08,08,02,08)|2(08,02)|2(08,02,08)|2(08,02,"
     "02)|2(08,02,08,08)|2(08,02,02,08)"},
    {"zipExtraitTout", "zipExtractAll", &ZIP_bzipExtraitTout,
     "2(08)|2(08,08)|2(08,02)|2(08,08,08)|2(08,02,08)"},
    {"zipSupprimeFichier", "zipDeleteFile", &ZIP_bzipSupprimeFichier, "2(08,08)|2(08,02)"},
    {"zipSupprimeTout", "zipDeleteAll", &ZIP_bzipSupprimeTout, "2(08)"},
    {"zipD\xE9"
     "coupe",
     "zipSplit", &ZIP_bzipDecoupe,
     "2(08,08)|2(08,08,02)|2(08,08,08)|2(08,08,02,08)|2(08,08,02,02)|2(08,08,02,02,02)"},
    {"zipRegroupe", "zipMerge", &ZIP_bzipRegroupe, "2(08,08)|2(08,08,08)"},
    {"zipNbPartie", "zipNbPart", &ZIP_bzipNbPartie, "2(08)"},
    {"zipNbPartieN\xE9"
     "cessaire",
     "zipNbPartNeeded", &ZIP_bzipNbPartieNecessaire, "2(08)|2(08,02)"},
    {"zipNbFichier", "zipNbFile", &ZIP_bzipNbFichier, "2(08)"},
    {"zipInfoFichier", "zipInfoFile", &ZIP_bzipInfoFichier,
     "6(08,08)|6(08,02)|6(08,08,02)|6(08,02,02)"},
    {"zipListeFichier", "zipListFile", &ZIP_bzipListeFichier, "6(08)"},
    {"zipChercheFichier", "zipFindFile", &ZIP_bzipChercheFichier,
     "2(08,08)|2(08,08,02)|2(08,08,02,02)"},
    {"zipExtraitChemin", "zipExtractPath", &ZIP_bzipExtraitChemin, "6(08,02)|6(08,02,02)"},
    {"zipTailleFichier", "zipFileSize", &ZIP_bzipTailleFichier,
     "2(08,08)|2(08,02)|2(08,08,02)|2(08,02,02)"},
    {"zipTaille", "zipSize", &ZIP_bzipTaille, "2(08)|2(08,02)"},
    {"zipEstMulti", "zipIsMulti", &ZIP_bzipEstMulti, "3(08)"},
    {"zipMsgErreur", "zipMsgError", &ZIP_bzipMsgErreur, "6(02)"},
    {"zipFichierEnCours", "zipCurrentFile", &ZIP_bzipFichierErreur, "6(08)"},
    {"EstPair", "IsEven", &NUM_bEstPair, "3(04)"},
    {"EstImpair", "IsOdd", &NUM_bEstImpair, "3(04)"},
    {"fR\xE9pertoireTemp", "fTempPath", &FIC_bfRepTemp, "6()"},
    {"fFichierTemp", "fTempFile", &FIC_bfFicTemp, "6()|6(08)|6(08,08)"},
    {"SysVersionWindows", "SysWindowsVersion", &SYS_bSysVersionWindows, "6()|6(04)"},
    {"DateDiff\xE9rence", "DateDifference", &DATE_bDateDifference, "2(08,08)"},
    {"HeureDiff\xE9rence", "TimeDifference", &DATE_bHeureDifference, "2(08,08)"},
    {"DateHeureDiff\xE9rence", "DateTimeDifference", &DATE_bDateHeureDifference, "6(08,08)"},
    {"ChaineVersDate", "StringToDate", &DATE_bChaineVersDate, "6(08)|6(08,08)"},
    {"EnvoieTouche", "SendKey", &TCH_bEnvoieTouche, "3(08)|3(08,04)|3(08,10)"},
    {"zipChangeChemin", "zipChangePath", &ZIP_bzipChangeChemin, "2(08,02,08)|2(08,08,08)"},
    {"fCrypte", "fCrypt", &CRYPT_bfCrypte, "3(08,08,08)|3(08,08,08,02)|3(08,08,08,02,02)"},
    {"fD\xE9"
     "crypte",
     "fUncrypt", &CRYPT_bfDecrypte, "3(08,08,08)|3(08,08,08,02)|3(08,08,08,02,02)"},
    {"Crypte", "Crypt", &CRYPT_bCrypte, "6(08,08)|6(08,08,02)|6(08,08,02,02)"},
    {"D\xE9"
     "crypte",
     "Unrypt", &CRYPT_bDecrypte, "6(08,08)|6(08,08,02)|6(08,08,02,02)"},
    {"CrypteMsgErreur", "CryptMsgError", &CRYPT_bCrypteMsgErreur, "6()"},
    {"RegistreExiste", "RegistryExist", &REG_bRegistreExiste, "3(08)|3(08,08)|3(08,04)"},
};

// Expected constants: names, type (3 integer, 12 string) and integer value.
const ExpectedConstant kExpectedConstants[116] = {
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
    {"xlsTitreErreur", "xlsTitleError", 12, 0},
    {"xlsDonn\xE9"
     "eErreur",
     "xlsDataError", 12, 0},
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

// The overloads of an entry in the notation of the expected table.
std::string Overloads(const TvFunctionEntry& e) {
  // Starts empty, so an entry with no overloads would give an empty text, which matches no row of
  // the list.
  std::string out;
  // Two hexadecimal digits and the terminator take three of the four bytes, and the size given to
  // snprintf keeps anything longer from running past the end.
  char hex[4];
  for (int o = 0; o < e.overloadCount; ++o) {
    // signatures points to the first of overloadCount consecutive records. The index steps by the
    // size of a record, which the layout test below pins at 63 bytes.
    const TvSignature& s = e.signatures[o];
    if (o) out += '|';
    // The result code is written in decimal without padding, unlike the two-digit parameter codes.
    // Result codes in the list stay below 10, where decimal and hexadecimal look the same, so 6
    // gives "6(".
    out += std::to_string(s.result) + "(";
    // The low seven bits hold the number of parameters and 0x80 is a flag on top. A count byte of
    // 0x8A therefore means ten parameters; without the mask the loop would run 138 times and read
    // far beyond the record's parameters.
    for (int p = 0; p < (s.count & 0x7F); ++p) {
      std::snprintf(hex, sizeof hex, "%02X", s.params[p].code);
      // The comma goes before every code but the first, as the bar does between overloads, so 08,
      // 02 and 0C become 08,02,0C with nothing at either end.
      if (p) out += ',';
      out += hex;
    }
    out += ")";
    // The flag is shown after the closing bracket and does not touch the parameter list. A count
    // byte of 0x8A ends in ")*" and one of 0x0A in ")" alone, so a missing or extra flag changes
    // the text and fails the comparison.
    if (s.count & 0x80) out += '*';
  }
  // For DateSys the loop meets result 6 with no parameters, then result 0 with one parameter of
  // code 0x0B. The text grows from 6() to 6()| and ends as 6()|0(0B), which is the form of its
  // row.
  return out;
}

// Walks both arrays with one index, so the position of an entry is checked as well as its content.
// An entry added or dropped in the middle shifts all those after it and makes them fail together;
// the first one reported is then the place to look. The table, the expected list, the 180s here
// and the count in entry_test.cpp have to change together.
TEST(FunctionTable, EveryEntryMatchesTheList) {
  // Has to end the test on a mismatch: the loop below indexes 180 entries whatever the count says,
  // so a shorter table would be read past its end.
  ASSERT_EQ(tvstd::kFunctionCount, 180);
  for (int k = 0; k < 180; ++k) {
    const TvFunctionEntry& e = tvstd::kFunctionTable[k];
    const ExpectedFunction& x = kExpectedFunctions[k];
    // Numbered from 1 in the message, so index 98 is reported as entry 99 dCopyBlt. The trace is
    // added to each failure in this pass of the loop; most checks below do not name the entry
    // themselves.
    SCOPED_TRACE("entry " + std::to_string(k + 1) + " " + x.en);
    // The comparison is byte by byte up to the terminator, so case and code page both count: an
    // accented e must be the single byte E9, not the two bytes of its UTF-8 form.
    EXPECT_STREQ(e.nameFr, x.fr);
    EXPECT_STREQ(e.nameEn, x.en);
    // The field goes through Val and not straight into EXPECT_EQ, which takes its operands by
    // reference: in a packed record a field may lie at an address that does not suit its type.
    EXPECT_EQ(Val(e.routine), Val(x.routine));
    EXPECT_EQ(Val(e.zero), 0);
    // These bounds hold whatever the expected row says: no entry may be without an overload, and
    // 18, the number dCopieImage has, is the ceiling.
    EXPECT_GE(Val(e.overloadCount), 1);
    EXPECT_LE(Val(e.overloadCount), 18);
    // Covers the number of overloads, their order, the result and parameter codes and the 0x80
    // flag in one go. A mismatch prints both texts in full, so the overload that differs can be
    // read off directly.
    EXPECT_EQ(Overloads(e), x.overloads);
    // Goes over the records again for what the text leaves out: the limit on parameters and the
    // filler bytes beside each code.
    for (int o = 0; o < e.overloadCount; ++o) {
      const TvSignature& s = e.signatures[o];
      // Ten is the widest parameter list in the table. The mask is needed here too, since the
      // flagged byte 0x8A would otherwise count as 138.
      EXPECT_LE(Val(s.count) & 0x7F, 10);
      // Looks at the parameters in use only; the slots beyond the count are not compared by this
      // test.
      for (int p = 0; p < (s.count & 0x7F); ++p)
        for (uint8_t z : s.params[p].zero) EXPECT_EQ(z, 0) << "overload " << o << " param " << p;
    }
  }
}

// Pins the sizes and strides of the table records. Host and component share the tables by address,
// so both must step through them by the same number of bytes. The sizes that depend on addresses
// are written as sums, which keeps the test valid for four-byte and eight-byte addresses alike.
TEST(FunctionTable, RecordsAreThePackedHostLayout) {
  // A size is always a multiple of the alignment, and 63 is odd, so this record has an alignment
  // of 1. A change that brought in a wider alignment would round the size up and move every record
  // after the first.
  EXPECT_EQ(sizeof(TvSignature), 63u);
  // Four addresses (signatures, two names, routine) plus three bytes for the overload count and
  // the zero field: 35 bytes with eight-byte addresses, 19 with four-byte ones. Ordinary alignment
  // would add padding after the count.
  EXPECT_EQ(sizeof(TvFunctionEntry), 3 + 4 * sizeof(tv_addr_t));
  // Two names and the value, each as wide as an address, plus a single type byte: 25 bytes with
  // eight-byte addresses, 13 with four-byte ones.
  EXPECT_EQ(sizeof(TvConstant), 1 + 3 * sizeof(tv_addr_t));
  // Entries and records follow one another with no padding.
  EXPECT_EQ(reinterpret_cast<const char*>(&tvstd::kFunctionTable[1]) -
                reinterpret_cast<const char*>(&tvstd::kFunctionTable[0]),
            static_cast<std::ptrdiff_t>(sizeof(TvFunctionEntry)));
  // The index counts from zero and depends on the order of the table: an entry inserted before
  // dCopieImage moves it, and this number has to follow.
  const TvFunctionEntry& copy = tvstd::kFunctionTable[98];  // dCopieImage
  // Guards the reads of signatures[8] and signatures[17] below; index 17 exists only while the
  // entry has 18 overloads.
  ASSERT_EQ(Val(copy.overloadCount), 18);
  // Measured through char pointers to get bytes: subtracting the record pointers themselves would
  // give 1 whatever the size.
  EXPECT_EQ(reinterpret_cast<const char*>(&copy.signatures[1]) -
                reinterpret_cast<const char*>(&copy.signatures[0]),
            63);
  // The wide bit sits on the count byte itself, above a count of 10.
  EXPECT_EQ(copy.signatures[8].count, 0x8A);
  // The overloads form two groups of nine, the first opening with code 0F and the second with 02.
  // In each group the parameter count climbs from 2 to 10, so index 8 has 8 + 2 = 10 and index 17
  // has 17 - 9 + 2 = 10. Those two carry the flag: 0x80 + 0x0A = 0x8A.
  EXPECT_EQ(copy.signatures[17].count, 0x8A);
}

// Compares by position, as for the functions. A value alone does not identify a constant, since
// eEUR, zipAucun and CrypteAucun are all 0, so names, type and value must agree at each index.
TEST(ConstantTable, EveryConstantMatchesTheList) {
  // A wrong count has to end the test here, before the loop reads 116 entries from the table.
  ASSERT_EQ(tvstd::kConstantCount, 116);
  for (int k = 0; k < 116; ++k) {
    const TvConstant& c = tvstd::kConstantTable[k];
    const ExpectedConstant& x = kExpectedConstants[k];
    // One-based like the function entries, so the first row is reported as constant 1
    // scActiveBorder.
    SCOPED_TRACE("constant " + std::to_string(k + 1) + " " + x.en);
    EXPECT_STREQ(c.nameFr, x.fr);
    // Compared even where both languages share a name, as with scMenu or eEUR: the English field
    // must be filled in and not left empty.
    EXPECT_STREQ(c.nameEn, x.en);
    EXPECT_EQ(Val(c.type), Val(x.type));
    // The branch follows the type in the expected row, while the stored type has its own check
    // just above.
    if (x.type == 3) {
      // The value field is as wide as an address, so the integer is taken from its low 32 bits.
      // The 32768 of smeErreurFichier stays positive at this width, where a signed 16-bit reading
      // would give -32768.
      EXPECT_EQ(static_cast<int32_t>(Val(c.value)), Val(x.value));
    } else {
      // The two string constants are the single byte 0x01.
      const char* s = reinterpret_cast<const char*>(c.value);
      // ASSERT and not EXPECT, because strlen on a null address would crash the run instead of
      // reporting a failure.
      ASSERT_NE(s, nullptr);
      // A length of 1 rules out an empty string and shows that the terminator follows the byte
      // directly.
      EXPECT_EQ(std::strlen(s), 1u);
      // This is the control byte with value 1, not the digit '1', which is 0x31.
      EXPECT_EQ(s[0], '\x01');
    }
  }
}

}  // namespace
