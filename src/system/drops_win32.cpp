// Files dropped on windows, through the shell's drag and drop.
#include <windows.h>
// After windows.h:
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "system/handles_win32.h"
#include "system/services.h"

namespace tvstd::sys {

void AcceptFiles(DeskWnd window, bool accept) { DragAcceptFiles(H(window), accept); }

int DropCount(tv_addr_t drop) {
  if (!drop || GlobalSize(reinterpret_cast<HGLOBAL>(drop)) < sizeof(DROPFILES)) return -1;
  return static_cast<int>(DragQueryFileA(reinterpret_cast<HDROP>(drop), 0xFFFFFFFF, nullptr, 0));
}

bool DropFile(tv_addr_t drop, int index, std::string* name) {
  char file[501] = {};
  UINT n =
      DragQueryFileA(reinterpret_cast<HDROP>(drop), static_cast<UINT>(index), file, sizeof file);
  if (!n) return false;
  *name = std::string(file, n < sizeof file ? n : sizeof file - 1);
  return true;
}

tv_addr_t CreateDrop(const std::vector<std::string>& files) {
  size_t size = sizeof(DROPFILES) + 1;
  for (const auto& f : files) size += f.size() + 1;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!memory) return 0;
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  char* p = reinterpret_cast<char*>(header + 1);
  for (const auto& f : files) {
    std::memcpy(p, f.c_str(), f.size() + 1);
    p += f.size() + 1;
  }
  GlobalUnlock(memory);
  return A(memory);
}

void ReleaseDrop(tv_addr_t drop) { DragFinish(reinterpret_cast<HDROP>(drop)); }

}  // namespace tvstd::sys
