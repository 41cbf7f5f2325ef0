// Cursors of the headless desktop: a table of handles, the current cursor,
// the pointer's hide count and its position on the virtual screen.
#include <algorithm>
#include <map>
#include <mutex>

#include "system/cursor.h"
#include "system/services.h"

namespace tvstd::cursor {

namespace {

// System cursors have fixed, shared handles, as the system's own do; 0 and 3
// are both the arrow.
constexpr tv_addr_t kStandardBase = 0x7F00;
constexpr tv_addr_t kStandard[11] = {0x7F00, 0x7F03, 0x7F01, 0x7F00, 0x7F86, 0x7F83,
                                     0x7F85, 0x7F82, 0x7F84, 0x7F04, 0x7F02};

struct State {
  std::mutex lock;
  std::map<tv_addr_t, Shape> created;
  tv_addr_t next = 0x10000;
  tv_addr_t current = kStandardBase;
  int showCount = 0;
  DeskPoint pos{512, 384};
};

State& S() {
  static State s;
  return s;
}

bool IsStandard(tv_addr_t c) {
  return std::find(std::begin(kStandard), std::end(kStandard), c) != std::end(kStandard);
}

}  // namespace

tv_addr_t LoadStandard(int number) {
  if (number < 0 || number > 10) return 0;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  --s.showCount;
  tv_addr_t c = kStandard[number];
  ++s.showCount;
  return c;
}

tv_addr_t Create(tv_addr_t, const Shape& shape) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  tv_addr_t h = s.next++;
  s.created[h] = shape;
  return h;
}

bool Destroy(tv_addr_t cursor) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (IsStandard(cursor)) return true;  // shared: nothing to free
  if (!s.created.erase(cursor)) return false;
  if (s.current == cursor) s.current = 0;
  return true;
}

bool Describe(tv_addr_t cursor, Shape* shape) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.created.find(cursor);
  if (it == s.created.end()) return false;
  *shape = it->second;
  return true;
}

tv_addr_t Current() {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  return s.current;
}

tv_addr_t SetCurrent(tv_addr_t cursor) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (cursor && !IsStandard(cursor) && !s.created.count(cursor)) return 0;
  tv_addr_t old = s.current;
  s.current = cursor;
  return old;
}

bool GetPos(DeskPoint* point) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  *point = s.pos;
  return true;
}

bool SetPos(int32_t x, int32_t y) {
  // The pointer stays on the screen, as the system keeps it.
  const int32_t w = sys::GetMetric(sys::kSmCxScreen);
  const int32_t h = sys::GetMetric(sys::kSmCyScreen);
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  s.pos = {std::clamp(x, 0, std::max(0, w - 1)), std::clamp(y, 0, std::max(0, h - 1))};
  return true;
}

// Headless windows have no frame: the client area is the whole window.
bool AdjustWindowRect(DeskRect*, uint32_t, bool) { return true; }

}  // namespace tvstd::cursor
