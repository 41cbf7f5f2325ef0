// Packed bitmaps of the clipboard; see clipboard_dib.h.
#include "system/clipboard_dib.h"

#include <cstring>

#include "frame/bytes.h"

namespace tvstd::clip {

namespace {

// Parses a packed bitmap in steps that share one DibLayout. ReadDibLayout checks the header and
// colour table against the block and records where the bits start; DecodeDib then turns the bits
// into RGB values. DecodeDib calls DibBitsFit before it touches a row, so the layout it gets must
// have been read from the same block.
constexpr uint32_t kCoreHeader = 12;
constexpr uint32_t kInfoHeader = 40;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
// Larger images than this are refused rather than decoded.
constexpr int64_t kMaxPixels = int64_t{1} << 26;

}  // namespace

// Fills a local layout and moves it out at the end, so a failed read leaves *out as it was.
bool ReadDibLayout(const uint8_t* dib, size_t size, DibLayout* out) {
  if (!dib || !out || size < 4) return false;
  DibLayout l;
  l.headerSize = LoadLe32(dib);
  if (l.headerSize != kCoreHeader && l.headerSize < kInfoHeader) return false;
  // From here every fixed header field can be read, the furthest being the four bytes at offset
  // 32.
  if (size < l.headerSize) return false;
  size_t entrySize = 4;
  if (l.headerSize == kCoreHeader) {
    l.width = LoadLe16(dib + 4);
    l.height = static_cast<int16_t>(LoadLe16(dib + 6));
    l.bitsPerPixel = LoadLe16(dib + 10);
    entrySize = 3;
  } else {
    l.width = static_cast<int32_t>(LoadLe32(dib + 4));
    l.height = static_cast<int32_t>(LoadLe32(dib + 8));
    l.bitsPerPixel = LoadLe16(dib + 14);
    l.compression = LoadLe32(dib + 16);
    l.sizeImage = LoadLe32(dib + 20);
    l.colourCount = LoadLe32(dib + 32);
  }
  if (l.colourCount == 0) {
    switch (l.bitsPerPixel) {
      case 1: l.colourCount = 2; break;
      case 4: l.colourCount = 16; break;
      case 8: l.colourCount = 256; break;
      default: l.colourCount = 0; break;
    }
  }
  if (l.colourCount > 65536) return false;
  size_t table = l.headerSize;
  // An information header with bit-field compression carries three masks
  // before its colour table.
  if (l.headerSize == kInfoHeader && l.compression == kBiBitfields) table += 12;
  // Dividing the remaining bytes avoids an overflowing product, and the first test keeps the
  // subtraction from wrapping.
  if (size < table || (size - table) / entrySize < l.colourCount) return false;
  l.palette.resize(l.colourCount);
  for (uint32_t i = 0; i < l.colourCount; ++i) {
    const uint8_t* e = dib + table + i * entrySize;
    l.palette[i] = {e[2], e[1], e[0], 0};
  }
  // An 8-bit image with a 40-byte header and no stated count gets 256 entries of 4 bytes, so its
  // bits start at 1064.
  l.bitsOffset = table + l.colourCount * entrySize;
  *out = std::move(l);
  return true;
}

bool DibBitsFit(size_t size, const DibLayout& l) {
  if (l.bitsOffset > size || l.width <= 0 || l.height == 0) return false;
  const size_t available = size - l.bitsOffset;
  // Compressed rows have no fixed length, so the stated size is all there is to check; a size of 0
  // fails.
  if (l.compression != kBiRgb && l.compression != kBiBitfields)
    return l.sizeImage != 0 && l.sizeImage <= available;
  // Widened before negating, because the lowest int32_t has no positive counterpart.
  const int64_t height = l.height < 0 ? -int64_t{l.height} : l.height;
  const int64_t width = l.width;
  if (width * height > kMaxPixels || l.bitsPerPixel == 0 || l.bitsPerPixel > 32) return false;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which take 16 bytes.
  const uint64_t stride = static_cast<uint64_t>((width * l.bitsPerPixel + 31) / 32 * 4);
  return stride * static_cast<uint64_t>(height) <= available;
}

bool DecodeDib(const uint8_t* dib, size_t size, const DibLayout& l, std::vector<uint32_t>* pixels) {
  if (!dib || !pixels || l.compression != kBiRgb || l.width <= 0 || l.height == 0) return false;
  const int64_t width = l.width;
  const int64_t height = l.height < 0 ? -int64_t{l.height} : l.height;
  if (width * height > kMaxPixels) return false;
  const int bpp = l.bitsPerPixel;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  if (!DibBitsFit(size, l)) return false;
  const size_t stride = static_cast<size_t>((width * bpp + 31) / 32 * 4);
  auto colour = [&](uint32_t index) -> uint32_t {
    // A pixel may index past a short colour table; it becomes black.
    if (index >= l.palette.size()) return 0;
    const PaletteEntry& e = l.palette[index];
    return e.red | static_cast<uint32_t>(e.green) << 8 | static_cast<uint32_t>(e.blue) << 16;
  };
  // Resized only after all checks, so a refused bitmap leaves the caller's vector unchanged.
  pixels->assign(static_cast<size_t>(width * height), 0);
  for (int64_t y = 0; y < height; ++y) {
    // Positive heights store the bottom row first.
    const int64_t fileRow = l.height > 0 ? height - 1 - y : y;
    const uint8_t* row = dib + l.bitsOffset + static_cast<size_t>(fileRow) * stride;
    uint32_t* dst = pixels->data() + static_cast<size_t>(y * width);
    for (int64_t x = 0; x < width; ++x) {
      uint32_t v = 0;
      switch (bpp) {
        // The leftmost pixel is the highest bit.
        case 1: v = colour((row[x / 8] >> (7 - x % 8)) & 1); break;
        case 4: v = colour((row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F); break;
        case 8: v = colour(row[x]); break;
        case 16: {
          uint16_t p = LoadLe16(row + x * 2);
          // Repeating the top bits spreads 5 bits over the full range: 31 becomes 255 and 16
          // becomes 132.
          auto scale = [](uint32_t c) { return (c << 3) | (c >> 2); };
          v = scale((p >> 10) & 31) | scale((p >> 5) & 31) << 8 | scale(p & 31) << 16;
          break;
        }
        case 24:
        case 32: {
          // Both depths store blue, green, red; the fourth byte of a 32-bit pixel is ignored.
          const uint8_t* p = row + x * (bpp / 8);
          v = p[2] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[0]) << 16;
          break;
        }
        default: break;
      }
      dst[x] = v;
    }
  }
  return true;
}

}  // namespace tvstd::clip
