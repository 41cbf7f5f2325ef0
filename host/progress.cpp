#include "progress.h"

#include <algorithm>

namespace tvhost {
namespace {

constexpr int kBarWidth = 40;
ProgressBar* g_bar = nullptr;

}  // namespace

std::string ProgressBar::Line(int percent) {
  percent = std::clamp(percent, 0, 100);
  const int filled = percent * kBarWidth / 100;
  char number[8];
  std::snprintf(number, sizeof number, "%3d%%", percent);
  return "[" + std::string(static_cast<size_t>(filled), '#') +
         std::string(static_cast<size_t>(kBarWidth - filled), '.') + "] " + number;
}

void ProgressBar::Report(int percent) {
  percent = std::clamp(percent, 0, 100);
  if (percent == last_) return;
  // A new operation starts below the previous one's finished bar.
  last_ = percent == 100 ? -1 : percent;
  const std::string line = Line(percent);
  if (terminal_)
    std::fprintf(out_, "\r%s%s", line.c_str(), percent == 100 ? "\n" : "");
  else
    std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
}

ProgressBar* CurrentProgressBar() { return g_bar; }
void SetProgressBar(ProgressBar* bar) { g_bar = bar; }

}  // namespace tvhost
