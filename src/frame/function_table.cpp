// The function and constant tables handed to the host by command 3. The records are
// the host's packed binary layout; names are Windows-1252 bytes exactly as the host
// matches them.
#include "frame/tables.h"

#include <initializer_list>

#include "frame/routines.h"

namespace tvstd {
namespace {

// Builds the tables that let the host look up library functions by a French or an English name,
// learn which argument lists they accept and reach the routine behind them. Sig packs one accepted
// argument list into a record while compiling, and the records lie end to end in kSignatures. A
// row of kFunctionTable then selects a run of them by the address of the first and a count, beside
// the two names and the routine's address. Nothing but position ties a row to its signatures, so
// the two arrays must be edited together. kConstantTable is independent of both and pairs names
// with a type code and a value.
constexpr TvSignature Sig(uint8_t result, std::initializer_list<uint8_t> params,
                          bool wide = false) {
  // The empty braces zero the whole record, so parameter slots past the end of a short list hold 0
  // rather than leftovers, and a constexpr function may read and copy the result. Zero is not an
  // end marker, though: 0x00 is itself a parameter code in use, as in MemAdd, whose first
  // signature is {0x00}. A reader must therefore take the length from count and not scan for a
  // zero slot.
  TvSignature s{};
  // The low seven bits carry the number of parameters and bit 7 carries the wide flag, so both fit
  // in one byte. The two ten-parameter dCopyBlt signatures are the ones that pass true: 10 | 0x80
  // gives 0x8A, while a plain two-parameter list gives 0x02. Code that reads count has to mask
  // with 0x7F before using it as a length. A list of 128 or more would run into the flag bit, but
  // the longest here is 10.
  s.count = static_cast<uint8_t>(params.size() | (wide ? 0x80 : 0));
  // The result code is kept per signature and not per function because overloads of one function
  // can differ in it. Clipboard gives 6 when called with no argument and 3 when called with one,
  // and SysColor gives 2 with one argument and 3 with two.
  s.result = result;
  // The index moves on only after a slot is filled, so when the loop ends it equals params.size(),
  // the same number that went into the low bits of count.
  int i = 0;
  // Slot order is argument order: {0x02, 0x08} puts 0x02 in params[0] and 0x08 in params[1]. Only
  // code is written, and whatever else a slot holds keeps its zero. There is no bounds test at run
  // time because none is needed for kSignatures: that array is constexpr, and a write past the end
  // of params is not a constant expression, so a list that is too long stops the build. Calling
  // Sig outside a constant expression would lose that protection.
  for (uint8_t p : params) s.params[i++].code = p;
  // The record goes back by value with the codes already copied into it. That matters because the
  // array behind the initializer_list is a temporary that is gone once the full expression ends,
  // so a record that kept a pointer to it would dangle.
  return s;
}

// One flat run of all signatures, grouped by function in the same order as the rows of
// kFunctionTable. The numbers in the group comments count functions from 1, so group 3 belongs to
// kFunctionTable[2]; they are not indexes into this array. An argument that may be left out is
// expressed by listing every accepted length: gRectangle has seven entries, from no parameters up
// to six. Alternatives of equal length differ by code, as with {0x08, 0x08} and {0x08, 0x04} for
// RegistryQueryValue. A group must stay contiguous, since a row can describe only one unbroken
// run.
constexpr TvSignature kSignatures[] = {
    // 1 DateSys
    Sig(6, {}),
    Sig(0, {0x0B}),
    // 2 TimeSys
    Sig(6, {}),
    Sig(0, {0x0B}),
    // 3 IntegerToDate
    Sig(6, {0x02}),
    Sig(6, {0x02, 0x08}),
    // 4 IntegerToDay
    Sig(1, {0x02}),
    // 5 IntegerToTime
    Sig(6, {0x02}),
    // 6 TimeToInteger
    Sig(2, {0x08}),
    // 7 TimeToString
    Sig(6, {0x08}),
    // 8 DateToInteger
    Sig(2, {0x08}),
    // 9 DateToString
    Sig(6, {0x08}),
    Sig(6, {0x08, 0x08}),
    // 10 DateValid
    Sig(3, {0x08}),
    // 11 WeekNumber
    Sig(2, {0x08}),
    // 12 IntegerToDayInAlpha
    Sig(6, {0x02}),
    // 13 IntegerToWeekNumber
    Sig(2, {0x02}),
    // 14 IntegerToMonthInAlpha
    Sig(6, {0x02}),
    // 15 TimeValid
    Sig(1, {0x08}),
    // 16 MemDelete
    Sig(3, {0x08}),
    Sig(3, {0x08, 0x02}),
    // 17 MemSetPosition
    Sig(9, {0x02}),
    Sig(9, {0x08, 0x02}),
    // 18 MemModify
    Sig(3, {0x00, 0x00, 0x02}),
    Sig(3, {0x08, 0x00, 0x00, 0x02}),
    // 19 MemAdd
    Sig(3, {0x00}),
    Sig(3, {0x00, 0x00}),
    Sig(3, {0x08, 0x00, 0x00}),
    // 20 MemRetrieve
    Sig(9, {0x02}),
    Sig(9, {0x08, 0x02}),
    // 21 MemSeek
    Sig(9, {0x00}),
    Sig(9, {0x08, 0x00}),
    Sig(9, {0x08, 0x00, 0x02}),
    // 22 MemFirst
    Sig(9, {}),
    Sig(9, {0x08}),
    // 23 MemNext
    Sig(9, {}),
    Sig(9, {0x08}),
    // 24 MemLast
    Sig(9, {}),
    Sig(9, {0x08}),
    // 25 MemPrevious
    Sig(9, {}),
    Sig(9, {0x08}),
    // 26 MemCount
    Sig(2, {}),
    Sig(2, {0x08}),
    // 27 MemFound
    Sig(3, {}),
    Sig(3, {0x08}),
    // 28 MemOut
    Sig(3, {}),
    Sig(3, {0x08}),
    // 29 MemCurrent
    Sig(2, {}),
    Sig(2, {0x08}),
    // 30 MemDeleteAll
    Sig(3, {}),
    Sig(3, {0x08}),
    // 31 MemSort
    Sig(3, {0x02}),
    Sig(3, {0x08}),
    Sig(3, {0x08, 0x02}),
    Sig(3, {0x08, 0x02, 0x0C}),
    // 32 MemCreate
    Sig(3, {0x08}),
    // 33 MemExist
    Sig(3, {0x08}),
    // 34 MemKeyVal
    Sig(9, {}),
    Sig(9, {0x08}),
    // 35 ToClipboard
    Sig(3, {0x08}),
    // 36 Clipboard
    Sig(6, {}),
    Sig(3, {0x0F}),
    // 37 InfoEXE
    Sig(6, {0x08}),
    Sig(6, {0x08, 0x08}),
    // 38 Random
    Sig(9, {}),
    Sig(9, {0x02}),
    Sig(9, {0x02, 0x02}),
    // 39 InitRandom
    Sig(0, {}),
    Sig(0, {0x02}),
    // 40 SysXRes
    Sig(1, {}),
    // 41 SysYRes
    Sig(1, {}),
    // 42 SysMetric
    Sig(1, {0x02}),
    // 43 SysColorRes
    Sig(2, {}),
    // 44 SysInstance
    Sig(5, {}),
    Sig(5, {0x08}),
    // 45 ExeRunning
    Sig(1, {}),
    Sig(1, {0x08}),
    // 46 SysWinTitle
    Sig(6, {}),
    Sig(6, {0x02}),
    // 47 SysColor
    Sig(2, {0x02}),
    Sig(3, {0x02, 0x02}),
    // 48 SysDir
    Sig(6, {}),
    Sig(6, {0x02}),
    // 49 TerminateApp
    Sig(3, {0x08}),
    // 50 KeyPress
    Sig(3, {0x02}),
    Sig(3, {0x02, 0x02}),
    // 51 SysWinHandle
    Sig(5, {0x08}),
    // 52 CursorPos
    Sig(2, {}),
    Sig(2, {0x02}),
    Sig(2, {0x02, 0x02, 0x02}),
    // 53 SysSetFocus
    Sig(5, {0x02}),
    Sig(5, {0x02, 0x02}),
    // 54 SysWinActive
    Sig(5, {}),
    Sig(5, {0x02}),
    // 55 SysWinShow
    Sig(3, {0x02}),
    Sig(3, {0x02, 0x02}),
    // 56 SysIconize
    Sig(3, {0x02}),
    // 57 SysValidHandle
    Sig(3, {0x02}),
    // 58 SelectColor
    Sig(3, {0x02}),
    Sig(3, {0x02, 0x02}),
    Sig(3, {0x02, 0x02, 0x02}),
    // 59 NetworkConnect
    Sig(2, {0x08, 0x08}),
    Sig(2, {0x08, 0x08, 0x08}),
    // 60 NetworkDisconnect
    Sig(2, {0x0B}),
    // 61 NetworkDirName
    Sig(6, {0x08}),
    // 62 TextWidth
    Sig(2, {0x10, 0x08}),
    // 63 TextHeight
    Sig(2, {0x10, 0x08}),
    // 64 SysErrorMode
    Sig(2, {0x02}),
    // 65 MciStart
    Sig(3, {}),
    // 66 MciStop
    Sig(3, {}),
    // 67 MciExecute
    Sig(3, {0x08}),
    Sig(3, {0x08, 0x10}),
    // 68 MciMsgErr
    Sig(6, {}),
    // 69 MciRetrieve
    Sig(6, {}),
    // 70 MciVolume
    Sig(2, {0x08}),
    Sig(2, {0x08, 0x02}),
    // 71 RegistryQueryValue
    Sig(9, {0x08, 0x08}),
    Sig(9, {0x08, 0x08, 0x02}),
    Sig(9, {0x08, 0x04}),
    Sig(9, {0x08, 0x04, 0x02}),
    // 72 RegistrySetValue
    Sig(3, {0x08, 0x08, 0x08}),
    Sig(3, {0x08, 0x08, 0x04}),
    Sig(3, {0x08, 0x08, 0x05}),
    Sig(3, {0x08, 0x08, 0x07}),
    Sig(3, {0x08, 0x08, 0x09, 0x02}),
    Sig(3, {0x08, 0x04, 0x08}),
    Sig(3, {0x08, 0x04, 0x04}),
    Sig(3, {0x08, 0x04, 0x05}),
    Sig(3, {0x08, 0x04, 0x07}),
    Sig(3, {0x08, 0x04, 0x09, 0x02}),
    // 73 RegistryFirstSubKey
    Sig(6, {}),
    Sig(6, {0x08}),
    // 74 RegistryNextKey
    Sig(6, {0x08}),
    // 75 RegistryDeleteKey
    Sig(3, {0x08}),
    // 76 RegistryCreateKey
    Sig(3, {0x08}),
    // 77 SysNameExe
    Sig(6, {0x02}),
    // 78 Phonetic
    Sig(6, {0x0B}),
    // 79 SysGetMenu
    Sig(5, {}),
    Sig(5, {0x02}),
    // 80 SysGetSubMenu
    Sig(5, {0x02, 0x02}),
    // 81 FenAspectChange
    Sig(3, {0x10, 0x02}),
    Sig(3, {0x10, 0x02, 0x02}),
    // 82 MciErr
    Sig(2, {}),
    // 83 CursorLoad
    Sig(2, {0x02}),
    Sig(2, {0x08}),
    // 84 CursorUnload
    Sig(3, {0x02}),
    // 85 CursorModify
    Sig(2, {0x02}),
    Sig(2, {0x02, 0x10}),
    // 86 CursorInUse
    Sig(2, {}),
    Sig(2, {0x10}),
    // 87 SysSpace
    Sig(2, {}),
    // 88 ExplorerAccept
    Sig(0, {}),
    Sig(0, {0x02}),
    Sig(0, {0x02, 0x10}),
    // 89 ExporerRetrieve
    Sig(9, {0x02}),
    Sig(9, {0x02, 0x02}),
    // 90 CursorCapture
    Sig(2, {}),
    Sig(2, {0x02}),
    Sig(2, {0x02, 0x02}),
    // 91 FontList
    Sig(6, {}),
    // 92 NetworkUser
    Sig(6, {}),
    // 93 fDirAttrib
    Sig(1, {0x0B}),
    // 94 sComputeCrc16
    Sig(1, {0x0B}),
    // 95 fCompress
    Sig(1, {0x08, 0x08}),
    // 96 fUncompress
    Sig(1, {0x08}),
    Sig(1, {0x08, 0x08}),
    Sig(1, {0x08, 0x08, 0x02}),
    // 97 fCompare
    Sig(1, {0x08, 0x08}),
    // 98 fSizeUncompressed
    Sig(2, {0x08}),
    // 99 dCopyBlt
    Sig(3, {0x0F, 0x0F}),
    Sig(3, {0x0F, 0x0F, 0x02}),
    Sig(3, {0x0F, 0x0F, 0x02, 0x02}),
    Sig(3, {0x0F, 0x0F, 0x02, 0x02, 0x02}),
    Sig(3, {0x0F, 0x0F, 0x02, 0x02, 0x02, 0x02}),
    Sig(3, {0x0F, 0x0F, 0x02, 0x02, 0x02, 0x02, 0x02}),
    Sig(3, {0x0F, 0x0F, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02}),
    Sig(3, {0x0F, 0x0F, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02}),
    Sig(3, {0x0F, 0x0F, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02}, true),
    Sig(3, {0x02, 0x0F}),
    Sig(3, {0x02, 0x0F, 0x02}),
    Sig(3, {0x02, 0x0F, 0x02, 0x02}),
    Sig(3, {0x02, 0x0F, 0x02, 0x02, 0x02}),
    Sig(3, {0x02, 0x0F, 0x02, 0x02, 0x02, 0x02}),
    Sig(3, {0x02, 0x0F, 0x02, 0x02, 0x02, 0x02, 0x02}),
    Sig(3, {0x02, 0x0F, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02}),
    Sig(3, {0x02, 0x0F, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02}),
    Sig(3, {0x02, 0x0F, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02}, true),
    // 100 dPixelColor
    Sig(2, {0x0F, 0x02, 0x02}),
    // 101 ScrollBarShow
    Sig(0, {0x10}),
    Sig(0, {0x10, 0x02}),
    Sig(0, {0x10, 0x02, 0x02}),
    // 102 SysGetDC
    Sig(5, {0x02}),
    // 103 SysReleaseDC
    Sig(0, {}),
    // 104 gLink
    Sig(6, {0x08}),
    // 105 gBackground
    Sig(6, {0x04}),
    Sig(6, {0x08}),
    // 106 gPen
    Sig(6, {0x02}),
    Sig(6, {0x08}),
    // 107 gRectangle
    Sig(6, {}),
    Sig(6, {0x02}),
    Sig(6, {0x02, 0x02}),
    Sig(6, {0x02, 0x02, 0x02}),
    Sig(6, {0x02, 0x02, 0x02, 0x02}),
    Sig(6, {0x02, 0x02, 0x02, 0x02, 0x02}),
    Sig(6, {0x02, 0x02, 0x02, 0x02, 0x02, 0x02}),
    // 108 gCircle
    Sig(6, {}),
    Sig(6, {0x02}),
    Sig(6, {0x02, 0x02}),
    Sig(6, {0x02, 0x02, 0x02}),
    Sig(6, {0x02, 0x02, 0x02, 0x02}),
    Sig(6, {0x02, 0x02, 0x02, 0x02, 0x02}),
    Sig(6, {0x02, 0x02, 0x02, 0x02, 0x02, 0x02}),
    // 109 gLine
    Sig(6, {}),
    Sig(6, {0x02}),
    Sig(6, {0x02, 0x02}),
    Sig(6, {0x02, 0x02, 0x02}),
    Sig(6, {0x02, 0x02, 0x02, 0x02}),
    Sig(6, {0x02, 0x02, 0x02, 0x02, 0x02}),
    // 110 gImage
    Sig(6, {0x08}),
    Sig(6, {0x02, 0x02}),
    // 111 gCoord
    Sig(6, {0x02, 0x02}),
    Sig(6, {0x08, 0x02}),
    Sig(6, {0x02, 0x08}),
    Sig(6, {0x08, 0x08}),
    // 112 gAlignment
    Sig(6, {0x08, 0x08}),
    Sig(6, {0x08, 0x08, 0x02}),
    Sig(6, {0x08, 0x08, 0x02, 0x02}),
    // 113 gARetrieve
    Sig(6, {0x08}),
    // 114 RGB
    Sig(2, {0x02, 0x02, 0x02}),
    // 115 fSizeCompressed
    Sig(2, {0x08}),
    // 116 fStopCompress
    Sig(0, {}),
    // 117 xlsOpen
    Sig(1, {0x08}),
    // 118 xlsClose
    Sig(0, {0x02}),
    // 119 xlsVersion
    Sig(1, {0x02}),
    // 120 xlsNbColumns
    Sig(1, {0x02}),
    // 121 xlsNbRows
    Sig(1, {0x02}),
    // 122 xlsColumnType
    Sig(1, {0x02, 0x02}),
    // 123 ColumnTitle
    Sig(6, {0x02, 0x02}),
    // 124 xlsData
    Sig(6, {0x02, 0x02, 0x02}),
    // 125 xlsError
    Sig(6, {0x02}),
    // 126 fDiskSize
    Sig(4, {0x0B}),
    // 127 fExtractPath
    Sig(6, {0x08, 0x02}),
    // 128 fShortPath
    Sig(6, {0x08}),
    // 129 eExchangeRate
    Sig(4, {}),
    Sig(4, {0x04}),
    // 130 eToEuro
    Sig(8, {0x13}),
    Sig(8, {0x13, 0x04}),
    Sig(8, {0x13, 0x04, 0x04}),
    Sig(8, {0x13, 0x04, 0x04, 0x07}),
    // 131 eToCurrency
    Sig(8, {0x13}),
    Sig(8, {0x13, 0x04}),
    Sig(8, {0x13, 0x04, 0x04}),
    Sig(8, {0x13, 0x04, 0x04, 0x07}),
    // 132 eChangeCurrency
    Sig(8, {0x13, 0x04, 0x04}),
    Sig(8, {0x13, 0x04, 0x04, 0x04}),
    Sig(8, {0x13, 0x04, 0x04, 0x04, 0x07}),
    // 133 eDefaultMemCurrency
    Sig(1, {}),
    Sig(1, {0x04}),
    // 134 eDefaultViewCurrency
    Sig(1, {}),
    Sig(1, {0x04}),
    // 135 eCurrencyName
    Sig(6, {}),
    Sig(6, {0x04}),
    // 136 eInitCurrency
    Sig(0, {0x04, 0x08, 0x13}),
    // 137 IconInstall
    Sig(3, {0x08, 0x08, 0x08}),
    // 138 ShellExecute
    Sig(3, {0x08}),
    // 139 eRoundDifference
    Sig(8, {0x10}),
    // 140 CreateShortCut
    Sig(3, {0x08, 0x08, 0x08, 0x02}),
    // 141 zipCreate
    Sig(2, {0x08, 0x08}),
    // 142 zipOpen
    Sig(2, {0x08, 0x08}),
    Sig(2, {0x08, 0x08, 0x02}),
    // 143 zipClose
    Sig(2, {0x08}),
    // 144 zipAddFile
    Sig(2, {0x08, 0x08}),
    Sig(2, {0x08, 0x08, 0x02}),
    // 145 zipAddDirectory
    Sig(2, {0x08, 0x08}),
    Sig(2, {0x08, 0x08, 0x02}),
    Sig(2, {0x08, 0x08, 0x02, 0x02}),
    // 146 zipExtractFile
    Sig(2, {0x08, 0x08}),
    Sig(2, {0x08, 0x08, 0x08}),
    Sig(2, {0x08, 0x08, 0x02}),
    Sig(2, {0x08, 0x08, 0x08, 0x08}),
    Sig(2, {0x08, 0x08, 0x02, 0x08}),
    Sig(2, {0x08, 0x02}),
    Sig(2, {0x08, 0x02, 0x08}),
    Sig(2, {0x08, 0x02, 0x02}),
    Sig(2, {0x08, 0x02, 0x08, 0x08}),
    Sig(2, {0x08, 0x02, 0x02, 0x08}),
    // 147 zipExtractAll
    Sig(2, {0x08}),
    Sig(2, {0x08, 0x08}),
    Sig(2, {0x08, 0x02}),
    Sig(2, {0x08, 0x08, 0x08}),
    Sig(2, {0x08, 0x02, 0x08}),
    // 148 zipDeleteFile
    Sig(2, {0x08, 0x08}),
    Sig(2, {0x08, 0x02}),
    // 149 zipDeleteAll
    Sig(2, {0x08}),
    // 150 zipSplit
    Sig(2, {0x08, 0x08}),
    Sig(2, {0x08, 0x08, 0x02}),
    Sig(2, {0x08, 0x08, 0x08}),
    Sig(2, {0x08, 0x08, 0x02, 0x08}),
    Sig(2, {0x08, 0x08, 0x02, 0x02}),
    Sig(2, {0x08, 0x08, 0x02, 0x02, 0x02}),
    // 151 zipMerge
    Sig(2, {0x08, 0x08}),
    Sig(2, {0x08, 0x08, 0x08}),
    // 152 zipNbPart
    Sig(2, {0x08}),
    // 153 zipNbPartNeeded
    Sig(2, {0x08}),
    Sig(2, {0x08, 0x02}),
    // 154 zipNbFile
    Sig(2, {0x08}),
    // 155 zipInfoFile
    Sig(6, {0x08, 0x08}),
    Sig(6, {0x08, 0x02}),
    Sig(6, {0x08, 0x08, 0x02}),
    Sig(6, {0x08, 0x02, 0x02}),
    // 156 zipListFile
    Sig(6, {0x08}),
    // 157 zipFindFile
    Sig(2, {0x08, 0x08}),
    Sig(2, {0x08, 0x08, 0x02}),
    Sig(2, {0x08, 0x08, 0x02, 0x02}),
    // 158 zipExtractPath
    Sig(6, {0x08, 0x02}),
    Sig(6, {0x08, 0x02, 0x02}),
    // 159 zipFileSize
    Sig(2, {0x08, 0x08}),
    Sig(2, {0x08, 0x02}),
    Sig(2, {0x08, 0x08, 0x02}),
    Sig(2, {0x08, 0x02, 0x02}),
    // 160 zipSize
    Sig(2, {0x08}),
    Sig(2, {0x08, 0x02}),
    // 161 zipIsMulti
    Sig(3, {0x08}),
    // 162 zipMsgError
    Sig(6, {0x02}),
    // 163 zipCurrentFile
    Sig(6, {0x08}),
    // 164 IsEven
    Sig(3, {0x04}),
    // 165 IsOdd
    Sig(3, {0x04}),
    // 166 fTempPath
    Sig(6, {}),
    // 167 fTempFile
    Sig(6, {}),
    Sig(6, {0x08}),
    Sig(6, {0x08, 0x08}),
    // 168 SysWindowsVersion
    Sig(6, {}),
    Sig(6, {0x04}),
    // 169 DateDifference
    Sig(2, {0x08, 0x08}),
    // 170 TimeDifference
    Sig(2, {0x08, 0x08}),
    // 171 DateTimeDifference
    Sig(6, {0x08, 0x08}),
    // 172 StringToDate
    Sig(6, {0x08}),
    Sig(6, {0x08, 0x08}),
    // 173 SendKey
    Sig(3, {0x08}),
    Sig(3, {0x08, 0x04}),
    Sig(3, {0x08, 0x10}),
    // 174 zipChangePath
    Sig(2, {0x08, 0x02, 0x08}),
    Sig(2, {0x08, 0x08, 0x08}),
    // 175 fCrypt
    Sig(3, {0x08, 0x08, 0x08}),
    Sig(3, {0x08, 0x08, 0x08, 0x02}),
    Sig(3, {0x08, 0x08, 0x08, 0x02, 0x02}),
    // 176 fUncrypt
    Sig(3, {0x08, 0x08, 0x08}),
    Sig(3, {0x08, 0x08, 0x08, 0x02}),
    Sig(3, {0x08, 0x08, 0x08, 0x02, 0x02}),
    // 177 Crypt
    Sig(6, {0x08, 0x08}),
    Sig(6, {0x08, 0x08, 0x02}),
    Sig(6, {0x08, 0x08, 0x02, 0x02}),
    // 178 Unrypt
    Sig(6, {0x08, 0x08}),
    Sig(6, {0x08, 0x08, 0x02}),
    Sig(6, {0x08, 0x08, 0x02, 0x02}),
    // 179 CryptMsgError
    Sig(6, {}),
    // 180 RegistryExist
    Sig(3, {0x08}),
    Sig(3, {0x08, 0x08}),
    Sig(3, {0x08, 0x04}),
};

// Stops the build when a signature is added or removed without a look at the indexes in
// kFunctionTable. One more overload for DateSys would move every later group up by one, so its
// count would become 3 and the index in each following row would need 1 added. The total ties in
// with the last row, which starts at 356 and has 3 signatures: 356 + 3 = 359. Only the total is
// compared, so an insertion balanced by a removal elsewhere passes, and the rows between the two
// still have to be renumbered by hand.
static_assert(sizeof(kSignatures) / sizeof(kSignatures[0]) == 359);

}  // namespace

// A row holds the number of signatures, the first of them, the French name, the English name, the
// routine and a final 0. Start plus count must equal the next row's start: MemAdd has 3 from 25,
// so MemRetrieve starts at 28. Go by the row to find a routine, as symbols can differ from names:
// SysNomExe leads to API_bModuleNom. Some names are split in two because a hex escape takes in
// every hex digit after it; "\xE9" joined to "cup" would read the c as part of the escape. Too few
// rows for kFunctionCount would compile and leave zeroed ones at the end.
const TvFunctionEntry kFunctionTable[kFunctionCount] = {
    {2, &kSignatures[0], "DateSys", "DateSys", &DATE_bDateSys, 0},
    {2, &kSignatures[2], "HeureSys", "TimeSys", &DATE_bHeureSys, 0},
    {2, &kSignatures[4], "EntierVersDate", "IntegerToDate", &DATE_bEntierVersDate, 0},
    {1, &kSignatures[6], "EntierVersJour", "IntegerToDay", &DATE_bEntierVersJour, 0},
    {1, &kSignatures[7], "EntierVersHeure", "IntegerToTime", &DATE_bEntierVersHeure, 0},
    {1, &kSignatures[8], "HeureVersEntier", "TimeToInteger", &DATE_bHeureVersEntier, 0},
    {1, &kSignatures[9], "HeureVersChaine", "TimeToString", &DATE_bHeureVersChaine, 0},
    {1, &kSignatures[10], "DateVersEntier", "DateToInteger", &DATE_bDateVersEntier, 0},
    {2, &kSignatures[11], "DateVersChaine", "DateToString", &DATE_bDateVersChaine, 0},
    {1, &kSignatures[13], "DateValide", "DateValid", &DATE_bDateValide, 0},
    {1, &kSignatures[14], "Num\xE9roDeSemaine", "WeekNumber", &DATE_bNumeroDeSemaine, 0},
    {1, &kSignatures[15], "EntierVersJourEnLettre", "IntegerToDayInAlpha",
     &DATE_bEntierVersJourEnLettre, 0},
    {1, &kSignatures[16], "EntierVersNum\xE9roDeSemaine", "IntegerToWeekNumber",
     &DATE_bEntierVersNumeroDeSemaine, 0},
    {1, &kSignatures[17], "EntierVersMoisEnLettre", "IntegerToMonthInAlpha",
     &DATE_bEntierVersMoisEnLettre, 0},
    {1, &kSignatures[18], "HeureValide", "TimeValid", &DATE_bHeureValide, 0},
    {2, &kSignatures[19], "MemSupprime", "MemDelete", &MEM_bMemSupprime, 0},
    {2, &kSignatures[21], "MemPositionne", "MemSetPosition", &MEM_bMemPositionne, 0},
    {2, &kSignatures[23], "MemModifie", "MemModify", &MEM_bMemModifie, 0},
    {3, &kSignatures[25], "MemAjoute", "MemAdd", &MEM_bMemAjoute, 0},
    {2, &kSignatures[28],
     "MemR\xE9"
     "cup\xE8re",
     "MemRetrieve", &MEM_bMemRecupere, 0},
    {3, &kSignatures[30], "MemRecherche", "MemSeek", &MEM_bMemRecherche, 0},
    {2, &kSignatures[33], "MemPremier", "MemFirst", &MEM_bMemPremier, 0},
    {2, &kSignatures[35], "MemSuivant", "MemNext", &MEM_bMemSuivant, 0},
    {2, &kSignatures[37], "MemDernier", "MemLast", &MEM_bMemDernier, 0},
    {2, &kSignatures[39],
     "MemPr\xE9"
     "c\xE9"
     "dent",
     "MemPrevious", &MEM_bMemPrecedent, 0},
    {2, &kSignatures[41], "MemOccurrence", "MemCount", &MEM_bMemOccurrence, 0},
    {2, &kSignatures[43], "MemTrouve", "MemFound", &MEM_bMemTrouve, 0},
    {2, &kSignatures[45], "MemEnDehors", "MemOut", &MEM_bMemEnDehors, 0},
    {2, &kSignatures[47], "MemEncours", "MemCurrent", &MEM_bMemEnCours, 0},
    {2, &kSignatures[49], "MemSupprimeTout", "MemDeleteAll", &MEM_bMemSupprimeTout, 0},
    {4, &kSignatures[51], "MemTri", "MemSort", &MEM_bMemTri, 0},
    {1, &kSignatures[55],
     "MemCr\xE9"
     "e",
     "MemCreate", &MEM_bMemCree, 0},
    {1, &kSignatures[56], "MemExiste", "MemExist", &MEM_bMemExiste, 0},
    {2, &kSignatures[57], "MemValCle", "MemKeyVal", &MEM_bMemValCle, 0},
    {1, &kSignatures[59], "VersPressePapier", "ToClipboard", &DIVERS_bVersPressePapier, 0},
    {2, &kSignatures[60], "PressePapier", "Clipboard", &DIVERS_bPressePapier, 0},
    {2, &kSignatures[62], "InfoEXE", "InfoEXE", &DIVERS_bInfoEXE, 0},
    {3, &kSignatures[64], "Hasard", "Random", &DIVERS_bHasard, 0},
    {2, &kSignatures[67], "InitHasard", "InitRandom", &DIVERS_bInitHasard, 0},
    {1, &kSignatures[69], "SysXRes", "SysXRes", &API_bSysXRes, 0},
    {1, &kSignatures[70], "SysYRes", "SysYRes", &API_bSysYRes, 0},
    {1, &kSignatures[71], "SysMetrique", "SysMetric", &API_bSysMetrics, 0},
    {1, &kSignatures[72], "SysCouleurRes", "SysColorRes", &API_bSysNbCouleur, 0},
    {2, &kSignatures[73], "SysInstance", "SysInstance", &API_bModuleHandle, 0},
    {2, &kSignatures[75], "ExeLanc\xE9", "ExeRunning", &API_bModuleUsage, 0},
    {2, &kSignatures[77], "SysFenTitre", "SysWinTitle", &API_bFenTitre, 0},
    {2, &kSignatures[79], "SysCouleur", "SysColor", &API_bSysCouleur, 0},
    {2, &kSignatures[81], "SysRep", "SysDir", &API_bWinRep, 0},
    {1, &kSignatures[83], "TermineApp", "TerminateApp", &API_bTermineApp, 0},
    {2, &kSignatures[84], "ToucheEnfonc\xE9", "KeyPress", &API_bEtatTouche, 0},
    {1, &kSignatures[86], "SysFenHandle", "SysWinHandle", &API_bFenTrouve, 0},
    {3, &kSignatures[87], "CurseurPos", "CursorPos", &CURS_bCurseurPos, 0},
    {2, &kSignatures[90], "SysDonneFocus", "SysSetFocus", &API_bDonneFocus, 0},
    {2, &kSignatures[92], "SysFenActive", "SysWinActive", &API_bFenActive, 0},
    {2, &kSignatures[94], "SysFenAffiche", "SysWinShow", &API_bFenAffiche, 0},
    {1, &kSignatures[96], "SysIconis\xE9", "SysIconize", &API_bEstIconise, 0},
    {1, &kSignatures[97], "SysHandleValide", "SysValidHandle", &API_bEstFenetre, 0},
    {3, &kSignatures[98], "SelectCouleur", "SelectColor", &API_bSelectCouleur, 0},
    {2, &kSignatures[101], "ReseauConnecte", "NetworkConnect", &API_bReseauConnexion, 0},
    {1, &kSignatures[103],
     "ReseauD\xE9"
     "connecte",
     "NetworkDisconnect", &API_bReseauDeconnexion, 0},
    {1, &kSignatures[104], "ReseauNomRep", "NetworkDirName", &API_bReseauNomRep, 0},
    {1, &kSignatures[105], "TexteLargeur", "TextWidth", &API_bLargeurTexte, 0},
    {1, &kSignatures[106], "TexteHauteur", "TextHeight", &API_bHauteurTexte, 0},
    {1, &kSignatures[107], "SysModeErreur", "SysErrorMode", &API_bModeErreur, 0},
    {1, &kSignatures[108], "MciInit", "MciStart", &MCI_bMciInit, 0},
    {1, &kSignatures[109], "MciTermine", "MciStop", &MCI_bMciTermine, 0},
    {2, &kSignatures[110], "MciExecute", "MciExecute", &MCI_bMciExecute, 0},
    {1, &kSignatures[112], "MciMsgErr", "MciMsgErr", &MCI_bMciMsgErr, 0},
    {1, &kSignatures[113], "MciRecupere", "MciRetrieve", &MCI_bMciResult, 0},
    {2, &kSignatures[114], "MciVolume", "MciVolume", &MCI_bMciVolume, 0},
    {4, &kSignatures[116], "RegistreLit", "RegistryQueryValue", &REG_bRegistreLit, 0},
    {10, &kSignatures[120], "RegistreEcrit", "RegistrySetValue", &REG_bRegistreEcrit, 0},
    {2, &kSignatures[130], "RegistrePremi\xE8reSousCl\xE9", "RegistryFirstSubKey",
     &REG_bRegistrePremiereSousCle, 0},
    {1, &kSignatures[132], "RegistreCl\xE9Suivante", "RegistryNextKey", &REG_bRegistreCleSuivante,
     0},
    {1, &kSignatures[133], "RegistreSupprimeCl\xE9", "RegistryDeleteKey", &REG_bRegistreSupprimeCle,
     0},
    {1, &kSignatures[134],
     "RegistreCr\xE9"
     "eCl\xE9",
     "RegistryCreateKey", &REG_bRegistreCreeCle, 0},
    {1, &kSignatures[135], "SysNomExe", "SysNameExe", &API_bModuleNom, 0},
    {1, &kSignatures[136], "Phon\xE9tique", "Phonetic", &DIVERS_bPhonetique, 0},
    {2, &kSignatures[137], "SysRecupereMenu", "SysGetMenu", &API_bDonneMenu, 0},
    {1, &kSignatures[139], "SysRecupereSousMenu", "SysGetSubMenu", &API_bDonneSousMenu, 0},
    {2, &kSignatures[140], "FenAspectChange", "FenAspectChange", &API_bChangeTypeFen, 0},
    {1, &kSignatures[142], "MciErr", "MciErr", &MCI_bMciErr, 0},
    {2, &kSignatures[143], "CurseurCharge", "CursorLoad", &CURS_bCurseurCharge, 0},
    {1, &kSignatures[145], "CurseurDecharge", "CursorUnload", &CURS_bCurseurLibere, 0},
    {2, &kSignatures[146], "CurseurModifie", "CursorModify", &CURS_bCurseurChange, 0},
    {2, &kSignatures[148], "CurseurEnCours", "CursorInUse", &CURS_bCurseurIdentifiant, 0},
    {1, &kSignatures[150], "SysEspace", "SysSpace", &API_bSysEspace, 0},
    {3, &kSignatures[151], "ExplorerAccepte", "ExplorerAccept", &API_bExplorerAccepte, 0},
    {2, &kSignatures[154], "ExplorerRecupere", "ExporerRetrieve", &API_bExplorerRecupere, 0},
    {3, &kSignatures[156], "CurseurCapture", "CursorCapture", &API_bCurseurCaptureEve, 0},
    {1, &kSignatures[159], "PoliceListe", "FontList", &API_bListePolice, 0},
    {1, &kSignatures[160], "ReseauUtilisateur", "NetworkUser", &API_bReseauDonneUtilisateur, 0},
    {1, &kSignatures[161], "fRepDroit", "fDirAttrib", &DIVERS_bDisqueValide, 0},
    {1, &kSignatures[162], "sCalculeCrc16", "sComputeCrc16", &DIVERS_bCalcCrc16, 0},
    {1, &kSignatures[163], "fCompacte", "fCompress", &COMP_bfCompacte, 0},
    {3, &kSignatures[164],
     "fD\xE9"
     "compacte",
     "fUncompress", &COMP_bfDecompacte, 0},
    {1, &kSignatures[167], "fCompare", "fCompare", &COMP_bfCompare, 0},
    {1, &kSignatures[168],
     "fTailleD\xE9"
     "compact\xE9",
     "fSizeUncompressed", &COMP_bfTailleDecompacte, 0},
    {18, &kSignatures[169], "dCopieImage", "dCopyBlt", &API_bCopieImage, 0},
    {1, &kSignatures[187], "dPixelCouleur", "dPixelColor", &API_bPixelCouleur, 0},
    {3, &kSignatures[188], "AscenseurAffiche", "ScrollBarShow", &API_bAscenseurAffiche, 0},
    {1, &kSignatures[191], "SysRecupereDC", "SysGetDC", &API_bSysRecupereDC, 0},
    {1, &kSignatures[192], "SysLibereDC", "SysReleaseDC", &API_bSysLibereDC, 0},
    {1, &kSignatures[193], "gLien", "gLink", &DESSIN_bgLien, 0},
    {2, &kSignatures[194], "gFond", "gBackground", &DESSIN_bgFond, 0},
    {2, &kSignatures[196], "gStylo", "gPen", &DESSIN_bgStylo, 0},
    {7, &kSignatures[198], "gRectangle", "gRectangle", &DESSIN_bgRectangle, 0},
    {7, &kSignatures[205], "gCercle", "gCircle", &DESSIN_bgCercle, 0},
    {6, &kSignatures[212], "gLigne", "gLine", &DESSIN_bgLigne, 0},
    {2, &kSignatures[218], "gImage", "gImage", &DESSIN_bgImage, 0},
    {4, &kSignatures[220], "gCoord", "gCoord", &DESSIN_bgCoord, 0},
    {3, &kSignatures[224], "gCadrage", "gAlignment", &DESSIN_bgCadrage, 0},
    {1, &kSignatures[227],
     "gAR\xE9"
     "cup\xE9rer",
     "gARetrieve", &DESSIN_bgARecuperer, 0},
    {1, &kSignatures[228], "RVB", "RGB", &DESSIN_bRVB, 0},
    {1, &kSignatures[229], "fTailleCompact\xE9", "fSizeCompressed", &COMP_bfTailleCompacte, 0},
    {1, &kSignatures[230], "fStopCompacte", "fStopCompress", &COMP_bfStopCompacte, 0},
    {1, &kSignatures[231], "xlsOuvre", "xlsOpen", &XLS_bxlsOuvre, 0},
    {1, &kSignatures[232], "xlsFerme", "xlsClose", &XLS_bxlsFerme, 0},
    {1, &kSignatures[233], "xlsVersion", "xlsVersion", &XLS_bxlsVersion, 0},
    {1, &kSignatures[234], "xlsNbColonnes", "xlsNbColumns", &XLS_bxlsNombreColonnes, 0},
    {1, &kSignatures[235], "xlsNbLignes", "xlsNbRows", &XLS_bxlsNombreLignes, 0},
    {1, &kSignatures[236], "xlsTypeColonne", "xlsColumnType", &XLS_bxlsTypeColonne, 0},
    {1, &kSignatures[237], "xlsTitreColonne", "ColumnTitle", &XLS_bxlsTitreColonne, 0},
    {1, &kSignatures[238],
     "xlsDonn\xE9"
     "e",
     "xlsData", &XLS_bxlsDonnee, 0},
    {1, &kSignatures[239], "xlsErreur", "xlsError", &XLS_bxlsErreur, 0},
    {1, &kSignatures[240], "fTailleDisque", "fDiskSize", &DIVERS_bTailleDisque, 0},
    {1, &kSignatures[241], "fExtraitChemin", "fExtractPath", &DIVERS_bExtraitChemin, 0},
    {1, &kSignatures[242], "fCheminCourt", "fShortPath", &DIVERS_bCheminCourt, 0},
    {2, &kSignatures[243], "eTauxDeChange", "eExchangeRate", &EURO_bTauxDeChange, 0},
    {4, &kSignatures[245], "eVersEuro", "eToEuro", &EURO_bVersEuro, 0},
    {4, &kSignatures[249], "eVersDevise", "eToCurrency", &EURO_bVersDevise, 0},
    {3, &kSignatures[253], "eChangeDevise", "eChangeCurrency", &EURO_bChangeDevise, 0},
    {2, &kSignatures[256], "eDeviseMemParDefaut", "eDefaultMemCurrency", &EURO_bDeviseMemoire, 0},
    {2, &kSignatures[258], "eDeviseAffParDefaut", "eDefaultViewCurrency", &EURO_bDeviseAffichage,
     0},
    {2, &kSignatures[260], "eNomDevise", "eCurrencyName", &EURO_bNomDevise, 0},
    {1, &kSignatures[262], "eInitDevise", "eInitCurrency", &EURO_bInitDevise, 0},
    {1, &kSignatures[263], "InstalleIcone", "IconInstall", &DIVERS_bInstalleIcone, 0},
    {1, &kSignatures[264],
     "LanceAppliAssoci\xE9"
     "e",
     "ShellExecute", &DIVERS_bExecuteFichier, 0},
    {1, &kSignatures[265], "eDiff\xE9renceArrondi", "eRoundDifference", &EURO_bDifferenceArrondi,
     0},
    {1, &kSignatures[266],
     "Cr\xE9"
     "eRaccourci",
     "CreateShortCut", &DIVERS_bCreeRaccourci, 0},
    {1, &kSignatures[267],
     "zipCr\xE9"
     "e",
     "zipCreate", &ZIP_bzipCree, 0},
    {2, &kSignatures[268], "zipOuvre", "zipOpen", &ZIP_bzipOuvre, 0},
    {1, &kSignatures[270], "zipFerme", "zipClose", &ZIP_bzipFerme, 0},
    {2, &kSignatures[271], "zipAjouteFichier", "zipAddFile", &ZIP_bzipAjouteFichier, 0},
    {3, &kSignatures[273], "zipAjouteR\xE9pertoire", "zipAddDirectory", &ZIP_bzipAjouteRepertoire,
     0},
    {10, &kSignatures[276], "zipExtraitFichier", "zipExtractFile", &ZIP_bzipExtraitFichier, 0},
    {5, &kSignatures[286], "zipExtraitTout", "zipExtractAll", &ZIP_bzipExtraitTout, 0},
    {2, &kSignatures[291], "zipSupprimeFichier", "zipDeleteFile", &ZIP_bzipSupprimeFichier, 0},
    {1, &kSignatures[293], "zipSupprimeTout", "zipDeleteAll", &ZIP_bzipSupprimeTout, 0},
    {6, &kSignatures[294],
     "zipD\xE9"
     "coupe",
     "zipSplit", &ZIP_bzipDecoupe, 0},
    {2, &kSignatures[300], "zipRegroupe", "zipMerge", &ZIP_bzipRegroupe, 0},
    {1, &kSignatures[302], "zipNbPartie", "zipNbPart", &ZIP_bzipNbPartie, 0},
    {2, &kSignatures[303],
     "zipNbPartieN\xE9"
     "cessaire",
     "zipNbPartNeeded", &ZIP_bzipNbPartieNecessaire, 0},
    {1, &kSignatures[305], "zipNbFichier", "zipNbFile", &ZIP_bzipNbFichier, 0},
    {4, &kSignatures[306], "zipInfoFichier", "zipInfoFile", &ZIP_bzipInfoFichier, 0},
    {1, &kSignatures[310], "zipListeFichier", "zipListFile", &ZIP_bzipListeFichier, 0},
    {3, &kSignatures[311], "zipChercheFichier", "zipFindFile", &ZIP_bzipChercheFichier, 0},
    {2, &kSignatures[314], "zipExtraitChemin", "zipExtractPath", &ZIP_bzipExtraitChemin, 0},
    {4, &kSignatures[316], "zipTailleFichier", "zipFileSize", &ZIP_bzipTailleFichier, 0},
    {2, &kSignatures[320], "zipTaille", "zipSize", &ZIP_bzipTaille, 0},
    {1, &kSignatures[322], "zipEstMulti", "zipIsMulti", &ZIP_bzipEstMulti, 0},
    {1, &kSignatures[323], "zipMsgErreur", "zipMsgError", &ZIP_bzipMsgErreur, 0},
    {1, &kSignatures[324], "zipFichierEnCours", "zipCurrentFile", &ZIP_bzipFichierErreur, 0},
    {1, &kSignatures[325], "EstPair", "IsEven", &NUM_bEstPair, 0},
    {1, &kSignatures[326], "EstImpair", "IsOdd", &NUM_bEstImpair, 0},
    {1, &kSignatures[327], "fR\xE9pertoireTemp", "fTempPath", &FIC_bfRepTemp, 0},
    {3, &kSignatures[328], "fFichierTemp", "fTempFile", &FIC_bfFicTemp, 0},
    {2, &kSignatures[331], "SysVersionWindows", "SysWindowsVersion", &SYS_bSysVersionWindows, 0},
    {1, &kSignatures[333], "DateDiff\xE9rence", "DateDifference", &DATE_bDateDifference, 0},
    {1, &kSignatures[334], "HeureDiff\xE9rence", "TimeDifference", &DATE_bHeureDifference, 0},
    {1, &kSignatures[335], "DateHeureDiff\xE9rence", "DateTimeDifference",
     &DATE_bDateHeureDifference, 0},
    {2, &kSignatures[336], "ChaineVersDate", "StringToDate", &DATE_bChaineVersDate, 0},
    {3, &kSignatures[338], "EnvoieTouche", "SendKey", &TCH_bEnvoieTouche, 0},
    {2, &kSignatures[341], "zipChangeChemin", "zipChangePath", &ZIP_bzipChangeChemin, 0},
    {3, &kSignatures[343], "fCrypte", "fCrypt", &CRYPT_bfCrypte, 0},
    {3, &kSignatures[346],
     "fD\xE9"
     "crypte",
     "fUncrypt", &CRYPT_bfDecrypte, 0},
    {3, &kSignatures[349], "Crypte", "Crypt", &CRYPT_bCrypte, 0},
    {3, &kSignatures[352],
     "D\xE9"
     "crypte",
     "Unrypt", &CRYPT_bDecrypte, 0},
    {1, &kSignatures[355], "CrypteMsgErreur", "CryptMsgError", &CRYPT_bCrypteMsgErreur, 0},
    {3, &kSignatures[356], "RegistreExiste", "RegistryExist", &REG_bRegistreExiste, 0},
};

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
