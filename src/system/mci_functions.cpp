// Exported routines of the multimedia commands.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "frame/context.h"
#include "frame/routines.h"
#include "system/services.h"

using namespace tvstd;

namespace {

bool HasOverload(const TvCallContext* ctx, int count) {
  return CtxOverload(ctx) >= 0 && CtxOverload(ctx) < count;
}

bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) !=
        std::tolower(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

}  // namespace

namespace tvstd::mci {

// The volume before any change of the wave or MIDI output: device 0, or
// device 1 when device 0 does not support it; 0 on any other failure.
int32_t Volume(bool midi, bool set, uint32_t newVolume) {
  unsigned device = 0;
  uint32_t volume = 0;
  uint32_t code = sys::GetOutVolume(midi, device, &volume);
  if (code == 5) {
    device = 1;
    code = sys::GetOutVolume(midi, device, &volume);
  }
  if (code != 0) return 0;
  if (set && sys::SetOutVolume(midi, device, newVolume) != 0) return 0;
  return static_cast<int32_t>(volume);
}

}  // namespace tvstd::mci

extern "C" {

// MciInit / MciStart
int TVSTD_CALL MCI_bMciInit(TvCallContext* ctx) {
  if (!HasOverload(ctx, 1)) return 0;
  return CtxSetBool(ctx, 1);
}

// MciTermine / MciStop
int TVSTD_CALL MCI_bMciTermine(TvCallContext* ctx) {
  if (!HasOverload(ctx, 1)) return 0;
  return CtxSetBool(ctx, 1);
}

// MciExecute / MciExecute
int TVSTD_CALL MCI_bMciExecute(TvCallContext* ctx) {
  if (!HasOverload(ctx, 2)) return 0;
  TvInstanceRecord* inst = CtxInstance(ctx);
  if (!inst) return 0;
  try {
    DeskWnd notify = CtxOverload(ctx) == 1 ? CtxArgHandle(ctx, 2) : 0;
    char result[256] = {};
    uint32_t code = sys::MciSendString(CtxArgString(ctx, 1), result, 256, notify);
    std::memcpy(inst->mciResult, result, sizeof result);
    inst->mciError = static_cast<int32_t>(code);
    return CtxSetBool(ctx, code == 0 ? 1 : 0);
  } catch (...) {
    return 0;
  }
}

// MciMsgErr / MciMsgErr
int TVSTD_CALL MCI_bMciMsgErr(TvCallContext* ctx) {
  if (!HasOverload(ctx, 1)) return 0;
  TvInstanceRecord* inst = CtxInstance(ctx);
  if (!inst) return 0;
  try {
    std::string text;
    if (!sys::MciErrorText(static_cast<uint32_t>(inst->mciError), &text)) text.clear();
    return CtxSetString(ctx, text.data(), static_cast<int32_t>(std::min<size_t>(text.size(), 255)));
  } catch (...) {
    return 0;
  }
}

// MciRecupere / MciRetrieve
int TVSTD_CALL MCI_bMciResult(TvCallContext* ctx) {
  if (!HasOverload(ctx, 1)) return 0;
  TvInstanceRecord* inst = CtxInstance(ctx);
  if (!inst) return 0;
  return CtxSetString(ctx, inst->mciResult,
                      static_cast<int32_t>(strnlen(inst->mciResult, sizeof inst->mciResult)));
}

// MciVolume / MciVolume
int TVSTD_CALL MCI_bMciVolume(TvCallContext* ctx) {
  if (!HasOverload(ctx, 2)) return 0;
  bool midi = SameIgnoringCase(CtxArgString(ctx, 1), "mid");
  bool set = CtxOverload(ctx) == 1;
  uint32_t volume = set ? static_cast<uint32_t>(CtxArgInt(ctx, 2)) : 0;
  return CtxSetLong(ctx, mci::Volume(midi, set, volume));
}

// MciErr / MciErr
int TVSTD_CALL MCI_bMciErr(TvCallContext* ctx) {
  if (!HasOverload(ctx, 1)) return 0;
  TvInstanceRecord* inst = CtxInstance(ctx);
  if (!inst) return 0;
  return CtxSetLong(ctx, inst->mciError);
}

}  // extern "C"
