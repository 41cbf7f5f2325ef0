// The keystroke routine: a key string typed into the system, optionally
// after giving a window the focus.
#include <vector>

#include "frame/context.h"
#include "frame/exports.h"
#include "frame/routines.h"
#include "system/keys.h"

using namespace tvstd;

extern "C" {

// EnvoieTouche / SendKey
int TVSTD_CALL TCH_bEnvoieTouche(TvCallContext* ctx) {
  const int overload = CtxOverload(ctx);
  if (overload < 0 || overload >= 3) return 0;
  try {
    std::vector<keys::KeyEvent> events;
    if (!keys::ParseKeys(CtxArgString(ctx, 1), &keys::CharToKey, &events))
      return CtxSetBool(ctx, 0);
    // The window comes as a long or as a window handle.
    DeskWnd target = 0;
    if (overload == 1) target = static_cast<DeskWnd>(static_cast<uint32_t>(CtxArgInt(ctx, 2)));
    if (overload == 2) target = CtxArgHandle(ctx, 2);
    if (target) keys::FocusTarget(target);
    if (events.empty()) return CtxSetBool(ctx, 1);
    const TvInstanceRecord* inst = CtxInstance(ctx);
    return CtxSetBool(ctx, keys::Play(events, inst ? inst->hostInstance : 0) ? 1 : 0);
  } catch (...) {
    return 0;
  }
}

}  // extern "C"

extern "C" TvLResult TVSTD_CALL lJournalPlaybackProc(int code, TvWParam w, TvLParam l) {
  return keys::JournalHook(code, w, l);
}
