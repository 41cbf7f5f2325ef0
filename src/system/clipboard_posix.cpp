// The in-process clipboard: one store per process, as the system's clipboard
// is one per session. Memory formats are kept as bytes; the bitmap format as a
// bitmap handle of the headless desktop, which the clipboard owns.
//
// With a display (see clipboard_x11_posix.h) the store holds what the
// component put on the display's clipboard for as long as it owns it, and
// what another program owns is asked for at each read.
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "system/clipboard.h"
#include "system/clipboard_dib.h"
#include "system/clipboard_x11_posix.h"
#include "system/services.h"

namespace tvstd::clip {

namespace {

struct Store {
  std::mutex lock;
  std::map<uint32_t, std::string> data;
  tv_addr_t bitmap = 0;
  bool published = false;  // on the display's clipboard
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

// A bitmap of the headless desktop as a 32-bit bottom-up packed bitmap.
std::optional<std::string> BitmapDib(tv_addr_t bitmap) {
  tv_addr_t memory = sys::CreateCompatibleDC(0);
  if (!memory) return std::nullopt;
  tv_addr_t old = sys::SelectBitmap(memory, bitmap);
  int32_t width = 0;
  int32_t height = 0;
  sys::SurfaceSize(memory, &width, &height);
  std::string dib(40, '\0');
  const uint32_t header[] = {40,
                             static_cast<uint32_t>(width),
                             static_cast<uint32_t>(height),
                             1 | (32u << 16),
                             0,
                             static_cast<uint32_t>(width * height * 4)};
  std::memcpy(dib.data(), header, sizeof header);
  for (int32_t y = height; y-- > 0;) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t rgb = sys::GetPixel(memory, x, y);
      const char bgra[4] = {static_cast<char>(rgb >> 16), static_cast<char>(rgb >> 8),
                            static_cast<char>(rgb), 0};
      dib.append(bgra, 4);
    }
  }
  sys::SelectBitmap(memory, old);
  sys::DeleteDC(memory);
  return dib;
}

// Offers the store's text and image on the display's clipboard.
bool PublishLocked(Store& s) {
  std::optional<std::string> text;
  std::optional<std::string> dib;
  if (auto it = s.data.find(kCfText); it != s.data.end())
    text = it->second.substr(0, it->second.find('\0'));
  if (auto it = s.data.find(kCfDib); it != s.data.end())
    dib = it->second;
  else if (s.bitmap)
    dib = BitmapDib(s.bitmap);
  s.published = x11::Own(std::move(text), std::move(dib));
  return s.published;
}

// What the store holds once another program took the display's clipboard
// is stale.
void ForgetIfTakenLocked(Store& s) {
  if (s.published && !x11::Owns()) {
    EmptyLocked(s);
    s.published = false;
  }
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
  const x11::Backend backend = x11::Choose();
  if (backend == x11::Backend::kUnavailable) return false;
  std::string text(data ? data : "", size);
  Store& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  EmptyLocked(s);
  s.data[kCfText] = std::move(text);
  return backend == x11::Backend::kHeadless || PublishLocked(s);
}

bool GetText(std::string* text) {
  text->clear();
  const x11::Backend backend = x11::Choose();
  if (backend == x11::Backend::kUnavailable) return false;
  Store& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (backend == x11::Backend::kDesktop) {
    ForgetIfTakenLocked(s);
    if (!s.published) return x11::FetchText(text);
  }
  auto it = s.data.find(kCfText);
  if (it == s.data.end()) return false;
  // The text ends at its first NUL, as a terminated block would.
  *text = it->second.substr(0, it->second.find('\0'));
  return true;
}

bool PutData(uint32_t format, const void* data, size_t size) {
  if (format == kCfBitmap || (!data && size)) return false;
  const x11::Backend backend = x11::Choose();
  if (backend == x11::Backend::kUnavailable) return false;
  Store& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  EmptyLocked(s);
  s.data[format].assign(static_cast<const char*>(data), size);
  return backend == x11::Backend::kHeadless || PublishLocked(s);
}

bool PutBitmap(tv_addr_t bitmap) {
  if (!bitmap) return false;
  const x11::Backend backend = x11::Choose();
  if (backend == x11::Backend::kUnavailable) return false;
  Store& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  EmptyLocked(s);
  s.bitmap = bitmap;
  return backend == x11::Backend::kHeadless || PublishLocked(s);
}

bool Empty() {
  const x11::Backend backend = x11::Choose();
  if (backend == x11::Backend::kUnavailable) return false;
  Store& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  EmptyLocked(s);
  // Emptied, the display's clipboard is ours with nothing on it.
  return backend == x11::Backend::kHeadless || PublishLocked(s);
}

bool DrawImage(tv_addr_t dc, DeskWnd owner) {
  const x11::Backend backend = x11::Choose();
  if (backend == x11::Backend::kUnavailable) return false;
  Store& s = S();
  std::unique_lock<std::mutex> g(s.lock);
  if (backend == x11::Backend::kDesktop) {
    ForgetIfTakenLocked(s);
    if (!s.published) {
      g.unlock();
      std::string block;
      return x11::FetchDib(&block) && DrawDib(block, dc, owner);
    }
  }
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
