// Reading a packed device-independent bitmap as the clipboard carries it: the
// header (40-byte information header or 12-byte core header), its colour table
// and where the pixel bits start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvstd::clip {

struct PaletteEntry {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t flags = 0;
  bool operator==(const PaletteEntry&) const = default;
};

struct DibLayout {
  uint32_t headerSize = 0;  // 40 (or larger information headers) or 12
  int32_t width = 0;
  int32_t height = 0;  // negative: rows top-down
  uint16_t bitsPerPixel = 0;
  uint32_t compression = 0;
  uint32_t sizeImage = 0;  // bytes of the bits as the header gives them (0: not given)
  // Colours of the palette built from the table: the used-colour count of an
  // information header when non-zero, else 2, 16 or 256 for 1, 4 or 8 bits,
  // else 0 (no palette).
  uint32_t colourCount = 0;
  std::vector<PaletteEntry> palette;
  size_t bitsOffset = 0;  // header plus colour table
};

// False when the block is too short for its header and colour table, or the
// header is neither kind.
bool ReadDibLayout(const uint8_t* dib, size_t size, DibLayout* out);

// Whether the block holds all the bits its header describes (rows of
// uncompressed bits, or the stated image size of compressed ones), so that
// nothing reads past it.
bool DibBitsFit(size_t size, const DibLayout& layout);

// Turns the bits of an uncompressed 1, 4, 8, 24 or 32-bit DIB into RGB values
// (red in the low byte), top row first. False for other forms or short bits.
bool DecodeDib(const uint8_t* dib, size_t size, const DibLayout& layout,
               std::vector<uint32_t>* pixels);

}  // namespace tvstd::clip
