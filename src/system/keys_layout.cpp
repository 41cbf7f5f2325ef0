/*
 * Builds two fixed keyboard tables, US and French, giving for each one-byte character its key and
 * shift state, and for each virtual key its scan code. A builder first marks every character as
 * absent, then writes control characters, letters, digits and punctuation, so a later write
 * replaces an earlier one. FindLayout builds both tables on its first call and hands out pointers
 * to them. Playback reads the character table both ways: from character to key when parsing, and
 * from key and state back to character when translating.
 */
#include "system/keys_layout.h"

#include <array>
#include <cstring>

#include "system/keys.h"

namespace tvstd::keys {

namespace {

// Shift binds tighter than the or: K('A', kShift) is 0x41 | 0x100 = 0x141. The states used stay at
// 6 or below, so no entry can collide with the -1 that means no key.
constexpr int16_t K(unsigned vk, unsigned shift = 0) {
  return static_cast<int16_t>(vk | shift << 8);
}

// Keys whose scan code does not depend on the layout.
void CommonScans(uint8_t* scan) {
  struct S {
    uint8_t vk, code;
  };
  static constexpr S kScans[] = {
      {8, 14},   {9, 15},    {13, 28},   {16, 42},   {17, 29},   {18, 56},  {19, 69},  {20, 58},
      {27, 1},   {32, 57},   {33, 73},   {34, 81},   {35, 79},   {36, 71},  {37, 75},  {38, 72},
      {39, 77},  {40, 80},   {42, 55},   {45, 82},   {46, 83},   {144, 69}, {145, 70}, {122, 87},
      {123, 88}, {124, 100}, {125, 101}, {126, 102}, {127, 103},
  };
  for (const S& s : kScans) scan[s.vk] = s.code;
  // F10 ends the consecutive run at 68; F11 and F12 continue at 87 and 88, so they are in the
  // table above.
  for (int f = 0; f < 10; ++f) scan[112 + f] = static_cast<uint8_t>(59 + f);  // F1 to F10
  for (int d = 1; d <= 9; ++d) scan['0' + d] = static_cast<uint8_t>(1 + d);
  scan[0x30] = 11;  // the 0 key
}

// The capital letters in a row are also their virtual key codes, so they index scan directly. With
// the first row starting at 16, the E of QWERTYUIOP at index 2 gets 18.
void LetterScans(uint8_t* scan, const char* rows[3], const uint8_t starts[3]) {
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i]; ++i)
      scan[static_cast<unsigned char>(rows[r][i])] = static_cast<uint8_t>(starts[r] + i);
}

void Controls(int16_t* charKey) {
  // Control characters come from Control with a letter, except those that
  // have keys of their own.
  for (int c = 1; c <= 26; ++c) charKey[c] = K('A' + c - 1, kControl);
  // Must follow the loop, which gave 8, 9, 10 and 13 to Control with H, I, J and M.
  charKey[8] = K(8);
  charKey[9] = K(9);
  charKey[13] = K(13);
  charKey[10] = K(13, kControl);
  charKey[27] = K(27);
  charKey[0x20] = K(32);  // space
}

Layout MakeUs() {
  Layout l{"us", {}, {}};
  // Zero would read as a real entry, so absence needs -1, set before anything else is written.
  std::fill(std::begin(l.charKey), std::end(l.charKey), int16_t{-1});
  Controls(l.charKey);
  for (int c = 'a'; c <= 'z'; ++c) {
    l.charKey[c] = K(c - 'a' + 'A');
    l.charKey[c - 'a' + 'A'] = K(c - 'a' + 'A', kShift);
  }
  // The position in the string is the digit: '%' at index 5 becomes Shift with 5, 0x135.
  const char* shiftedDigits = ")!@#$%^&*(";
  for (int d = 0; d <= 9; ++d) {
    l.charKey['0' + d] = K('0' + d);
    l.charKey[static_cast<unsigned char>(shiftedDigits[d])] = K('0' + d, kShift);
  }
  struct O {
    char plain, shifted;
    uint8_t vk, scan;
  };
  static constexpr O kOem[] = {
      {';', ':', 0xBA, 39},  {'=', '+', 0xBB, 13}, {',', '<', 0xBC, 51},  {'-', '_', 0xBD, 12},
      {'.', '>', 0xBE, 52},  {'/', '?', 0xBF, 53}, {'`', '~', 0xC0, 41},  {'[', '{', 0xDB, 26},
      {'\\', '|', 0xDC, 43}, {']', '}', 0xDD, 27}, {'\'', '"', 0xDE, 40},
  };
  for (const O& o : kOem) {
    l.charKey[static_cast<unsigned char>(o.plain)] = K(o.vk);
    l.charKey[static_cast<unsigned char>(o.shifted)] = K(o.vk, kShift);
    l.scan[o.vk] = o.scan;
  }
  CommonScans(l.scan);
  const char* rows[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const uint8_t starts[3] = {16, 30, 44};
  LetterScans(l.scan, rows, starts);
  return l;
}

// French AZERTY: digits need Shift, accented letters have keys of their own
// and AltGr (Control with Alt) gives the symbols of the top row.
Layout MakeFr() {
  Layout l{"fr", {}, {}};
  std::fill(std::begin(l.charKey), std::end(l.charKey), int16_t{-1});
  Controls(l.charKey);
  for (int c = 'a'; c <= 'z'; ++c) {
    l.charKey[c] = K(c - 'a' + 'A');
    l.charKey[c - 'a' + 'A'] = K(c - 'a' + 'A', kShift);
  }
  // The top row, unshifted, then its digits with Shift.
  const unsigned char top[10] = {0xE0, '&', 0xE9, '"', '\'', '(', '-', 0xE8, '_', 0xE7};
  for (int d = 0; d <= 9; ++d) {
    l.charKey[top[d]] = K('0' + d);
    l.charKey['0' + d] = K('0' + d, kShift);
  }
  const unsigned char altGr[][2] = {{'~', '2'}, {'#', '3'},  {'{', '4'}, {'[', '5'}, {'|', '6'},
                                    {'`', '7'}, {'\\', '8'}, {'^', '9'}, {'@', '0'}};
  // Both flags are needed: with Control present, the parser sends ordinary rather than system key
  // messages, and '^' is stored as 0x639.
  for (const auto& a : altGr) l.charKey[a[0]] = K(a[1], kControl | kAlt);
  l.charKey[0x80] = K('E', kControl | kAlt);  // the euro sign
  struct O {
    unsigned char plain, shifted;
    uint8_t vk, scan;
  };
  static constexpr O kOem[] = {
      {')', 0xB0, 0xDB, 12}, {'=', '+', 0xBB, 13}, {'$', 0xA3, 0xBA, 27}, {0xF9, '%', 0xC0, 40},
      {'*', 0xB5, 0xDC, 43}, {',', '?', 0xBC, 50}, {';', '.', 0xBE, 51},  {':', '/', 0xBF, 52},
      {'!', 0xA7, 0xDF, 53}, {'<', '>', 0xE2, 86},
  };
  for (const O& o : kOem) {
    l.charKey[o.plain] = K(o.vk);
    l.charKey[o.shifted] = K(o.vk, kShift);
    l.scan[o.vk] = o.scan;
  }
  // Third characters of keys whose plain and shifted ones are in kOem.
  l.charKey[0x7D] = K(0xBB, kControl | kAlt);  // right brace
  l.charKey[0x5D] = K(0xDB, kControl | kAlt);  // right bracket
  CommonScans(l.scan);
  const char* rows[3] = {"AZERTYUIOP", "QSDFGHJKLM", "WXCVBN"};
  const uint8_t starts[3] = {16, 30, 44};
  LetterScans(l.scan, rows, starts);
  return l;
}

}  // namespace

const Layout* FindLayout(const std::string& name) {
  // Local statics are ready even when another file's global initialiser calls this, and the
  // returned pointers stay valid after a layout switch.
  static const Layout us = MakeUs();
  static const Layout fr = MakeFr();
  if (name == "us") return &us;
  if (name == "fr") return &fr;
  return nullptr;
}

}  // namespace tvstd::keys
