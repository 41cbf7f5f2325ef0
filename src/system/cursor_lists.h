// Per-instance cursor bookkeeping: the cursors the instance loaded and the
// windows it gave a cursor of their own by subclassing, so that both can be
// undone when a cursor is unloaded or the instance goes.
#pragma once

#include <cstdint>

#include "system/cursor.h"
#include "system/desktop.h"
#include "tvstd/abi.h"

namespace tvstd::cursor {

// Name of the window property holding a subclassed window's information block.
inline constexpr char kInfoProperty[] = "Infos fen\xEAtre";

// The information block attached to a subclassed window.
struct WindowInfo {
  tv_addr_t cursor = 0;
  DeskWndProc former = nullptr;
  // Set by the cursor procedure when the window is destroyed: its handle may
  // then name another window, which must not be touched.
  bool gone = false;
};

// A system cursor (0 to 10) or a 326-byte cursor file, recorded as loaded.
tv_addr_t LoadNumber(TvInstanceRecord* inst, int number);
tv_addr_t LoadFile(TvInstanceRecord* inst, const char* path, tv_addr_t module);
// Reads a cursor file: exactly 326 bytes, hot spot at 10 and 12 (above 31
// becomes 16), XOR then AND mask from offset 70, both bottom-up.
bool ReadCursorFile(const char* path, Shape* shape);

bool Unload(TvInstanceRecord* inst, tv_addr_t cursor);
// Without a window: sets the current cursor, 1. With one: the previous
// cursor of the window, 0 on failure.
int32_t SetForWindow(TvInstanceRecord* inst, tv_addr_t cursor, DeskWnd window);
int32_t SetCurrentCursor(tv_addr_t cursor);
// The window's own cursor, or the current cursor (window 0 or not subclassed).
tv_addr_t InUse(TvInstanceRecord* inst, DeskWnd window);
// Packed position (y rotated left by 16, plus x) in mode 0 (screen), 1
// (active window) or 2 (its client area); -1 for other modes or no active
// window. With move, the pointer then goes to x, y of that origin.
int32_t Position(int mode, bool move, int32_t x, int32_t y);

// How many windows the instance has subclassed (for tests and checks).
int SubclassedCount(const TvInstanceRecord* inst);

// Undoes every subclassing and destroys every loaded cursor.
void ReleaseAll(TvInstanceRecord* inst);

// The cursor procedure installed on subclassed windows.
TvLResult WindowProc(DeskWnd window, uint32_t message, TvWParam w, TvLParam l);

}  // namespace tvstd::cursor
