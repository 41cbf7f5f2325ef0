// Exported routines of the numeric and text utilities: random numbers, the
// phonetic code, the CRC-16 and parity.
#include <cstring>
#include <string>
#include <string_view>

#include "frame/context.h"
#include "frame/message_ids.h"
#include "frame/messages.h"
#include "frame/routine.h"
#include "util/crc16.h"
#include "util/phonetic.h"
#include "util/random.h"
#include "util/ticks.h"

using namespace tvstd;

// Hasard / Random
TVSTD_ROUTINE(DIVERS_bHasard) {
  switch (CtxOverload(ctx)) {
    case 0: return CtxSetReal(ctx, DrawRandom() / 32767.0);
    case 1: {
      // Bounds are the low 16 bits of the arguments, as signed numbers.
      const int n = static_cast<int16_t>(CtxArgInt(ctx, 1));
      if (n < 1) return ReportError(ctx, msg::kBadLimit);
      return CtxSetShort(ctx, static_cast<int16_t>(DrawRandom() * n / 32768 + 1));
    }
    default: {
      const int a = static_cast<int16_t>(CtxArgInt(ctx, 1));
      const int b = static_cast<int16_t>(CtxArgInt(ctx, 2));
      if (a > b) return ReportError(ctx, msg::kBadLimit);
      return CtxSetShort(ctx, static_cast<int16_t>(DrawRandom() * (b - a + 1) / 32768 + a));
    }
  }
}

// InitHasard / InitRandom
TVSTD_ROUTINE(DIVERS_bInitHasard) {
  if (CtxOverload(ctx) == 1) {
    SeedRandom(static_cast<uint16_t>(CtxArgInt(ctx, 1)));
    DrawRandom();
    return 1;
  }
  // Start on a fresh tick so that two seedings in a row differ, and mix in
  // one draw of the current state.
  const uint32_t start = TickCountMs();
  uint32_t t = start;
  while (t == start) t = TickCountMs();
  t = TickCountMs();
  SeedRandom(t * static_cast<uint32_t>(((DrawRandom() * 10) >> 15) + 1));
  return 1;
}

// Phonétique / Phonetic
TVSTD_ROUTINE(DIVERS_bPhonetique) {
  std::string_view text = CtxArgBytes(ctx, 1);
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  const std::string code = PhoneticCode(text);
  const ResultBuffer out = CtxResultBuffer(ctx);
  const size_t n = code.size() < out.capacity ? code.size() : out.capacity;
  std::memcpy(out.data, code.data(), n);
  out.data[n] = '\0';
  return CtxSetStringLength(ctx, static_cast<uint32_t>(n));
}

// sCalculeCrc16 / sComputeCrc16
// The CRC covers exactly the byte count of the size array, read as a signed
// 16-bit number (32768 and more give no bytes). The host passes the count of
// a string's characters without its terminator, so "123456789" is nine bytes.
TVSTD_ROUTINE(DIVERS_bCalcCrc16) {
  const std::string_view bytes = CtxArgBytes(ctx, 1);
  const int n = static_cast<int16_t>(CtxArgSize(ctx, 1));
  const uint16_t crc = Crc16(n > 0 ? bytes.substr(0, static_cast<size_t>(n)) : std::string_view{});
  return CtxSetShort(ctx, static_cast<int16_t>(crc));
}

// EstPair / IsEven
TVSTD_ROUTINE(NUM_bEstPair) {
  // The remainder keeps the sign of x: -4 is even, -3 odd.
  CtxSetBool(ctx, CtxArgInt(ctx, 1) % 2 == 0 ? 1 : 0);
  return 1;
}

// EstImpair / IsOdd
TVSTD_ROUTINE(NUM_bEstImpair) {
  CtxSetBool(ctx, CtxArgInt(ctx, 1) % 2 == 0 ? 0 : 1);
  return 1;
}
