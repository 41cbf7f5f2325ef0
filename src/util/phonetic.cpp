// The code is built by a fixed sequence of rewriting passes over the upper-case
// text; each pass sees the text as the previous ones left it, and their order
// matters (for instance a C is turned into S or K before H is dropped).
#include "util/phonetic.h"

#include <array>
#include <cstddef>
#include <utility>

namespace tvstd {
namespace {

std::array<char, 256> BuildNormalisation() {
  std::array<char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<char>(i);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<char>(c - 'a' + 'A');
  auto range = [&](int from, int to, char base) {
    for (int c = from; c <= to; ++c) t[c] = base;
  };
  // Accented Latin-1 letters, capital and small, fold to their base capital.
  for (int small : {0, 0x20}) {
    range(0xC0 + small, 0xC6 + small, 'A');
    range(0xC7 + small, 0xC7 + small, 'C');
    range(0xC8 + small, 0xCB + small, 'E');
    range(0xCC + small, 0xCF + small, 'I');
    range(0xD0 + small, 0xD0 + small, 'D');
    range(0xD1 + small, 0xD1 + small, 'N');
    range(0xD2 + small, 0xD6 + small, 'O');
    range(0xD8 + small, 0xD8 + small, 'O');
    range(0xD9 + small, 0xDC + small, 'U');
    range(0xDD + small, 0xDD + small, 'Y');
  }
  t[0xFF] = 'Y';
  return t;
}

bool IsVowel(char c) {
  return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U' || c == 'Y';
}

bool OneOf(char c, std::string_view set) { return c != '\0' && set.find(c) != set.npos; }

// The text being rewritten, with reads outside it giving NUL.
class Work {
 public:
  explicit Work(std::string s) : s_(std::move(s)) {}
  char At(std::ptrdiff_t i) const {
    return i < 0 || static_cast<size_t>(i) >= s_.size() ? '\0' : s_[static_cast<size_t>(i)];
  }
  std::ptrdiff_t Size() const { return static_cast<std::ptrdiff_t>(s_.size()); }
  std::ptrdiff_t Last() const { return Size() - 1; }
  void Set(std::ptrdiff_t i, char c) { s_[static_cast<size_t>(i)] = c; }
  void Erase(std::ptrdiff_t i, std::ptrdiff_t n = 1) {
    s_.erase(static_cast<size_t>(i), static_cast<size_t>(n));
  }
  void DropLast() { s_.pop_back(); }
  std::string& Text() { return s_; }

 private:
  std::string s_;
};

// Word endings that are not pronounced, each tried once on the end of the text.
void DropEndings(Work& w) {
  auto last = [&] { return w.At(w.Last()); };
  auto before = [&](int back) { return w.At(w.Last() - back); };
  if (w.Size() == 0) return;
  if (last() == 'S') {
    w.DropLast();
  } else if (last() == 'X' && before(1) == 'U') {
    w.DropLast();
  }
  if (last() == 'T' && (IsVowel(before(1)) || OneOf(before(1), "NM"))) {
    w.DropLast();
  } else if (last() == 'P' && OneOf(before(1), "AO")) {
    w.DropLast();
  }
  if (last() == 'Z' && before(1) == 'E') w.DropLast();
  if (last() == 'D' && OneOf(before(1), "EINR")) w.DropLast();
  if (last() == 'D' && (before(1) == 'O' || OneOf(before(2), "AU"))) w.DropLast();
  if (last() == 'R' && before(1) == 'E') w.DropLast();
}

}  // namespace

std::string PhoneticCode(std::string_view text) {
  static const std::array<char, 256> kNormal = BuildNormalisation();
  if (text.size() > kPhoneticMaxInput) text = text.substr(0, kPhoneticMaxInput);

  std::string s;
  s.reserve(text.size());
  for (unsigned char c : text) s.push_back(kNormal[c]);
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  s = s.substr(first, s.find_last_not_of(' ') - first + 1);
  Work w(std::move(s));

  DropEndings(w);

  for (std::ptrdiff_t i = 0; i < w.Size(); ++i) {  // QU sounds K
    if (w.At(i) == 'Q' && w.At(i + 1) == 'U') {
      w.Set(i, 'K');
      w.Erase(i + 1);
    }
  }
  if (w.Size() > 0 && w.At(w.Last()) == 'E') w.DropLast();  // silent final E

  for (std::ptrdiff_t i = 0; i < w.Size(); ++i) {  // vowel + M before B or P sounds N
    if (w.At(i) == 'M' && IsVowel(w.At(i - 1)) && OneOf(w.At(i + 1), "BP")) w.Set(i, 'N');
  }
  for (std::ptrdiff_t i = 0; i < w.Size(); ++i)
    if (w.At(i) == 'Y') w.Set(i, 'I');
  for (std::ptrdiff_t i = 0; i < w.Size(); ++i)  // OI
    if (w.At(i) == 'I' && w.At(i - 1) == 'O') w.Set(i, 'A');
  for (std::ptrdiff_t i = 0; i < w.Size();) {  // EU
    if (w.At(i) == 'U' && w.At(i - 1) == 'E') {
      w.Erase(i);
    } else {
      ++i;
    }
  }
  for (std::ptrdiff_t i = 0; i < w.Size();) {  // OU
    if (w.At(i) == 'O' && w.At(i + 1) == 'U') {
      w.Erase(i);
    } else {
      ++i;
    }
  }
  for (std::ptrdiff_t i = 0; i < w.Size(); ++i) {  // EAU and AU sound O
    if (w.At(i) == 'E' && w.At(i + 1) == 'A' && w.At(i + 2) == 'U') {
      w.Set(i, 'O');
      w.Erase(i + 1, 2);
    } else if (w.At(i) == 'A' && w.At(i + 1) == 'U') {
      w.Erase(i);
      w.Set(i, 'O');
    }
  }
  for (std::ptrdiff_t i = 0; i < w.Size(); ++i)  // S between vowels sounds Z
    if (w.At(i) == 'S' && IsVowel(w.At(i - 1)) && IsVowel(w.At(i + 1))) w.Set(i, 'Z');
  for (std::ptrdiff_t i = 0; i < w.Size(); ++i)  // soft C
    if (w.At(i) == 'C' && OneOf(w.At(i + 1), "EI")) w.Set(i, 'S');
  for (std::ptrdiff_t i = 0; i < w.Size(); ++i)  // hard C
    if (w.At(i) == 'C') w.Set(i, 'K');

  // Nasal N: dropped before a consonant or at the end; AN and EN sound alike.
  auto nasal = [&](std::ptrdiff_t i) {
    const char next = w.At(i + 1);
    return w.At(i) == 'N' && !IsVowel(next) && next != 'N';
  };
  for (std::ptrdiff_t i = 0; i < w.Size();) {
    if (nasal(i) && OneOf(w.At(i - 1), "AE")) {
      w.Erase(i);
      w.Set(i - 1, 'A');
    } else {
      ++i;
    }
  }
  for (std::ptrdiff_t i = 0; i < w.Size();) {
    if (nasal(i) && w.At(i - 1) == 'O') {
      w.Erase(i);
    } else {
      ++i;
    }
  }
  for (std::ptrdiff_t i = 0; i < w.Size(); ++i) {  // AI sounds E
    if (w.At(i) == 'I' && w.At(i - 1) == 'A') {
      w.Erase(i);
      w.Set(i - 1, 'E');
    }
  }
  for (std::ptrdiff_t i = 0; i < w.Size();) {  // silent H; PH sounds F
    if (w.At(i) == 'H') {
      w.Erase(i);
      if (w.At(i - 1) == 'P') w.Set(i - 1, 'F');
    } else {
      ++i;
    }
  }

  std::string& t = w.Text();
  std::string out;
  out.reserve(t.size());
  for (char c : t)
    if (out.empty() || out.back() != c) out.push_back(c);
  return out;
}

}  // namespace tvstd
