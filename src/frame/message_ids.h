// Every message id the component uses, by name. The French text is under the
// id, the English one under id + 10000 (kEnglishOffset); the texts themselves
// are in message_table.cpp and a message file may replace them.
#pragma once

namespace tvstd::msg {

constexpr int kEnglishOffset = 10000;

// Dates and times.
constexpr int kInvalidDate = 1;
constexpr int kInvalidTime = 2;
constexpr int kFirstDayName = 3;  // Sunday .. Saturday: 3 .. 9
constexpr int kBadLimit = 23;
constexpr int kFirstMonthName = 24;  // January .. December: 24 .. 35
constexpr int kInvalidDateTime = 110;

// The file access layer.
constexpr int kFileReadOnly = 10;
constexpr int kDirectoryExists = 11;
constexpr int kBadOpenParameter = 12;
constexpr int kTooManyOpenFiles = 13;
constexpr int kFileNotFound = 14;
constexpr int kCannotOpenFile = 15;
constexpr int kSeekError = 16;
constexpr int kCloseError = 17;
constexpr int kDeleteError = 18;
constexpr int kRenameError = 19;
constexpr int kMoveToOtherDevice = 20;
constexpr int kReadError = 21;
constexpr int kWriteError = 22;

// Spreadsheets.
constexpr int kXlsOutOfMemory = 36;
constexpr int kXlsFileNotFound = 37;
constexpr int kXlsCannotOpen = 38;
constexpr int kXlsNotExcel = 39;
constexpr int kXlsExcel2 = 40;
constexpr int kXlsRead1Byte = 41;
constexpr int kXlsRead2Bytes = 42;
constexpr int kXlsRecordData = 43;
constexpr int kXlsRecordLength = 44;
constexpr int kXlsValue = 45;
constexpr int kXlsNoCell = 46;
constexpr int kXlsBadFieldParameter = 47;
constexpr int kXlsBadCellParameter = 48;
constexpr int kXlsUnsupportedFormat = 49;

// Encryption (the codes 1 .. 12 of the encryption functions are 49 + code).
constexpr int kCryptFirstCode = 49;
constexpr int kCryptNoAlgorithm = 50;
constexpr int kCryptCopyError = 51;
constexpr int kCryptTempFile = 52;
constexpr int kCryptOpenError = 53;
constexpr int kCryptReadError = 54;
constexpr int kCryptWriteError = 55;
constexpr int kCryptInitError = 56;
constexpr int kCryptEncodeError = 57;
constexpr int kCryptDecodeError = 58;
constexpr int kCryptOutOfMemory = 59;
constexpr int kCryptEmptyPassword = 60;
constexpr int kCryptCorrupted = 61;

// Arguments, windows and drawing.
constexpr int kNegativeParameter = 79;
constexpr int kWindowOutOfMemory = 80;
constexpr int kMetaTableFull = 81;
constexpr int kMetaAlreadyOpen = 82;
constexpr int kInvalidHandle = 83;
constexpr int kFileNumberTooHigh = 86;
constexpr int kInvalidWindow = 87;

// Memory zones.
constexpr int kZoneNotCreated = 84;
constexpr int kZoneInvalidOrEmpty = 88;
constexpr int kText = 85;  // "%s": a text of the caller's own

// Currencies.
constexpr int kRatesMissing = 89;
constexpr int kBadCurrency = 90;

// Archives: the text of archive code c is kArchiveFirstCode + c (0 .. 17).
constexpr int kArchiveFirstCode = 91;
constexpr int kOnly32Bit = 108;
constexpr int kInsertDisk = 109;
constexpr int kOnly32BitMode = 111;

// Strings.
constexpr int kStringTooLong = 112;
constexpr int kPlainText = 113;  // "%s"

}  // namespace tvstd::msg
