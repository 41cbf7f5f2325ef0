// The installation background on the headless desktop: the same window, with
// nothing to paint on.
#include "compact/ui.h"
#include "frame/exports.h"
#include "system/desktop.h"

namespace tvstd::compact {

tv_addr_t ShowBackgroundWindow(int language) {
  DeskCreateParams p;
  p.className = "INSTALLE";
  p.title = "Installation";
  p.style = kWsPopup | kWsVisible;
  p.rect = {0, 0, 640, 480};
  p.proc = &WndProcFond;
  DeskWnd w = DeskCreateWindow(p);
  if (w) DeskSetProp(w, "LANGUE", static_cast<uintptr_t>(language));
  return w;
}

void HideBackgroundWindow(tv_addr_t window) {
  if (!window) return;
  DeskRemoveProp(window, "LANGUE");
  DeskDestroyWindow(window);
}

intptr_t BackgroundWindowProc(tv_addr_t window, uint32_t message, uintptr_t w, intptr_t l) {
  return DeskDefWindowProc(window, message, w, l);
}

}  // namespace tvstd::compact
