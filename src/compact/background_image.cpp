/*
 * Draws a blue gradient with a shadowed caption in memory and encodes it as a PNG, without a
 * graphics or compression library. Rendering fills the bands, wraps the caption to the image width
 * and stamps it from a built-in bitmap font, with every pixel going through one clipped write. The
 * encoder then packs the rows into uncompressed deflate blocks inside PNG chunks. Saving chains
 * the two and writes the bytes to a file. The one piece of shared state is the checksum table,
 * built on first use.
 */
#include "compact/background_image.h"

#include <algorithm>
#include <string>

#include "compact/ui.h"
#include "fileio/fileio.h"

namespace tvstd::compact {
namespace {

// A 5 x 9 cell font (two rows of descender) covering the caption's letters,
// drawn three times larger, in bold italic.
struct Glyph {
  char c;
  // Top row first, five characters each, where '1' is ink.
  const char* rows[9];
};
// The space has to stay first, because Find falls back to this entry. The accented letter is keyed
// by its single byte E9, so the caption must use the same one-byte encoding.
const Glyph kFont[] = {
    {' ', {"00000", "00000", "00000", "00000", "00000", "00000", "00000", "00000", "00000"}},
    {'(', {"00010", "00100", "01000", "01000", "01000", "00100", "00010", "00000", "00000"}},
    {')', {"01000", "00100", "00010", "00010", "00010", "00100", "01000", "00000", "00000"}},
    {'I', {"01110", "00100", "00100", "00100", "00100", "00100", "01110", "00000", "00000"}},
    {'S', {"01111", "10000", "10000", "01110", "00001", "00001", "11110", "00000", "00000"}},
    {'T', {"11111", "00100", "00100", "00100", "00100", "00100", "00100", "00000", "00000"}},
    {'V', {"10001", "10001", "10001", "10001", "10001", "01010", "00100", "00000", "00000"}},
    {'a', {"00000", "00000", "01110", "00001", "01111", "10001", "01111", "00000", "00000"}},
    {'b', {"10000", "10000", "10110", "11001", "10001", "10001", "11110", "00000", "00000"}},
    {'d', {"00001", "00001", "01101", "10011", "10001", "10001", "01111", "00000", "00000"}},
    {'e', {"00000", "00000", "01110", "10001", "11111", "10000", "01110", "00000", "00000"}},
    {'f', {"00110", "01001", "01000", "11100", "01000", "01000", "01000", "00000", "00000"}},
    {'g', {"00000", "00000", "01111", "10001", "10001", "01111", "00001", "00001", "01110"}},
    {'i', {"00100", "00000", "01100", "00100", "00100", "00100", "01110", "00000", "00000"}},
    {'l', {"01100", "00100", "00100", "00100", "00100", "00100", "01110", "00000", "00000"}},
    {'m', {"00000", "00000", "11010", "10101", "10101", "10001", "10001", "00000", "00000"}},
    {'n', {"00000", "00000", "10110", "11001", "10001", "10001", "10001", "00000", "00000"}},
    {'o', {"00000", "00000", "01110", "10001", "10001", "10001", "01110", "00000", "00000"}},
    {'r', {"00000", "00000", "10110", "11001", "10000", "10000", "10000", "00000", "00000"}},
    {'s', {"00000", "00000", "01110", "10000", "01110", "00001", "11110", "00000", "00000"}},
    {'t', {"01000", "01000", "11100", "01000", "01000", "01001", "00110", "00000", "00000"}},
    {'u', {"00000", "00000", "10001", "10001", "10001", "10011", "01101", "00000", "00000"}},
    {'v', {"00000", "00000", "10001", "10001", "10001", "01010", "00100", "00000", "00000"}},
    {'x', {"00000", "00000", "10001", "01010", "00100", "01010", "10001", "00000", "00000"}},
    {'y', {"00000", "00000", "10001", "10001", "10001", "01111", "00001", "00001", "01110"}},
    {'\xE9', {"00010", "00100", "01110", "10001", "11111", "10000", "01110", "00000", "00000"}},
};
constexpr int kScale = 3;
// Five columns and one blank, three pixels each: 18 pixels per character.
constexpr int kCellWidth = 6 * kScale;
constexpr int kLineHeight = 32;  // the caption font's height
constexpr int kShadowOffset = 3;

const Glyph* Find(char c) {
  for (const Glyph& g : kFont)
    if (g.c == c) return &g;
  // A character without a glyph is drawn as a space, so callers need no null test.
  return &kFont[0];
}

void Fill(RgbImage& im, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
  // Drops pixels outside the image. Long words, the shadow and the slant can all reach past the
  // edges, and DrawText does no clipping of its own.
  if (x < 0 || y < 0 || x >= im.width || y >= im.height) return;
  uint8_t* p = im.rgb.data() + (static_cast<size_t>(y) * im.width + x) * 3;
  p[0] = r, p[1] = g, p[2] = b;
}

// The value v goes to all three channels, so text is a shade of grey: 0 for the shadow, 255 for
// the letters.
void DrawText(RgbImage& im, const std::string& line, int x0, int y0, uint8_t v) {
  for (size_t k = 0; k < line.size(); ++k) {
    const Glyph* g = Find(line[k]);
    int cx = x0 + static_cast<int>(k) * kCellWidth;
    for (int row = 0; row < 9; ++row) {
      // Row 6 is the baseline and does not move. Row 0 shifts 6 pixels right, and the descender
      // rows 7 and 8 shift 1 and 2 pixels left.
      int slant = (6 - row) * kScale / 3;  // italic: upper rows lean right
      for (int col = 0; col < 5; ++col) {
        if (g->rows[row][col] != '1') continue;
        for (int dy = 0; dy < kScale; ++dy)
          for (int dx = 0; dx < kScale + 1; ++dx)  // one more column: bold
            Fill(im, cx + col * kScale + dx + slant, y0 + row * kScale + dy, v, v, v);
      }
    }
  }
}

// Lines of the caption: its own breaks, then word wrap at the width.
std::vector<std::string> Wrap(const std::string& text, int width) {
  std::vector<std::string> lines;
  // At least one character per line, however narrow the image; a width of 320 gives 320 / 18 = 17.
  size_t maxChars = static_cast<size_t>(std::max(1, width / kCellWidth));
  size_t start = 0;
  // The test includes the end of the text, so an empty caption or a final line break still gives
  // one empty line.
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    std::string cur;
    size_t p = 0;
    while (p < para.size()) {
      size_t sp = para.find(' ', p);
      std::string word = para.substr(p, sp == std::string::npos ? std::string::npos : sp - p);
      std::string next = cur.empty() ? word : cur + " " + word;
      // Breaks only when the line already holds something, so a word longer than the limit stays
      // whole on its own line. With a limit of 10, "abcd efgh ijk" becomes "abcd efgh" and "ijk".
      if (next.size() > maxChars && !cur.empty()) {
        lines.push_back(cur);
        cur = word;
      } else {
        cur = next;
      }
      if (sp == std::string::npos) break;
      p = sp + 1;
    }
    lines.push_back(cur);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

// The CRC-32 that PNG uses, one table lookup per byte. The value is inverted on entry and exit, so
// an earlier result can be passed as crc to continue over more data.
uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    ready = true;
  }
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  // PNG stores its integers with the most significant byte first.
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBe32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length field, because the checksum covers the type and the data but not the
  // length.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBe32(out, Crc32(out.data() + start, out.size() - start));
}

}  // namespace

RgbImage RenderBackground(int width, int height, int language, bool palette) {
  RgbImage im;
  // Sizes of zero or less become 1, so the buffer is never empty.
  im.width = std::max(1, width);
  im.height = std::max(1, height);
  im.rgb.assign(static_cast<size_t>(im.width) * im.height * 3, 0);
  const int bands = palette ? 62 : 64;
  for (int i = 0; i < bands; ++i) {
    // Each band starts where the one before ended, so rounding leaves no gap: at height 480 with
    // 64 bands the first covers rows 0 to 6 and the second 7 to 14. Images lower than the band
    // count get some empty bands.
    int top = im.height * i / bands, bottom = im.height * (i + 1) / bands;
    // Runs from 253 down to 1 with 64 bands, or to 9 with 62, so it stays within a byte.
    uint8_t blue = static_cast<uint8_t>(253 - 4 * i);
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < im.width; ++x) Fill(im, x, y, 0, 0, blue);
  }
  std::vector<std::string> lines = Wrap(BackgroundText(language), im.width);
  // The whole shadow is drawn before any white text, so the shadow of one line cannot cover the
  // letters of another.
  for (int pass = 0; pass < 2; ++pass) {
    int offset = pass == 0 ? kShadowOffset : 0;
    uint8_t v = pass == 0 ? 0 : 255;
    for (size_t k = 0; k < lines.size(); ++k) {
      int w = static_cast<int>(lines[k].size()) * kCellWidth;
      // Centres each line: ten characters take 180 pixels, so at width 320 they start at 70 and
      // their shadow at 73. A line wider than the image starts at a negative x and is clipped on
      // both sides.
      DrawText(im, lines[k], (im.width - w) / 2 + offset,
               static_cast<int>(k) * kLineHeight + offset, v);
    }
  }
  return im;
}

std::vector<uint8_t> EncodePng(const RgbImage& im) {
  static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> out(kSignature, kSignature + sizeof kSignature);
  std::vector<uint8_t> ihdr;
  PutBe32(ihdr, static_cast<uint32_t>(im.width));
  PutBe32(ihdr, static_cast<uint32_t>(im.height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
  Chunk(out, "IHDR", ihdr);
  // Raw rows behind a filter byte 0, in stored deflate blocks.
  std::vector<uint8_t> raw;
  size_t stride = static_cast<size_t>(im.width) * 3;
  for (int y = 0; y < im.height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), im.rgb.begin() + static_cast<std::ptrdiff_t>(y * stride),
               im.rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
  }
  // The zlib header; the two bytes read as one number must be a multiple of 31, and 0x7801 is 31 *
  // 991.
  std::vector<uint8_t> z = {0x78, 0x01};
  // A stored block has a 16-bit length, hence the 65535 limit. A 320 x 240 image has 240 * 961 =
  // 230640 raw bytes: three full blocks and one of 34035.
  for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    size_t n = std::min<size_t>(65535, raw.size() - at);
    bool last = at + n >= raw.size();
    // The low bit marks the final block, and the zero bits above it mean stored without
    // compression.
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n)), z.push_back(static_cast<uint8_t>(n >> 8));
    // The length is followed by its complement, low byte first, which decoders compare with it.
    z.push_back(static_cast<uint8_t>(~n)), z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
             raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    if (last) break;
  }
  // Adler-32 of the raw rows, not of the blocks around them. It closes the zlib stream with b in
  // the high half, most significant byte first.
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBe32(z, (b << 16) | a);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

bool SaveBackgroundPng(const char* path, int width, int height, int language) {
  std::vector<uint8_t> png = EncodePng(RenderBackground(width, height, language));
  FileHandle h;
  if (!FileCreate(path, kFileWrite, &h)) return false;
  bool ok = FileWrite(h, png.data(), static_cast<uint32_t>(png.size()));
  // The close comes first in the expression, so the handle is released even after a failed write,
  // and a failed close also counts as failure.
  return FileClose(h) && ok;
}

}  // namespace tvstd::compact
