// The multimedia routines: command strings sent to the MCI with the last error
// and result text kept in the instance record, and the output volumes.
#include <algorithm>
#include <cstring>
#include <string>

#include "frame/context.h"
#include "frame/routines.h"
#include "system/mci.h"

using namespace tvstd;

namespace {

void StoreResult(TvInstanceRecord* inst, const std::string& text) {
  const size_t n = std::min(text.size(), sizeof inst->mciResult - 1);
  std::memcpy(inst->mciResult, text.data(), n);
  inst->mciResult[n] = '\0';
}

std::string StoredResult(const TvInstanceRecord* inst) {
  return std::string(inst->mciResult, strnlen(inst->mciResult, sizeof inst->mciResult));
}

}  // namespace

extern "C" {

// MciInit / MciStart
int TVSTD_CALL MCI_bMciInit(TvCallContext* ctx) {
  if (CtxOverload(ctx) != 0) return 0;
  return CtxSetBool(ctx, 1);
}

// MciTermine / MciStop
int TVSTD_CALL MCI_bMciTermine(TvCallContext* ctx) {
  if (CtxOverload(ctx) != 0) return 0;
  return CtxSetBool(ctx, 1);
}

// MciExecute / MciExecute
int TVSTD_CALL MCI_bMciExecute(TvCallContext* ctx) {
  const int overload = CtxOverload(ctx);
  if (overload < 0 || overload >= 2) return 0;
  try {
    TvInstanceRecord* inst = CtxInstance(ctx);
    if (!inst) return 0;
    const DeskWnd notify = overload == 1 ? CtxArgHandle(ctx, 2) : 0;
    std::string result;
    const uint32_t code = mci::SendString(CtxArgString(ctx, 1), &result, notify);
    inst->mciError = static_cast<int32_t>(code);
    StoreResult(inst, result);
    return CtxSetBool(ctx, code == 0 ? 1 : 0);
  } catch (...) {
    return 0;
  }
}

// MciMsgErr / MciMsgErr
int TVSTD_CALL MCI_bMciMsgErr(TvCallContext* ctx) {
  if (CtxOverload(ctx) != 0) return 0;
  try {
    const TvInstanceRecord* inst = CtxInstance(ctx);
    if (!inst) return 0;
    std::string text;
    mci::ErrorText(static_cast<uint32_t>(inst->mciError), &text);
    if (text.size() > mci::kResultChars) text.resize(mci::kResultChars);
    return CtxSetString(ctx, text);
  } catch (...) {
    return 0;
  }
}

// MciRecupere / MciRetrieve
int TVSTD_CALL MCI_bMciResult(TvCallContext* ctx) {
  if (CtxOverload(ctx) != 0) return 0;
  try {
    const TvInstanceRecord* inst = CtxInstance(ctx);
    if (!inst) return 0;
    return CtxSetString(ctx, StoredResult(inst));
  } catch (...) {
    return 0;
  }
}

// MciVolume / MciVolume
int TVSTD_CALL MCI_bMciVolume(TvCallContext* ctx) {
  const int overload = CtxOverload(ctx);
  if (overload < 0 || overload >= 2) return 0;
  try {
    const bool set = overload == 1;
    const uint32_t volume = set ? static_cast<uint32_t>(CtxArgInt(ctx, 2)) : 0;
    return CtxSetLong(ctx, mci::Volume(CtxArgString(ctx, 1), set, volume));
  } catch (...) {
    return 0;
  }
}

// MciErr / MciErr
int TVSTD_CALL MCI_bMciErr(TvCallContext* ctx) {
  if (CtxOverload(ctx) != 0) return 0;
  const TvInstanceRecord* inst = CtxInstance(ctx);
  if (!inst) return 0;
  return CtxSetLong(ctx, inst->mciError);
}

}  // extern "C"
