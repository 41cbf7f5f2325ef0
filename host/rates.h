// The host's currency rate table, which the component's euro functions reach
// through the export pGetTauxDeChangeInDLLEXE of the host program.
//
// Layout: TvRateTable of the component's interface header.
//
// The sixteen currencies are those of the constants eEUR to eFIM, in that order,
// at the irrevocable euro rates where one exists. DKK, GBP and SEK have none;
// their rates come from the environment variable TVHOST_RATES, a comma-separated
// list of CODE=rate (default "DKK=7.46,GBP=0.70,SEK=9.40"), which may set any
// currency of the table.
#pragma once

#include <cstdint>
#include <string>

#include "tvstd/abi.h"

// The rate function is exported from the host program itself.
#if defined(_WIN32)
#define TVHOST_EXPORT __declspec(dllexport)
#else
#define TVHOST_EXPORT __attribute__((visibility("default")))
#endif

namespace tvhost {

using RateTable = TvRateTable;

constexpr int kRateCount = 16;

// Fills the table from the built-in rates and the setting (nullptr: the
// defaults only). Entries that cannot be read are reported in *warnings, one
// per line, and ignored.
void InitRateTable(const char* setting, std::string* warnings);

RateTable* Rates();

// Parses a positive decimal rate into millionths; false when it is not one or
// does not fit in 32 bits.
bool ParseRate(const std::string& text, uint32_t* millionths);

}  // namespace tvhost

extern "C" TVHOST_EXPORT void* pGetTauxDeChangeInDLLEXE(void);
