// The clipboard routines: text to and from the clipboard, and the clipboard
// image drawn into a device context.
#include <cstring>
#include <string>

#include "frame/context.h"
#include "frame/routine.h"
#include "system/clipboard.h"

using namespace tvstd;

// VersPressePapier / ToClipboard
TVSTD_ROUTINE(DIVERS_bVersPressePapier) {
  const char* text = CtxArgString(ctx, 1);
  // The host says how many bytes the argument holds; they go over as they are.
  const size_t size = text ? CtxArgSize(ctx, 1) : 0;
  return CtxSetBool(ctx, clip::PutText(text, size) ? 1 : 0);
}

// PressePapier / Clipboard
TVSTD_ROUTINE(DIVERS_bPressePapier) {
  if (CtxOverload(ctx) == 0) {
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
}
