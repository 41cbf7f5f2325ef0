// Files dropped on the headless desktop's windows: a drop is a handle of the
// service state holding the file names, made by a host or a test
// (headless::DropFiles).
#include <mutex>
#include <string>
#include <vector>

#include "system/headless_state_posix.h"
#include "system/services.h"

namespace tvstd::sys {

using internal::NewHandle;
using internal::S;
using internal::State;

void AcceptFiles(DeskWnd window, bool accept) {
  uint32_t ex = DeskGetExStyle(window);
  DeskSetExStyle(window, accept ? ex | kWsExAcceptFiles : ex & ~kWsExAcceptFiles);
}

int DropCount(tv_addr_t drop) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.drops.find(drop);
  return it == s.drops.end() ? -1 : static_cast<int>(it->second.size());
}

bool DropFile(tv_addr_t drop, int index, std::string* name) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.drops.find(drop);
  if (it == s.drops.end() || index < 0 || index >= static_cast<int>(it->second.size()))
    return false;
  *name = it->second[static_cast<size_t>(index)];
  return true;
}

tv_addr_t CreateDrop(const std::vector<std::string>& files) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  tv_addr_t h = NewHandle(s);
  s.drops[h] = files;
  return h;
}

void ReleaseDrop(tv_addr_t drop) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  s.drops.erase(drop);
}

}  // namespace tvstd::sys
