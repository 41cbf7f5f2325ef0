// The clipboard: text in and out, and the clipboard image drawn into a device
// context.
//
// On Windows these are the user32 clipboard calls. Elsewhere the clipboard is
// an in-process store of our own holding the text (1), bitmap (2),
// device-independent bitmap (8) and palette (9) formats; the machine's own
// clipboard is never read or written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "system/desktop.h"

namespace tvstd::clip {

constexpr uint32_t kCfText = 1;
constexpr uint32_t kCfBitmap = 2;
constexpr uint32_t kCfDib = 8;
constexpr uint32_t kCfPalette = 9;

// Empties the clipboard and hands it `size` bytes of text (a terminator is
// added after them). False when the clipboard cannot be opened or refuses.
bool PutText(const char* data, size_t size);
// The clipboard text up to its first NUL; false (and empty) when there is none.
bool GetText(std::string* text);

// Empties the clipboard and hands it one memory format (text or
// device-independent bitmap) as raw bytes, the way another program would.
bool PutData(uint32_t format, const void* data, size_t size);
// Empties the clipboard and hands it a bitmap handle (format 2), which the
// clipboard then owns. False when the handle cannot be given.
bool PutBitmap(tv_addr_t bitmap);
bool Empty();

// Draws the clipboard image (a device-independent bitmap first, else a
// bitmap) into dc at 0, 0 and invalidates the owner window. False when the
// clipboard holds no image or cannot be opened.
bool DrawImage(tv_addr_t dc, DeskWnd owner);

}  // namespace tvstd::clip
