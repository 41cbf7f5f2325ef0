/* Binary interface between a host runtime and the standard-functions component.
 *
 * Everything here is the host's packed layout. On 32-bit Windows every offset
 * and size is fixed and checked below. On 64-bit targets every field that holds
 * an address or a handle is pointer-sized (tv_addr_t), so the records grow and
 * later offsets move; nothing else changes. Hosts should use the field names,
 * never literal offsets, when they are built for both.
 */
#ifndef TVSTD_ABI_H
#define TVSTD_ABI_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define TVSTD_CALL __stdcall
#else
#define TVSTD_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* An address or a handle as the host passes it: 32 bits on the real target. */
typedef uintptr_t tv_addr_t;

/* Parameter type codes of signature records (declared forms of arguments). */
enum {
  TV_P_ANY = 0x00,
  TV_P_INT = 0x02,
  TV_P_LONG = 0x04,
  TV_P_REAL = 0x05,
  TV_P_CURRENCY_REF = 0x07,
  TV_P_STRING = 0x08,
  TV_P_ADDRESS = 0x09,
  TV_P_BYTES = 0x0B,
  TV_P_BOOL = 0x0C,
  TV_P_DC = 0x0F,
  TV_P_WINDOW = 0x10,
  TV_P_CURRENCY = 0x13
};

/* Result type codes (offset 22 of the call context). */
enum {
  TV_R_NONE = 0,
  TV_R_SHORT = 1,
  TV_R_LONG = 2,
  TV_R_BOOL = 3,
  TV_R_REAL = 4,
  TV_R_HANDLE = 5,
  TV_R_STRING = 6,
  TV_R_CURRENCY = 8,
  TV_R_ANY = 9,
  TV_R_ANY2 = 10
};

/* Runtime value codes of arguments declared "any". */
enum {
  TV_T_CHAR = 1,
  TV_T_BYTE = 2,
  TV_T_SHORT = 3,
  TV_T_USHORT = 4,
  TV_T_LONG = 5,
  TV_T_ULONG = 6,
  TV_T_FLOAT = 7,
  TV_T_REAL = 9,
  TV_T_CURRENCY = 10,
  TV_T_BYTES12 = 12,
  TV_T_BYTES13 = 13,
  TV_T_BYTES14 = 14,
  TV_T_STRING = 15
};

/* Argument flags. */
#define TV_FLAG_CONSTANT 'C'
#define TV_FLAG_OUTPUT 'O'

#pragma pack(push, 1)

typedef struct TvErrorItem {
  uint16_t language;
  tv_addr_t text; /* 351-byte block from the zero-initialised global heap */
} TvErrorItem;

typedef struct TvErrorRecord {
  uint16_t kind;      /* 1 or 2 */
  uint16_t itemCount; /* always 1 */
  uint32_t messageId;
  tv_addr_t items; /* itemCount TvErrorItem records */
} TvErrorRecord;

/* Argument values: element i of argValues is the address of argument i in the
 * form of its declared code. For strings (0x08, 0x0B) that address is the first
 * character itself; for addresses (0x09), device contexts (0x0F) and windows
 * (0x10) it is the address of a tv_addr_t slot; for currencies (0x07, 0x13) the
 * address of the 10-byte value, which the routine may overwrite for 0x07. */
typedef struct TvCallContext {
  uint16_t unused0;
  int16_t overload;
  int16_t argCount;
  tv_addr_t argValues; /* void*[argCount + 1], element 0 unused */
  tv_addr_t argTypes;  /* uint8_t[argCount + 1] runtime value codes */
  tv_addr_t argSizes;  /* uint16_t[argCount + 1] sizes in bytes */
  tv_addr_t errorSlot; /* host's; never written by the component */
  uint8_t resultType;
  tv_addr_t resultBuffer;
  uint32_t resultCapacity; /* characters, terminator not counted */
  uint32_t resultLength;
  tv_addr_t argFlags; /* uint8_t[argCount + 1]: 'C' constant, 'O' output */
  uint32_t lastMessageId;
  uint8_t unused43[10];
  tv_addr_t instance; /* TvInstanceRecord* */
  uint8_t unused57[14];
  tv_addr_t stringModule;
  TvErrorRecord error;
  uint8_t unused87[4];
  tv_addr_t progressWindow;
} TvCallContext;

typedef struct TvInstanceRecord {
  tv_addr_t zoneFirst;
  tv_addr_t zoneDefault;
  tv_addr_t zoneCurrent;
  tv_addr_t zoneReadBuffer;
  char zoneTempPath[262];
  uint16_t zoneIndexBlockSize;
  uint16_t zoneCount;
  uint16_t zoneGrowths;
  uint16_t zoneGrowthLimitInstance;
  uint16_t zoneGrowthLimitZone;
  int32_t mciError;
  char mciResult[256];
  tv_addr_t mciLibrary;
  tv_addr_t cursorList;
  tv_addr_t cursorBlocks;
  tv_addr_t hostWord; /* the host's; never written by the component */
  tv_addr_t sysDC;
  tv_addr_t sysDCWindow;
  uint8_t unused572[8];
  int32_t euroRatesObtained;
  tv_addr_t euroRateTable;
  char messageFile[260];
  tv_addr_t archiveTable;
  tv_addr_t cryptState;
  tv_addr_t hostInstance;
  uint16_t language; /* 1 = English, anything else French */
  uint8_t unused862[2];
} TvInstanceRecord;

/* The host's description record; command 3 fills some fields, reads one. */
typedef struct TvHostDescription {
  uint8_t unused0[4];
  uint16_t functionCount;
  tv_addr_t functionTable;
  uint8_t unusedA[20 - 6 - sizeof(tv_addr_t)];
  uint16_t constantCount;
  tv_addr_t constantTable;
  uint8_t unusedB[52 - 22 - sizeof(tv_addr_t)];
  uint16_t traceKind; /* 8 */
  char traceFile[20];
  uint8_t traceTerminator;
  uint8_t unusedC[352 - 75];
  tv_addr_t hostModule;
  uint8_t unusedD[16];
} TvHostDescription;

typedef struct TvParamDescriptor {
  uint8_t code;
  uint8_t zero[5];
} TvParamDescriptor;

typedef struct TvSignature {
  uint8_t count; /* bits 0-6 parameter count, bit 7 on the two widest dCopieImage */
  uint8_t result;
  TvParamDescriptor params[10];
  uint8_t zero;
} TvSignature;

typedef int(TVSTD_CALL* TvRoutine)(TvCallContext* ctx);

typedef struct TvFunctionEntry {
  uint8_t overloadCount;
  const TvSignature* signatures;
  const char* nameFr;
  const char* nameEn;
  TvRoutine routine;
  uint16_t zero;
} TvFunctionEntry;

typedef struct TvConstant {
  const char* nameFr;
  const char* nameEn;
  uint8_t type;    /* 3 integer, 12 string */
  tv_addr_t value; /* the integer, or the string's address */
} TvConstant;

/* Sibling component table of command 7. */
typedef struct TvSiblingEntry {
  char fileName[13];
  char field[9];
} TvSiblingEntry;

typedef struct TvSiblingTable {
  tv_addr_t entries; /* TvSiblingEntry[count] */
  uint16_t count;
  uint32_t value1;
  uint32_t value2;
} TvSiblingTable;

/* Release record of command 8 (an error record's shape). */
typedef struct TvReleaseRecord {
  uint16_t kind;
  uint16_t itemCount;
  tv_addr_t answer; /* where command 8 writes its 11-byte answer */
  tv_addr_t items;
} TvReleaseRecord;

/* Answer written by command 8 with a = 1. */
typedef struct TvCommand8Answer {
  uint32_t zero;
  uint8_t three;
  uint16_t two;
  uint16_t one;
  uint16_t zero2;
} TvCommand8Answer;

/* String request of command 17. */
typedef struct TvStringRequest {
  uint16_t id;
  uint16_t language;
  uint16_t capacity;
  uint16_t unused;
  tv_addr_t buffer;
  uint16_t outcome;
} TvStringRequest;

#pragma pack(pop)

/* Entry commands. */
enum {
  TV_CMD_CREATE = 1,
  TV_CMD_RELEASE = 2,
  TV_CMD_DESCRIBE = 3,
  TV_CMD_NAME = 4,
  TV_CMD_DESCRIPTION = 5,
  TV_CMD_HELPFILE = 6,
  TV_CMD_SIBLINGS = 7,
  TV_CMD_ANSWER_RELEASE = 8,
  TV_CMD_RELEASE_RECORD = 9,
  TV_CMD_VERSION = 10,
  TV_CMD_LANGUAGE = 12,
  TV_CMD_RAW_STRING = 17
};

int TVSTD_CALL DLL_bCommande(int16_t command, tv_addr_t a, tv_addr_t b);
typedef int(TVSTD_CALL* TvEntry)(int16_t command, tv_addr_t a, tv_addr_t b);

/* The host module's currency rate table (see the euro functions). The export,
 * called without arguments, answers the address of a TvRateTable (0 = none). */
#define TVSTD_RATE_EXPORT "pGetTauxDeChangeInDLLEXE"

#pragma pack(push, 1)
typedef struct TvRateTable {
  tv_addr_t rates; /* uint32_t[count]: millionths of a unit per euro (euro: 1000000) */
  tv_addr_t names; /* char[count][8]: up to 7 characters and a NUL */
  uint16_t count;
  uint8_t unused[4];
  uint16_t defaultView;   /* default display currency */
  uint16_t defaultMemory; /* default memory currency */
} TvRateTable;
#pragma pack(pop)
typedef tv_addr_t (*TvRateTableExport)(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* The 32-bit layout, checked wherever the language can: C++ and C11 (C89 has
 * no static assertion). */
#if UINTPTR_MAX == 0xFFFFFFFFu && \
    (defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L))
#ifdef __cplusplus
#define TVSTD_STATIC_ASSERT(cond, text) static_assert(cond, text)
#else
#define TVSTD_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#endif
#define TVSTD_CHECK_AT(type, field, off) \
  TVSTD_STATIC_ASSERT(offsetof(type, field) == (off), #type "." #field)
TVSTD_CHECK_AT(TvCallContext, overload, 2);
TVSTD_CHECK_AT(TvCallContext, argCount, 4);
TVSTD_CHECK_AT(TvCallContext, argValues, 6);
TVSTD_CHECK_AT(TvCallContext, argTypes, 10);
TVSTD_CHECK_AT(TvCallContext, argSizes, 14);
TVSTD_CHECK_AT(TvCallContext, errorSlot, 18);
TVSTD_CHECK_AT(TvCallContext, resultType, 22);
TVSTD_CHECK_AT(TvCallContext, resultBuffer, 23);
TVSTD_CHECK_AT(TvCallContext, resultCapacity, 27);
TVSTD_CHECK_AT(TvCallContext, resultLength, 31);
TVSTD_CHECK_AT(TvCallContext, argFlags, 35);
TVSTD_CHECK_AT(TvCallContext, lastMessageId, 39);
TVSTD_CHECK_AT(TvCallContext, instance, 53);
TVSTD_CHECK_AT(TvCallContext, stringModule, 71);
TVSTD_CHECK_AT(TvCallContext, error, 75);
TVSTD_CHECK_AT(TvCallContext, progressWindow, 91);
TVSTD_STATIC_ASSERT(sizeof(TvCallContext) == 95, "TvCallContext size");
TVSTD_STATIC_ASSERT(sizeof(TvErrorRecord) == 12, "TvErrorRecord size");
TVSTD_STATIC_ASSERT(sizeof(TvErrorItem) == 6, "TvErrorItem size");
TVSTD_CHECK_AT(TvInstanceRecord, zoneTempPath, 16);
TVSTD_CHECK_AT(TvInstanceRecord, zoneIndexBlockSize, 278);
TVSTD_CHECK_AT(TvInstanceRecord, zoneGrowthLimitZone, 286);
TVSTD_CHECK_AT(TvInstanceRecord, mciError, 288);
TVSTD_CHECK_AT(TvInstanceRecord, mciResult, 292);
TVSTD_CHECK_AT(TvInstanceRecord, mciLibrary, 548);
TVSTD_CHECK_AT(TvInstanceRecord, cursorList, 552);
TVSTD_CHECK_AT(TvInstanceRecord, cursorBlocks, 556);
TVSTD_CHECK_AT(TvInstanceRecord, hostWord, 560);
TVSTD_CHECK_AT(TvInstanceRecord, sysDC, 564);
TVSTD_CHECK_AT(TvInstanceRecord, sysDCWindow, 568);
TVSTD_CHECK_AT(TvInstanceRecord, euroRatesObtained, 580);
TVSTD_CHECK_AT(TvInstanceRecord, euroRateTable, 584);
TVSTD_CHECK_AT(TvInstanceRecord, messageFile, 588);
TVSTD_CHECK_AT(TvInstanceRecord, archiveTable, 848);
TVSTD_CHECK_AT(TvInstanceRecord, cryptState, 852);
TVSTD_CHECK_AT(TvInstanceRecord, hostInstance, 856);
TVSTD_CHECK_AT(TvInstanceRecord, language, 860);
TVSTD_STATIC_ASSERT(sizeof(TvInstanceRecord) == 864, "TvInstanceRecord size");
TVSTD_CHECK_AT(TvHostDescription, functionCount, 4);
TVSTD_CHECK_AT(TvHostDescription, functionTable, 6);
TVSTD_CHECK_AT(TvHostDescription, constantCount, 20);
TVSTD_CHECK_AT(TvHostDescription, constantTable, 22);
TVSTD_CHECK_AT(TvHostDescription, traceKind, 52);
TVSTD_CHECK_AT(TvHostDescription, traceFile, 54);
TVSTD_CHECK_AT(TvHostDescription, traceTerminator, 74);
TVSTD_CHECK_AT(TvHostDescription, hostModule, 352);
TVSTD_STATIC_ASSERT(sizeof(TvSignature) == 63, "TvSignature size");
TVSTD_STATIC_ASSERT(sizeof(TvFunctionEntry) == 19, "TvFunctionEntry size");
TVSTD_STATIC_ASSERT(sizeof(TvConstant) == 13, "TvConstant size");
TVSTD_STATIC_ASSERT(sizeof(TvSiblingEntry) == 22, "TvSiblingEntry size");
TVSTD_STATIC_ASSERT(sizeof(TvReleaseRecord) == 12, "TvReleaseRecord size");
TVSTD_STATIC_ASSERT(sizeof(TvCommand8Answer) == 11, "TvCommand8Answer size");
TVSTD_CHECK_AT(TvRateTable, names, 4);
TVSTD_CHECK_AT(TvRateTable, count, 8);
TVSTD_CHECK_AT(TvRateTable, defaultView, 14);
TVSTD_CHECK_AT(TvRateTable, defaultMemory, 16);
TVSTD_CHECK_AT(TvStringRequest, buffer, 8);
TVSTD_CHECK_AT(TvStringRequest, outcome, 12);
#undef TVSTD_CHECK_AT
#undef TVSTD_STATIC_ASSERT
#endif

#endif /* TVSTD_ABI_H */
