// Mouse cursors: the system calls behind the cursor functions (cursor.h), and
// the per-instance lists of loaded cursors and subclassed windows built on
// them (cursor_lists.h).
//
// On Windows these are the user32 cursor calls. Elsewhere cursors are handles
// of an in-process table of our own with a current cursor and a pointer
// position on the headless desktop's screen.
#pragma once

#include <cstdint>

#include "system/desktop.h"

namespace tvstd::cursor {

// A 32 x 32 monochrome cursor: hot spot and masks, rows top-down, 4 bytes each.
struct Shape {
  int hotX = 0;
  int hotY = 0;
  uint8_t andMask[128] = {};
  uint8_t xorMask[128] = {};
};

// A system cursor by the component's number (0 and 3 arrow, 1 cross, 2 I-beam,
// 4 four-way size, 5 NE-SW, 6 N-S, 7 NW-SE, 8 W-E, 9 up arrow, 10 hourglass),
// loaded with the pointer hidden; 0 for any other number.
tv_addr_t LoadStandard(int number);
// A cursor of this shape owned by module; 0 on failure.
tv_addr_t Create(tv_addr_t module, const Shape& shape);
bool Destroy(tv_addr_t cursor);
// Reads back a cursor's hot spot and masks (false when it has none to give).
bool Describe(tv_addr_t cursor, Shape* shape);

tv_addr_t Current();
// Returns the previous cursor.
tv_addr_t SetCurrent(tv_addr_t cursor);

bool GetPos(DeskPoint* point);
bool SetPos(int32_t x, int32_t y);

// Grows a client rectangle into the window rectangle of a window with this
// style and menu presence.
bool AdjustWindowRect(DeskRect* rect, uint32_t style, bool menu);

}  // namespace tvstd::cursor
