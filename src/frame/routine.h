// The one shape of an exported routine. TVSTD_ROUTINE(symbol) defines the
// symbol with the host's calling convention; the body it opens runs only for an
// overload index the routine's row declares (any other answers 0 and leaves the
// result untouched) and runs under CtxGuarded, so nothing it throws crosses the
// library boundary. The body sees the call context as `ctx`.
//
//   TVSTD_ROUTINE(DATE_bDateValide) {
//     return CtxSetBool(ctx, date::IsValidDate(CtxArgString(ctx, 1)));
//   }
#pragma once

#include "frame/context.h"
#include "frame/routines.h"

namespace tvstd {

// True when the context asks for an overload the routine has.
inline bool HasOverload(const TvCallContext* ctx, int count) {
  return CtxOverload(ctx) >= 0 && CtxOverload(ctx) < count;
}

template <typename Body>
int RunRoutine(TvCallContext* ctx, int overloads, Body body) noexcept {
  if (!HasOverload(ctx, overloads)) return 0;
  return CtxGuarded(ctx, body);
}

}  // namespace tvstd

#define TVSTD_ROUTINE(symbol)                                                       \
  static int symbol##_Body(TvCallContext* ctx);                                     \
  extern "C" int TVSTD_CALL symbol(TvCallContext* ctx) {                            \
    return ::tvstd::RunRoutine(ctx, ::tvstd::routine_list::symbol, &symbol##_Body); \
  }                                                                                 \
  static int symbol##_Body([[maybe_unused]] TvCallContext* ctx)
