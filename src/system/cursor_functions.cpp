// Exported routines of the mouse cursors, and the cursor window procedure.
#include "frame/context.h"
#include "frame/exports.h"
#include "frame/routine.h"
#include "system/cursors.h"
#include "system/services.h"

using namespace tvstd;

namespace {

// Cursor handles travel in 32-bit integers.
tv_addr_t IntHandle(const TvCallContext* ctx, int i) {
  // The step through uint32_t widens a negative argument with zeros: -65536 becomes 0xFFFF0000
  // instead of a sign-extended address.
  return static_cast<uint32_t>(CtxArgInt(ctx, i));
}

int SetHandleLong(TvCallContext* ctx, tv_addr_t h) {
  return CtxSetLong(ctx, static_cast<int32_t>(static_cast<uint32_t>(h)));
}

}  // namespace

// CurseurPos / CursorPos
TVSTD_ROUTINE(CURS_bCurseurPos) {
  int mode = CtxOverload(ctx) >= 1 ? CtxArgInt(ctx, 1) : 0;
  bool move = CtxOverload(ctx) == 2;
  int32_t x = move ? CtxArgInt(ctx, 2) : 0;
  int32_t y = move ? CtxArgInt(ctx, 3) : 0;
  return CtxSetLong(ctx, cursors::Position(mode, move, x, y));
}

// CurseurCharge / CursorLoad
TVSTD_ROUTINE(CURS_bCurseurCharge) {
  TvInstanceRecord* inst = CtxInstance(ctx);
  if (!inst) return 0;
  tv_addr_t cursor = CtxOverload(ctx) == 0
                         ? cursors::LoadStandard(inst, CtxArgInt(ctx, 1))
                         : cursors::LoadFile(inst, CtxArgString(ctx, 1), CtxStringModule(ctx));
  return SetHandleLong(ctx, cursor);
}

// CurseurDecharge / CursorUnload
TVSTD_ROUTINE(CURS_bCurseurLibere) {
  TvInstanceRecord* inst = CtxInstance(ctx);
  if (!inst) return 0;
  return CtxSetBool(ctx, cursors::Unload(inst, IntHandle(ctx, 1)) ? 1 : 0);
}

// CurseurModifie / CursorModify
TVSTD_ROUTINE(CURS_bCurseurChange) {
  TvInstanceRecord* inst = CtxInstance(ctx);
  if (!inst) return 0;
  tv_addr_t cursor = IntHandle(ctx, 1);
  if (CtxOverload(ctx) == 0) {
    sys::SetCursor(cursor);
    return CtxSetLong(ctx, 1);
  }
  return SetHandleLong(ctx, cursors::GiveWindow(inst, cursor, CtxArgHandle(ctx, 2)));
}

// CurseurEnCours / CursorInUse
TVSTD_ROUTINE(CURS_bCurseurIdentifiant) {
  TvInstanceRecord* inst = CtxInstance(ctx);
  if (!inst) return 0;
  DeskWnd window = CtxOverload(ctx) == 1 ? CtxArgHandle(ctx, 1) : 0;
  return SetHandleLong(ctx, cursors::InUse(inst, window));
}

// The procedure of a window given its own cursor: it shows that cursor and
// hands everything else to the procedure it replaced. The system calls it, so
// nothing may escape it: a message whose handling throws answers 0.
TvLResult TVSTD_CALL lWndProc(tv_addr_t window, uint32_t message, TvWParam w, TvLParam l) {
  try {
    auto* block =
        reinterpret_cast<cursors::WindowBlock*>(DeskGetProp(window, cursors::kInfoProperty));
    if (!block) return DeskDefWindowProc(window, message, w, l);
    DeskWndProc former = block->former;
    if (message == kWmDestroy) {
      DeskSetWindowProc(window, former);
      DeskRemoveProp(window, cursors::kInfoProperty);
      return DeskCallWindowProc(former, window, message, w, l);
    }
    if (message == kWmSetCursor) {
      sys::SetCursor(block->cursor);
      return 0;
    }
    return DeskCallWindowProc(former, window, message, w, l);
  } catch (...) {
    return 0;
  }
}
