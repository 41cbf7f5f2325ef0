// The one state of the headless desktop's system services, made on first use
// with the screen the setting TVSTD_SCREEN asks for, and what a host or a
// test sets on it and reads from it (headless.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "system/headless.h"
#include "system/headless_state_posix.h"
#include "system/services.h"

namespace tvstd {
namespace sys::internal {
namespace {

// The screen a setting asks for, TVSTD_SCREEN="800x600" or "800x600x16";
// anything unreadable leaves the default.
void ApplyScreenSetting(State& s) {
  // The defaults go in first, so each early return below leaves a complete 1024x768x32 screen.
  // Takes no lock itself: Reset calls it with the lock held.
  s.screenWidth = 1024;
  s.screenHeight = 768;
  s.screenBits = 32;
  const char* setting = std::getenv("TVSTD_SCREEN");
  if (!setting) return;
  int w = 0, h = 0, bits = 32;
  // "800x600" converts two fields and keeps the preset 32 bits; "800x600x16" converts three.
  int n = std::sscanf(setting, "%dx%dx%d", &w, &h, &bits);
  // One bad value rejects the whole setting: "800x600x64" leaves 1024x768x32, not 800x600 at a
  // default depth.
  if (n < 2 || w <= 0 || h <= 0 || w > 16384 || h > 16384 || bits <= 0 || bits > 32) return;
  s.screenWidth = w;
  s.screenHeight = h;
  s.screenBits = bits;
}

}  // namespace

State& S() {
  // The language runs this initialiser once even when threads race to it. The state is never
  // deleted, so code running during static destruction can still use it.
  static State* state = [] {
    auto* s = new State;
    ApplyScreenSetting(*s);
    return s;
  }();
  return *state;
}

tv_addr_t NewHandle(State& s) {
  // The counter starts at 0x00100000, so the first handle is 0x00100004. When the 32-bit counter
  // wraps to 0, the floor below restarts it at 0x00100000, which keeps 0 free to mean no handle.
  s.nextHandle += 4;
  if (s.nextHandle < 0x00100000) s.nextHandle = 0x00100000;
  return s.nextHandle;
}

}  // namespace sys::internal

namespace headless {

using sys::internal::ApplyScreenSetting;
using sys::internal::kDefaultColours;
using sys::internal::S;
using sys::internal::State;

void SetScreen(int32_t width, int32_t height, int bitsPerPixel) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  s.screenWidth = std::max(0, width);
  s.screenHeight = std::max(0, height);
  s.screenBits = bitsPerPixel;
  // The old pixels fit the old size; an empty buffer is filled anew on its next use.
  s.screen.clear();
}

void SetMetric(int systemIndex, int32_t value) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  s.metrics[systemIndex] = value;
}

void SetKeyDown(int virtualKey, bool down) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  // Codes outside the 256-entry table are ignored, as KeyState reports them as up.
  if (virtualKey >= 0 && virtualKey <= 255) s.keys[static_cast<size_t>(virtualKey)] = down;
}

void SetVersion(std::optional<sys::VersionInfo> version) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  s.version = std::move(version);
}

void SetDirectories(const std::string& windows, const std::string& system) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  s.windowsDir = windows;
  s.systemDir = system;
}

void SetColourChooser(ColourChooser chooser) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  s.chooser = std::move(chooser);
}

tv_addr_t DropFiles(DeskWnd window, const std::vector<std::string>& files) {
  if (!DeskIsWindow(window) || !(DeskGetExStyle(window) & kWsExAcceptFiles)) return 0;
  tv_addr_t drop = sys::CreateDrop(files);
  // Posted, not sent: the caller has the handle back before the window handles the message.
  DeskPostMessage(window, kWmDropFiles, drop, 0);
  return drop;
}

bool CursorImageOf(tv_addr_t cursor, CursorImage* image) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.cursors.find(cursor);
  // A system cursor has no image made from masks, so it fails like an unknown handle and leaves
  // *image untouched.
  if (it == s.cursors.end() || it->second.systemId) return false;
  *image = it->second.image;
  return true;
}

void SetMciHandler(MciHandler handler) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  s.mci = std::move(handler);
}

void SetOutDevice(bool midi, unsigned device, std::optional<uint32_t> volume, uint32_t code) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  // The key pairs the kind with the number, so MIDI device 0 and the other kind's device 0 are
  // separate entries.
  s.outDevices[{midi, device}] = {volume, code};
}

int CursorShowCount() {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  return s.cursorCount;
}

void Reset() {
  // Called before locking, because the mutex is not recursive and anything in it that locked the
  // state would deadlock.
  DeskReset();
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  s.mci = nullptr;
  s.outDevices.clear();
  s.cursors.clear();
  s.currentCursor = 0;
  s.cursorCount = 0;
  s.cursorPos = {512, 384};
  // Reads the environment again, so a changed TVSTD_SCREEN takes effect here and a SetScreen size
  // is dropped.
  ApplyScreenSetting(s);
  s.screen.clear();
  s.metrics.clear();
  s.colours = kDefaultColours;
  s.keys = {};
  s.version.reset();
  s.windowsDir = "/usr";
  s.systemDir = "/usr/lib";
  s.chooser = nullptr;
  s.errorMode = 0;
  s.bitmaps.clear();
  s.dcs.clear();
  s.menus.clear();
  s.windowMenus.clear();
  // nextHandle is left running, so a handle kept from before the reset does not soon match a new
  // object.
  s.drops.clear();
}

}  // namespace headless
}  // namespace tvstd
