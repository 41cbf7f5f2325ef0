// The CLIPBOARD selection through libX11; see clipboard_x11_posix.h.
//
// Two connections: the owner's, whose window holds the selection and whose
// thread answers requests (every call on it under `lock_`), and the reader's,
// used by the calling thread alone to ask another owner for its data.
#include "system/clipboard_x11_posix.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "frame/cp1252.h"
#include "system/clipboard_dib.h"

#if TVSTD_HAVE_X11
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <thread>
#include <vector>

#include "frame/bytes.h"
#include "system/x11_posix.h"
#if TVSTD_HAVE_PNG
#include <png.h>
#endif
#endif

namespace tvstd::clip::x11 {
namespace {

std::string Setting() {
  const char* v = std::getenv("TVSTD_CLIPBOARD");
  return v ? v : "";
}

#if TVSTD_HAVE_X11
// Latin-1, the STRING type's encoding, from and to the ANSI code page.
std::string AnsiToLatin1(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const uint16_t c = util::Cp1252ToUtf16(static_cast<unsigned char>(ch));
    out += c <= 0xFF ? static_cast<char>(c) : '?';
  }
  return out;
}

std::string Latin1ToAnsi(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) out += util::Cp1252FromUtf16(static_cast<unsigned char>(ch));
  return out;
}

// A packed bitmap as a BMP file and back: the file header (14 bytes) says
// where the bits start.
std::string DibToBmp(const std::string& dib) {
  DibLayout layout;
  size_t bits = 54;
  if (ReadDibLayout(reinterpret_cast<const uint8_t*>(dib.data()), dib.size(), &layout))
    bits = 14 + layout.bitsOffset;
  std::string bmp(14, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  const uint32_t size = static_cast<uint32_t>(14 + dib.size());
  std::memcpy(&bmp[2], &size, 4);  // the file's little-endian words
  const uint32_t offset = static_cast<uint32_t>(bits);
  std::memcpy(&bmp[10], &offset, 4);
  return bmp + dib;
}

bool BmpToDib(const std::string& bmp, std::string* dib) {
  if (bmp.size() < 14 + 12 || bmp[0] != 'B' || bmp[1] != 'M') return false;
  uint32_t offset = 0;
  std::memcpy(&offset, &bmp[10], 4);
  std::string packed = bmp.substr(14);
  DibLayout layout;
  if (!ReadDibLayout(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), &layout))
    return false;
  // Bits placed after a gap move up to follow the colour table.
  if (offset >= 14 + layout.bitsOffset && offset < bmp.size() && offset != 14 + layout.bitsOffset)
    packed = packed.substr(0, layout.bitsOffset) + bmp.substr(offset);
  *dib = std::move(packed);
  return true;
}
#endif

}  // namespace

#if TVSTD_HAVE_X11
namespace {

// A 32-bit bottom-up packed bitmap from BGRA rows, top row first.
std::string DibFromBgra(const uint8_t* pixels, uint32_t width, uint32_t height) {
  std::string dib(40, '\0');
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&dib[at], &v, 4); };
  put32(0, 40);
  put32(4, width);
  put32(8, height);
  const uint16_t planes = 1, bits = 32;
  std::memcpy(&dib[12], &planes, 2);
  std::memcpy(&dib[14], &bits, 2);
  put32(20, width * height * 4);
  const size_t row = static_cast<size_t>(width) * 4;
  dib.reserve(40 + row * height);
  for (uint32_t y = height; y-- > 0;)
    dib.append(reinterpret_cast<const char*>(pixels + row * y), row);
  return dib;
}

bool PngToDib(const std::string& data, std::string* dib) {
#if TVSTD_HAVE_PNG
  struct Png {
    int (*begin)(png_imagep, png_const_voidp, size_t);
    int (*finish)(png_imagep, png_const_colorp, void*, png_int_32, void*);
    void (*free)(png_imagep);
  };
  static const Png* png = []() -> const Png* {
    void* lib = dlopen("libpng16.so.16", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static Png p;
    p.begin = reinterpret_cast<decltype(p.begin)>(dlsym(lib, "png_image_begin_read_from_memory"));
    p.finish = reinterpret_cast<decltype(p.finish)>(dlsym(lib, "png_image_finish_read"));
    p.free = reinterpret_cast<decltype(p.free)>(dlsym(lib, "png_image_free"));
    return p.begin && p.finish && p.free ? &p : nullptr;
  }();
  if (!png) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png->begin(&image, data.data(), data.size())) return false;
  image.format = PNG_FORMAT_BGRA;
  // The same bound as the bitmaps the clipboard decodes.
  if (static_cast<uint64_t>(image.width) * image.height > (uint64_t{1} << 26)) {
    png->free(&image);
    return false;
  }
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png->finish(&image, nullptr, pixels.data(), 0, nullptr)) {
    png->free(&image);
    return false;
  }
  *dib = DibFromBgra(pixels.data(), image.width, image.height);
  return true;
#else
  (void)data;
  (void)dib;
  return false;
#endif
}

class Selection {
 public:
  static std::unique_ptr<Selection> Open(const std::string& name) {
    const sys::Xlib* x = sys::LoadXlib();
    if (!x || name.empty()) return nullptr;
    std::unique_ptr<Selection> s(new Selection(x));
    s->owner_ = x->openDisplay(name.c_str());
    s->reader_ = s->owner_ ? x->openDisplay(name.c_str()) : nullptr;
    if (!s->reader_ || pipe(s->wake_) != 0) return nullptr;
    sys::AdoptDisplay(x, s->owner_);
    sys::AdoptDisplay(x, s->reader_);
    s->Init();
    s->thread_ = std::thread([p = s.get()] { p->Loop(); });
    return s;
  }

  ~Selection() {
    if (thread_.joinable()) {
      HandOver();
      {
        std::lock_guard<std::mutex> g(lock_);
        if (owned_) x_->setSelectionOwner(owner_, clipboard_, None, CurrentTime);
        owned_ = false;
        x_->flush(owner_);
      }
      stop_ = true;
      Wake();
      thread_.join();
    }
    if (reader_) x_->closeDisplay(reader_);
    if (owner_) x_->closeDisplay(owner_);
    sys::ForgetDisplay(reader_);
    sys::ForgetDisplay(owner_);
    if (wake_[0] >= 0) close(wake_[0]);
    if (wake_[1] >= 0) close(wake_[1]);
  }

  bool Own(std::optional<std::string> text, std::optional<std::string> dib) {
    std::lock_guard<std::mutex> g(lock_);
    text_ = std::move(text);
    bmp_.reset();
    if (dib) bmp_ = DibToBmp(*dib);
    transfers_.clear();
    x_->setSelectionOwner(owner_, clipboard_, ownerWindow_, CurrentTime);
    owned_ = x_->getSelectionOwner(owner_, clipboard_) == ownerWindow_;
    if (!owned_) {
      text_.reset();
      bmp_.reset();
    }
    Wake();
    return owned_;
  }

  bool Owns() {
    std::lock_guard<std::mutex> g(lock_);
    return owned_;
  }

  // The owner's data of one target and its type; false when there is no
  // owner, it refuses, or it does not answer within two seconds.
  bool Fetch(Atom target, std::string* data, Atom* type) {
    std::lock_guard<std::mutex> g(readLock_);
    data->clear();
    if (x_->getSelectionOwner(reader_, clipboard_) == None) return false;
    XEvent e;
    while (x_->checkTypedWindowEvent(reader_, readerWindow_, PropertyNotify, &e)) {
    }
    x_->deleteProperty(reader_, readerWindow_, property_);
    x_->convertSelection(reader_, clipboard_, target, property_, readerWindow_, CurrentTime);
    x_->flush(reader_);
    if (!WaitFor(SelectionNotify, &e) || e.xselection.property == None) return false;
    // What the owner's writing of the property reported came before its
    // answer: only later changes are chunks.
    while (x_->checkTypedWindowEvent(reader_, readerWindow_, PropertyNotify, &e)) {
    }
    int format = 0;
    if (!ReadProperty(data, type, &format)) return false;
    if (*type != incr_) return true;
    // INCR: each chunk is a new value of the property, read and deleted; the
    // empty one ends the transfer.
    data->clear();
    for (;;) {
      if (!WaitFor(PropertyNotify, &e)) return false;
      if (e.xproperty.atom != property_ || e.xproperty.state != PropertyNewValue) continue;
      std::string chunk;
      if (!ReadProperty(&chunk, type, &format)) return false;
      if (*type == None) continue;  // already read
      if (chunk.empty()) return true;
      data->append(chunk);
    }
  }

  Atom utf8_ = None, string_ = XA_STRING, text_atom_ = None, bmp_atom_ = None, png_ = None;

 private:
  explicit Selection(const sys::Xlib* x) : x_(x) {}

  void Init() {
    auto atom = [&](const char* name) { return x_->internAtom(owner_, name, False); };
    clipboard_ = atom("CLIPBOARD");
    targets_ = atom("TARGETS");
    timestamp_ = atom("TIMESTAMP");
    multiple_ = atom("MULTIPLE");
    incr_ = atom("INCR");
    utf8_ = atom("UTF8_STRING");
    text_atom_ = atom("TEXT");
    bmp_atom_ = atom("image/bmp");
    png_ = atom("image/png");
    property_ = atom("TVSTD_SELECTION");
    manager_ = atom("CLIPBOARD_MANAGER");
    saveTargets_ = atom("SAVE_TARGETS");
    const Window root = x_->defaultRootWindow(owner_);
    ownerWindow_ = x_->createSimpleWindow(owner_, root, 0, 0, 1, 1, 0, 0, 0);
    x_->selectInput(owner_, ownerWindow_, PropertyChangeMask);
    readerWindow_ =
        x_->createSimpleWindow(reader_, x_->defaultRootWindow(reader_), 0, 0, 1, 1, 0, 0, 0);
    x_->selectInput(reader_, readerWindow_, PropertyChangeMask);
    // Data larger than a quarter of the largest request goes in chunks.
    long words = x_->extendedMaxRequestSize(owner_);
    if (words <= 0) words = x_->maxRequestSize(owner_);
    chunk_ = std::max<size_t>(4096, static_cast<size_t>(words));
    chunk_ = std::min<size_t>(chunk_, 256 * 1024);
    x_->flush(owner_);
    x_->flush(reader_);
  }

  void Wake() {
    const char c = 0;
    if (write(wake_[1], &c, 1) < 0) {
      // A full pipe already wakes the thread.
    }
  }

  bool WaitFor(int type, XEvent* e) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!x_->checkTypedWindowEvent(reader_, readerWindow_, type, e)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd p{x_->connectionNumber(reader_), POLLIN, 0};
      poll(&p, 1, 20);
    }
    return true;
  }

  bool ReadProperty(std::string* data, Atom* type, int* format) {
    unsigned long items = 0, after = 0;
    unsigned char* bytes = nullptr;
    if (x_->getWindowProperty(reader_, readerWindow_, property_, 0, LONG_MAX / 4, True,
                              AnyPropertyType, type, format, &items, &after, &bytes) != Success)
      return false;
    if (bytes) {
      // Items of format 32 are longs in Xlib's memory, 16 shorts.
      const size_t unit = *format == 32 ? sizeof(long) : *format == 16 ? sizeof(short) : 1;
      data->assign(reinterpret_cast<const char*>(bytes), items * unit);
      x_->free(bytes);
    }
    return true;
  }

  void Loop() {
    while (!stop_) {
      pollfd p[2] = {{x_->connectionNumber(owner_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
      poll(p, 2, 200);
      if (p[1].revents & POLLIN) {
        char buffer[64];
        if (read(wake_[0], buffer, sizeof buffer) < 0) {
          // Nothing to drain.
        }
      }
      std::lock_guard<std::mutex> g(lock_);
      while (x_->pending(owner_)) {
        XEvent e;
        x_->nextEvent(owner_, &e);
        Handle(e);
      }
      x_->flush(owner_);
    }
  }

  void Handle(const XEvent& e) {
    if (e.type == SelectionRequest) {
      Serve(e.xselectionrequest);
    } else if (e.type == SelectionClear && e.xselectionclear.selection == clipboard_) {
      owned_ = false;
      text_.reset();
      bmp_.reset();
    } else if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete) {
      Continue(e.xproperty.window, e.xproperty.atom);
    } else if (e.type == SelectionNotify && e.xselection.selection == manager_) {
      handedOver_ = true;
      handOver_.notify_all();
    }
  }

  // The data of a target, and the type it goes as; false when not offered.
  bool DataFor(Atom target, std::string* data, Atom* type) {
    if (text_ && target == utf8_) {
      *data = util::Cp1252ToUtf8(*text_);
      *type = utf8_;
    } else if (text_ && (target == XA_STRING || target == text_atom_)) {
      *data = AnsiToLatin1(*text_);
      *type = XA_STRING;
    } else if (bmp_ && target == bmp_atom_) {
      *data = *bmp_;
      *type = bmp_atom_;
    } else {
      return false;
    }
    return true;
  }

  void Serve(const XSelectionRequestEvent& r) {
    XEvent reply;
    std::memset(&reply, 0, sizeof reply);
    XSelectionEvent& n = reply.xselection;
    n.type = SelectionNotify;
    n.display = r.display;
    n.requestor = r.requestor;
    n.selection = r.selection;
    n.target = r.target;
    n.time = r.time;
    n.property = None;
    // Clients of the old protocol give no property: the target names it.
    const Atom property = r.property == None ? r.target : r.property;
    if (!owned_ || r.selection != clipboard_ || r.owner != ownerWindow_) {
      // Not ours (any more): refused.
    } else if (r.target == multiple_ && r.property != None) {
      // Pairs of target and property on the requestor's window; a pair
      // whose target is refused gets None as its property.
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* bytes = nullptr;
      if (x_->getWindowProperty(owner_, r.requestor, property, 0, 1024, False, AnyPropertyType,
                                &type, &format, &items, &after, &bytes) == Success &&
          bytes && format == 32) {
        auto* pairs = reinterpret_cast<long*>(bytes);
        for (unsigned long i = 0; i + 1 < items; i += 2)
          if (!ServeOne(r.requestor, static_cast<Atom>(pairs[i]), static_cast<Atom>(pairs[i + 1])))
            pairs[i + 1] = None;
        x_->changeProperty(owner_, r.requestor, property, type, 32, PropModeReplace, bytes,
                           static_cast<int>(items));
        n.property = property;
      }
      if (bytes) x_->free(bytes);
    } else if (ServeOne(r.requestor, r.target, property)) {
      n.property = property;
    }
    x_->sendEvent(owner_, r.requestor, False, 0, &reply);
  }

  // Writes one target's data to the requestor's property; false when the
  // target is not offered.
  bool ServeOne(Window requestor, Atom target, Atom property) {
    if (property == None) return false;
    std::string data;
    Atom type = None;
    if (target == targets_) {
      std::vector<long> list = {static_cast<long>(targets_), static_cast<long>(timestamp_),
                                static_cast<long>(multiple_)};
      if (text_)
        for (Atom a : {utf8_, XA_STRING, text_atom_}) list.push_back(static_cast<long>(a));
      if (bmp_) list.push_back(static_cast<long>(bmp_atom_));
      x_->changeProperty(owner_, requestor, property, XA_ATOM, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(list.data()),
                         static_cast<int>(list.size()));
    } else if (target == timestamp_) {
      const long when = 0;
      x_->changeProperty(owner_, requestor, property, XA_INTEGER, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(&when), 1);
    } else if (!DataFor(target, &data, &type)) {
      return false;
    } else if (data.size() > chunk_) {
      // INCR: the size first, then a chunk each time the requestor deletes
      // the property, and an empty one at the end.
      x_->selectInput(owner_, requestor, PropertyChangeMask);
      const long size = static_cast<long>(data.size());
      x_->changeProperty(owner_, requestor, property, incr_, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(&size), 1);
      transfers_.push_back({requestor, property, type, std::move(data), 0});
    } else {
      x_->changeProperty(owner_, requestor, property, type, 8, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(data.data()),
                         static_cast<int>(data.size()));
    }
    return true;
  }

  void Continue(Window window, Atom property) {
    for (size_t i = 0; i < transfers_.size(); ++i) {
      Transfer& t = transfers_[i];
      if (t.requestor != window || t.property != property) continue;
      const size_t n = std::min(chunk_, t.data.size() - t.offset);
      x_->changeProperty(owner_, window, property, t.type, 8, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(t.data.data() + t.offset),
                         static_cast<int>(n));
      t.offset += n;
      if (n == 0) {
        x_->selectInput(owner_, window, NoEventMask);
        transfers_.erase(transfers_.begin() + static_cast<long>(i));
      }
      return;
    }
  }

  // A clipboard manager, when one runs, takes copies of what we own so that
  // it outlives us; it asks for the targets while we wait (two seconds).
  void HandOver() {
    std::unique_lock<std::mutex> g(lock_);
    if (!owned_ || x_->getSelectionOwner(owner_, manager_) == None) return;
    handedOver_ = false;
    x_->convertSelection(owner_, manager_, saveTargets_, None, ownerWindow_, CurrentTime);
    x_->flush(owner_);
    Wake();
    handOver_.wait_for(g, std::chrono::seconds(2), [&] { return handedOver_; });
  }

  struct Transfer {
    Window requestor;
    Atom property;
    Atom type;
    std::string data;
    size_t offset;
  };

  const sys::Xlib* x_;
  Display* owner_ = nullptr;
  Display* reader_ = nullptr;
  Window ownerWindow_ = None;
  Window readerWindow_ = None;
  Atom clipboard_ = None, targets_ = None, timestamp_ = None, incr_ = None, property_ = None;
  Atom manager_ = None, saveTargets_ = None, multiple_ = None;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;  // the owner's connection and what it offers
  std::mutex readLock_;
  std::condition_variable handOver_;
  bool handedOver_ = false;
  bool owned_ = false;
  std::optional<std::string> text_;
  std::optional<std::string> bmp_;
  std::vector<Transfer> transfers_;
  size_t chunk_ = 65536;
};

std::mutex g_lock;
std::unique_ptr<Selection> g_selection;
std::string g_display;
bool g_tried = false;

// The selection of the current display, opened (again) when the display
// changed; nullptr when it cannot be reached.
// A display that could not be reached is not tried again until DISPLAY
// names another.
Selection* Current() {
  const std::string name = sys::DisplayName();
  if (!g_tried || g_display != name) {
    g_selection.reset();
    g_selection = Selection::Open(name);
    g_display = name;
    g_tried = true;
  }
  return g_selection.get();
}

}  // namespace

Backend Choose() {
  const std::string setting = Setting();
  if (setting == "headless") return Backend::kHeadless;
  std::lock_guard<std::mutex> g(g_lock);
  const bool display = !sys::DisplayName().empty();
  if (setting != "x11" && !display) return Backend::kHeadless;
  if (Current()) return Backend::kDesktop;
  return setting == "x11" ? Backend::kUnavailable : Backend::kHeadless;
}

bool Own(std::optional<std::string> text, std::optional<std::string> dib) {
  std::lock_guard<std::mutex> g(g_lock);
  Selection* s = Current();
  return s && s->Own(std::move(text), std::move(dib));
}

bool Owns() {
  std::lock_guard<std::mutex> g(g_lock);
  return g_selection && g_display == sys::DisplayName() && g_selection->Owns();
}

bool FetchText(std::string* text) {
  std::lock_guard<std::mutex> g(g_lock);
  Selection* s = Current();
  if (!s) return false;
  std::string data;
  Atom type = None;
  if (s->Fetch(s->utf8_, &data, &type) && type == s->utf8_) {
    *text = util::Utf8ToCp1252(data);
  } else if ((s->Fetch(XA_STRING, &data, &type) && type == XA_STRING) ||
             (s->Fetch(s->text_atom_, &data, &type) && type == XA_STRING)) {
    *text = Latin1ToAnsi(data);
  } else {
    return false;
  }
  text->resize(std::min(text->size(), text->find('\0')));
  return true;
}

bool FetchDib(std::string* dib) {
  std::lock_guard<std::mutex> g(g_lock);
  Selection* s = Current();
  if (!s) return false;
  std::string data;
  Atom type = None;
  if (s->Fetch(s->bmp_atom_, &data, &type) && BmpToDib(data, dib)) return true;
  return s->Fetch(s->png_, &data, &type) && PngToDib(data, dib);
}

void Shutdown() {
  std::lock_guard<std::mutex> g(g_lock);
  g_selection.reset();
  g_display.clear();
  g_tried = false;
}

#else  // built without the X11 headers: the display's clipboard is not in this build

Backend Choose() { return Setting() == "x11" ? Backend::kUnavailable : Backend::kHeadless; }
bool Own(std::optional<std::string>, std::optional<std::string>) { return false; }
bool Owns() { return false; }
bool FetchText(std::string*) { return false; }
bool FetchDib(std::string*) { return false; }
void Shutdown() {}

#endif

}  // namespace tvstd::clip::x11
