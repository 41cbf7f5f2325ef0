/*
 * Draws percentages as a text bar on standard error through one shared bar, which exists from
 * StartDrawing to StopDrawing; reports arriving outside that span are dropped.
 */
#include "progress.h"

#include <algorithm>
#include <memory>

namespace tvhost {
namespace {

constexpr int kBarWidth = 40;
std::unique_ptr<ProgressBar> g_bar;

}  // namespace

std::string ProgressBar::Line(int percent) {
  percent = std::clamp(percent, 0, 100);
  // Rounds down: 99 fills 39 of the 40 cells, so the bar is full only at 100.
  const int filled = percent * kBarWidth / 100;
  char number[8];
  std::snprintf(number, sizeof number, "%3d%%", percent);
  return "[" + std::string(static_cast<size_t>(filled), '#') +
         std::string(static_cast<size_t>(kBarWidth - filled), '.') + "] " + number;
}

void ProgressBar::Report(int percent) {
  percent = std::clamp(percent, 0, 100);
  // last_ starts at -1, which no clamped value equals, so even a first 0 is drawn.
  if (percent == last_) return;
  last_ = percent;
  const std::string line = Line(percent);
  if (terminal_)
    std::fprintf(out_, "\r%s%s", line.c_str(), percent == 100 ? "\n" : "");
  else
    std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
}

void StartDrawing(bool terminal) { g_bar = std::make_unique<ProgressBar>(stderr, terminal); }
void StopDrawing() { g_bar.reset(); }
void OnProgress(int percent) {
  if (g_bar) g_bar->Report(percent);
}

}  // namespace tvhost
