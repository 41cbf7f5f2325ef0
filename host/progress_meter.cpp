/*
 * Builds the text of a progress line from a count and an elapsed time, remembering what it drew
 * last. Update decides whether a line is due, Line lays it out from the share, sizes and time
 * left, and Padded covers what a longer line left on a terminal. Finish closes the bar, but only
 * if Update has drawn something since the last Finish.
 */
#include "progress_meter.h"

#include <algorithm>
#include <cstdio>

namespace tvstd::progress {
namespace {

constexpr int kTerminalBar = 12;  // with the numbers, within 80 columns
constexpr int kPlainBar = 40;
constexpr size_t kLabelWidth = 14;

}  // namespace

Meter::Meter(std::string label, uint64_t total, bool terminal)
    : label_(std::move(label)), total_(total), terminal_(terminal) {
  // A long label keeps its end, where the file name is.
  if (terminal_ && label_.size() > kLabelWidth)
    label_ = "..." + label_.substr(label_.size() - (kLabelWidth - 3));
}

std::string Meter::Bar(int percent, int width) {
  percent = std::clamp(percent, 0, 100);
  // Rounds down, so the bar is full only at 100: 45% of 12 cells is 540 / 100, giving 5 filled and
  // 7 dotted.
  const int filled = percent * width / 100;
  return "[" + std::string(static_cast<size_t>(filled), '#') +
         std::string(static_cast<size_t>(width - filled), '.') + "]";
}

std::string Meter::Bytes(double n) {
  static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  size_t u = 0;
  while (n >= 1024 && u + 1 < sizeof kUnits / sizeof kUnits[0]) {
    n /= 1024;
    ++u;
  }
  char buf[32];
  if (u == 0)
    std::snprintf(buf, sizeof buf, "%.0f B", n);
  else
    std::snprintf(buf, sizeof buf, "%.1f %s", n, kUnits[u]);
  return buf;
}

std::string Meter::Clock(double seconds) {
  if (seconds < 0) seconds = 0;
  // Rounded before splitting, so 59.6 s becomes 60 and prints as 1:00, not 0:60.
  const auto s = static_cast<unsigned long long>(seconds + 0.5);
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%llu:%02llu:%02llu", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%llu:%02llu", s / 60, s % 60);
  return buf;
}

int Meter::Percent(uint64_t done) const {
  if (total_ == 0) return static_cast<int>(std::min<uint64_t>(done, 100));
  // Capping done first holds a count beyond the total at 100.
  return static_cast<int>(std::min<uint64_t>(done, total_) * 100 / total_);
}

std::string Meter::Line(double seconds, uint64_t done) const {
  const int pct = Percent(done);
  char number[8];
  std::snprintf(number, sizeof number, "%3d%%", pct);
  if (!terminal_)
    return (label_.empty() ? "" : label_ + " ") + Bar(pct, kPlainBar) + " " + number + "\n";
  std::string line = label_;
  if (!line.empty()) {
    line.resize(std::max(line.size(), kLabelWidth), ' ');
    line += " ";
  }
  line += Bar(pct, kTerminalBar) + " " + number;
  // Time left from the pace so far: bytes per second when the total is
  // known, the percentage's pace otherwise.
  double left = -1;
  if (total_ > 0) {
    const double rate = seconds > 0 ? double(done) / seconds : 0;
    line += "  " + Bytes(double(std::min(done, total_))) + " / " + Bytes(double(total_));
    if (rate > 0) {
      line += "  " + Bytes(rate) + "/s";
      left = double(total_ - std::min(done, total_)) / rate;
    }
  } else if (pct > 0) {
    // With 25% done after 10 s, 10 * 75 / 25 leaves 30 s. At 0% there is no pace yet: left stays
    // -1 and no time is shown.
    left = seconds * (100 - pct) / pct;
  }
  if (left >= 0 && pct < 100) line += "  " + Clock(left) + " left";
  return line;
}

// A line as long as the one it overwrites at least.
std::string Meter::Padded(std::string line) {
  const size_t n = line.size();
  // A 46-character line after one of 50 gets 4 blanks. lastLength_ then keeps 46, since those
  // blanks have already wiped the tail.
  if (n < lastLength_) line.append(lastLength_ - n, ' ');
  lastLength_ = n;
  return line;
}

std::string Meter::Update(double seconds, uint64_t done) {
  const int pct = Percent(done);
  if (!terminal_) {
    // lastPercent_ starts at -1, so a first report of 0 is still printed.
    if (pct == lastPercent_) return "";
    lastPercent_ = pct;
    drawn_ = true;
    return Line(seconds, done);
  }
  if (seconds < kDelay) return "";
  if (drawn_ && seconds - lastDraw_ < kInterval) return "";
  drawn_ = true;
  lastDraw_ = seconds;
  lastPercent_ = pct;
  return "\r" + Padded(Line(seconds, done));
}

std::string Meter::Finish(double seconds) {
  if (!drawn_) return "";
  // Without a total the counts are percentages, so 100 stands for all the work.
  const uint64_t all = total_ ? total_ : 100;
  if (!terminal_) {
    drawn_ = false;
    return lastPercent_ == 100 ? "" : Line(seconds, all);
  }
  drawn_ = false;
  return "\r" + Padded(Line(seconds, all)) + "\n";
}

}  // namespace tvstd::progress
