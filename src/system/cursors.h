// Mouse cursors of an instance: the cursors it loaded, the windows it gave a
// cursor of their own by subclassing them, and the mouse position.
#pragma once

#include <cstdint>
#include <string_view>

#include "system/desktop.h"
#include "tvstd/abi.h"

namespace tvstd::cursors {

// The property that carries a subclassed window's block.
inline constexpr const char* kInfoProperty = "Infos fen\xEAtre";

// What a subclassed window keeps: its cursor and the procedure it had.
struct WindowBlock {
  tv_addr_t cursor = 0;
  DeskWndProc former = nullptr;
};

// The system cursor id of a standard cursor number (0 to 10), 0 for others.
int StandardCursorId(int number);

// A cursor file holds exactly one 32 x 32 monochrome image: 326 bytes.
constexpr size_t kCursorFileSize = 326;
struct CursorFileImage {
  int hotX = 0;
  int hotY = 0;
  uint8_t xorMask[128] = {};  // rows top-down
  uint8_t andMask[128] = {};
};
// False when the file's bytes are not of that size.
bool ParseCursorFile(std::string_view bytes, CursorFileImage* image);

// Each of these works on the instance's two lists (cursorList, cursorBlocks).
// Loads a standard cursor or a cursor file and records it; 0 on failure.
tv_addr_t LoadStandard(TvInstanceRecord* inst, int number);
tv_addr_t LoadFile(TvInstanceRecord* inst, const char* path, tv_addr_t module);
// Gives the window its cursor (the cursor must be one the instance loaded);
// returns the cursor it had, 0 on failure.
tv_addr_t GiveWindow(TvInstanceRecord* inst, tv_addr_t cursor, DeskWnd window);
// The cursor a window shows (the current cursor without a window or record).
tv_addr_t InUse(TvInstanceRecord* inst, DeskWnd window);
bool Unload(TvInstanceRecord* inst, tv_addr_t cursor);
// Every window gets its procedure back and every cursor is destroyed.
void ReleaseAll(TvInstanceRecord* inst);

// The mouse position packed as y rotated left by 16 plus x, relative to the
// origin of a mode (0 screen, 1 active window, 2 its client area); -1 for an
// unknown mode or a missing active window. With move, the mouse then goes to
// moveX, moveY from that origin.
int32_t Position(int mode, bool move, int32_t moveX, int32_t moveY);

}  // namespace tvstd::cursors
