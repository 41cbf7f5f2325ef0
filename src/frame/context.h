// Access to the call context the host fills for every routine: argument reading,
// the result setters and output marking, and the in-place argument conversions.
// Engines never see the context; only the functions files use this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tvstd/abi.h"

namespace tvstd {

inline int CtxOverload(const TvCallContext* ctx) { return ctx->overload; }
inline int CtxArgCount(const TvCallContext* ctx) { return ctx->argCount; }
inline TvInstanceRecord* CtxInstance(const TvCallContext* ctx) {
  return reinterpret_cast<TvInstanceRecord*>(ctx->instance);
}
inline tv_addr_t CtxStringModule(const TvCallContext* ctx) { return ctx->stringModule; }
inline tv_addr_t CtxProgressWindow(const TvCallContext* ctx) { return ctx->progressWindow; }

// Arguments are counted from 1, as in the host's arrays.
void* CtxArgPtr(const TvCallContext* ctx, int i);
uint8_t CtxArgType(const TvCallContext* ctx, int i);
uint16_t CtxArgSize(const TvCallContext* ctx, int i);
uint8_t CtxArgFlag(const TvCallContext* ctx, int i);
int32_t CtxArgInt(const TvCallContext* ctx, int i);         // codes 0x02, 0x04, 0x0C
tv_addr_t CtxArgHandle(const TvCallContext* ctx, int i);    // codes 0x09, 0x0F, 0x10
double CtxArgReal(const TvCallContext* ctx, int i);         // code 0x05
const char* CtxArgString(const TvCallContext* ctx, int i);  // codes 0x08, 0x0B
// Code 0x0B: the bytes and their count from the size array.
std::string_view CtxArgBytes(const TvCallContext* ctx, int i);
uint8_t* CtxArgCurrency(const TvCallContext* ctx, int i);  // codes 0x07, 0x13

bool CtxAcceptsResult(const TvCallContext* ctx, uint8_t type);
int CtxSetShort(TvCallContext* ctx, int16_t value);
int CtxSetLong(TvCallContext* ctx, int32_t value);
int CtxSetBool(TvCallContext* ctx, int16_t value);
int CtxSetReal(TvCallContext* ctx, double value);
int CtxSetHandle(TvCallContext* ctx, tv_addr_t value);
// A null text stores the empty string; length -1 means strlen(text).
int CtxSetString(TvCallContext* ctx, const char* text, int32_t length = -1);
inline int CtxSetString(TvCallContext* ctx, std::string_view text) {
  return CtxSetString(ctx, text.data(), static_cast<int32_t>(text.size()));
}
int CtxSetCurrency(TvCallContext* ctx, const void* tenBytes);

struct ResultBuffer {
  char* data;
  uint32_t capacity;  // characters, terminator not counted
};
ResultBuffer CtxResultBuffer(const TvCallContext* ctx);
int CtxSetStringLength(TvCallContext* ctx, uint32_t length);

int CtxMarkOutput(TvCallContext* ctx, int i);

// Converts one argument's value in its own buffer to a 32-bit integer (target 5)
// or an 8-byte real (target 9); rewrites its type and size. 0 when the form
// cannot be converted, everything then unchanged.
int CtxConvertArgument(int target, void* value, uint8_t* type, uint16_t* size);

// Runs a routine's body so that no exception crosses the library boundary: a
// body that throws (running out of memory, most often) answers 0 without a
// message, as a failed setter does.
template <typename F>
int CtxGuarded(F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return 0;
  }
}
template <typename F>
int CtxGuarded(TvCallContext* ctx, F&& body) noexcept {
  try {
    return body(ctx);
  } catch (...) {
    return 0;
  }
}

}  // namespace tvstd
