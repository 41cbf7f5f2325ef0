// The read-out of the headless screen for a host that wants to look at it:
// the screen buffer, with the windows framed and the cursor drawn on a copy,
// so reading it changes nothing.
#include <mutex>

#include "system/headless.h"
#include "system/headless_state_posix.h"

namespace tvstd::headless {
namespace {

using sys::internal::Rgb;

// The arrow drawn for every system cursor: 'X' black, '.' white.
constexpr const char* kArrow[] = {
    "X",         "XX",        "X.X",        "X..X",        "X...X",     "X....X",   "X.....X",
    "X......X",  "X.......X", "X........X", "X.....XXXXX", "X..X..X",   "X.X X..X", "XX  X..X",
    "X    X..X", "     X..X", "      X..X", "      X..X",  "       XX",
};

struct Canvas {
  int32_t width;
  int32_t height;
  std::vector<uint32_t>& pixels;
  uint32_t* At(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
    return &pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
  void Set(int32_t x, int32_t y, uint32_t colour) {
    if (uint32_t* p = At(x, y)) *p = colour;
  }
};

void Frame(Canvas& c, const DeskRect& r, uint32_t colour) {
  for (int32_t x = r.left - 1; x <= r.right; ++x) {
    c.Set(x, r.top - 1, colour);
    c.Set(x, r.bottom, colour);
  }
  for (int32_t y = r.top; y < r.bottom; ++y) {
    c.Set(r.left - 1, y, colour);
    c.Set(r.right, y, colour);
  }
}

void FrameVisible(Canvas& c, DeskWnd parent, uint32_t colour) {
  for (DeskWnd w : DeskChildren(parent)) {
    if (!DeskIsVisible(w)) continue;
    DeskRect r;
    if (DeskGetWindowRect(w, &r)) Frame(c, r, colour);
    FrameVisible(c, w, colour);
  }
}

// A 32 x 32 monochrome cursor, rows from the top, most significant bit
// first: AND 1 keeps the screen, XOR 1 then inverts it.
void DrawMasks(Canvas& c, const CursorImage& image, int32_t x0, int32_t y0) {
  if (image.andMask.size() < 128 || image.xorMask.size() < 128) return;
  for (int32_t y = 0; y < 32; ++y) {
    for (int32_t x = 0; x < 32; ++x) {
      const size_t byte = static_cast<size_t>(y) * 4 + static_cast<size_t>(x) / 8;
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
      const bool keep = (image.andMask[byte] & bit) != 0;
      const bool flip = (image.xorMask[byte] & bit) != 0;
      uint32_t* p = c.At(x0 + x, y0 + y);
      if (!p) continue;
      if (!keep) *p = 0;
      if (flip) *p = ~*p & 0x00FFFFFF;
    }
  }
}

}  // namespace

ScreenImage ReadScreen() {
  // The desktop's windows first: its lock is not the services' one.
  ScreenImage image;
  CursorImage cursor;
  bool masks = false, shown = false;
  DeskPoint at;
  uint32_t frameColour = 0;
  {
    sys::internal::State& s = sys::internal::S();
    std::lock_guard<std::mutex> g(s.lock);
    image.width = s.screenWidth;
    image.height = s.screenHeight;
    const size_t n = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    // A screen nothing has drawn on yet shows the background colour.
    image.pixels = s.screen.size() == n ? s.screen : std::vector<uint32_t>(n, s.colours[1]);
    shown = s.cursorCount >= 0;
    at = s.cursorPos;
    frameColour = s.colours[6];
    auto it = s.cursors.find(s.currentCursor);
    if (it != s.cursors.end() && it->second.systemId == 0) {
      cursor = it->second.image;
      masks = true;
    }
  }
  Canvas canvas{image.width, image.height, image.pixels};
  FrameVisible(canvas, 0, frameColour);
  if (shown) {
    if (masks) {
      DrawMasks(canvas, cursor, at.x - cursor.hotX, at.y - cursor.hotY);
    } else {
      for (int32_t y = 0; y < static_cast<int32_t>(std::size(kArrow)); ++y)
        for (int32_t x = 0; kArrow[y][x]; ++x)
          if (kArrow[y][x] != ' ')
            canvas.Set(at.x + x, at.y + y, kArrow[y][x] == 'X' ? Rgb(0, 0, 0) : Rgb(255, 255, 255));
    }
  }
  return image;
}

}  // namespace tvstd::headless
