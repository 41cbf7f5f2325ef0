// The progress bar of tvstd and tvhost, one text for both: the share done,
// the bytes done when the total is known, the rate and the time left. It
// holds no clock and writes nothing: its owner gives it the time and draws
// the lines it answers. Both programs compile this file (tvhost links none of
// the component), so it depends on the standard library only.
#pragma once

#include <cstdint>
#include <string>

namespace tvstd::progress {

class Meter {
 public:
  // total: the bytes the work will have done (0: unknown, the reports are
  // percentages). terminal: redraw one line in place, and only for work that
  // lasts; otherwise one plain line per new percentage, from the start.
  Meter(std::string label, uint64_t total, bool terminal);

  // The line to draw for `done` bytes (or percent when the total is unknown)
  // at `seconds` since the work began, or an empty string when nothing is to
  // be drawn. On a terminal the line starts with '\r'; elsewhere it ends with
  // '\n'.
  std::string Update(double seconds, uint64_t done);
  // The last line at the end of the work: the bar at 100% and the line ended,
  // or nothing when no bar was ever drawn.
  std::string Finish(double seconds);

  // Work shorter than this draws no bar on a terminal.
  static constexpr double kDelay = 0.5;
  // A terminal's line is redrawn at most this often.
  static constexpr double kInterval = 0.1;

  // The parts of the line, for tests: "[####....]", " 45%", "1.2 MiB",
  // "3.4 MiB/s", "0:07".
  static std::string Bar(int percent, int width);
  static std::string Bytes(double n);
  static std::string Clock(double seconds);

 private:
  std::string Line(double seconds, uint64_t done) const;
  int Percent(uint64_t done) const;
  std::string Padded(std::string line);

  std::string label_;
  uint64_t total_;
  bool terminal_;
  bool drawn_ = false;
  int lastPercent_ = -1;
  double lastDraw_ = 0;
  size_t lastLength_ = 0;
};

}  // namespace tvstd::progress
