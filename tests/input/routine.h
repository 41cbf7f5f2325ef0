// Shared pieces of the input tests: calling a routine on a chosen instance
// record (so that state survives from one call to the next), and handle
// arguments passed as the address of their slot.
#pragma once

#include <cstring>
#include <string>

#include "../util/call_frame.h"
#include "tvstd/abi.h"

namespace tvstd::testing {

inline std::string Slot(tv_addr_t h) {
  std::string s(sizeof h, '\0');
  std::memcpy(s.data(), &h, sizeof h);
  return s;
}

inline int CallOn(TvInstanceRecord* inst, CallFrame& f, TvRoutine routine) {
  TvCallContext* ctx = f.Context();
  ctx->instance = reinterpret_cast<tv_addr_t>(inst);
  return routine(ctx);
}

}  // namespace tvstd::testing
