// What a compaction needs from the windowing side: the window to report to,
// the progress message, the thread's pending messages, a clock, and the
// installation background. One implementation per platform; tests install
// their own.
#pragma once

#include <cstdint>

#include "tvstd/abi.h"

namespace tvstd::compact {

class CompactUi {
 public:
  virtual ~CompactUi() = default;
  // The window active when an operation starts (0 when none).
  virtual tv_addr_t ActiveWindow() = 0;
  // Sends the progress message (1174) with the percentage done.
  virtual void SendProgress(tv_addr_t window, int percent) = 0;
  // Dispatches the calling thread's pending messages.
  virtual void DispatchPending() = 0;
  // Milliseconds from an arbitrary origin.
  virtual uint32_t Ticks() = 0;
  // Shows the installation background (language 1 = English); the token
  // hides it again.
  virtual uintptr_t ShowBackground(int language) = 0;
  virtual void HideBackground(uintptr_t token) = 0;
};

// The platform's implementation.
CompactUi& PlatformCompactUi();
// The one in use: the platform's unless a test installed another.
CompactUi& CurrentCompactUi();
// nullptr restores the platform's.
void SetCompactUi(CompactUi* ui);

// The progress window of the routine's call context, for as long as the
// routine runs: the reports go there when no window is active, so that a host
// that keeps none active (a console host) still sees the work advance.
class CallWindowScope {
 public:
  explicit CallWindowScope(tv_addr_t window);
  ~CallWindowScope();
  CallWindowScope(const CallWindowScope&) = delete;
  CallWindowScope& operator=(const CallWindowScope&) = delete;

 private:
  tv_addr_t saved_;
};
// The window the reports of an operation starting now go to: the active one,
// or else the call's.
tv_addr_t ProgressTarget(CompactUi& ui);

}  // namespace tvstd::compact

namespace tvstd::compact {
// The installation background, one implementation per platform: a full-screen
// window of class "INSTALLE" titled "Installation" whose property "LANGUE"
// holds the language. Show answers the window (0 when it could not be made).
tv_addr_t ShowBackgroundWindow(int language);
void HideBackgroundWindow(tv_addr_t window);
// Its window procedure (the export WndProcFond).
intptr_t BackgroundWindowProc(tv_addr_t window, uint32_t message, uintptr_t w, intptr_t l);
// The text it shows in a language (1 = English).
const char* BackgroundText(int language);
}  // namespace tvstd::compact
