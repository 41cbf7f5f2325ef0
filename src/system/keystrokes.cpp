#include "system/keystrokes.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tvstd::keys {
namespace {

struct NamedKey {
  const char* name;
  uint32_t vk;
};

// Searched in this order, each name as a prefix of the text after the brace:
// "F1" comes last so that "F10" to "F16" are found first.
constexpr NamedKey kNames[] = {
    {"RA", 8},           {"BS", 8},      {"PAUSE", 19},  {"BREAK", 19},   {"VERRMAJ", 20},
    {"CAPSLOCK", 20},    {"SUPPR", 46},  {"DEL", 46},    {"BAS", 40},     {"DOWN", 40},
    {"FIN", 35},         {"END", 35},    {"ENTREE", 13}, {"ENTER", 13},   {"ECHAP", 27},
    {"ECHAP", 27},       {"AIDE", 47},   {"HELP", 47},   {"ORIGINE", 36}, {"HOME", 36},
    {"INSER", 45},       {"INSERT", 45}, {"GAUCHE", 37}, {"LEFT", 37},    {"VERRNUM", 144},
    {"NUMLOCK", 144},    {"PGSUIV", 34}, {"PGDN", 34},   {"PGPREC", 33},  {"PGUP", 33},
    {"IMPRECR", 42},     {"PRTSC", 42},  {"DROITE", 39}, {"RIGHT", 39},   {"ARRETDEFIL", 145},
    {"SCROLLLOCK", 145}, {"TAB", 9},     {"HAUT", 38},   {"UP", 38},      {"F2", 113},
    {"F3", 114},         {"F4", 115},    {"F5", 116},    {"F6", 117},     {"F7", 118},
    {"F8", 119},         {"F9", 120},    {"F10", 121},   {"F11", 122},    {"F12", 123},
    {"F13", 124},        {"F14", 125},   {"F15", 126},   {"F16", 127},    {"F1", 112},
};

bool StartsWithName(std::string_view text, const char* name) {
  size_t n = std::char_traits<char>::length(name);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != name[i]) return false;
  return true;
}

class Parser {
 public:
  Parser(std::string_view text, const CharToKey& charToKey, std::vector<KeyEvent>* out)
      : text_(text), charToKey_(charToKey), out_(out) {}

  bool Run() {
    while (pos_ < text_.size())
      if (!Item(0)) return false;
    return out_->size() <= kMaxEvents;
  }

  // Bounds that no real key string comes near: deeper groups would exhaust
  // the stack, more events the memory.
  static constexpr int kMaxDepth = 256;
  static constexpr size_t kMaxEvents = size_t{1} << 20;

 private:
  // Shift, then Control, then Alt, in the same order both ways.
  void Modifiers(int set, bool down) {
    const bool alt = set & kAlt;
    const bool control = set & kControl;
    const bool sysForShiftControl = alt && !control;
    auto emit = [&](uint32_t vk, bool sys) {
      out_->push_back({sys ? (down ? kSysKeyDown : kSysKeyUp) : (down ? kKeyDown : kKeyUp), vk});
    };
    if (set & kShift) emit(16, sysForShiftControl);
    if (control) emit(17, sysForShiftControl);
    if (alt) emit(18, !control);
  }

  void Key(uint32_t vk, int held) {
    const bool sys = (held & kAlt) && !(held & kControl);
    out_->push_back({sys ? kSysKeyDown : kKeyDown, vk});
    out_->push_back({sys ? kSysKeyUp : kKeyUp, vk});
  }

  void Character(unsigned char c, int held, long count) {
    int16_t key = charToKey_ ? charToKey_(c) : -1;
    if (key == -1 || (static_cast<uint16_t>(key) & 0xFF) == 0xFF) {
      for (long i = 0; i < count; ++i) out_->push_back({kChar, c});
      return;
    }
    const uint32_t vk = static_cast<uint16_t>(key) & 0xFF;
    const int own = (static_cast<uint16_t>(key) >> 8) & 7;
    const int extra = own & ~held;
    for (long i = 0; i < count; ++i) {
      Modifiers(extra, true);
      Key(vk, held | own);
      Modifiers(extra, false);
    }
  }

  bool Item(int outer) {
    int own = 0;
    for (; pos_ < text_.size(); ++pos_) {
      char c = text_[pos_];
      if (c == '+')
        own |= kShift;
      else if (c == '^')
        own |= kControl;
      else if (c == '%')
        own |= kAlt;
      else
        break;
    }
    if (pos_ >= text_.size()) return false;  // modifiers with nothing to hold down
    const int press = own & ~outer;
    const int held = own | outer;
    Modifiers(press, true);
    bool ok = Element(held);
    Modifiers(press, false);
    return ok;
  }

  bool Element(int held) {
    char c = text_[pos_++];
    if (c == '(') {
      if (++depth_ > kMaxDepth) return false;
      for (;;) {
        if (pos_ >= text_.size()) return false;
        if (text_[pos_] == ')') {
          ++pos_;
          --depth_;
          return true;
        }
        if (!Item(held)) return false;
      }
    }
    if (c != '{') {
      Character(static_cast<unsigned char>(c), held, 1);
      return true;
    }
    std::string_view rest = text_.substr(pos_);
    const NamedKey* named = nullptr;
    for (const NamedKey& k : kNames) {
      if (StartsWithName(rest, k.name)) {
        named = &k;
        break;
      }
    }
    unsigned char single = 0;
    if (named) {
      pos_ += std::char_traits<char>::length(named->name);
    } else {
      if (pos_ >= text_.size()) return false;
      single = static_cast<unsigned char>(text_[pos_++]);
    }
    long count = 1;
    if (pos_ < text_.size() && text_[pos_] == ' ') {
      ++pos_;
      if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_])))
        return false;
      count = 0;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
        count = std::min(count * 10 + (text_[pos_] - '0'), 100000L);
        ++pos_;
      }
    }
    size_t close = text_.find('}', pos_);
    if (close == std::string_view::npos) return false;
    pos_ = close + 1;
    if (out_->size() + static_cast<size_t>(count) * 8 > kMaxEvents) return false;
    if (named) {
      for (long i = 0; i < count; ++i) Key(named->vk, held);
    } else {
      Character(single, held, count);
    }
    return true;
  }

  std::string_view text_;
  const CharToKey& charToKey_;
  std::vector<KeyEvent>* out_;
  size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

bool ParseKeys(std::string_view text, const CharToKey& charToKey, std::vector<KeyEvent>* out) {
  out->clear();
  return Parser(text, charToKey, out).Run();
}

Playback& CurrentPlayback() {
  static Playback playback;
  return playback;
}

}  // namespace tvstd::keys
