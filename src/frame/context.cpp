// Argument reading, result setters and in-place conversions on the call context.
#include "frame/context.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "frame/currency_bridge.h"

namespace tvstd {
namespace {

// Reads a routine's arguments out of the host's parallel arrays, writes its result into the host's
// buffer and converts argument values in place. The argument readers check the index and the array
// address, then fetch through LoadAt, which copies bytes and so needs no alignment. The setters
// first ask CtxAcceptsResult, then store the value, its type and its length together. A refused
// result leaves the context as it was and answers 0.
template <typename T>
T LoadAt(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void StoreAt(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// Storing also fixes the result type: once CtxSetLong has answered a TV_R_ANY context, the type is
// TV_R_LONG and a later CtxSetReal is refused.
template <typename T>
int StoreResult(TvCallContext* ctx, uint8_t type, T value) {
  if (!CtxAcceptsResult(ctx, type)) return 0;
  StoreAt(reinterpret_cast<void*>(ctx->resultBuffer), value);
  ctx->resultType = type;
  ctx->resultLength = sizeof(T);
  return 1;
}

}  // namespace

// Arguments count from 1, so index argCount is valid and the arrays hold argCount + 1 entries;
// index 0 passes the check too. The result points into the host's own storage, so writing through
// it changes the argument.
void* CtxArgPtr(const TvCallContext* ctx, int i) {
  if (!ctx->argValues || i < 0 || i > ctx->argCount) return nullptr;
  return reinterpret_cast<void*>(LoadAt<tv_addr_t>(reinterpret_cast<const char*>(ctx->argValues) +
                                                   static_cast<size_t>(i) * sizeof(tv_addr_t)));
}

uint8_t CtxArgType(const TvCallContext* ctx, int i) {
  if (!ctx->argTypes || i < 0 || i > ctx->argCount) return 0;
  return reinterpret_cast<const uint8_t*>(ctx->argTypes)[i];
}

uint16_t CtxArgSize(const TvCallContext* ctx, int i) {
  if (!ctx->argSizes || i < 0 || i > ctx->argCount) return 0;
  return LoadAt<uint16_t>(reinterpret_cast<const char*>(ctx->argSizes) + 2 * i);
}

uint8_t CtxArgFlag(const TvCallContext* ctx, int i) {
  if (!ctx->argFlags || i < 0 || i > ctx->argCount) return 0;
  return reinterpret_cast<const uint8_t*>(ctx->argFlags)[i];
}

int32_t CtxArgInt(const TvCallContext* ctx, int i) {
  const void* p = CtxArgPtr(ctx, i);
  return p ? LoadAt<int32_t>(p) : 0;
}

tv_addr_t CtxArgHandle(const TvCallContext* ctx, int i) {
  const void* p = CtxArgPtr(ctx, i);
  return p ? LoadAt<tv_addr_t>(p) : 0;
}

double CtxArgReal(const TvCallContext* ctx, int i) {
  const void* p = CtxArgPtr(ctx, i);
  return p ? LoadAt<double>(p) : 0.0;
}

// A missing argument reads as an empty string, so callers need no null test.
const char* CtxArgString(const TvCallContext* ctx, int i) {
  const char* p = static_cast<const char*>(CtxArgPtr(ctx, i));
  return p ? p : "";
}

// The length comes from the size array, not from a terminator, so zero bytes inside the data are
// kept.
std::string_view CtxArgBytes(const TvCallContext* ctx, int i) {
  const char* p = static_cast<const char*>(CtxArgPtr(ctx, i));
  if (!p) return {};
  return {p, CtxArgSize(ctx, i)};
}

uint8_t* CtxArgCurrency(const TvCallContext* ctx, int i) {
  return static_cast<uint8_t*>(CtxArgPtr(ctx, i));
}

bool CtxAcceptsResult(const TvCallContext* ctx, uint8_t type) {
  return ctx->resultType == type || ctx->resultType == TV_R_ANY || ctx->resultType == TV_R_ANY2;
}

int CtxSetShort(TvCallContext* ctx, int16_t value) { return StoreResult(ctx, TV_R_SHORT, value); }
int CtxSetLong(TvCallContext* ctx, int32_t value) { return StoreResult(ctx, TV_R_LONG, value); }
int CtxSetBool(TvCallContext* ctx, int16_t value) { return StoreResult(ctx, TV_R_BOOL, value); }
int CtxSetReal(TvCallContext* ctx, double value) { return StoreResult(ctx, TV_R_REAL, value); }
int CtxSetHandle(TvCallContext* ctx, tv_addr_t value) {
  return StoreResult(ctx, TV_R_HANDLE, value);
}

// resultCapacity leaves out the terminator, so the buffer must hold one byte more. With capacity
// 10, a text of 12 characters is cut to 10 and the zero goes to out[10]. Negative lengths other
// than -1 count as 0.
int CtxSetString(TvCallContext* ctx, const char* text, int32_t length) {
  if (!CtxAcceptsResult(ctx, TV_R_STRING)) return 0;
  char* out = reinterpret_cast<char*>(ctx->resultBuffer);
  size_t n = 0;
  if (text) {
    n = length == -1 ? std::strlen(text) : static_cast<size_t>(length < 0 ? 0 : length);
    if (n > ctx->resultCapacity) n = ctx->resultCapacity;
    // memmove, because the text may already lie in the result buffer.
    std::memmove(out, text, n);
  }
  out[n] = '\0';
  ctx->resultType = TV_R_STRING;
  ctx->resultLength = static_cast<uint16_t>(n);
  return 1;
}

int CtxSetCurrency(TvCallContext* ctx, const void* tenBytes) {
  if (!CtxAcceptsResult(ctx, TV_R_CURRENCY)) return 0;
  std::memcpy(reinterpret_cast<void*>(ctx->resultBuffer), tenBytes, 10);
  ctx->resultType = TV_R_CURRENCY;
  ctx->resultLength = 10;
  return 1;
}

ResultBuffer CtxResultBuffer(const TvCallContext* ctx) {
  return {reinterpret_cast<char*>(ctx->resultBuffer), ctx->resultCapacity};
}

// Completes a text written straight into CtxResultBuffer. It neither checks the accepted type nor
// writes a terminator, so the caller settles both beforehand.
int CtxSetStringLength(TvCallContext* ctx, uint32_t length) {
  ctx->resultType = TV_R_STRING;
  ctx->resultLength = length;
  return 1;
}

// An argument flagged constant keeps its flag and answers 0, which tells the caller that it cannot
// serve as output.
int CtxMarkOutput(TvCallContext* ctx, int i) {
  if (i < 0 || i > ctx->argCount || !ctx->argFlags) return 0;
  uint8_t* flags = reinterpret_cast<uint8_t*>(ctx->argFlags);
  if (flags[i] == TV_FLAG_CONSTANT) return 0;
  flags[i] = TV_FLAG_OUTPUT;
  return 1;
}

// The source is read completely into l or d before anything is stored, since the result overwrites
// the same bytes. The buffer must have room for the target, 8 bytes for a real even when the
// source was a single byte.
int CtxConvertArgument(int target, void* value, uint8_t* type, uint16_t* size) {
  if (target != TV_T_LONG && target != TV_T_REAL) return 0;
  const bool toLong = target == TV_T_LONG;
  int32_t l = 0;
  double d = 0;
  switch (*type) {
    // The signed load matters: byte 0xFF becomes -1 here but 255 as TV_T_BYTE.
    case TV_T_CHAR:
      l = LoadAt<int8_t>(value);
      d = l;
      break;
    case TV_T_BYTE:
      l = LoadAt<uint8_t>(value);
      d = l;
      break;
    case TV_T_SHORT:
      l = LoadAt<int16_t>(value);
      d = l;
      break;
    case TV_T_USHORT:
      l = LoadAt<uint16_t>(value);
      d = l;
      break;
    case TV_T_LONG:
      l = LoadAt<int32_t>(value);
      d = l;
      break;
    // A long target keeps the 32 bits, so 4000000000 becomes -294967296, while a real target keeps
    // the full value.
    case TV_T_ULONG: {
      uint32_t u = LoadAt<uint32_t>(value);
      l = static_cast<int32_t>(u);
      d = u;
      break;
    }
    case TV_T_FLOAT:
    case TV_T_REAL: {
      d = *type == TV_T_FLOAT ? LoadAt<float>(value) : LoadAt<double>(value);
      if (toLong) {
        // Out-of-range values cannot be truncated meaningfully: saturate.
        double t = std::trunc(d);
        // NaN and the limits are handled before the cast, because casting a double outside the
        // int32_t range is undefined. So -2.7 gives -2 and 3e9 gives 2147483647.
        if (std::isnan(t)) t = 0;
        if (t > 2147483647.0) t = 2147483647.0;
        if (t < -2147483648.0) t = -2147483648.0;
        l = static_cast<int32_t>(t);
      }
      break;
    }
    case TV_T_CURRENCY:
      if (toLong ? !CurrencyBytesToLong(static_cast<const uint8_t*>(value), &l)
                 : !CurrencyBytesToReal(static_cast<const uint8_t*>(value), &d))
        return 0;
      break;
    case TV_T_STRING: {
      // The text must end in a zero byte. Parsing stops at the first character that does not fit:
      // "12abc" gives 12, and text without a number gives 0 and still counts as converted.
      const char* s = static_cast<const char*>(value);
      if (toLong) {
        // The host's long is 32 bits: out-of-range text saturates there.
        long long v = std::strtoll(s, nullptr, 10);
        if (v > INT32_MAX) v = INT32_MAX;
        if (v < INT32_MIN) v = INT32_MIN;
        l = static_cast<int32_t>(v);
      } else {
        d = std::strtod(s, nullptr);
      }
      break;
    }
    default: return 0;
  }
  if (toLong) {
    StoreAt(value, l);
    *type = TV_T_LONG;
    *size = 4;
  } else {
    StoreAt(value, d);
    *type = TV_T_REAL;
    *size = 8;
  }
  return 1;
}

}  // namespace tvstd
