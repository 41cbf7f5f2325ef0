// The in-process clipboard: one store per process, as the system's clipboard
// is one per session. Memory formats are kept as bytes; the bitmap format as a
// bitmap handle of the headless desktop, which the clipboard owns.
#include <map>
#include <mutex>
#include <vector>

#include "system/clipboard.h"
#include "system/clipboard_dib.h"
#include "system/services.h"

namespace tvstd::clip {

namespace {

struct Store {
  std::mutex lock;
  std::map<uint32_t, std::string> data;
  tv_addr_t bitmap = 0;
};

Store& S() {
  static Store s;
  return s;
}

void EmptyLocked(Store& s) {
  s.data.clear();
  if (s.bitmap) sys::DeleteBitmap(s.bitmap);
  s.bitmap = 0;
}

// Copies a memory-context image to dc at 0, 0 and lets the owner repaint.
bool Blit(tv_addr_t dc, tv_addr_t memory, int32_t width, int32_t height, DeskWnd owner) {
  bool ok = sys::BitBlt(dc, 0, 0, width, height, memory, 0, 0, sys::kRopSrcCopy);
  if (owner) DeskInvalidate(owner, true);
  return ok;
}

bool DrawDib(const std::string& block, tv_addr_t dc, DeskWnd owner) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(block.data());
  DibLayout layout;
  std::vector<uint32_t> pixels;
  if (!ReadDibLayout(bytes, block.size(), &layout) ||
      !DecodeDib(bytes, block.size(), layout, &pixels))
    return false;
  const int32_t width = layout.width;
  const int32_t height = layout.height < 0 ? -layout.height : layout.height;
  tv_addr_t memory = sys::CreateCompatibleDC(0);
  tv_addr_t bitmap = memory ? sys::CreateCompatibleBitmap(0, width, height) : 0;
  bool ok = false;
  if (bitmap) {
    tv_addr_t old = sys::SelectBitmap(memory, bitmap);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        sys::SetPixel(memory, x, y, pixels[static_cast<size_t>(y) * width + x]);
    ok = Blit(dc, memory, width, height, owner);
    sys::SelectBitmap(memory, old);
    sys::DeleteBitmap(bitmap);
  }
  if (memory) sys::DeleteDC(memory);
  return ok;
}

}  // namespace

bool PutText(const char* data, size_t size) {
  if (!data && size) return false;
  std::string text(data ? data : "", size);
  Store& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  EmptyLocked(s);
  s.data[kCfText] = std::move(text);
  return true;
}

bool GetText(std::string* text) {
  text->clear();
  Store& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.data.find(kCfText);
  if (it == s.data.end()) return false;
  // The text ends at its first NUL, as a terminated block would.
  *text = it->second.substr(0, it->second.find('\0'));
  return true;
}

bool PutData(uint32_t format, const void* data, size_t size) {
  if (format == kCfBitmap || (!data && size)) return false;
  Store& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  EmptyLocked(s);
  s.data[format].assign(static_cast<const char*>(data), size);
  return true;
}

bool PutBitmap(tv_addr_t bitmap) {
  if (!bitmap) return false;
  Store& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  EmptyLocked(s);
  s.bitmap = bitmap;
  return true;
}

bool Empty() {
  Store& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  EmptyLocked(s);
  return true;
}

bool DrawImage(tv_addr_t dc, DeskWnd owner) {
  Store& s = S();
  std::unique_lock<std::mutex> g(s.lock);
  auto dib = s.data.find(kCfDib);
  if (dib != s.data.end()) {
    std::string block = dib->second;  // copied, then the clipboard is closed
    g.unlock();
    return DrawDib(block, dc, owner);
  }
  if (!s.bitmap) return false;
  // The bitmap stays the clipboard's; it is only selected for the copy. The
  // palette does not matter to the headless screen, whose pixels are RGB.
  tv_addr_t memory = sys::CreateCompatibleDC(0);
  if (!memory) return false;
  tv_addr_t old = sys::SelectBitmap(memory, s.bitmap);
  int32_t width = 0;
  int32_t height = 0;
  sys::SurfaceSize(memory, &width, &height);
  g.unlock();
  bool ok = Blit(dc, memory, width, height, owner);
  sys::SelectBitmap(memory, old);
  sys::DeleteDC(memory);
  return ok;
}

}  // namespace tvstd::clip
