// Base64-style text form; see text_encoding.h.
#include "crypt/text_encoding.h"

namespace tvstd::crypt {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Any character outside the alphabet and "+" reads as 63.
struct ValueTable {
  uint8_t v[256];
  constexpr ValueTable() : v() {
    for (int i = 0; i < 256; ++i) v[i] = 63;
    // Overwrites the default for the 64 real characters: "+" gets 62 and "/" gets 63, the value
    // that stray characters share.
    for (int i = 0; i < 64; ++i)
      v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<uint8_t>(i);
  }
};
constexpr ValueTable kValues;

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

}  // namespace

std::string EncodeText(const uint8_t* data, size_t length) {
  std::string out;
  out.reserve(length / 3 * 4 + length / kLineBytes * 2 + 4);
  size_t groups = 0;
  size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    const uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
    // 20 groups make a line. The break also follows a full last line, so 60 bytes give 82
    // characters.
    if (++groups % (kLineChars / 4) == 0) out += "\r\n";
  }
  const size_t rest = length - i;
  // One leftover byte becomes two characters and two become three, with no padding; the decoder
  // tells them apart by the count.
  if (rest) {
    uint32_t v = uint32_t{data[i]} << 16 | (rest == 2 ? uint32_t{data[i + 1]} << 8 : 0);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    if (rest == 2) out += kAlphabet[(v >> 6) & 63];
  }
  return out;
}

void TextDecoder::Feed(std::string_view text, std::vector<uint8_t>& out) {
  out.reserve(out.size() + text.size() / 4 * 3 + 3);
  for (char ch : text) {
    // Lines hold whole groups, so the breaks written by EncodeText fall here. Inside a group, CR
    // or LF is kept and reads as 63.
    if (count_ == 0 && (ch == '\r' || ch == '\n')) continue;
    // The partial group outlives the call, so a group cut between two pieces is completed by the
    // next Feed.
    group_[count_++] = ch;
    if (count_ == 4) {
      DecodeGroup(group_, 4, out);
      count_ = 0;
    }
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
