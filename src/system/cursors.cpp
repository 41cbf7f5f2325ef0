// Mouse cursors of an instance; see cursors.h.
#include "system/cursors.h"

#include <cstring>
#include <new>
#include <string>

#include "fileio/fileio.h"
#include "frame/bytes.h"
#include "frame/exports.h"
#include "system/services.h"

namespace tvstd::cursors {
namespace {

// Allocated by Record and freed by Unload or ReleaseAll, together with the cursor it names.
struct LoadedCursor {
  tv_addr_t cursor;
  LoadedCursor* next;
};

// The record owns its block; the window's property only borrows the pointer.
struct WindowRecord {
  WindowBlock* block;
  DeskWnd window;
  WindowRecord* next;
};

// The two list heads live in the instance record as addresses.
LoadedCursor* Loaded(const TvInstanceRecord* inst) {
  return reinterpret_cast<LoadedCursor*>(inst->cursorList);
}
void SetLoaded(TvInstanceRecord* inst, LoadedCursor* head) {
  inst->cursorList = reinterpret_cast<tv_addr_t>(head);
}
WindowRecord* Records(const TvInstanceRecord* inst) {
  return reinterpret_cast<WindowRecord*>(inst->cursorBlocks);
}
void SetRecords(TvInstanceRecord* inst, WindowRecord* head) {
  inst->cursorBlocks = reinterpret_cast<tv_addr_t>(head);
}

bool IsLoaded(TvInstanceRecord* inst, tv_addr_t cursor) {
  for (LoadedCursor* e = Loaded(inst); e; e = e->next)
    if (e->cursor == cursor) return true;
  return false;
}

// A window has at most one record, since GiveWindow adds one only when this search fails; the
// first match is therefore enough.
WindowRecord* FindRecord(TvInstanceRecord* inst, DeskWnd window) {
  for (WindowRecord* r = Records(inst); r; r = r->next)
    if (r->window == window) return r;
  return nullptr;
}

// The head has no predecessor and is handled apart. The record itself is not freed; callers do
// that after unlinking.
void Unlink(TvInstanceRecord* inst, WindowRecord* record) {
  if (Records(inst) == record) {
    SetRecords(inst, record->next);
    return;
  }
  for (WindowRecord* r = Records(inst); r; r = r->next) {
    if (r->next == record) {
      r->next = record->next;
      return;
    }
  }
}

// Gives the window its former procedure back, but only while it still carries
// this block: a window destroyed since (and its handle perhaps reused) is left
// alone.
void Restore(const WindowRecord& record) {
  if (!record.block) return;
  if (DeskGetProp(record.window, kInfoProperty) != reinterpret_cast<uintptr_t>(record.block))
    return;
  DeskSetWindowProc(record.window, record.block->former);
  DeskRemoveProp(record.window, kInfoProperty);
}

// Takes ownership of the cursor. If the node can't be allocated the cursor is destroyed, since
// nothing would remember to do it later. A cursor of 0 is not recorded.
tv_addr_t Record(TvInstanceRecord* inst, tv_addr_t cursor) {
  if (!cursor) return 0;
  auto* entry = new (std::nothrow) LoadedCursor{cursor, Loaded(inst)};
  if (!entry) {
    sys::DestroyCursor(cursor);
    return 0;
  }
  SetLoaded(inst, entry);
  return cursor;
}

// Masks are stored bottom-up: the last row of 4 bytes comes first.
void FlipRows(const char* from, uint8_t* to) {
  // Row 0 is copied from offset 124 and row 31 from offset 0.
  for (int row = 0; row < 32; ++row) std::memcpy(to + row * 4, from + (31 - row) * 4, 4);
}

}  // namespace

int StandardCursorId(int number) {
  static constexpr int kIds[11] = {
      sys::kIdcArrow,   sys::kIdcCross,    sys::kIdcIBeam,  sys::kIdcArrow,
      sys::kIdcSizeAll, sys::kIdcSizeNesw, sys::kIdcSizeNs, sys::kIdcSizeNwse,
      sys::kIdcSizeWe,  sys::kIdcUpArrow,  sys::kIdcWait,
  };
  if (number < 0 || number > 10) return 0;
  return kIds[number];
}

bool ParseCursorFile(std::string_view bytes, CursorFileImage* image) {
  if (bytes.size() != kCursorFileSize) return false;
  const auto* file = reinterpret_cast<const uint8_t*>(bytes.data());
  image->hotX = LoadLe16(file + 10);
  image->hotY = LoadLe16(file + 12);
  if (image->hotX > 31) image->hotX = 16;
  if (image->hotY > 31) image->hotY = 16;
  FlipRows(bytes.data() + 70, image->xorMask);
  FlipRows(bytes.data() + 70 + 128, image->andMask);
  return true;
}

tv_addr_t LoadStandard(TvInstanceRecord* inst, int number) {
  int id = StandardCursorId(number);
  // An unknown number leaves here, before the pointer is hidden, so each hide is matched by a
  // show.
  if (!id) return 0;
  sys::ShowCursor(false);
  tv_addr_t cursor = sys::LoadSystemCursor(id);
  sys::ShowCursor(true);
  return Record(inst, cursor);
}

tv_addr_t LoadFile(TvInstanceRecord* inst, const char* path, tv_addr_t module) {
  FileHandle h;
  if (!FileOpen(path, kFileRead | kFileShareAll, &h)) return 0;
  std::string bytes;
  uint32_t size = 0;
  bool ok = FileGetSize(h, &size) && size == kCursorFileSize;
  // The buffer grows only once the size is known to be right, so a huge file is never read into
  // memory.
  if (ok) {
    bytes.resize(size);
    ok = FileRead(h, bytes.data(), size);
  }
  FileClose(h);
  CursorFileImage image;
  if (!ok || !ParseCursorFile(bytes, &image)) return 0;
  return Record(
      inst, sys::CreateMonoCursor(module, image.hotX, image.hotY, image.andMask, image.xorMask));
}

// Undoes the window's earlier subclassing by this instance, then attaches a new block. On failure
// neither a block nor a record for the window remains.
tv_addr_t GiveWindow(TvInstanceRecord* inst, tv_addr_t cursor, DeskWnd window) {
  if (!IsLoaded(inst, cursor) || !DeskIsWindow(window)) return 0;
  WindowRecord* record = FindRecord(inst, window);
  tv_addr_t previous;
  if (record && record->block) {
    // Taken from the block before it is deleted. A window without a block reports the current
    // cursor instead.
    previous = record->block->cursor;
    Restore(*record);
    delete record->block;
    record->block = nullptr;
  } else {
    previous = sys::GetCursor();
  }
  // Must follow Restore: otherwise former could be lWndProc itself, and forwarding a message would
  // never end.
  auto* block = new (std::nothrow) WindowBlock{cursor, DeskGetWindowProc(window)};
  if (!record) {
    // A new record is made only if the block exists, so a null record covers both allocation
    // failures; deleting a null block does nothing.
    record = block ? new (std::nothrow) WindowRecord{block, window, Records(inst)} : nullptr;
    if (!record) {
      delete block;
      return 0;
    }
    SetRecords(inst, record);
  }
  record->block = block;
  if (!block || !DeskSetProp(window, kInfoProperty, reinterpret_cast<uintptr_t>(block))) {
    // A record without its block would point at nothing: it goes too.
    delete block;
    Unlink(inst, record);
    delete record;
    return 0;
  }
  // Comes after DeskSetProp, because lWndProc looks for its block there and uses the default
  // procedure when it finds none.
  DeskSetWindowProc(window, lWndProc);
  return previous;
}

tv_addr_t InUse(TvInstanceRecord* inst, DeskWnd window) {
  if (window)
    if (WindowRecord* r = FindRecord(inst, window); r && r->block) return r->block->cursor;
  return sys::GetCursor();
}

// Releases one load of the cursor. Windows showing it are restored before it is destroyed, so no
// window procedure is left holding a dead handle.
bool Unload(TvInstanceRecord* inst, tv_addr_t cursor) {
  if (!cursor || !IsLoaded(inst, cursor)) return false;
  for (WindowRecord* r = Records(inst); r;) {
    // Read before r can be deleted.
    WindowRecord* next = r->next;
    if (r->block && r->block->cursor == cursor) {
      Restore(*r);
      Unlink(inst, r);
      delete r->block;
      delete r;
    }
    r = next;
  }
  LoadedCursor* before = nullptr;
  for (LoadedCursor* e = Loaded(inst); e; before = e, e = e->next) {
    if (e->cursor == cursor) {
      if (before)
        before->next = e->next;
      else
        SetLoaded(inst, e->next);
      delete e;
      // Stops at the first match: a handle recorded twice needs two calls before its last entry
      // goes.
      break;
    }
  }
  sys::DestroyCursor(cursor);
  return true;
}

// Windows come first, because their blocks name cursors that the second loop destroys. Each pass
// replaces the head, so the lists end empty and the call can be repeated.
void ReleaseAll(TvInstanceRecord* inst) {
  while (WindowRecord* r = Records(inst)) {
    Restore(*r);
    SetRecords(inst, r->next);
    delete r->block;
    delete r;
  }
  while (LoadedCursor* e = Loaded(inst)) {
    SetLoaded(inst, e->next);
    sys::DestroyCursor(e->cursor);
    delete e;
  }
}

int32_t Position(int mode, bool move, int32_t moveX, int32_t moveY) {
  DeskPoint origin;
  if (mode != 0) {
    if (mode != 1 && mode != 2) return -1;
    DeskWnd active = DeskGetActiveWindow();
    DeskRect window;
    if (!active || !DeskGetWindowRect(active, &window)) return -1;
    origin = {window.left, window.top};
    if (mode == 2) {
      // The client area's corner: the window's, less the frame that a window
      // of this style and menu puts around a client rectangle at 0, 0.
      DeskRect frame;
      DeskGetClientRect(active, &frame);
      sys::AdjustWindowRect(&frame, DeskGetStyle(active), sys::GetWindowMenu(active) != 0);
      // The frame's left and top are zero or negative for an ordinary frame, so subtracting moves
      // the origin inwards: window top 50 and frame top -30 give 80.
      origin.x -= frame.left;
      origin.y -= frame.top;
    }
  }
  DeskPoint pos;
  if (!sys::GetCursorPos(&pos)) return -1;
  const auto x = static_cast<uint32_t>(pos.x - origin.x);
  const auto y = static_cast<uint32_t>(pos.y - origin.y);
  // With y = 3 and x = 7 the result is 3 * 65536 + 7 = 196615. The unsigned types make the shifts
  // and any wrap-around well defined for negative offsets.
  const uint32_t packed = ((y << 16) | (y >> 16)) + x;
  // Moves only after the old position has been packed, and uses the same origin for the target.
  if (move) sys::SetCursorPos(moveX + origin.x, moveY + origin.y);
  return static_cast<int32_t>(packed);
}

}  // namespace tvstd::cursors
