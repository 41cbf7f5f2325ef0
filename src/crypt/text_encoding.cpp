// Base64-style text form; see text_encoding.h.
#include "crypt/text_encoding.h"

#include <cstring>

namespace tvstd::crypt {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Any character outside the alphabet and "+" reads as 63. The shifted tables
// give a character's six bits at each place of a group's 24.
struct ValueTables {
  uint8_t v[256];
  uint32_t at[4][256];
  constexpr ValueTables() : v(), at() {
    for (int i = 0; i < 256; ++i) v[i] = 63;
    for (int i = 0; i < 64; ++i)
      v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<uint8_t>(i);
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < 256; ++i) at[k][i] = uint32_t{v[i]} << (18 - 6 * k);
  }
};
constexpr ValueTables kValues;

// Two characters for each 12 bits.
struct PairTable {
  char c[4096][2];
  constexpr PairTable() : c() {
    for (int i = 0; i < 4096; ++i) {
      c[i][0] = kAlphabet[i >> 6];
      c[i][1] = kAlphabet[i & 63];
    }
  }
};
constexpr PairTable kPairs;

inline uint8_t Value(char ch) { return kValues.v[static_cast<unsigned char>(ch)]; }

void DecodeGroup(const char* g, int n, std::vector<uint8_t>& out) {
  uint32_t v = 0;
  // Missing characters count as zero bits, so v is always 24 bits wide and the bytes sit at fixed
  // shifts. "QUI" has values 16, 20 and 8, which makes v 0x414200 and gives the two bytes 0x41 and
  // 0x42.
  for (int i = 0; i < 4; ++i) v = v << 6 | (i < n ? Value(g[i]) : 0);
  out.push_back(static_cast<uint8_t>(v >> 16));
  if (n >= 3) out.push_back(static_cast<uint8_t>(v >> 8));
  if (n >= 4) out.push_back(static_cast<uint8_t>(v));
}

inline char* PutGroup(char* d, uint32_t v) {
  std::memcpy(d, kPairs.c[v >> 12], 2);
  std::memcpy(d + 2, kPairs.c[v & 4095], 2);
  return d + 4;
}

}  // namespace

std::string EncodeText(const uint8_t* data, size_t length) {
  std::string out;
  AppendText(data, length, out);
  return out;
}

void AppendText(const uint8_t* data, size_t length, std::string& out) {
  constexpr size_t kGroupsPerLine = kLineChars / 4;
  const size_t groups = length / 3, rest = length % 3;
  const size_t size = groups * 4 + groups / kGroupsPerLine * 2 + (rest ? rest + 1 : 0);
  const size_t base = out.size();
  out.resize(base + size);
  char* d = out.data() + base;
  const uint8_t* p = data;
  for (size_t line = 0; line < groups / kGroupsPerLine; ++line) {
    for (size_t g = 0; g < kGroupsPerLine; ++g, p += 3)
      d = PutGroup(d, uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
    *d++ = '\r';
    *d++ = '\n';
  }
  for (size_t g = 0; g < groups % kGroupsPerLine; ++g, p += 3)
    d = PutGroup(d, uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
  if (rest) {
    const uint32_t v = uint32_t{p[0]} << 16 | (rest == 2 ? uint32_t{p[1]} << 8 : 0);
    *d++ = kAlphabet[v >> 18];
    *d++ = kAlphabet[(v >> 12) & 63];
    if (rest == 2) *d++ = kAlphabet[(v >> 6) & 63];
  }
}

void TextEncoder::Feed(const uint8_t* data, size_t length, std::string& out) {
  // Whole lines are encoded where they lie; a partial one waits for the rest.
  if (held_) {
    const size_t take = length < kLineBytes - held_ ? length : kLineBytes - held_;
    std::memcpy(line_ + held_, data, take);
    held_ += take;
    data += take;
    length -= take;
    if (held_ < kLineBytes) return;
    AppendText(line_, kLineBytes, out);
    held_ = 0;
  }
  const size_t whole = length / kLineBytes * kLineBytes;
  AppendText(data, whole, out);
  std::memcpy(line_, data + whole, length - whole);
  held_ = length - whole;
}

void TextEncoder::Finish(std::string& out) {
  AppendText(line_, held_, out);
  held_ = 0;
}

void TextDecoder::Feed(std::string_view text, std::vector<uint8_t>& out) {
  const char* p = text.data();
  const char* const end = p + text.size();
  // Finish a group begun in the previous piece.
  while (count_ > 0 && p < end) {
    group_[count_++] = *p++;
    if (count_ == 4) {
      DecodeGroup(group_, 4, out);
      count_ = 0;
    }
  }
  // Whole groups straight into the output; a line break can only be skipped
  // where a group starts, inside one it reads as 63 like any stranger.
  const size_t base = out.size();
  out.resize(base + static_cast<size_t>(end - p) / 4 * 3);
  uint8_t* d = out.data() + base;
  while (end - p >= 4) {
    if (*p == '\r' || *p == '\n') {
      ++p;
      continue;
    }
    const uint32_t v = kValues.at[0][static_cast<unsigned char>(p[0])] |
                       kValues.at[1][static_cast<unsigned char>(p[1])] |
                       kValues.at[2][static_cast<unsigned char>(p[2])] |
                       kValues.at[3][static_cast<unsigned char>(p[3])];
    d[0] = static_cast<uint8_t>(v >> 16);
    d[1] = static_cast<uint8_t>(v >> 8);
    d[2] = static_cast<uint8_t>(v);
    d += 3;
    p += 4;
  }
  out.resize(static_cast<size_t>(d - out.data()));
  for (; p < end; ++p) {
    if (count_ == 0 && (*p == '\r' || *p == '\n')) continue;
    group_[count_++] = *p;
  }
}

// Call after the last Feed to flush a short final group; the decoder can then start a new text.
void TextDecoder::Finish(std::vector<uint8_t>& out) {
  // A lone final character carries fewer than 8 bits: it gives no byte.
  if (count_ >= 2) DecodeGroup(group_, count_, out);
  count_ = 0;
}

std::vector<uint8_t> DecodeText(std::string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3 + 3);
  TextDecoder d;
  d.Feed(text, out);
  d.Finish(out);
  return out;
}

}  // namespace tvstd::crypt
