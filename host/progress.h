// The window that receives the progress messages (1174, percentage done) of
// the component's long operations; its handle goes into every call context.
// The window draws a bar on standard error when that is a terminal or when
// the user asks for it (--progress); otherwise it takes the reports silently.
#pragma once

#include <cstdio>
#include <string>

#include "tvstd/abi.h"

namespace tvhost {

// Creates the progress window; component is the loaded library's handle (on
// Linux the window lives on the component's desktop, found there by name).
// 0 when the platform or the component offers none: the context then carries
// no window and the component reports no progress.
tv_addr_t OpenProgressWindow(void* component, bool forceDrawing);
void CloseProgressWindow(tv_addr_t window);

// The component's progress message.
constexpr uint32_t kProgressMessage = 1174;

// Draws the bar of progress reports on a stream: over the same line on a
// terminal, one line per report elsewhere. A report repeating the last
// percentage draws nothing; 100 ends the line.
class ProgressBar {
 public:
  ProgressBar(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}
  void Report(int percent);
  // The text of the bar for a percentage, clamped to 0..100.
  static std::string Line(int percent);

 private:
  std::FILE* out_;
  bool terminal_;
  int last_ = -1;
};

// What the platform's window does with a report: draws it on standard error
// while StartDrawing has been called, until StopDrawing.
void StartDrawing(bool terminal);
void StopDrawing();
void OnProgress(int percent);

}  // namespace tvhost
