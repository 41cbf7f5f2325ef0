// The cursor routines: loading and unloading cursors, giving a window its own
// cursor, the cursor in use and the pointer position.
#include "frame/context.h"
#include "frame/routines.h"
#include "system/cursor_lists.h"

using namespace tvstd;

namespace {

// Cursors travel through the host as 32-bit longs.
tv_addr_t CursorArg(const TvCallContext* ctx, int i) {
  return static_cast<tv_addr_t>(static_cast<uint32_t>(CtxArgInt(ctx, i)));
}
int32_t AsLong(tv_addr_t cursor) { return static_cast<int32_t>(static_cast<uint32_t>(cursor)); }

}  // namespace

extern "C" {

// CurseurPos / CursorPos
int TVSTD_CALL CURS_bCurseurPos(TvCallContext* ctx) {
  const int overload = CtxOverload(ctx);
  if (overload < 0 || overload >= 3) return 0;
  try {
    const int mode = overload >= 1 ? CtxArgInt(ctx, 1) : 0;
    const bool move = overload == 2;
    const int32_t x = move ? CtxArgInt(ctx, 2) : 0;
    const int32_t y = move ? CtxArgInt(ctx, 3) : 0;
    return CtxSetLong(ctx, cursor::Position(mode, move, x, y));
  } catch (...) {
    return 0;
  }
}

// CurseurCharge / CursorLoad
int TVSTD_CALL CURS_bCurseurCharge(TvCallContext* ctx) {
  const int overload = CtxOverload(ctx);
  if (overload < 0 || overload >= 2) return 0;
  try {
    TvInstanceRecord* inst = CtxInstance(ctx);
    if (!inst) return 0;
    tv_addr_t c = overload == 0
                      ? cursor::LoadNumber(inst, CtxArgInt(ctx, 1))
                      : cursor::LoadFile(inst, CtxArgString(ctx, 1), CtxStringModule(ctx));
    return CtxSetLong(ctx, AsLong(c));
  } catch (...) {
    return 0;
  }
}

// CurseurDecharge / CursorUnload
int TVSTD_CALL CURS_bCurseurLibere(TvCallContext* ctx) {
  if (CtxOverload(ctx) != 0) return 0;
  try {
    TvInstanceRecord* inst = CtxInstance(ctx);
    if (!inst) return 0;
    return CtxSetBool(ctx, cursor::Unload(inst, CursorArg(ctx, 1)) ? 1 : 0);
  } catch (...) {
    return 0;
  }
}

// CurseurModifie / CursorModify
int TVSTD_CALL CURS_bCurseurChange(TvCallContext* ctx) {
  const int overload = CtxOverload(ctx);
  if (overload < 0 || overload >= 2) return 0;
  try {
    TvInstanceRecord* inst = CtxInstance(ctx);
    if (!inst) return 0;
    const tv_addr_t c = CursorArg(ctx, 1);
    if (overload == 0) return CtxSetLong(ctx, cursor::SetCurrentCursor(c));
    return CtxSetLong(ctx, cursor::SetForWindow(inst, c, CtxArgHandle(ctx, 2)));
  } catch (...) {
    return 0;
  }
}

// CurseurEnCours / CursorInUse
int TVSTD_CALL CURS_bCurseurIdentifiant(TvCallContext* ctx) {
  const int overload = CtxOverload(ctx);
  if (overload < 0 || overload >= 2) return 0;
  try {
    TvInstanceRecord* inst = CtxInstance(ctx);
    if (!inst) return 0;
    const DeskWnd window = overload == 1 ? CtxArgHandle(ctx, 1) : 0;
    return CtxSetLong(ctx, AsLong(cursor::InUse(inst, window)));
  } catch (...) {
    return 0;
  }
}

}  // extern "C"

#include "frame/exports.h"

extern "C" TvLResult TVSTD_CALL lWndProc(tv_addr_t window, uint32_t message, TvWParam w,
                                         TvLParam l) {
  try {
    return cursor::WindowProc(window, message, w, l);
  } catch (...) {
    return 0;
  }
}
