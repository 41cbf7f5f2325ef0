// Exported routine of the keystroke playback, and its journal-playback hook.
#include <vector>

#include "frame/context.h"
#include "frame/exports.h"
#include "frame/routines.h"
#include "system/desktop.h"
#include "system/keystrokes.h"
#include "system/services.h"

using namespace tvstd;

extern "C" {

// EnvoieTouche / SendKey
int TVSTD_CALL TCH_bEnvoieTouche(TvCallContext* ctx) {
  if (CtxOverload(ctx) < 0 || CtxOverload(ctx) >= 3) return 0;
  try {
    // One playback at a time: a call from a message handler during one fails.
    if (keys::CurrentPlayback().hook) return CtxSetBool(ctx, 0);
    std::vector<keys::KeyEvent> events;
    if (!keys::ParseKeys(CtxArgString(ctx, 1), sys::CharToKey, &events)) return CtxSetBool(ctx, 0);
    DeskWnd target = 0;
    if (CtxOverload(ctx) == 1) target = static_cast<uint32_t>(CtxArgInt(ctx, 2));
    if (CtxOverload(ctx) == 2) target = CtxArgHandle(ctx, 2);
    if (target && DeskIsWindow(target)) sys::BringToFront(target);
    if (events.empty()) return CtxSetBool(ctx, 1);
    TvInstanceRecord* inst = CtxInstance(ctx);
    bool played = sys::PlayKeys(events, inst ? inst->hostInstance : 0);
    return CtxSetBool(ctx, played ? 1 : 0);
  } catch (...) {
    return 0;
  }
}

TvLResult TVSTD_CALL lJournalPlaybackProc(int code, TvWParam w, TvLParam l) {
  return sys::JournalHook(code, w, l);
}

}  // extern "C"
