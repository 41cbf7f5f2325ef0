/*
 * Connects compaction to the desktop layer and settles which window is told of its progress.
 * CurrentCompactUi answers the installed implementation, or else the single static DesktopUi.
 * ProgressTarget asks it for the active window and falls back on the window the innermost
 * CallWindowScope has set.
 */
#include "compact/ui.h"

#include <chrono>

#include "system/desktop.h"

namespace tvstd::compact {
namespace {

CompactUi* g_ui = nullptr;
tv_addr_t g_callWindow = 0;

class DesktopUi : public CompactUi {
 public:
  tv_addr_t ActiveWindow() override { return DeskGetActiveWindow(); }
  void SendProgress(tv_addr_t window, int percent) override {
    DeskSendMessage(window, kWmProgress, static_cast<TvWParam>(percent), 0);
  }
  void DispatchPending() override { DeskDispatchPending(); }
  uint32_t Ticks() override {
    using namespace std::chrono;
    // The cast wraps after about 49.7 days, so elapsed time must be taken as an unsigned
    // difference of two readings.
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  uintptr_t ShowBackground(int language) override { return ShowBackgroundWindow(language); }
  void HideBackground(uintptr_t token) override { HideBackgroundWindow(token); }
};

}  // namespace

CompactUi& PlatformCompactUi() {
  static DesktopUi ui;
  return ui;
}

CompactUi& CurrentCompactUi() { return g_ui ? *g_ui : PlatformCompactUi(); }
void SetCompactUi(CompactUi* ui) { g_ui = ui; }

// Scopes nest: each one puts back the window it found, so they must end in reverse order.
CallWindowScope::CallWindowScope(tv_addr_t window) : saved_(g_callWindow) { g_callWindow = window; }
CallWindowScope::~CallWindowScope() { g_callWindow = saved_; }

tv_addr_t ProgressTarget(CompactUi& ui) {
  const tv_addr_t active = ui.ActiveWindow();
  return active ? active : g_callWindow;
}

// The French literal is split after \xE9 because the following "e" would otherwise be read as
// another hex digit.
const char* BackgroundText(int language) {
  return language == 1 ? "Installing Tarvel royalty free\ndatabase engine (Vexa Store)"
                       : "Installation du moteur de base de donn\xE9"
                         "es\nTarvel (Vexa Store) redistribuable";
}

}  // namespace tvstd::compact
