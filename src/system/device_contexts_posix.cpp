// Device contexts and bitmaps of the headless desktop: memory contexts draw
// on their bitmap, window and screen contexts on one screen buffer in the
// background colour, and every copy goes through the raster operation's
// truth table pixel by pixel.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "system/headless_state_posix.h"
#include "system/services.h"

namespace tvstd::sys {
namespace {

using internal::Dc;
using internal::State;

void EnsureScreen(State& s) {
  size_t n = static_cast<size_t>(s.screenWidth) * static_cast<size_t>(s.screenHeight);
  if (s.screen.size() != n) s.screen.assign(n, s.colours[1]);
}

// A context's pixels: an origin on its surface and the visible size.
struct Surface {
  uint32_t* pixels = nullptr;
  int32_t stride = 0;
  int32_t surfaceWidth = 0;
  int32_t surfaceHeight = 0;
  int32_t originX = 0;
  int32_t originY = 0;
  int32_t width = 0;
  int32_t height = 0;

  uint32_t* At(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
    int32_t sx = originX + x;
    int32_t sy = originY + y;
    if (sx < 0 || sy < 0 || sx >= surfaceWidth || sy >= surfaceHeight) return nullptr;
    return pixels + static_cast<size_t>(sy) * static_cast<size_t>(stride) + sx;
  }
};

bool SurfaceOf(State& s, tv_addr_t dc, Surface* out) {
  auto it = s.dcs.find(dc);
  if (it == s.dcs.end()) return false;
  const Dc& d = it->second;
  Surface f;
  switch (d.kind) {
    case Dc::kMemory: {
      auto b = s.bitmaps.find(d.bitmap);
      if (b != s.bitmaps.end()) {
        f.pixels = b->second.pixels.data();
        f.stride = f.surfaceWidth = f.width = b->second.width;
        f.surfaceHeight = f.height = b->second.height;
      }
      break;
    }
    case Dc::kScreen:
      EnsureScreen(s);
      f.pixels = s.screen.data();
      f.stride = f.surfaceWidth = f.width = s.screenWidth;
      f.surfaceHeight = f.height = s.screenHeight;
      break;
    case Dc::kWindow: {
      DeskRect client;
      DeskPoint origin;
      if (!DeskGetClientRect(d.window, &client) || !DeskClientToScreen(d.window, &origin))
        return false;
      EnsureScreen(s);
      f.pixels = s.screen.data();
      f.stride = f.surfaceWidth = s.screenWidth;
      f.surfaceHeight = s.screenHeight;
      f.originX = origin.x;
      f.originY = origin.y;
      f.width = client.Width();
      f.height = client.Height();
      break;
    }
  }
  *out = f;
  return true;
}

// One raster operation on one pixel: bit i of the operation's index byte is the
// result for pattern, source and destination bits (P << 2 | S << 1 | D) = i.
uint32_t Rop3(uint8_t op, uint32_t p, uint32_t src, uint32_t d) {
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(op & (1u << i))) continue;
    uint32_t term = ((i & 4) ? p : ~p) & ((i & 2) ? src : ~src) & ((i & 1) ? d : ~d);
    r |= term;
  }
  return r & 0x00FFFFFF;
}

bool UsesSource(uint8_t op) { return (((op >> 2) ^ op) & 0x33) != 0; }

}  // namespace

using internal::Bitmap;
using internal::NewHandle;
using internal::S;

tv_addr_t GetDC(DeskWnd window) {
  if (window && !DeskIsWindow(window)) return 0;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  tv_addr_t h = NewHandle(s);
  Dc& dc = s.dcs[h];
  dc.kind = window ? Dc::kWindow : Dc::kScreen;
  dc.window = window;
  return h;
}

bool ReleaseDC(DeskWnd window, tv_addr_t dc) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.dcs.find(dc);
  if (it == s.dcs.end() || it->second.kind == Dc::kMemory || it->second.window != window)
    return false;
  s.dcs.erase(it);
  return true;
}

tv_addr_t CreateCompatibleDC(tv_addr_t dc) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (dc && !s.dcs.count(dc)) return 0;
  tv_addr_t h = NewHandle(s);
  s.dcs[h].kind = Dc::kMemory;
  return h;
}

bool DeleteDC(tv_addr_t dc) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.dcs.find(dc);
  if (it == s.dcs.end() || it->second.kind != Dc::kMemory) return false;
  s.dcs.erase(it);
  return true;
}

tv_addr_t CreateCompatibleBitmap(tv_addr_t dc, int32_t width, int32_t height) {
  if (width < 0 || height < 0 || static_cast<int64_t>(width) * height > (1 << 26)) return 0;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (dc && !s.dcs.count(dc)) return 0;
  tv_addr_t h = NewHandle(s);
  Bitmap& b = s.bitmaps[h];
  b.width = width;
  b.height = height;
  b.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  return h;
}

tv_addr_t SelectBitmap(tv_addr_t dc, tv_addr_t bitmap) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.dcs.find(dc);
  if (it == s.dcs.end() || it->second.kind != Dc::kMemory) return 0;
  if (bitmap && !s.bitmaps.count(bitmap)) return 0;
  tv_addr_t old = it->second.bitmap;
  it->second.bitmap = bitmap;
  return old;
}

bool DeleteBitmap(tv_addr_t bitmap) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.bitmaps.count(bitmap)) return false;
  for (const auto& [h, dc] : s.dcs)
    if (dc.bitmap == bitmap) return false;  // still selected somewhere
  s.bitmaps.erase(bitmap);
  return true;
}

bool SurfaceSize(tv_addr_t dc, int32_t* width, int32_t* height) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  Surface f;
  if (!SurfaceOf(s, dc, &f)) return false;
  *width = f.width;
  *height = f.height;
  return true;
}

uint32_t GetPixel(tv_addr_t dc, int32_t x, int32_t y) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  Surface f;
  if (!SurfaceOf(s, dc, &f)) return kInvalidColour;
  uint32_t* p = f.At(x, y);
  return p ? *p : kInvalidColour;
}

bool SetPixel(tv_addr_t dc, int32_t x, int32_t y, uint32_t rgb) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  Surface f;
  if (!SurfaceOf(s, dc, &f)) return false;
  uint32_t* p = f.At(x, y);
  if (!p) return false;
  *p = rgb & 0x00FFFFFF;
  return true;
}

bool StretchBlt(tv_addr_t dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, tv_addr_t src,
                int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  const uint8_t op = static_cast<uint8_t>(rop >> 16);
  Surface d;
  if (!SurfaceOf(s, dst, &d)) return false;
  Surface from;
  const bool withSource = UsesSource(op);
  if (withSource && (!SurfaceOf(s, src, &from) || sw == 0 || sh == 0)) return false;
  const int64_t adw = dw < 0 ? -int64_t{dw} : dw;
  const int64_t adh = dh < 0 ? -int64_t{dh} : dh;
  const int64_t asw = sw < 0 ? -int64_t{sw} : sw;
  const int64_t ash = sh < 0 ? -int64_t{sh} : sh;
  if (adw * adh > (int64_t{1} << 26)) return false;
  // The source is read in full first, so a copy within one surface is sound.
  std::vector<uint32_t> source;
  std::vector<bool> present;
  if (withSource) {
    // A negative size counts from the other edge; opposite signs mirror.
    const bool flipX = (dw < 0) != (sw < 0);
    const bool flipY = (dh < 0) != (sh < 0);
    const int64_t srcLeft = sw < 0 ? int64_t{sx} + sw : sx;
    const int64_t srcTop = sh < 0 ? int64_t{sy} + sh : sy;
    source.resize(static_cast<size_t>(adw * adh));
    present.resize(source.size());
    for (int64_t j = 0; j < adh; ++j) {
      int64_t oy = j * ash / adh;
      auto py = static_cast<int32_t>(flipY ? srcTop + ash - 1 - oy : srcTop + oy);
      for (int64_t i = 0; i < adw; ++i) {
        int64_t ox = i * asw / adw;
        auto px = static_cast<int32_t>(flipX ? srcLeft + asw - 1 - ox : srcLeft + ox);
        if (uint32_t* p = from.At(px, py)) {
          source[static_cast<size_t>(j * adw + i)] = *p;
          present[static_cast<size_t>(j * adw + i)] = true;
        }
      }
    }
  }
  const uint32_t pattern = 0x00FFFFFF;  // the default white brush
  const int32_t left = dw < 0 ? dx + dw : dx;
  const int32_t top = dh < 0 ? dy + dh : dy;
  for (int64_t j = 0; j < adh; ++j) {
    for (int64_t i = 0; i < adw; ++i) {
      uint32_t* p = d.At(static_cast<int32_t>(left + i), static_cast<int32_t>(top + j));
      if (!p) continue;
      size_t k = static_cast<size_t>(j * adw + i);
      if (withSource && !present[k]) continue;
      *p = Rop3(op, pattern, withSource ? source[k] : 0, *p);
    }
  }
  return true;
}

bool BitBlt(tv_addr_t dst, int32_t dx, int32_t dy, int32_t w, int32_t h, tv_addr_t src, int32_t sx,
            int32_t sy, uint32_t rop) {
  return StretchBlt(dst, dx, dy, w, h, src, sx, sy, w, h, rop);
}

}  // namespace tvstd::sys
