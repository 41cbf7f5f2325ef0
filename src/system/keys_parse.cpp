// The key-string grammar: items of modifiers ('+' Shift, '^' Control, '%'
// Alt) before an element, which is a group in parentheses, a key or character
// in braces with an optional repeat count, or a plain character.
#include <cctype>
#include <cstring>

#include "system/keys.h"

namespace tvstd::keys {

namespace {

struct KeyName {
  const char* name;
  uint8_t key;
};

// Searched in this order, each name matching as a prefix of the text after
// '{': "F1" therefore comes after "F10" to "F16", and "INSER" catches "INSERT".
constexpr KeyName kKeyNames[] = {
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
static_assert(sizeof kKeyNames / sizeof kKeyNames[0] == 55);

bool StartsWithNoCase(std::string_view text, const char* name) {
  const size_t n = std::strlen(name);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != name[i]) return false;
  return true;
}

class Parser {
 public:
  Parser(std::string_view text, const CharToKeyFn& charToKey, std::vector<KeyEvent>* out)
      : text_(text), charToKey_(charToKey), out_(out) {}

  bool Run() {
    out_->clear();
    while (pos_ < text_.size())
      if (!Item(0)) return false;
    return true;
  }

 private:
  bool Emit(uint32_t message, uint32_t param) {
    if (out_->size() >= kMaxEvents) return false;
    out_->push_back({message, param});
    return true;
  }

  // Shift, then Control, then Alt, in both directions. Shift and Control are
  // system keys when Alt is in the set without Control; Alt is one unless
  // Control is in the set.
  bool Modifiers(uint8_t set, bool down) {
    const bool altOnly = (set & kAlt) && !(set & kControl);
    auto msg = [down](bool system) {
      return system ? (down ? kSysKeyDown : kSysKeyUp) : (down ? kKeyDown : kKeyUp);
    };
    if ((set & kShift) && !Emit(msg(altOnly), kVkShift)) return false;
    if ((set & kControl) && !Emit(msg(altOnly), kVkControl)) return false;
    if ((set & kAlt) && !Emit(msg(!(set & kControl)), kVkAlt)) return false;
    return true;
  }

  // One key, `count` times, with the modifiers a character needs beyond those
  // already held.
  bool Key(uint8_t key, uint8_t needs, uint8_t held, uint32_t count) {
    const uint8_t extra = needs & ~held;
    const uint8_t all = needs | held;
    const bool system = (all & kAlt) && !(all & kControl);
    for (uint32_t i = 0; i < count; ++i) {
      if (!Modifiers(extra, true) || !Emit(system ? kSysKeyDown : kKeyDown, key) ||
          !Emit(system ? kSysKeyUp : kKeyUp, key) || !Modifiers(extra, false))
        return false;
    }
    return true;
  }

  bool Character(unsigned char c, uint8_t held, uint32_t count) {
    const int16_t k = charToKey_ ? charToKey_(c) : int16_t{-1};
    if (k == -1) {
      // No key of the layout gives it: the character goes as it is.
      for (uint32_t i = 0; i < count; ++i)
        if (!Emit(kChar, c)) return false;
      return true;
    }
    const auto key = static_cast<uint8_t>(k & 0xFF);
    const auto needs = static_cast<uint8_t>((k >> 8) & (kShift | kControl | kAlt));
    return Key(key, needs, held, count);
  }

  // '{' name-or-character [' ' count] ... '}'
  bool Braces(uint8_t held) {
    std::string_view rest = text_.substr(pos_);
    if (rest.empty()) return false;
    int key = -1;
    size_t length = 1;
    for (const KeyName& k : kKeyNames) {
      if (StartsWithNoCase(rest, k.name)) {
        key = k.key;
        length = std::strlen(k.name);
        break;
      }
    }
    const auto c = static_cast<unsigned char>(rest[0]);
    pos_ += length;
    uint32_t count = 1;
    if (pos_ < text_.size() && text_[pos_] == ' ') {
      ++pos_;
      if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_])))
        return false;
      uint64_t n = 0;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
        n = n * 10 + static_cast<uint64_t>(text_[pos_] - '0');
        if (n > kMaxEvents) return false;  // more presses than a queue may hold
        ++pos_;
      }
      count = static_cast<uint32_t>(n);
    }
    const size_t close = text_.find('}', pos_);
    if (close == std::string_view::npos) return false;
    pos_ = close + 1;
    if (key >= 0) return Key(static_cast<uint8_t>(key), 0, held, count);
    return Character(c, held, count);
  }

  bool Item(uint8_t outer) {
    // Groups nest through recursion; a depth no real string reaches is refused.
    if (depth_ >= kMaxDepth) return false;
    ++depth_;
    bool ok = ItemBody(outer);
    --depth_;
    return ok;
  }

  bool ItemBody(uint8_t outer) {
    uint8_t mods = 0;
    for (; pos_ < text_.size(); ++pos_) {
      const char c = text_[pos_];
      if (c == '+')
        mods |= kShift;
      else if (c == '^')
        mods |= kControl;
      else if (c == '%')
        mods |= kAlt;
      else
        break;
    }
    if (pos_ >= text_.size()) return false;  // modifiers with nothing to hold them over
    const uint8_t held = outer | mods;
    if (!Modifiers(mods, true)) return false;
    const char c = text_[pos_++];
    bool ok = true;
    if (c == '(') {
      for (;;) {
        if (pos_ >= text_.size()) return false;
        if (text_[pos_] == ')') {
          ++pos_;
          break;
        }
        if (!Item(held)) return false;
      }
    } else if (c == '{') {
      ok = Braces(held);
    } else {
      ok = Character(static_cast<unsigned char>(c), held, 1);
    }
    return ok && Modifiers(mods, false);
  }

  std::string_view text_;
  const CharToKeyFn& charToKey_;
  std::vector<KeyEvent>* out_;
  size_t pos_ = 0;
  int depth_ = 0;
  static constexpr int kMaxDepth = 200;
};

}  // namespace

bool ParseKeys(std::string_view text, const CharToKeyFn& charToKey, std::vector<KeyEvent>* out) {
  return Parser(text, charToKey, out).Run();
}

}  // namespace tvstd::keys
