// Menus and scroll bars on Windows.
#include <windows.h>

#include "system/handles_win32.h"
#include "system/services.h"

namespace tvstd::sys {

tv_addr_t CreateMenuBar() { return A(::CreateMenu()); }
// The leading :: selects the Windows function; without it the call would find this function
// itself.
tv_addr_t CreatePopupMenu() { return A(::CreatePopupMenu()); }

bool AppendMenuItem(tv_addr_t menu, uint32_t id, const char* text) {
  return AppendMenuA(reinterpret_cast<HMENU>(menu), MF_STRING, id, text) != 0;
}

bool AppendSubMenu(tv_addr_t menu, tv_addr_t sub, const char* text) {
  // With MF_POPUP, Windows reads the id parameter as the handle of the drop-down menu.
  return AppendMenuA(reinterpret_cast<HMENU>(menu), MF_POPUP, static_cast<UINT_PTR>(sub), text) !=
         0;
}

// Windows also destroys the drop-down menus attached to this one, so they must not be destroyed
// again.
bool DestroyMenu(tv_addr_t menu) { return ::DestroyMenu(reinterpret_cast<HMENU>(menu)) != 0; }

bool SetWindowMenu(DeskWnd window, tv_addr_t menu) {
  // A menu of 0 removes the window's current menu.
  return SetMenu(H(window), reinterpret_cast<HMENU>(menu)) != 0;
}

tv_addr_t GetWindowMenu(DeskWnd window) { return A(GetMenu(H(window))); }

tv_addr_t GetSubMenu(tv_addr_t menu, int position) {
  return A(::GetSubMenu(reinterpret_cast<HMENU>(menu), position));
}

bool ShowScrollBar(DeskWnd window, int bar, bool show) {
  return ::ShowScrollBar(H(window), bar, show) != 0;
}

}  // namespace tvstd::sys
