/*
 * Tracks, for each instance, the cursors it loaded and the windows it subclassed, as two singly
 * linked lists whose heads are kept as addresses in the instance record. A cursor enters the first
 * list through Record, and only a listed cursor can be given to a window or unloaded. Giving it to
 * a window hangs a block on that window as a property, where the window procedure finds the cursor
 * to show and the procedure to forward to. Teardown runs the other way: windows are restored
 * first, then cursors are destroyed. The lists take no lock, so calls for one instance must not
 * overlap.
 */
#include "system/cursor_lists.h"

#include <cstring>
#include <new>

#include "fileio/fileio.h"
#include "frame/exports.h"
#include "system/cursor.h"
#include "system/services.h"

namespace tvstd::cursor {

namespace {

// One node per successful load. A handle loaded twice has two nodes, as happens with numbers 0 and
// 3, which are both the arrow.
struct LoadedCursor {
  tv_addr_t cursor = 0;
  LoadedCursor* next = nullptr;
};

// Owns its block. The block may be null after a failed replacement in SetForWindow, so code that
// walks the list tests it before use.
struct WindowRecord {
  WindowInfo* block = nullptr;
  DeskWnd window = 0;
  WindowRecord* next = nullptr;
};

LoadedCursor* CursorHead(TvInstanceRecord* inst) {
  return reinterpret_cast<LoadedCursor*>(inst->cursorList);
}
WindowRecord* RecordHead(TvInstanceRecord* inst) {
  return reinterpret_cast<WindowRecord*>(inst->cursorBlocks);
}
void SetCursorHead(TvInstanceRecord* inst, LoadedCursor* c) {
  inst->cursorList = reinterpret_cast<tv_addr_t>(c);
}
void SetRecordHead(TvInstanceRecord* inst, WindowRecord* r) {
  inst->cursorBlocks = reinterpret_cast<tv_addr_t>(r);
}

// Takes r out of the window list; prev is the record before it (null: first).
void Unlink(TvInstanceRecord* inst, WindowRecord* prev, WindowRecord* r) {
  if (prev)
    prev->next = r->next;
  else
    SetRecordHead(inst, r->next);
}

// Cursor 0 is never found, because Record refuses to list it.
bool IsLoaded(TvInstanceRecord* inst, tv_addr_t cursor) {
  for (LoadedCursor* c = CursorHead(inst); c; c = c->next)
    if (c->cursor == cursor) return true;
  return false;
}

// Takes over the cursor handed in: it is either listed or, when the node can't be allocated,
// destroyed, so a failure leaks nothing. A 0 from a failed load passes straight through. New
// entries go to the front of the list.
tv_addr_t Record(TvInstanceRecord* inst, tv_addr_t cursor) {
  if (!cursor) return 0;
  auto* entry = new (std::nothrow) LoadedCursor{cursor, CursorHead(inst)};
  if (!entry) {
    Destroy(cursor);
    return 0;
  }
  SetCursorHead(inst, entry);
  return cursor;
}

// Gives the window its former procedure back and takes the property off,
// unless the window is gone and its handle may belong to another one.
void Restore(const WindowRecord& r) {
  if (!r.block || r.block->gone) return;
  DeskSetWindowProc(r.window, r.block->former);
  DeskRemoveProp(r.window, kInfoProperty);
}

constexpr uint32_t kCursorFileSize = 326;
constexpr int kMaskRows = 32;
constexpr int kRowBytes = 4;

// Reads a little-endian value: bytes 0x34, 0x12 give 0x1234.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The file stores its rows bottom-up; the shape wants them top-down.
void Flip(const uint8_t* from, uint8_t* to) {
  for (int row = 0; row < kMaskRows; ++row)
    std::memcpy(to + row * kRowBytes, from + (kMaskRows - 1 - row) * kRowBytes, kRowBytes);
}

}  // namespace

bool ReadCursorFile(const char* path, Shape* shape) {
  FileHandle h;
  if (!path || !FileOpen(path, kFileRead | kFileShareRead, &h)) return false;
  uint8_t bytes[kCursorFileSize];
  uint32_t size = 0;
  // The order matters: the size must equal the buffer's before anything is read, so FileRead can't
  // write past bytes. The handle is closed on success and failure alike, before the result is
  // examined.
  bool ok = FileGetSize(h, &size) && size == kCursorFileSize && FileRead(h, bytes, size);
  FileClose(h);
  if (!ok) return false;
  // Keeps the hot spot inside the 32 x 32 image: 31 stays 31, while 32 becomes 16, the middle.
  auto spot = [](uint16_t v) { return v > 31 ? 16 : static_cast<int>(v); };
  shape->hotX = spot(U16(bytes + 10));
  shape->hotY = spot(U16(bytes + 12));
  Flip(bytes + 70, shape->xorMask);
  // The second mask starts at 198 and its 128 bytes end at 326, exactly the size checked above.
  Flip(bytes + 70 + 128, shape->andMask);
  return true;
}

tv_addr_t LoadNumber(TvInstanceRecord* inst, int number) {
  return Record(inst, LoadStandard(number));
}

tv_addr_t LoadFile(TvInstanceRecord* inst, const char* path, tv_addr_t module) {
  Shape shape;
  if (!ReadCursorFile(path, &shape)) return 0;
  return Record(inst, Create(module, shape));
}

// Removes one load of the cursor, but takes it away from every window of this instance that uses
// it. The windows go first, so that none is left with a procedure that would show a destroyed
// cursor.
bool Unload(TvInstanceRecord* inst, tv_addr_t cursor) {
  if (!cursor || !IsLoaded(inst, cursor)) return false;
  WindowRecord* prev = nullptr;
  for (WindowRecord* r = RecordHead(inst); r;) {
    // Saved now because r may be deleted below. For the same reason prev moves on only when r
    // stays in the list.
    WindowRecord* next = r->next;
    if (r->block && r->block->cursor == cursor) {
      Restore(*r);
      Unlink(inst, prev, r);
      delete r->block;
      delete r;
    } else {
      prev = r;
    }
    r = next;
  }
  LoadedCursor* before = nullptr;
  for (LoadedCursor* c = CursorHead(inst); c; before = c, c = c->next) {
    if (c->cursor == cursor) {
      if (before)
        before->next = c->next;
      else
        SetCursorHead(inst, c->next);
      delete c;
      // Only the newest matching entry goes; a handle recorded twice still counts as loaded after
      // one call.
      break;
    }
  }
  Destroy(cursor);
  return true;
}

int32_t SetCurrentCursor(tv_addr_t cursor) {
  SetCurrent(cursor);
  return 1;
}

// Replaces any cursor the window already had from this instance, keeping one record per window.
// The earlier subclassing is undone before the new one is built.
int32_t SetForWindow(TvInstanceRecord* inst, tv_addr_t cursor, DeskWnd window) {
  if (!IsLoaded(inst, cursor) || !DeskIsWindow(window)) return 0;
  WindowRecord* record = nullptr;
  for (WindowRecord* r = RecordHead(inst); r; r = r->next)
    if (r->window == window) record = r;
  tv_addr_t previous = Current();
  if (record && record->block) {
    if (!record->block->gone) previous = record->block->cursor;
    Restore(*record);
    delete record->block;
    record->block = nullptr;
  }
  // The procedure is read after Restore. Read earlier, it could be the cursor procedure itself,
  // which would then forward messages to itself without end.
  auto* block = new (std::nothrow) WindowInfo{cursor, DeskGetWindowProc(window), false};
  // An existing record stays listed with a null block, which the other functions skip.
  if (!block) return 0;
  if (!record) {
    record = new (std::nothrow) WindowRecord{nullptr, window, RecordHead(inst)};
    if (!record) {
      delete block;
      return 0;
    }
    SetRecordHead(inst, record);
  }
  record->block = block;
  if (!DeskSetProp(window, kInfoProperty, reinterpret_cast<uintptr_t>(block))) {
    // The record would otherwise keep a freed block: it goes too.
    WindowRecord* prev = nullptr;
    // Finds the record's predecessor for Unlink. A record just added is the head, so prev stays
    // null.
    for (WindowRecord* r = RecordHead(inst); r && r != record; r = r->next) prev = r;
    Unlink(inst, prev, record);
    delete block;
    delete record;
    return 0;
  }
  // Installed last, once the property is in place: without a block the procedure falls back to the
  // default one and would bypass the window's former procedure.
  DeskSetWindowProc(window, &lWndProc);
  return static_cast<int32_t>(previous);
}

tv_addr_t InUse(TvInstanceRecord* inst, DeskWnd window) {
  if (window) {
    for (WindowRecord* r = RecordHead(inst); r; r = r->next)
      if (r->window == window && r->block && !r->block->gone) return r->block->cursor;
  }
  return Current();
}

int32_t Position(int mode, bool move, int32_t x, int32_t y) {
  if (mode < 0 || mode > 2) return -1;
  DeskPoint origin;
  if (mode != 0) {
    DeskWnd active = DeskGetActiveWindow();
    DeskRect rect;
    if (!active || !DeskGetWindowRect(active, &rect)) return -1;
    origin = {rect.left, rect.top};
    if (mode == 2) {
      DeskRect client;
      DeskGetClientRect(active, &client);
      // The client rectangle is placed at 0, 0, so that after the adjustment left and top hold
      // just the frame's offsets. A left of -8 moves an origin of 100 to 108.
      DeskRect frame{0, 0, client.Width(), client.Height()};
      AdjustWindowRect(&frame, DeskGetStyle(active), sys::GetWindowMenu(active) != 0);
      origin.x -= frame.left;
      origin.y -= frame.top;
    }
  }
  DeskPoint pos;
  if (!GetPos(&pos)) return -1;
  const uint32_t ry = static_cast<uint32_t>(pos.y - origin.y);
  const uint32_t rx = static_cast<uint32_t>(pos.x - origin.x);
  // For y = 100 and x = 200 this gives 100 * 65536 + 200 = 6553800. Unsigned arithmetic lets
  // negative offsets wrap: y = -2 and x = 5 give 0xFFFF0004.
  const uint32_t packed = ((ry << 16) | (ry >> 16)) + rx;
  // The position was read before this move, so the result is where the pointer was.
  if (move) SetPos(x + origin.x, y + origin.y);
  return static_cast<int32_t>(packed);
}

int SubclassedCount(const TvInstanceRecord* inst) {
  int n = 0;
  for (auto* r = reinterpret_cast<const WindowRecord*>(inst->cursorBlocks); r; r = r->next) ++n;
  return n;
}

// Each pass unlinks the head before freeing it, so both loops end with empty lists and a second
// call finds nothing to do.
void ReleaseAll(TvInstanceRecord* inst) {
  while (WindowRecord* r = RecordHead(inst)) {
    SetRecordHead(inst, r->next);
    Restore(*r);
    delete r->block;
    delete r;
  }
  while (LoadedCursor* c = CursorHead(inst)) {
    SetCursorHead(inst, c->next);
    Destroy(c->cursor);
    delete c;
  }
}

TvLResult WindowProc(DeskWnd window, uint32_t message, TvWParam w, TvLParam l) {
  auto* block = reinterpret_cast<WindowInfo*>(DeskGetProp(window, kInfoProperty));
  if (!block) return DeskDefWindowProc(window, message, w, l);
  // Copied first, so the forwarding calls below don't read the block again.
  DeskWndProc former = block->former;
  if (message == kWmDestroy) {
    DeskSetWindowProc(window, former);
    DeskRemoveProp(window, kInfoProperty);
    block->gone = true;
    return DeskCallWindowProc(former, window, message, w, l);
  }
  if (message == kWmSetCursor) {
    SetCurrent(block->cursor);
    return 0;
  }
  return DeskCallWindowProc(former, window, message, w, l);
}

}  // namespace tvstd::cursor
