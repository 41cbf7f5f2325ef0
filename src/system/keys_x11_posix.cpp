// Typed keys on the display through the XTest extension; see keys_x11_posix.h.
#include "system/keys_x11_posix.h"

#if TVSTD_HAVE_X11 && TVSTD_HAVE_XTEST
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <mutex>
#include <utility>
#include <vector>

#include "frame/cp1252.h"
#include "system/x11_posix.h"
#endif

namespace tvstd::keys::x11 {

#if TVSTD_HAVE_X11 && TVSTD_HAVE_XTEST

namespace {

struct VkSym {
  uint8_t vk;
  KeySym sym;
};

constexpr VkSym kSyms[] = {
    {8, XK_BackSpace},
    {9, XK_Tab},
    {12, XK_Clear},
    {13, XK_Return},
    {16, XK_Shift_L},
    {17, XK_Control_L},
    {18, XK_Alt_L},
    {19, XK_Pause},
    {20, XK_Caps_Lock},
    {27, XK_Escape},
    {32, XK_space},
    {33, XK_Prior},
    {34, XK_Next},
    {35, XK_End},
    {36, XK_Home},
    {37, XK_Left},
    {38, XK_Up},
    {39, XK_Right},
    {40, XK_Down},
    {41, XK_Select},
    {42, XK_Print},
    {43, XK_Execute},
    {44, XK_Print},
    {45, XK_Insert},
    {46, XK_Delete},
    {47, XK_Help},
    {0x5B, XK_Super_L},
    {0x5C, XK_Super_R},
    {0x5D, XK_Menu},
    {0x6A, XK_KP_Multiply},
    {0x6B, XK_KP_Add},
    {0x6C, XK_KP_Separator},
    {0x6D, XK_KP_Subtract},
    {0x6E, XK_KP_Decimal},
    {0x6F, XK_KP_Divide},
    {144, XK_Num_Lock},
    {145, XK_Scroll_Lock},
    {0xA0, XK_Shift_L},
    {0xA1, XK_Shift_R},
    {0xA2, XK_Control_L},
    {0xA3, XK_Control_R},
    {0xA4, XK_Alt_L},
    {0xA5, XK_Alt_R},
    {0xBA, XK_semicolon},
    {0xBB, XK_equal},
    {0xBC, XK_comma},
    {0xBD, XK_minus},
    {0xBE, XK_period},
    {0xBF, XK_slash},
    {0xC0, XK_grave},
    {0xDB, XK_bracketleft},
    {0xDC, XK_backslash},
    {0xDD, XK_bracketright},
    {0xDE, XK_apostrophe},
};

std::mutex g_lock;
Display* g_display = nullptr;
std::string g_name;
bool g_tried = false;

// The connection to the current display, opened (again) when it changed;
// nullptr without a display or without XTest.
Display* Connection(const sys::Xlib* x) {
  const std::string name = sys::DisplayName();
  // A display that could not be reached is not tried again until DISPLAY
  // names another.
  if (g_tried && g_name == name) return g_display;
  g_tried = true;
  if (g_display) {
    x->closeDisplay(g_display);
    sys::ForgetDisplay(g_display);
  }
  g_display = nullptr;
  g_name = name;
  if (name.empty() || !x->testFakeKeyEvent) return nullptr;
  Display* d = x->openDisplay(name.c_str());
  int event = 0, error = 0, major = 0, minor = 0;
  if (d && !x->testQueryExtension(d, &event, &error, &major, &minor)) {
    x->closeDisplay(d);
    d = nullptr;
  }
  if (d) sys::AdoptDisplay(x, d);
  g_display = d;
  return d;
}

// Keys the layout lacks are lent a key code that has no symbols, one code per
// symbol as long as spare codes last, for the whole playback; given back at
// its end, once the clients had the time to read the keys typed with them (a
// client reads the mapping when it handles the key, not when it was sent).
class Player {
 public:
  Player(const sys::Xlib* x, Display* d) : x_(x), d_(d) {}
  ~Player() {
    x_->sync(d_, False);
    if (!lent_.empty()) {
      Settle();
      KeySym none[2] = {NoSymbol, NoSymbol};
      for (const auto& [sym, code] : lent_) x_->changeKeyboardMapping(d_, code, 2, none, 1);
      x_->sync(d_, False);
    }
  }

  bool Key(KeySym sym, bool down, bool plainOnly) {
    KeyCode code = x_->keysymToKeycode(d_, sym);
    if (code && plainOnly) {
      // A character typed on its own must be the key's unshifted symbol.
      int per = 0;
      KeySym* syms = x_->getKeyboardMapping(d_, code, 1, &per);
      if (!syms || per < 1 || syms[0] != sym) code = 0;
      if (syms) x_->free(syms);
    }
    if (!code) code = Lend(sym);
    if (!code) return false;
    x_->testFakeKeyEvent(d_, code, down ? True : False, CurrentTime);
    return true;
  }

 private:
  void Settle() {
    x_->sync(d_, False);
    usleep(50000);
  }

  KeyCode Lend(KeySym sym) {
    for (const auto& [s, code] : lent_)
      if (s == sym) return code;
    if (!searched_) FindSpares();
    if (spares_.empty()) return 0;
    KeyCode code;
    if (lent_.size() < spares_.size()) {
      code = spares_[lent_.size()];
    } else {
      // All lent: the oldest goes to the new symbol, once its keys are read.
      Settle();
      code = lent_.front().second;
      lent_.erase(lent_.begin());
    }
    KeySym syms[2] = {sym, sym};
    x_->changeKeyboardMapping(d_, code, 2, syms, 1);
    lent_.push_back({sym, code});
    return code;
  }

  void FindSpares() {
    searched_ = true;
    int low = 0, high = 0;
    x_->displayKeycodes(d_, &low, &high);
    int per = 0;
    KeySym* map = x_->getKeyboardMapping(d_, static_cast<KeyCode>(low), high - low + 1, &per);
    if (!map) return;
    for (int code = high; code >= low && spares_.size() < 32; --code) {
      bool empty = true;
      for (int i = 0; i < per; ++i) empty = empty && map[(code - low) * per + i] == NoSymbol;
      if (empty) spares_.push_back(static_cast<KeyCode>(code));
    }
    x_->free(map);
  }

  const sys::Xlib* x_;
  Display* d_;
  bool searched_ = false;
  std::vector<KeyCode> spares_;
  std::vector<std::pair<KeySym, KeyCode>> lent_;
};

}  // namespace

KeySym SymbolOfKey(uint32_t vk) {
  if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
  if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
  if (vk >= 112 && vk <= 135) return XK_F1 + (vk - 112);
  for (const VkSym& k : kSyms)
    if (k.vk == vk) return k.sym;
  return NoSymbol;
}

KeySym SymbolOfCharacter(unsigned char c) {
  const uint16_t u = util::Cp1252ToUtf16(c);
  if (u == '\r' || u == '\n') return XK_Return;
  if (u == '\t') return XK_Tab;
  if (u == '\b') return XK_BackSpace;
  if (u == 0x1B) return XK_Escape;
  if ((u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF)) return u;
  return 0x1000000 | u;
}

bool Available() {
  const sys::Xlib* x = sys::LoadXlib();
  if (!x || sys::DisplayName().empty()) return false;
  std::lock_guard<std::mutex> g(g_lock);
  return Connection(x) != nullptr;
}

bool Play(const std::vector<KeyEvent>& events) {
  const sys::Xlib* x = sys::LoadXlib();
  if (!x) return false;
  std::lock_guard<std::mutex> g(g_lock);
  Display* d = Connection(x);
  if (!d) return false;
  Player player(x, d);
  for (const KeyEvent& e : events) {
    if (e.message == kChar) {
      const KeySym sym = SymbolOfCharacter(static_cast<unsigned char>(e.param));
      if (!player.Key(sym, true, true) || !player.Key(sym, false, true)) return false;
      continue;
    }
    const bool down = e.message == kKeyDown || e.message == kSysKeyDown;
    const KeySym sym = SymbolOfKey(e.param & 0xFF);
    // A virtual key the display has no symbol for is left out, as the
    // system leaves out a key no driver knows.
    if (sym != NoSymbol) player.Key(sym, down, false);
  }
  return true;
}

void Close() {
  const sys::Xlib* x = sys::LoadXlib();
  std::lock_guard<std::mutex> g(g_lock);
  if (x && g_display) {
    x->closeDisplay(g_display);
    sys::ForgetDisplay(g_display);
  }
  g_display = nullptr;
  g_name.clear();
  g_tried = false;
}

#else  // built without the X11 or XTest headers: typed keys stay in the headless desktop

bool Available() { return false; }
bool Play(const std::vector<KeyEvent>&) { return false; }
void Close() {}
unsigned long SymbolOfKey(uint32_t) { return 0; }
unsigned long SymbolOfCharacter(unsigned char) { return 0; }

#endif

}  // namespace tvstd::keys::x11
