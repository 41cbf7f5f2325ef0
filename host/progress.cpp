/*
 * Turns percentages into a bar on a stream. OnProgress hands a report to the bar StartDrawing
 * created, or drops it when there is none; the bar makes a meter per operation and writes what it
 * answers. FileWatch feeds the same bar from a polling thread, so drawing has to stay on until the
 * watch is destroyed.
 */
#include "progress.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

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
  // The meter lives from an operation's first report to its 100, so time counts from that report.
  // The total of 0 makes its counts percentages.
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

struct FileWatch::State {
  std::thread thread;
  std::mutex mutex;
  std::condition_variable wake;
  bool done = false;
  bool reported = false;
};

FileWatch::FileWatch(const std::string& routine, const std::string& source,
                     const std::string& target) {
  if (!g_bar || (routine != "fCrypt" && routine != "fUncrypt")) return;
  namespace fs = std::filesystem;
  const auto path = [](const std::string& s) {
    return fs::path(std::u8string(s.begin(), s.end()));
  };
  std::error_code ec;
  const uintmax_t total = fs::file_size(path(source), ec);
  if (ec || total == 0) return;
  state_ = std::make_unique<State>();
  State* st = state_.get();
  st->thread = std::thread([st, total, out = path(target)] {
    std::unique_lock<std::mutex> lock(st->mutex);
    // The predicate is tested before sleeping, so an early stop ends the loop at once; false means
    // 100 ms passed and the size is due.
    while (!st->wake.wait_for(lock, std::chrono::milliseconds(100), [st] { return st->done; })) {
      std::error_code e;
      const uintmax_t n = fs::file_size(out, e);
      if (e) continue;
      // The text form is longer than the source: the bar waits at 99.
      OnProgress(static_cast<int>(std::min<uintmax_t>(99, n * 100 / total)));
      st->reported = true;
    }
  });
}

FileWatch::~FileWatch() {
  if (!state_) return;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->done = true;
  }
  state_->wake.notify_all();
  // Joining first ends the thread's use of the bar and lets reported be read without the lock.
  state_->thread.join();
  if (state_->reported) OnProgress(100);
}

}  // namespace tvhost
