// Exported routines of the multimedia commands.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "frame/context.h"
#include "frame/routine.h"
#include "system/services.h"

using namespace tvstd;

namespace {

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

// MciInit / MciStart
TVSTD_ROUTINE(MCI_bMciInit) { return CtxSetBool(ctx, 1); }

// MciTermine / MciStop
TVSTD_ROUTINE(MCI_bMciTermine) { return CtxSetBool(ctx, 1); }

// MciExecute / MciExecute
TVSTD_ROUTINE(MCI_bMciExecute) {
  TvInstanceRecord* inst = CtxInstance(ctx);
  if (!inst) return 0;
  DeskWnd notify = CtxOverload(ctx) == 1 ? CtxArgHandle(ctx, 2) : 0;
  char result[256] = {};
  uint32_t code = sys::MciSendString(CtxArgString(ctx, 1), result, 256, notify);
  std::memcpy(inst->mciResult, result, sizeof result);
  inst->mciError = static_cast<int32_t>(code);
  return CtxSetBool(ctx, code == 0 ? 1 : 0);
}

// MciMsgErr / MciMsgErr
TVSTD_ROUTINE(MCI_bMciMsgErr) {
  TvInstanceRecord* inst = CtxInstance(ctx);
  if (!inst) return 0;
  std::string text;
  if (!sys::MciErrorText(static_cast<uint32_t>(inst->mciError), &text)) text.clear();
  return CtxSetString(ctx, text.data(), static_cast<int32_t>(std::min<size_t>(text.size(), 255)));
}

// MciRecupere / MciRetrieve
TVSTD_ROUTINE(MCI_bMciResult) {
  TvInstanceRecord* inst = CtxInstance(ctx);
  if (!inst) return 0;
  return CtxSetString(ctx, inst->mciResult,
                      static_cast<int32_t>(strnlen(inst->mciResult, sizeof inst->mciResult)));
}

// MciVolume / MciVolume
TVSTD_ROUTINE(MCI_bMciVolume) {
  bool midi = SameIgnoringCase(CtxArgString(ctx, 1), "mid");
  bool set = CtxOverload(ctx) == 1;
  uint32_t volume = set ? static_cast<uint32_t>(CtxArgInt(ctx, 2)) : 0;
  return CtxSetLong(ctx, mci::Volume(midi, set, volume));
}

// MciErr / MciErr
TVSTD_ROUTINE(MCI_bMciErr) {
  TvInstanceRecord* inst = CtxInstance(ctx);
  if (!inst) return 0;
  return CtxSetLong(ctx, inst->mciError);
}
