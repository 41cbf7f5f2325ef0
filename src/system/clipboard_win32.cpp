/*
 * Puts text, raw blocks and bitmaps on the Windows clipboard and draws its image into a device
 * context. Writers build a movable memory block with CopyToBlock and pass it to Hand, which opens,
 * empties, fills and closes the clipboard. Ownership follows the result: after success the block
 * belongs to the system, after failure the caller still has it. Handles read from the clipboard
 * stay the clipboard's, so they are copied or used before it is closed. DrawImage prefers the
 * device-independent bitmap, which it checks through ReadDibLayout and DibBitsFit before GDI reads
 * it.
 */
#include <windows.h>

#include <cstring>

#include "system/clipboard.h"
#include "system/clipboard_dib.h"

namespace tvstd::clip {

namespace {

HWND H(DeskWnd w) { return reinterpret_cast<HWND>(w); }

// Another program may hold the clipboard for a moment; a few short retries
// spare the caller a spurious failure.
bool Open(HWND owner) {
  // Five attempts, with 10 ms after each failure, so giving up takes about 50 ms.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(10);
  }
  return false;
}

// The clipboard requires movable memory. Zero initialisation leaves the extra bytes at zero. The
// caller owns the returned block; null means that allocating or locking failed.
HGLOBAL CopyToBlock(const void* data, size_t size, size_t extra) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size + extra);
  if (!block) return nullptr;
  void* p = GlobalLock(block);
  if (!p) {
    GlobalFree(block);
    return nullptr;
  }
  if (size) std::memcpy(p, data, size);
  GlobalUnlock(block);
  return block;
}

// False leaves data with the caller. The old contents may already be gone by then, because
// emptying comes before setting.
bool Hand(UINT format, HANDLE data) {
  if (!Open(nullptr)) return false;
  EmptyClipboard();
  bool ok = SetClipboardData(format, data) != nullptr;
  CloseClipboard();
  return ok;
}

// Null when the image has no colour table. Otherwise the caller must delete the palette.
HPALETTE PaletteOf(const DibLayout& layout) {
  if (layout.palette.empty()) return nullptr;
  // LOGPALETTE already contains one entry, so the block has room for one more than needed.
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + layout.palette.size() * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(layout.palette.size());
  for (size_t i = 0; i < layout.palette.size(); ++i) {
    const PaletteEntry& e = layout.palette[i];
    lp->palPalEntry[i] = {e.red, e.green, e.blue, 0};
  }
  return CreatePalette(lp);
}

bool Copy(HDC dc, HBITMAP bitmap, int width, int height, HDC compatible) {
  HDC memory = CreateCompatibleDC(compatible);
  if (!memory) return false;
  HGDIOBJ old = SelectObject(memory, bitmap);
  bool ok = BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY) != 0;
  // A bitmap must be selected out of the context before it can be deleted, so the old one goes
  // back first.
  SelectObject(memory, old);
  DeleteDC(memory);
  return ok;
}

bool DrawDib(HDC dc, HWND owner, HGLOBAL copy) {
  const size_t size = GlobalSize(copy);
  auto* dib = static_cast<const uint8_t*>(GlobalLock(copy));
  if (!dib) return false;
  DibLayout layout;
  bool ok = false;
  // CreateDIBitmap reads as many bytes as the header implies, so the block must be proved large
  // enough before the call.
  if (ReadDibLayout(dib, size, &layout) && DibBitsFit(size, layout)) {
    HPALETTE palette = PaletteOf(layout);
    HDC screen = GetDC(nullptr);
    HPALETTE oldPalette = nullptr;
    if (palette) {
      // Selected before the bitmap is created, so that on a palette display the colours are
      // matched against the image's own table.
      oldPalette = SelectPalette(screen, palette, FALSE);
      RealizePalette(screen);
    }
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib);
    HBITMAP bitmap = CreateDIBitmap(screen, reinterpret_cast<const BITMAPINFOHEADER*>(dib),
                                    CBM_INIT, dib + layout.bitsOffset, info, DIB_RGB_COLORS);
    // The palette must leave the screen context before it is deleted below.
    if (palette) SelectPalette(screen, oldPalette, FALSE);
    if (bitmap) {
      const int height = layout.height < 0 ? -layout.height : layout.height;
      ok = Copy(dc, bitmap, layout.width, height, screen);
      if (owner) InvalidateRect(owner, nullptr, TRUE);
      DeleteObject(bitmap);
    }
    ReleaseDC(nullptr, screen);
    if (palette) DeleteObject(palette);
  }
  GlobalUnlock(copy);
  return ok;
}

}  // namespace

bool PutText(const char* data, size_t size) {
  if (!data && size) return false;
  HGLOBAL block = CopyToBlock(data, size, 1);  // the zeroed extra byte ends the text
  if (!block) return false;
  if (Hand(CF_TEXT, block)) return true;
  // The system did not take the block, so it must be freed here; after a success freeing it would
  // destroy the clipboard's data.
  GlobalFree(block);
  return false;
}

bool GetText(std::string* text) {
  text->clear();
  if (!IsClipboardFormatAvailable(CF_TEXT) || !Open(nullptr)) return false;
  bool ok = false;
  // The handle belongs to the clipboard: it is not freed, and the text is copied before closing.
  // The block size bounds the search for the NUL.
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(data))) {
      *text = std::string(p, strnlen(p, GlobalSize(data)));
      GlobalUnlock(data);
      ok = true;
    }
  }
  CloseClipboard();
  return ok;
}

bool PutData(uint32_t format, const void* data, size_t size) {
  // A bitmap travels as a GDI handle, not as bytes; PutBitmap handles that format.
  if (format == kCfBitmap || (!data && size)) return false;
  HGLOBAL block = CopyToBlock(data, size, 0);
  if (!block) return false;
  if (Hand(format, block)) return true;
  GlobalFree(block);
  return false;
}

// After true the system owns the bitmap and the caller must not delete it; after false it is still
// the caller's.
bool PutBitmap(tv_addr_t bitmap) {
  return bitmap && Hand(CF_BITMAP, reinterpret_cast<HANDLE>(bitmap));
}

bool Empty() {
  if (!Open(nullptr)) return false;
  bool ok = EmptyClipboard() != 0;
  CloseClipboard();
  return ok;
}

bool DrawImage(tv_addr_t dcHandle, DeskWnd ownerHandle) {
  HDC dc = reinterpret_cast<HDC>(dcHandle);
  HWND owner = H(ownerHandle);
  // Without an owner, the window behind the context is repainted; a memory context has none, and
  // then nothing is invalidated.
  if (!owner) owner = WindowFromDC(dc);
  if (!Open(owner)) return false;
  if (IsClipboardFormatAvailable(CF_DIB)) {
    HANDLE data = GetClipboardData(CF_DIB);
    HGLOBAL copy = nullptr;
    if (data) {
      if (const void* p = GlobalLock(data)) {
        // Drawing works on a private copy, so the clipboard can be closed first and other programs
        // need not wait for it.
        copy = CopyToBlock(p, GlobalSize(data), 0);
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
    if (!copy) return false;
    bool ok = DrawDib(dc, owner, copy);
    GlobalFree(copy);
    return ok;
  }
  if (IsClipboardFormatAvailable(CF_BITMAP)) {
    HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    HPALETTE palette = nullptr;
    if (IsClipboardFormatAvailable(CF_PALETTE))
      palette = static_cast<HPALETTE>(GetClipboardData(CF_PALETTE));
    // A stock object, which needs no deletion; a palette from the clipboard is not deleted either.
    if (!palette) palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    BITMAP info = {};
    bool ok = false;
    // The clipboard stays open while its bitmap is copied, so that nobody
    // empties it (and deletes the bitmap) in the middle.
    if (bitmap && GetObjectA(bitmap, sizeof info, &info)) {
      HDC windowDc = GetDC(owner);
      HDC memory = CreateCompatibleDC(windowDc);
      if (memory) {
        HPALETTE oldPalette = SelectPalette(memory, palette, FALSE);
        RealizePalette(memory);
        HGDIOBJ old = SelectObject(memory, bitmap);
        ok = BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY) != 0;
        // Bitmap and palette are put back before the context goes, leaving the clipboard's own
        // objects free of it.
        SelectObject(memory, old);
        SelectPalette(memory, oldPalette, FALSE);
        DeleteDC(memory);
      }
      if (windowDc) ReleaseDC(owner, windowDc);
    }
    CloseClipboard();
    if (owner) InvalidateRect(owner, nullptr, TRUE);
    return ok;
  }
  // Neither image format is present, but the clipboard was opened and must still be closed.
  CloseClipboard();
  return false;
}

}  // namespace tvstd::clip
