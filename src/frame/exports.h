// Exports other than the entry and the table's routines: window procedures,
// hooks and callbacks with the system's calling shapes, and the compaction entry
// points that the host's installer calls by name.
#pragma once

#include <cstdint>

#include "tvstd/abi.h"

using TvWParam = uintptr_t;
using TvLParam = intptr_t;
using TvLResult = intptr_t;

extern "C" {

TvLResult TVSTD_CALL WndProcFond(tv_addr_t window, uint32_t message, TvWParam w, TvLParam l);
TvLResult TVSTD_CALL lWndProc(tv_addr_t window, uint32_t message, TvWParam w, TvLParam l);
TvLResult TVSTD_CALL lJournalPlaybackProc(int code, TvWParam w, TvLParam l);
int TVSTD_CALL nEnumPolice(const void* logFont, const void* textMetric, uint32_t fontType,
                           TvLParam data);

int32_t TVSTD_CALL nfCompacte(tv_addr_t hostWord, const char* source, const char* destination);
int32_t TVSTD_CALL nfDecompacte(tv_addr_t hostWord, int32_t language, const char* source,
                                const char* destination);
int32_t TVSTD_CALL lfTailleCompacte(tv_addr_t hostWord, const char* path);
int32_t TVSTD_CALL lfTailleDecompacte(tv_addr_t hostWord, const char* path);

}  // extern "C"
