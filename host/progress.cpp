#include "progress.h"

#include <algorithm>
#include <memory>

namespace tvhost {
namespace {

std::unique_ptr<ProgressBar> g_bar;

}  // namespace

ProgressBar::~ProgressBar() {
  if (!meter_) return;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  std::fputs(meter_->Finish(seconds).c_str(), out_);
  std::fflush(out_);
}

void ProgressBar::Report(int percent) {
  percent = std::clamp(percent, 0, 100);
  const auto now = std::chrono::steady_clock::now();
  if (!meter_) {
    meter_ = std::make_unique<tvstd::progress::Meter>("", 0, terminal_);
    start_ = now;
  }
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::string line = meter_->Update(seconds, static_cast<uint64_t>(percent));
  if (percent == 100) {
    line += meter_->Finish(seconds);
    meter_.reset();
  }
  if (line.empty()) return;
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
}

void StartDrawing(bool terminal) { g_bar = std::make_unique<ProgressBar>(stderr, terminal); }
void StopDrawing() { g_bar.reset(); }
void OnProgress(int percent) {
  if (g_bar) g_bar->Report(percent);
}

}  // namespace tvhost
