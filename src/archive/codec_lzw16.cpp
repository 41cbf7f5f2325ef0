// Method 4, the one the archive writes: LZW with codes of 9 to 16 bits, least
// significant bit first, a dictionary of 65,536 entries and a reset code the
// compressor sends when a full dictionary stops paying.
#include <cstring>
#include <memory>
#include <vector>

#include "archive/codec_methods.h"

namespace tvstd::archive {
namespace {

// Lzw16 code values.
constexpr uint32_t kLzwReset = 0;
constexpr uint32_t kLzwEnd = 257;
constexpr uint32_t kLzwFirstFree = 258;
constexpr uint32_t kLzwCodes = 65536;

// A random word for each byte value, for the compressor's string hash.
struct ByteWords {
  uint32_t w[256];
  constexpr ByteWords() : w() {
    uint32_t x = 0x9E3779B9u;
    for (auto& v : w) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      v = x;
    }
  }
};
constexpr ByteWords kWords{};

// Lzw16 compressor. The dictionary lives in an open-addressing table of
// 262,144 16-bit slots (at most a quarter full) that maps a string to its
// code; the pair (prefix code, byte) of every code is kept beside to confirm a
// find. A string's home slot comes from a hash of its bytes, folded in one
// byte at a time, not from its prefix's code: the address of the next lookup
// is known before the current one returns, so while the string grows the
// lookups overlap instead of waiting on each other, and the confirmations
// (which do need the codes) run off that path. The table only answers "which
// code has this string"; the emitted codes do not depend on it.
class Lzw16Compressor {
 public:
  Lzw16Compressor()
      : slots_(new uint16_t[kSlots]),
        keys_(new uint32_t[kLzwCodes]),
        used_(new uint64_t[kSlots / 64]) {}

  size_t Compress(const uint8_t* in, size_t n, uint8_t* out, size_t capacity) {
    if (n > 0xFFFFFFFFu - 16 || capacity < n + kStoredHeader) return 0;
    if (n < 20) return WriteStoredBlock(in, n, out, capacity);
    // The loop may run a few bytes past n + 5 before giving up; work in a
    // scratch buffer when the caller's output leaves no room for that.
    const size_t need = n + kStoredHeader + kSlack;
    uint8_t* dst = out;
    if (capacity < need) {
      if (scratch_.size() < need) scratch_.resize(need);
      dst = scratch_.data();
    }
    size_t len = Encode(in, n, dst);
    if (len == 0 || len > n + kStoredHeader) return WriteStoredBlock(in, n, out, capacity);
    if (dst != out) std::memcpy(out, dst, len);
    return len;
  }

 private:
  static constexpr uint32_t kSlotBits = 18;
  static constexpr uint32_t kSlots = 1u << kSlotBits;
  static constexpr size_t kSlack = 16;

  void ResetDictionary() {
    next_ = kLzwFirstFree;
    width_ = 9;
    limit_ = 512;
    std::memset(used_.get(), 0, kSlots / 8);
  }

  // The hash of a one-byte string, and of a string extended by a byte: a
  // rotation and an exclusive or with the byte's random word, two cycles on
  // the chain from byte to byte (a multiplication would take four).
  static uint32_t First(uint8_t byte) { return kWords.w[byte]; }
  static uint32_t Extend(uint32_t hash, uint8_t byte) {
    return (hash << 7 | hash >> 25) ^ kWords.w[byte];
  }
  static uint32_t Home(uint32_t hash) { return hash >> (32 - kSlotBits); }

  // The code stream, least significant bit first, stored four bytes at a
  // time. Kept in locals of Encode: stores through the output would otherwise
  // make the compiler reload every member after each one.
  struct Bits {
    uint8_t* dst;
    size_t pos;  // bytes stored
    uint64_t bits = 0;
    uint32_t count = 0;
    // Whole bytes of codes so far, stored or not.
    size_t Bytes() const { return pos - kCompressedHeader + count / 8; }
    void Put(uint32_t code, uint32_t width) {
      bits |= uint64_t{code} << count;
      count += width;
      if (count >= 32) {
        StoreLe32(dst + pos, static_cast<uint32_t>(bits));
        pos += 4;
        bits >>= 32;
        count -= 32;
      }
    }
    void Finish() {
      for (; count > 0; count = count > 8 ? count - 8 : 0) {
        dst[pos++] = static_cast<uint8_t>(bits);
        bits >>= 8;
      }
    }
  };

  // Encodes into dst from offset 11; 0 means "give up, store".
  size_t Encode(const uint8_t* in, size_t n, uint8_t* dst) {
    Bits out{dst, kCompressedHeader};
    best_ = 0;
    ResetDictionary();
    uint16_t* const slots = slots_.get();
    uint32_t* const keys = keys_.get();
    uint64_t* const used = used_.get();
    const size_t giveUp = n + kStoredHeader - kCompressedHeader;
    size_t i = 0;
    while (i < n) {
      if (out.Bytes() >= giveUp) return 0;
      uint32_t hash = First(in[i]);
      uint32_t code = uint32_t{in[i++]} + 1;
      uint32_t slot = 0;
      uint32_t key = 0;
      while (i < n) {
        key = code << 8 | in[i];
        const uint32_t longer = Extend(hash, in[i]);
        slot = Home(longer);
        uint32_t e;
        for (;;) {
          if (!(used[slot >> 6] >> (slot & 63) & 1)) {
            e = 0;
            break;
          }
          e = slots[slot];
          if (keys[e] == key) break;
          slot = (slot + 1) & (kSlots - 1);
        }
        if (e == 0) break;
        code = e;
        hash = longer;
        ++i;
      }
      out.Put(code, width_);
      if (i < n) {
        if (next_ == kLzwCodes) {
          // Every byte so far has been consumed by the codes emitted.
          if (ResetPays(static_cast<double>(out.Bytes()), static_cast<double>(i))) {
            out.Put(kLzwReset, width_);
            ResetDictionary();
            best_ = 0;
          }
        } else {
          // The failed search above ended on this pair's free slot.
          slots[slot] = static_cast<uint16_t>(next_);
          used[slot >> 6] |= uint64_t{1} << (slot & 63);
          keys[next_] = key;
          ++next_;
          if (width_ < 16 && next_ > limit_) {
            limit_ <<= 1;
            ++width_;
          }
        }
      }
    }
    out.Put(kLzwEnd, width_);
    out.Finish();
    WriteCompressedHeader(dst, kMethodLzw16, static_cast<uint32_t>(out.pos - kCompressedHeader),
                          static_cast<uint32_t>(n));
    return out.pos;
  }

  // Dictionary full: keep the frozen dictionary while it compresses about as
  // well as the best ratio seen, otherwise start over (true).
  bool ResetPays(double produced, double consumed) {
    const double r = (1.0 - produced / consumed) * 100.0;
    if (r > best_) best_ = r;
    const double t = (100.0 - best_) / 100.0 < 0.2 ? 0.2 : 0.0;
    return r + t < best_;
  }

  std::unique_ptr<uint16_t[]> slots_;
  std::unique_ptr<uint32_t[]> keys_;
  // One bit a slot, set when the slot holds a code: small enough to stay in
  // the nearest cache, it settles most failed lookups (the ends of strings)
  // before the slot itself could arrive; slots are read only where set.
  std::unique_ptr<uint64_t[]> used_;
  std::vector<uint8_t> scratch_;
  uint32_t next_ = kLzwFirstFree;
  uint32_t width_ = 9;
  uint32_t limit_ = 512;
  double best_ = 0;
};

// Lzw16 decoder. Every dictionary string is a previous string plus one byte,
// and that string was written contiguously into the output just before, so an
// entry is kept as (offset, length) into the output and copied from there.
size_t DecodeLzw16(const uint8_t* in, size_t inLength, uint8_t* out, size_t capacity,
                   uint32_t* offsets, uint32_t* lengths) {
  if (inLength < kCompressedHeader || in[0] != kMethodLzw16) return 0;
  const size_t packed = LoadLe32(in + 1);
  size_t limit = LoadLe32(in + 5);
  if (limit > capacity) limit = capacity;
  const uint8_t* src = in + kCompressedHeader;
  const size_t avail =
      packed < inLength - kCompressedHeader ? packed : inLength - kCompressedHeader;

  size_t sp = 0;
  uint64_t buf = 0;
  uint32_t held = 0;
  uint32_t width = 9;
  uint32_t widthLimit = 512;
  uint32_t next = kLzwFirstFree;
  auto readCode = [&](uint32_t& c) {
    if (held < width) {
      while (held <= 56 && sp < avail) {
        buf |= uint64_t{src[sp++]} << held;
        held += 8;
      }
      if (held < width) return false;
    }
    c = static_cast<uint32_t>(buf & ((1u << width) - 1));
    buf >>= width;
    held -= width;
    return true;
  };

  size_t o = 0;
  // The string written last: where it starts and how long it is (0 after the
  // end and reset codes, which stand for no string).
  size_t prevStart = 0;
  size_t prevLen = 0;

  auto addEntry = [&]() {
    if (next < kLzwCodes) {
      offsets[next] = static_cast<uint32_t>(prevStart);
      lengths[next] = static_cast<uint32_t>(prevLen + 1);
      ++next;
    }
    if (width < 16 && next >= widthLimit) {
      widthLimit <<= 1;
      ++width;
    }
  };

  auto copyString = [&](size_t from, size_t n) {
    uint8_t* d = out + o;
    const uint8_t* s = out + from;
    if (n <= 16 && o + 16 <= capacity && o - from >= 16) {
      std::memcpy(d, s, 16);
    } else {
      std::memcpy(d, s, n);
    }
    o += n;
  };

  // A single-byte code or a pause code (0, 257) that starts the stream or
  // follows a reset.
  auto startString = [&](uint32_t c) {
    if (c >= kLzwFirstFree) return false;  // no such string yet
    if (c == kLzwReset || c == kLzwEnd) {
      prevStart = o;
      prevLen = 0;
      return true;
    }
    if (o >= limit) return false;
    out[o] = static_cast<uint8_t>(c - 1);
    prevStart = o++;
    prevLen = 1;
    return true;
  };

  uint32_t cur = 0;
  if (!readCode(cur) || !startString(cur)) return o;
  for (;;) {
    if (cur == kLzwEnd && o >= limit) break;
    uint32_t c;
    if (!readCode(c)) break;
    if (c == kLzwReset) {
      width = 9;
      widthLimit = 512;
      next = kLzwFirstFree;
      if (!readCode(c) || !startString(c)) break;
      cur = c;
      continue;
    }
    if (c == kLzwEnd) {
      prevStart = o;
      prevLen = 0;
      cur = c;
      continue;
    }
    if (c < next) {
      const size_t start = o;
      if (c <= 256) {
        if (o >= limit) break;
        out[o++] = static_cast<uint8_t>(c - 1);
      } else {
        const size_t n = lengths[c];
        if (n > limit - o) break;
        copyString(offsets[c], n);
      }
      addEntry();
      prevStart = start;
      prevLen = o - start;
    } else {
      if (prevLen == 0 || prevLen + 1 > limit - o) break;
      const size_t start = o;
      copyString(prevStart, prevLen);
      out[o++] = out[prevStart];
      addEntry();
      prevStart = start;
      prevLen = o - start;
      c = next - 1;
    }
    cur = c;
  }
  return o;
}

// The compressor and the decoder's tables, each made on first use.
struct Lzw16Scratch : MethodScratch {
  std::unique_ptr<Lzw16Compressor> compressor;
  std::unique_ptr<uint32_t[]> tables;
};

}  // namespace

size_t DecodeLzw16Block(const uint8_t* in, size_t inLength, uint8_t* out, size_t capacity) {
  std::unique_ptr<uint32_t[]> tables(new uint32_t[2 * kLzwCodes]);
  return DecodeLzw16(in, inLength, out, capacity, tables.get(), tables.get() + kLzwCodes);
}

size_t CompressLzw16(ScratchSlot& scratch, const uint8_t* in, size_t n, uint8_t* out,
                     size_t capacity) {
  Lzw16Scratch& s = ScratchOf<Lzw16Scratch>(scratch);
  if (!s.compressor) s.compressor = std::make_unique<Lzw16Compressor>();
  return s.compressor->Compress(in, n, out, capacity);
}

size_t DecompressLzw16(ScratchSlot& scratch, const uint8_t* in, size_t inLength, uint8_t* out,
                       size_t capacity) {
  Lzw16Scratch& s = ScratchOf<Lzw16Scratch>(scratch);
  if (!s.tables) s.tables.reset(new uint32_t[2 * kLzwCodes]);
  return DecodeLzw16(in, inLength, out, capacity, s.tables.get(), s.tables.get() + kLzwCodes);
}

}  // namespace tvstd::archive
