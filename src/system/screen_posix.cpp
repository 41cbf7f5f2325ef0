// Screen, metrics and colours of the headless desktop, and its colour
// chooser: the screen size comes from the setting TVSTD_SCREEN or from a host
// (headless.h), the colours are the classic scheme until changed.
#include <algorithm>
#include <map>
#include <mutex>

#include "system/headless_state_posix.h"
#include "system/services.h"

namespace tvstd::sys {
namespace {

// Metrics that do not follow the screen size, by system index.
const std::map<int, int32_t>& DefaultMetrics() {
  static const std::map<int, int32_t> m = {
      {2, 16},  {3, 16},  {4, 18},   {5, 1},   {6, 1},    {7, 3},   {8, 3},   {9, 16},
      {10, 16}, {11, 32}, {12, 32},  {13, 32}, {14, 32},  {15, 19}, {18, 0},  {19, 1},
      {20, 16}, {21, 16}, {22, 0},   {23, 0},  {28, 112}, {29, 27}, {30, 18}, {31, 18},
      {32, 4},  {33, 4},  {34, 112}, {35, 27}, {36, 4},   {37, 4},  {38, 75}, {39, 75},
      {40, 0},  {41, 0},  {42, 0},   {43, 3},  {76, 0},   {77, 0},  {80, 1},
  };
  return m;
}

}  // namespace

using internal::S;
using internal::State;

int32_t GetMetric(int index) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (auto it = s.metrics.find(index); it != s.metrics.end()) return it->second;
  switch (index) {
    case 0:
    case 16:
    case 78: return s.screenWidth;
    case 1:
    case 79: return s.screenHeight;
    case 17:  // less the caption and a task bar
      return s.screenHeight - 48;
    default: {
      auto it = DefaultMetrics().find(index);
      return it == DefaultMetrics().end() ? 0 : it->second;
    }
  }
}

int ScreenColourBits() {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  return s.screenBits;
}

uint32_t GetSysColour(int index) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (index < 0 || index >= static_cast<int>(s.colours.size())) return 0;
  return s.colours[static_cast<size_t>(index)];
}

bool SetSysColour(int index, uint32_t rgb) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (index < 0 || index >= static_cast<int>(s.colours.size())) return false;
  s.colours[static_cast<size_t>(index)] = rgb & 0x00FFFFFF;
  return true;
}

// ---------------------------------------------------------------------------
// The colour chooser.

bool ChooseColour(DeskWnd owner, uint32_t* colour, uint32_t flags, uint32_t* custom16) {
  headless::ColourChooser chooser;
  {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    chooser = s.chooser;
  }
  // Nobody to show the dialog to: it is cancelled.
  if (!chooser) return false;
  return chooser(owner, colour, flags, custom16);
}

}  // namespace tvstd::sys
