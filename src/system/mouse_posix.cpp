// The mouse on the headless desktop: system and monochrome cursors as
// handles of the service state, the cursor in use, its display count and
// its position, which stays on the screen.
#include <algorithm>
#include <mutex>
#include <set>

#include "system/headless_state_posix.h"
#include "system/services.h"

namespace tvstd::sys {

using internal::Cursor;
using internal::NewHandle;
using internal::S;
using internal::State;

tv_addr_t LoadSystemCursor(int id) {
  static const std::set<int> kKnown = {kIdcArrow,   kIdcIBeam,    kIdcWait,     kIdcCross,
                                       kIdcUpArrow, kIdcSizeNwse, kIdcSizeNesw, kIdcSizeWe,
                                       kIdcSizeNs,  kIdcSizeAll};
  if (!kKnown.count(id)) return 0;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  for (const auto& [h, c] : s.cursors)
    if (c.systemId == id) return h;
  tv_addr_t h = NewHandle(s);
  s.cursors[h].systemId = id;
  return h;
}

tv_addr_t CreateMonoCursor(tv_addr_t, int hotX, int hotY, const uint8_t* andMask,
                           const uint8_t* xorMask) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  tv_addr_t h = NewHandle(s);
  Cursor& c = s.cursors[h];
  c.image.hotX = hotX;
  c.image.hotY = hotY;
  c.image.andMask.assign(andMask, andMask + 128);
  c.image.xorMask.assign(xorMask, xorMask + 128);
  return h;
}

bool DestroyCursor(tv_addr_t cursor) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.cursors.find(cursor);
  if (it == s.cursors.end()) return false;
  if (it->second.systemId) return true;  // shared: stays
  s.cursors.erase(it);
  if (s.currentCursor == cursor) s.currentCursor = 0;
  return true;
}

tv_addr_t SetCursor(tv_addr_t cursor) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  tv_addr_t old = s.currentCursor;
  s.currentCursor = cursor && s.cursors.count(cursor) ? cursor : 0;
  return old;
}

tv_addr_t GetCursor() {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  return s.currentCursor;
}

int ShowCursor(bool show) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  return show ? ++s.cursorCount : --s.cursorCount;
}

bool GetCursorPos(DeskPoint* point) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  *point = s.cursorPos;
  return true;
}

bool SetCursorPos(int32_t x, int32_t y) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  // The mouse stays on the screen.
  s.cursorPos.x = std::clamp(x, 0, std::max(0, s.screenWidth - 1));
  s.cursorPos.y = std::clamp(y, 0, std::max(0, s.screenHeight - 1));
  return true;
}

// Windows of the headless desktop have no frame: client and window
// rectangles are the same.
bool AdjustWindowRect(DeskRect*, uint32_t, bool) { return true; }

}  // namespace tvstd::sys
