// The clipboard routines: text to and from the clipboard, and the clipboard
// image drawn into a device context.
#include <cstring>
#include <string>

#include "frame/context.h"
#include "frame/routines.h"
#include "system/clipboard.h"

using namespace tvstd;

extern "C" {

// VersPressePapier / ToClipboard
int TVSTD_CALL DIVERS_bVersPressePapier(TvCallContext* ctx) {
  if (CtxOverload(ctx) != 0) return 0;
  try {
    const char* text = CtxArgString(ctx, 1);
    // The host says how many bytes the argument holds; they go over as they are.
    const size_t size = text ? CtxArgSize(ctx, 1) : 0;
    return CtxSetBool(ctx, clip::PutText(text, size) ? 1 : 0);
  } catch (...) {
    return 0;
  }
}

// PressePapier / Clipboard
int TVSTD_CALL DIVERS_bPressePapier(TvCallContext* ctx) {
  const int overload = CtxOverload(ctx);
  if (overload < 0 || overload >= 2) return 0;
  try {
    if (overload == 0) {
      std::string text;
      clip::GetText(&text);
      return CtxSetString(ctx, text);
    }
    // The context's slot, followed by the window that owns it when the host
    // passes both.
    const auto* slot = static_cast<const unsigned char*>(CtxArgPtr(ctx, 1));
    if (!slot) return CtxSetBool(ctx, 0);
    tv_addr_t dc = 0;
    tv_addr_t owner = 0;
    std::memcpy(&dc, slot, sizeof dc);
    if (CtxArgSize(ctx, 1) >= 2 * sizeof(tv_addr_t))
      std::memcpy(&owner, slot + sizeof dc, sizeof owner);
    return CtxSetBool(ctx, clip::DrawImage(dc, owner) ? 1 : 0);
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
