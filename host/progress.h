// The window that receives the progress messages (1174, percentage done) of
// the component's long operations; its handle goes into every call context.
// The window draws a bar on standard error when that is a terminal or when
// the user asks for it (--progress); otherwise it takes the reports silently.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "progress_meter.h"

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

// Draws the progress reports of one operation after another on a stream,
// with the bar tvstd draws: on a terminal over the same line, with the time
// left, and only for an operation that lasts; elsewhere one line per new
// percentage. 100 ends an operation; the next report begins another.
class ProgressBar {
 public:
  ProgressBar(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}
  ~ProgressBar();
  void Report(int percent);

 private:
  std::FILE* out_;
  bool terminal_;
  std::unique_ptr<tvstd::progress::Meter> meter_;
  std::chrono::steady_clock::time_point start_;
};

// What the platform's window does with a report: draws it on standard error
// while StartDrawing has been called, until StopDrawing.
void StartDrawing(bool terminal);
void StopDrawing();
void OnProgress(int percent);

// File encryption sends no progress messages: while one of its routines runs,
// a thread compares the size of the file written with that of the source and
// draws the same bar (only while drawing is on). routine is the function's
// English name; paths are the call's first two arguments (UTF-8).
class FileWatch {
 public:
  FileWatch(const std::string& routine, const std::string& source, const std::string& target);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tvhost
