// Data generators and buffer wrappers shared by the compaction tests.
#pragma once

#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "compact/lh5.h"
#include "compact/lzw.h"
#include "fileio/fileio.h"

namespace tvstd::compact::testing {

using Bytes = std::vector<uint8_t>;

// A fresh folder of the temporary directory for one test, with its final
// backslash; empty when it cannot be made.
inline std::string FreshTestDir(const std::string& prefix) {
  char tmp[kMaxPath + 1];
  if (!TempDirectory(tmp, sizeof tmp)) return {};
  std::string base = tmp;
  if (base.back() != '\\' && base.back() != '/') base += '\\';
  std::random_device rd;
  // A random number below 1000000 keeps the folders of separate runs apart. There is no second
  // try: if DirCreate fails the result is empty, and CompactFileTest::SetUp asserts on that.
  std::string dir = base + prefix + std::to_string(rd() % 1000000) + "\\";
  return DirCreate(dir.c_str()) ? dir : std::string();
}

// Takes the low byte of each mt19937 output, so a seed gives the same bytes on every run. Such
// noise leaves a coder nothing to gain, which suits the cases where a file must end up stored.
inline Bytes Random(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

// Words of a small vocabulary with punctuation and line breaks.
inline Bytes Text(size_t n, unsigned seed) {
  // The split literal is one word of the list: without the break the hex escape would also swallow
  // the letter e after it, since e is a hex digit.
  static const char* kWords[] = {"the",
                                 "compacted",
                                 "file",
                                 "holds",
                                 "a",
                                 "header",
                                 "and",
                                 "its",
                                 "bytes",
                                 "coded",
                                 "window",
                                 "match",
                                 "block",
                                 "de",
                                 "la",
                                 "le",
                                 "fichier",
                                 "donn\xE9"
                                 "es",
                                 "Tarvel",
                                 "1998",
                                 "with",
                                 "of",
                                 "to",
                                 "in"};
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) {
    s += kWords[rng() % (sizeof kWords / sizeof *kWords)];
    unsigned r = rng() % 20;
    s += r == 0 ? ".\r\n" : r == 1 ? ", " : " ";
  }
  s.resize(n);
  return Bytes(s.begin(), s.end());
}

// Records of little-endian integers, small values and repeated opcodes, as in
// executables and database files.
inline Bytes Binary(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b;
  b.reserve(n + 16);
  static const uint8_t kOps[][3] = {{0x8B, 0x45, 0xFC}, {0x89, 0x45, 0xF8}, {0xE8, 0, 0},
                                    {0x55, 0x8B, 0xEC}, {0xC3, 0x90, 0x90}, {0x6A, 0x00, 0xFF}};
  while (b.size() < n) {
    // A quarter of the draws add a number below 5000 in four bytes, for example 4999 as 87 13 00
    // 00, so the upper two bytes stay zero. A quarter add one noise byte, and the other half an
    // opcode triple. The size passes n by at most 3, within the spare bytes reserved above.
    unsigned r = rng() % 4;
    if (r == 0) {
      uint32_t v = rng() % 5000;
      for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
    } else if (r == 1) {
      b.push_back(static_cast<uint8_t>(rng()));
    } else {
      const uint8_t* op = kOps[rng() % 6];
      b.insert(b.end(), op, op + 3);
    }
  }
  b.resize(n);
  return b;
}

inline Bytes Runs(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) b.insert(b.end(), 1 + rng() % 700, static_cast<uint8_t>(rng() % 4));
  b.resize(n);
  return b;
}

inline Bytes Mixed(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    size_t part = 1000 + rng() % 60000;
    // Each part gets its own seed from the outer generator, so parts of one kind differ while the
    // whole still depends on the single seed given.
    unsigned s = static_cast<unsigned>(rng());
    Bytes p;
    switch (rng() % 4) {
      case 0: p = Text(part, s); break;
      case 1: p = Binary(part, s); break;
      case 2: p = Runs(part, s); break;
      default: p = Random(part / 4, s); break;
    }
    b.insert(b.end(), p.begin(), p.end());
  }
  b.resize(n);
  return b;
}

// The other parses: the optimal one, and the greedy baseline with fixed blocks.
inline Lh5EncoderOptions OptimalOptions() {
  Lh5EncoderOptions o;
  o.optimal = true;
  o.niceLength = 32;
  return o;
}
inline Lh5EncoderOptions GreedyOptions() {
  Lh5EncoderOptions o;
  o.optimal = false;
  o.lazy = false;
  o.chainDepth = 16;
  o.splitBlocks = false;
  return o;
}

inline PullFn PullFrom(const Bytes& data, size_t* at, size_t chunk = 0) {
  // The function keeps a reference to data and the pointer at, so both must outlive it. A chunk of
  // 0 sets no limit. With a chunk of 4 and enough room, 10 bytes come as 4, 4, 2 and then 0 on
  // further calls.
  return [&data, at, chunk](uint8_t* buf, size_t cap) -> long {
    size_t k = std::min(chunk ? std::min(cap, chunk) : cap, data.size() - *at);
    if (k) std::memcpy(buf, data.data() + *at, k);
    *at += k;
    return static_cast<long>(k);
  };
}

inline PushFn PushTo(Bytes* out) {
  return [out](const uint8_t* p, size_t n) {
    out->insert(out->end(), p, p + n);
    return true;
  };
}

inline Bytes Lh5EncodeBytes(const Bytes& data, const Lh5EncoderOptions& opt, size_t chunk = 0) {
  size_t at = 0;
  Bytes out;
  if (Lh5Encode(PullFrom(data, &at, chunk), PushTo(&out), opt) != CodecStatus::kOk) out.clear();
  return out;
}

inline CodecStatus Lh5DecodeBytes(const Bytes& coded, uint64_t size, Bytes* out, size_t chunk = 0) {
  // Cleared first because PushTo only appends. Whatever was pushed before an error stays in out,
  // so the status has to be checked as well.
  out->clear();
  size_t at = 0;
  return Lh5Decode(PullFrom(coded, &at, chunk), PushTo(out), size);
}

inline CodecStatus LzwDecodeBytes(const Bytes& stream, uint32_t size, Bytes* out) {
  out->clear();
  size_t at = 0;
  return LzwDecode(PullFrom(stream, &at), PushTo(out), size);
}

// Most-significant-bit-first bit string.
class BitBuilder {
 public:
  void Put(unsigned n, uint32_t v) {
    // Writes the low n bits of v, highest first, and opens a zero byte whenever the count reaches
    // a multiple of 8. Put(9, 256) gives 80 00 with one bit of the second byte used, so the next
    // code starts at its 0x40 bit.
    for (unsigned i = n; i-- > 0;) {
      if (bits_ % 8 == 0) out_.push_back(0);
      if ((v >> i) & 1) out_.back() |= static_cast<uint8_t>(0x80 >> (bits_ % 8));
      ++bits_;
    }
  }
  Bytes Take() { return out_; }

 private:
  Bytes out_;
  size_t bits_ = 0;
};

// An encoder of the older format's code stream (the component only reads it):
// one clear code, then codes whose width follows the reader's dictionary.
inline Bytes LzwEncode(const Bytes& data) {
  BitBuilder b;
  // Here next numbers the encoder's own entries, while readerNext follows the reader, which cannot
  // add an entry on the first code and so runs one behind. The width must change by readerNext: it
  // reaches 512 after 256 codes, and code 257 is the first with 10 bits. Growth ends at 14 bits.
  unsigned width = 9, limit = 512, readerNext = 257, next = 257;
  b.Put(9, 256);
  if (data.empty()) return b.Take();
  std::unordered_map<uint32_t, unsigned> dict;
  unsigned s = data[0];
  bool first = true;
  auto emit = [&](unsigned code) {
    b.Put(width, code);
    if (first) {
      first = false;
      return;
    }
    if (readerNext < 16384) {
      ++readerNext;
      if (readerNext == limit && width < 14) {
        ++width;
        limit <<= 1;
      }
    }
  };
  for (size_t i = 1; i < data.size(); ++i) {
    uint32_t key = (s << 8) | data[i];
    auto it = dict.find(key);
    if (it != dict.end()) {
      s = it->second;
      continue;
    }
    emit(s);
    // Once 16384 codes are in use the dictionary stays as it is. No second clear code is written,
    // and later strings use the entries already there.
    if (next < 16384) dict[key] = next++;
    s = data[i];
  }
  emit(s);
  return b.Take();
}

}  // namespace tvstd::compact::testing
