// Exported routine of the keystroke playback, and its journal-playback hook.
#include <vector>

#include "frame/context.h"
#include "frame/exports.h"
#include "frame/routine.h"
#include "system/desktop.h"
#include "system/keystrokes.h"
#include "system/services.h"

using namespace tvstd;

// EnvoieTouche / SendKey
TVSTD_ROUTINE(TCH_bEnvoieTouche) {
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
}

// The system calls the hook, so nothing may escape it: a call whose handling
// throws answers 0.
TvLResult TVSTD_CALL lJournalPlaybackProc(int code, TvWParam w, TvLParam l) {
  try {
    return sys::JournalHook(code, w, l);
  } catch (...) {
    return 0;
  }
}
