/*
 * Turns a run of bytes into one block and back, with the layout told by the method byte that opens
 * the block. BlockCodec holds the buffers and builds coders on first use: compression goes to
 * Lzw12Coder or to Lzw16Compressor, which can fall back to the stored form, while decompression
 * follows the block's own method byte. The LZW decoders rebuild the compressor's dictionary one
 * entry behind it, so both sides must file entries, widen codes and reset at matching points.
 * Decoders clamp to the bytes present and the room given, and return what they produced before
 * stopping.
 */
#include "archive/codec.h"

#include <cstring>
#include <vector>

namespace tvstd::archive {
namespace {

uint32_t Load32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void Store32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

void WriteCompressedHeader(uint8_t* out, uint8_t method, uint32_t packed, uint32_t length) {
  out[0] = method;
  Store32(out + 1, packed);
  Store32(out + 5, length);
  out[9] = 0;
  out[10] = 0;
}

// Lzw16 code values.
constexpr uint32_t kLzwReset = 0;
// Byte b travels as code b + 1, so codes 1 to 256 are the single bytes and 'A' (65) is 66. Code 0
// therefore never names a string, which lets a zero slot in the compressor's table mean empty.
constexpr uint32_t kLzwEnd = 257;
constexpr uint32_t kLzwFirstFree = 258;
constexpr uint32_t kLzwCodes = 65536;

}  // namespace

// The sum is 64-bit because a length near 2^32 plus the header would wrap in 32 bits. A stored
// block of 3 bytes gives 3 + 5 = 8.
uint64_t BlockLength(const uint8_t* block, size_t available) {
  if (available < kStoredHeader) return 0;
  switch (block[0]) {
    case kMethodStored: return uint64_t{Load32(block + 1)} + kStoredHeader;
    case kMethodLzw12:
    case kMethodLzw16: return uint64_t{Load32(block + 1)} + kCompressedHeader;
    default: return 0;
  }
}

uint32_t BlockUncompressedLength(const uint8_t* block, size_t available) {
  if (available < kStoredHeader) return 0;
  switch (block[0]) {
    case kMethodStored: return Load32(block + 1);
    case kMethodLzw12:
    // The field at offset 5 ends with the ninth byte, so the five bytes checked above are not
    // enough here.
    case kMethodLzw16: return available < 9 ? 0 : Load32(block + 5);
    default: return 0;
  }
}

size_t WriteStoredBlock(const uint8_t* in, size_t n, uint8_t* out, size_t capacity) {
  // Bounding n first keeps n + 5 from wrapping in the second test and within the 32-bit length
  // field.
  if (n > 0xFFFFFFFFu - kStoredHeader || capacity < n + kStoredHeader) return 0;
  out[0] = kMethodStored;
  Store32(out + 1, static_cast<uint32_t>(n));
  if (n) std::memcpy(out + kStoredHeader, in, n);
  return n + kStoredHeader;
}

size_t DecodeStoredBlock(const uint8_t* in, size_t inLength, uint8_t* out, size_t capacity) {
  if (inLength < kStoredHeader || in[0] != kMethodStored) return 0;
  size_t n = Load32(in + 1);
  // A cut-off block or a small output yields the bytes that fit rather than a failure.
  if (n > inLength - kStoredHeader) n = inLength - kStoredHeader;
  if (n > capacity) n = capacity;
  if (n) std::memcpy(out, in + kStoredHeader, n);
  return n;
}

// ---------------------------------------------------------------------------
// Lzw16 compressor. The dictionary lives in an open-addressing table of
// 262,144 16-bit slots (at most a quarter full) that maps (prefix code, byte)
// to a code; the pair of every code is kept beside, so a lookup reads one slot
// on its critical path and confirms the pair off it. The table only answers
// "which code has this pair"; the emitted codes do not depend on it.
class Lzw16Compressor {
 public:
  Lzw16Compressor() : slots_(new uint16_t[kSlots]), keys_(new uint32_t[kLzwCodes]) {}

  size_t Compress(const uint8_t* in, size_t n, uint8_t* out, size_t capacity) {
    if (n > 0xFFFFFFFFu - 16 || capacity < n + kStoredHeader) return 0;
    if (n < 20) return WriteStoredBlock(in, n, out, capacity);
    // The loop may run a few bytes past n + 5 before giving up; work in a
    // scratch buffer when the caller's output leaves no room for that.
    const size_t need = n + kStoredHeader + kSlack;
    // A full chunk of 262139 bytes needs 262139 + 5 + 16 = 262160, more than a 262144-byte output
    // offers, so it goes through scratch_.
    uint8_t* dst = out;
    if (capacity < need) {
      if (scratch_.size() < need) scratch_.resize(need);
      dst = scratch_.data();
    }
    size_t len = Encode(in, n, dst);
    // Encode tests its limit before each string, so the last codes and the end code can still pass
    // it; hence the second test.
    if (len == 0 || len > n + kStoredHeader) return WriteStoredBlock(in, n, out, capacity);
    if (dst != out) std::memcpy(out, dst, len);
    return len;
  }

 private:
  static constexpr uint32_t kSlotBits = 18;
  static constexpr uint32_t kSlots = 1u << kSlotBits;
  static constexpr size_t kSlack = 16;

  // keys_ may keep old pairs: it is read only through a non-zero slot, and clearing the slots cuts
  // them all off.
  void ResetDictionary() {
    next_ = kLzwFirstFree;
    width_ = 9;
    limit_ = 512;
    std::memset(slots_.get(), 0, kSlots * sizeof(uint16_t));
  }

  // Packs codes lowest bit first, each new code above the bits still waiting. At most 7 bits wait
  // on entry. Code 66 at width 9 writes byte 0x42 and leaves one zero bit.
  void Emit(uint32_t code) {
    bits_ |= uint64_t{code} << count_;
    count_ += width_;
    while (count_ >= 8) {
      dst_[pos_++] = static_cast<uint8_t>(bits_);
      bits_ >>= 8;
      count_ -= 8;
      produced_ += 1;
    }
  }

  static uint32_t Home(uint32_t key) { return (key * 0x9E3779B1u) >> (32 - kSlotBits); }

  // Encodes into dst from offset 11; 0 means "give up, store".
  size_t Encode(const uint8_t* in, size_t n, uint8_t* dst) {
    dst_ = dst;
    pos_ = kCompressedHeader;
    bits_ = 0;
    count_ = 0;
    produced_ = 0;
    consumed_ = 0;
    best_ = 0;
    ResetDictionary();
    uint16_t* const slots = slots_.get();
    uint32_t* const keys = keys_.get();
    const size_t giveUp = n + kStoredHeader;
    size_t i = 0;
    // Each round takes the longest string the dictionary knows, emits its code and files that
    // string plus the next byte. The byte that failed to match is not consumed; it opens the next
    // string. ABAB gives 66, 67 and 258, because 258 was filed for AB after the first code.
    while (i < n) {
      if (pos_ >= giveUp) return 0;
      const size_t start = i;
      uint32_t code = uint32_t{in[i++]} + 1;
      uint32_t slot = 0;
      uint32_t key = 0;
      while (i < n) {
        key = code << 8 | in[i];
        slot = Home(key);
        uint32_t e;
        for (;;) {
          e = slots[slot];
          // Entries are never removed singly, so the first zero slot proves the pair absent. At
          // most 65,278 codes are filed in 262,144 slots, so a zero slot always turns up.
          if (e == 0 || keys[e] == key) break;
          slot = (slot + 1) & (kSlots - 1);
        }
        if (e == 0) break;
        code = e;
        ++i;
      }
      consumed_ += static_cast<double>(i - start);
      Emit(code);
      if (i < n) {
        if (next_ == kLzwCodes) {
          ApplyResetRule();
        } else {
          // The failed search above ended on this pair's free slot.
          slots[slot] = static_cast<uint16_t>(next_);
          keys[next_] = key;
          ++next_;
          // Code 512 is the first to need 10 bits and exists once next_ is 513, hence the > here.
          // The decoder is one entry behind and tests its count with >=, which widens at the same
          // code; change both together.
          if (width_ < 16 && next_ > limit_) {
            limit_ <<= 1;
            ++width_;
          }
        }
      }
    }
    Emit(kLzwEnd);
    if (count_ > 0) {
      dst_[pos_++] = static_cast<uint8_t>(bits_);
      bits_ = 0;
      count_ = 0;
    }
    WriteCompressedHeader(dst_, kMethodLzw16, static_cast<uint32_t>(pos_ - kCompressedHeader),
                          static_cast<uint32_t>(n));
    return pos_;
  }

  // Dictionary full: keep the frozen dictionary while it compresses about as
  // well as the best ratio seen, otherwise start over.
  void ApplyResetRule() {
    // Runs after a code is emitted with the dictionary full. r is the percentage saved since the
    // block began, as a reset clears neither total: 1000 bytes in and 400 out give 60. With best_
    // at 60 any lower r resets; with best_ above 80 a drop of up to 0.2 points is let pass.
    const double r = (1.0 - produced_ / consumed_) * 100.0;
    if (r > best_) best_ = r;
    const double t = (100.0 - best_) / 100.0 < 0.2 ? 0.2 : 0.0;
    if (r + t < best_) {
      // The reset code must go out before width_ returns to 9, since the decoder still reads it at
      // the old width.
      Emit(kLzwReset);
      ResetDictionary();
      best_ = 0;
    }
  }

  std::unique_ptr<uint16_t[]> slots_;
  std::unique_ptr<uint32_t[]> keys_;
  std::vector<uint8_t> scratch_;
  uint8_t* dst_ = nullptr;
  size_t pos_ = 0;
  uint64_t bits_ = 0;
  uint32_t count_ = 0;
  uint32_t next_ = kLzwFirstFree;
  uint32_t width_ = 9;
  uint32_t limit_ = 512;
  double produced_ = 0;
  double consumed_ = 0;
  double best_ = 0;
};

// ---------------------------------------------------------------------------
// Lzw16 decoder. Every dictionary string is a previous string plus one byte,
// and that string was written contiguously into the output just before, so an
// entry is kept as (offset, length) into the output and copied from there.
namespace {
// Stops at an end code once the output is complete, when the input runs out, or at a code that
// cannot be honoured. The tables need kLzwCodes elements each but no clearing, because a code is
// looked up only when it is below next.
size_t DecodeLzw16(const uint8_t* in, size_t inLength, uint8_t* out, size_t capacity,
                   uint32_t* offsets, uint32_t* lengths) {
  if (inLength < kCompressedHeader || in[0] != kMethodLzw16) return 0;
  const size_t packed = Load32(in + 1);
  size_t limit = Load32(in + 5);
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
      // Fills buf as far as whole bytes fit in 64 bits, so one refill serves several codes.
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

  // Files the previous string plus the first byte of the one after it. That byte already lies at
  // prevStart + prevLen, so this must run after the new string is written and before prevStart
  // moves on. After codes 66 and 67, entry 258 is offset 0, length 2: AB.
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
    // A short string is copied as a fixed 16 bytes. The surplus lands past o but inside capacity,
    // where later output overwrites it or the returned count excludes it. The distance test keeps
    // the two ranges from overlapping.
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
    // Before the output is complete an end code is just a pause, and decoding goes on with an
    // empty previous string.
    if (cur == kLzwEnd && o >= limit) break;
    uint32_t c;
    if (!readCode(c)) break;
    if (c == kLzwReset) {
      width = 9;
      widthLimit = 512;
      next = kLzwFirstFree;
      // The code after a reset has no predecessor, so it is written without filing an entry, as at
      // the start of the block.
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
      // The compressor may use an entry it has just made, which is not filed here yet: the
      // previous string plus its own first byte. AAA comes as 66 and 258, and 258 is resolved as A
      // followed by A. Any code at or past next is taken this way; with no previous string
      // decoding stops.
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
}  // namespace

size_t DecodeLzw16Block(const uint8_t* in, size_t inLength, uint8_t* out, size_t capacity) {
  std::unique_ptr<uint32_t[]> tables(new uint32_t[2 * kLzwCodes]);
  return DecodeLzw16(in, inLength, out, capacity, tables.get(), tables.get() + kLzwCodes);
}

// ---------------------------------------------------------------------------
// Lzw12: codes most significant bit first, an escape code 256 followed by a
// sub-code (0 literal 256, 1 reset, 2 one bit wider, 3 end), and a dictionary
// whose entries are placed in a 32,768-slot hash table. Whether an entry fits
// in that table (20 probes) decides whether it exists at all, so the table is
// simulated exactly, by the decoder and by the compressor alike.
class Lzw12Coder {
 public:
  size_t Decode(const uint8_t* in, size_t inLength, uint8_t* out, size_t capacity) {
    if (inLength < kCompressedHeader || in[0] != kMethodLzw12) return 0;
    const size_t packed = Load32(in + 1);
    size_t limit = Load32(in + 5);
    if (limit > capacity) limit = capacity;
    src_ = in + kCompressedHeader;
    avail_ = packed < inLength - kCompressedHeader ? packed : inLength - kCompressedHeader;
    sp_ = 0;
    buf_ = 0;
    held_ = 0;
    Reset();

    size_t o = 0;
    // Writes a string back to front along its prefix codes, its length telling where it ends. One
    // that would pass limit writes nothing.
    auto put = [&](uint32_t code) {
      const size_t n = len_[code];
      if (n > limit - o) return false;
      size_t at = o + n;
      for (uint32_t k = code;; k = prefix_[k]) {
        out[--at] = byte_[k];
        if (len_[k] == 1) break;
      }
      o += n;
      return true;
    };

    uint32_t cur;
    // Reset leaves next_ at 256, so the first code must be a single byte; an escape here ends
    // decoding.
    if (!Read(cur) || cur >= next_ || !put(cur)) return o;
    for (;;) {
      uint32_t prev = cur;
      uint32_t c;
      if (!Read(c)) return o;
      // Sub-codes can follow one another, so the code read after a reset or a widening is tested
      // for the escape again.
      while (c == kEscape) {
        uint32_t s;
        if (!Read(s)) return o;
        if (s == 0) break;  // the real code 256
        if (s == 1) {
          Reset();
          if (!Read(c) || c >= next_ || !put(c)) return o;
          prev = c;
          if (!Read(c)) return o;
        } else if (s == 2) {
          if (width_ < 16) ++width_;
          if (!Read(c)) return o;
        } else {
          return o;  // 3 ends the block; anything else is damage
        }
      }
      if (c < next_) {
        if (!put(c)) return o;
        Add(prev, first_[c]);
      } else {
        const uint32_t n = len_[prev] + 1;
        // The length including the extra byte is checked first, so that both the string and the
        // byte after it fit.
        if (n > limit - o || !put(prev)) return o;
        out[o++] = first_[prev];
        Add(prev, first_[prev]);
        c = next_ - 1;
      }
      cur = c;
    }
  }

  size_t Encode(const uint8_t* in, size_t n, uint8_t* out, size_t capacity) {
    if (n > 0xFFFFFFFFu || capacity < kCompressedHeader) return 0;
    dst_ = out;
    cap_ = capacity;
    pos_ = kCompressedHeader;
    acc_ = 0;
    nacc_ = 0;
    overflow_ = false;
    Reset();
    size_t i = 0;
    while (i < n) {
      uint32_t code = in[i++];
      while (i < n) {
        int slot = Find(code, in[i]);
        if (slot < 0 || hash_[slot] == kEmpty) break;
        code = hash_[slot];
        ++i;
      }
      EmitCode(code);
      if (i < n) {
        // The escape and sub-code 1 go out before Reset drops the width to 9. The pending byte
        // in[i] is not lost, as it starts the next string.
        if (next_ == kEntries) {
          Put(kEscape);
          Put(1);
          Reset();
        } else {
          Add(code, in[i]);
        }
      }
    }
    if (n > 0) {
      Put(kEscape);
      Put(3);
    }
    // Leftover bits move to the top of the last byte (3 bits shift left by 5), because this method
    // is read highest bit first.
    if (nacc_ > 0) PutByte(static_cast<uint8_t>(acc_ << (8 - nacc_)));
    if (overflow_) return 0;
    WriteCompressedHeader(out, kMethodLzw12, static_cast<uint32_t>(pos_ - kCompressedHeader),
                          static_cast<uint32_t>(n));
    return pos_;
  }

 private:
  static constexpr uint32_t kEntries = 4096;
  static constexpr uint32_t kSlots = 32768;
  // Both marks lie outside the values they stand among: codes end at 0x0FFF and slots at 0x7FFF.
  static constexpr uint16_t kEmpty = 0x1001;
  static constexpr uint16_t kRootMark = 0x8001;
  static constexpr uint32_t kEscape = 256;

  // Single bytes take the slots equal to their values, with a parent mark that the comparison in
  // Find cannot match.
  void Reset() {
    for (uint32_t s = 0; s < kSlots; ++s) hash_[s] = kEmpty;
    for (uint32_t b = 0; b < 256; ++b) {
      prefixRef_[b] = kRootMark;
      byte_[b] = static_cast<uint8_t>(b);
      first_[b] = static_cast<uint8_t>(b);
      len_[b] = 1;
      prefix_[b] = 0;
      slot_[b] = static_cast<uint16_t>(b);
      hash_[b] = static_cast<uint16_t>(b);
    }
    next_ = 256;
    width_ = 9;
  }

  // From slot 65 with byte 66: 65 * 8 = 520, and 520 ^ 66 = 586, so AB is first tried in slot 586.
  static uint32_t SlotOf(uint32_t q, uint8_t b) {
    return q == kRootMark ? b : ((q * 8) ^ b) & 0x7FFF;
  }

  // Probes for the pair (slot of code, b): the slot holding it, else the
  // first empty slot on the way; -1 when 20 probes found neither.
  int Find(uint32_t code, uint8_t b) const {
    const uint32_t ref = slot_[code];
    uint32_t q = ref;
    for (int tries = 0; tries < 20; ++tries) {
      const uint32_t s = SlotOf(q, b);
      const uint16_t h = hash_[s];
      if (h == kEmpty) return static_cast<int>(s);
      if (prefixRef_[h] == ref && byte_[h] == b) return static_cast<int>(s);
      q = (q + 1019) & 0x7FFF;
    }
    return -1;
  }

  // Must walk the same path as Find, with the same step and number of tries, or Find would miss
  // entries. When no slot is free, next_ stays put and the pair gets no code; the other side fails
  // on the same pair, so the numbering stays equal.
  void Add(uint32_t prevCode, uint8_t b) {
    if (next_ >= kEntries) return;
    uint32_t q = slot_[prevCode];
    for (int tries = 0; tries < 20; ++tries) {
      const uint32_t s = SlotOf(q, b);
      if (hash_[s] == kEmpty) {
        const uint32_t c = next_++;
        hash_[s] = static_cast<uint16_t>(c);
        prefixRef_[c] = static_cast<uint16_t>(slot_[prevCode]);
        byte_[c] = b;
        prefix_[c] = static_cast<uint16_t>(prevCode);
        first_[c] = first_[prevCode];
        len_[c] = static_cast<uint16_t>(len_[prevCode] + 1);
        slot_[c] = static_cast<uint16_t>(s);
        return;
      }
      q = (q + 1019) & 0x7FFF;
    }
  }

  // Used bits are not cleared; the mask hides them and later shifts push them out of buf_. A code
  // cut off by the end of the input gives false.
  bool Read(uint32_t& c) {
    while (held_ < width_) {
      if (sp_ >= avail_) return false;
      buf_ = (buf_ << 8) | src_[sp_++];
      held_ += 8;
    }
    held_ -= width_;
    c = static_cast<uint32_t>((buf_ >> held_) & ((1u << width_) - 1));
    return true;
  }

  void PutByte(uint8_t v) {
    if (pos_ < cap_) {
      dst_[pos_++] = v;
    } else {
      // Excess bytes are dropped and coding runs on; Encode then returns 0.
      overflow_ = true;
    }
  }
  void Put(uint32_t code) {
    acc_ = (acc_ << width_) | code;
    nacc_ += width_;
    while (nacc_ >= 8) {
      nacc_ -= 8;
      PutByte(static_cast<uint8_t>(acc_ >> nacc_));
    }
  }
  // Width grows on demand, not by entry count: code 600 at width 9 goes out as 256 and 2 in 9
  // bits, then 600 in 10. A real 256 needs sub-code 0, or the decoder would take the next code as
  // a sub-code.
  void EmitCode(uint32_t code) {
    while (code >= (1u << width_)) {
      Put(kEscape);
      Put(2);
      ++width_;
    }
    Put(code);
    if (code == kEscape) Put(0);
  }

  uint16_t hash_[kSlots];
  uint16_t prefixRef_[kEntries];
  uint16_t prefix_[kEntries];
  uint16_t slot_[kEntries];
  uint16_t len_[kEntries];
  uint8_t byte_[kEntries];
  uint8_t first_[kEntries];
  uint32_t next_ = 256;
  uint32_t width_ = 9;
  // decoder input
  const uint8_t* src_ = nullptr;
  size_t avail_ = 0;
  size_t sp_ = 0;
  uint64_t buf_ = 0;
  uint32_t held_ = 0;
  // compressor output
  uint8_t* dst_ = nullptr;
  size_t cap_ = 0;
  size_t pos_ = 0;
  uint64_t acc_ = 0;
  uint32_t nacc_ = 0;
  bool overflow_ = false;
};

// ---------------------------------------------------------------------------
BlockCodec::BlockCodec(uint8_t method)
    : method_(method == kMethodStored || method == kMethodLzw12 ? method : kMethodLzw16) {}

// Defined here because the header only declares the two coder classes, and unique_ptr needs their
// full types to destroy them.
BlockCodec::~BlockCodec() = default;

size_t BlockCodec::Compress() {
  if (method_ == kMethodLzw12) {
    if (!lzw12_) lzw12_ = std::make_unique<Lzw12Coder>();
    return lzw12_->Encode(in_, inLength_, out_, outCapacity_);
  }
  if (!lzw16_) lzw16_ = std::make_unique<Lzw16Compressor>();
  return lzw16_->Compress(in_, inLength_, out_, outCapacity_);
}

size_t BlockCodec::Decompress() {
  if (!in_ || inLength_ == 0 || !out_) return 0;
  // The block's own method byte decides, whatever method_ says, so one codec can decode blocks of
  // mixed methods.
  switch (in_[0]) {
    case kMethodStored: return DecodeStoredBlock(in_, inLength_, out_, outCapacity_);
    case kMethodLzw16:
      // One allocation holds the offsets and, from kLzwCodes on, the lengths; it is kept for later
      // blocks.
      if (!lzw16Tables_) lzw16Tables_.reset(new uint32_t[2 * kLzwCodes]);
      return DecodeLzw16(in_, inLength_, out_, outCapacity_, lzw16Tables_.get(),
                         lzw16Tables_.get() + kLzwCodes);
    case kMethodLzw12:
      if (!lzw12_) lzw12_ = std::make_unique<Lzw12Coder>();
      return lzw12_->Decode(in_, inLength_, out_, outCapacity_);
    default: return 0;
  }
}

}  // namespace tvstd::archive
