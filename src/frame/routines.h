// Prototypes and overload counts of every routine of the function table, both
// expanded from the routine list (frame/routines.def). Each routine's body
// lives in its subsystem's functions file (TVSTD_ROUTINE, frame/routine.h).
#pragma once

#include "tvstd/abi.h"

#define ROUTINE(symbol, fr, en, overloads) int TVSTD_CALL symbol(TvCallContext* ctx);
#define EXPORT(symbol)
#define EXPORT_POSIX(symbol)
extern "C" {
#include "frame/routines.def"
}
#undef ROUTINE

namespace tvstd::routine_list {

// Overloads of each routine, by symbol: routine_list::DATE_bDateSys is 2.
#define SIG(...) +1
#define WIDE(...) +1
#define ROUTINE(symbol, fr, en, overloads) inline constexpr int symbol = 0 overloads;
#include "frame/routines.def"
#undef ROUTINE

// Position of each routine in the table.
#define ROUTINE(symbol, fr, en, overloads) k_##symbol,
enum Index : int {
#include "frame/routines.def"
  kCount
};
#undef ROUTINE
#undef SIG
#undef WIDE
#undef EXPORT
#undef EXPORT_POSIX

}  // namespace tvstd::routine_list
