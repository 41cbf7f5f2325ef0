// The host's currency rate table, which the component's euro functions reach
// through the export pGetTauxDeChangeInDLLEXE of the host program.
//
// Layout (packed): address of the rate array (one unsigned 32-bit rate per
// currency, millionths of a unit per euro), address of the name array (8 bytes
// per currency, NUL-terminated), 16-bit count, 4 bytes unused, 16-bit default
// display currency, 16-bit default memory currency. On 32-bit Windows that puts
// the fields at offsets 0, 4, 8, 14 and 16; on 64-bit targets the two addresses
// are pointer-sized and the later fields move by 8.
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

#pragma pack(push, 1)
struct RateTable {
  tv_addr_t rates;  // uint32_t[count]
  tv_addr_t names;  // char[count][8]
  uint16_t count;
  uint8_t unused[4];
  uint16_t defaultDisplay;
  uint16_t defaultMemory;
};
#pragma pack(pop)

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
