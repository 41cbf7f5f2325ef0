// Menus and scroll bars of the headless desktop's windows: menus are handles
// of the service state, scroll bars are style bits of their window.
#include <iterator>
#include <mutex>
#include <vector>

#include "system/headless_state_posix.h"
#include "system/services.h"

namespace tvstd::sys {

using internal::NewHandle;
using internal::S;
using internal::State;

// ---------------------------------------------------------------------------
// Menus.

namespace {

// Takes the lock itself, so it must not be called with the lock held: std::mutex cannot be locked
// twice by one thread.
tv_addr_t NewMenu(bool popup) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  tv_addr_t h = NewHandle(s);
  s.menus[h].popup = popup;
  return h;
}

}  // namespace

tv_addr_t CreateMenuBar() { return NewMenu(false); }
tv_addr_t CreatePopupMenu() { return NewMenu(true); }

bool AppendMenuItem(tv_addr_t menu, uint32_t id, const char* text) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.menus.find(menu);
  if (it == s.menus.end()) return false;
  // A sub handle of 0 marks a plain item; DestroyMenu and GetSubMenu rely on that. A null text is
  // stored as an empty one.
  it->second.items.push_back({id, text ? text : "", 0});
  return true;
}

bool AppendSubMenu(tv_addr_t menu, tv_addr_t sub, const char* text) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.menus.find(menu);
  // Both menus must exist, checked under the same lock as the insertion. The item keeps only the
  // handle of the drop-down menu, not the menu itself.
  if (it == s.menus.end() || !s.menus.count(sub)) return false;
  it->second.items.push_back({0, text ? text : "", sub});
  return true;
}

bool DestroyMenu(tv_addr_t menu) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.menus.find(menu);
  if (it == s.menus.end()) return false;
  // The handles are collected first because erasing the menu also frees its item list.
  std::vector<tv_addr_t> subs;
  for (const auto& item : it->second.items)
    if (item.sub) subs.push_back(item.sub);
  s.menus.erase(it);
  // Windows that showed this menu lose it, so GetWindowMenu does not return a dead handle.
  for (auto w = s.windowMenus.begin(); w != s.windowMenus.end();)
    w = w->second == menu ? s.windowMenus.erase(w) : std::next(w);
  // Drop-down menus go with the menu that holds them.
  while (!subs.empty()) {
    tv_addr_t sub = subs.back();
    subs.pop_back();
    auto m = s.menus.find(sub);
    // A drop-down menu may already be gone, destroyed on its own or listed twice. As each menu is
    // erased when visited, the loop ends even if menus hold each other.
    if (m == s.menus.end()) continue;
    for (const auto& item : m->second.items)
      if (item.sub) subs.push_back(item.sub);
    s.menus.erase(m);
  }
  return true;
}

bool SetWindowMenu(DeskWnd window, tv_addr_t menu) {
  // Child windows are refused a menu. A menu of 0 is valid and takes the window's menu away.
  if (!DeskIsWindow(window) || (DeskGetStyle(window) & kWsChild)) return false;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (menu && !s.menus.count(menu)) return false;
  if (menu)
    s.windowMenus[window] = menu;
  else
    s.windowMenus.erase(window);
  return true;
}

tv_addr_t GetWindowMenu(DeskWnd window) {
  if (!DeskIsWindow(window)) return 0;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.windowMenus.find(window);
  return it == s.windowMenus.end() ? 0 : it->second;
}

tv_addr_t GetSubMenu(tv_addr_t menu, int position) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.menus.find(menu);
  // An unknown menu, a position out of range and a plain item all give 0, so callers cannot tell
  // them apart.
  if (it == s.menus.end() || position < 0 || position >= static_cast<int>(it->second.items.size()))
    return 0;
  return it->second.items[static_cast<size_t>(position)].sub;
}

// ---------------------------------------------------------------------------
// Scroll bars.

bool ShowScrollBar(DeskWnd window, int bar, bool show) {
  if (!DeskIsWindow(window)) return false;
  // 0 is the horizontal bar, 1 the vertical and 3 both; other values, 2 included, fail without
  // touching the style.
  uint32_t bits = bar == 0   ? kWsHScroll
                  : bar == 1 ? kWsVScroll
                  : bar == 3 ? kWsHScroll | kWsVScroll
                             : 0;
  if (!bits) return false;
  uint32_t style = DeskGetStyle(window);
  DeskSetStyle(window, show ? style | bits : style & ~bits);
  return true;
}

}  // namespace tvstd::sys
