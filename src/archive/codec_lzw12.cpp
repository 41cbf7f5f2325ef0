// Method 2, which older archives hold: LZW over a dictionary of 4,096
// entries. The archive reads it, and writes it only through a codec made for
// it.
#include "archive/codec_methods.h"

namespace tvstd::archive {
namespace {

// Lzw12: codes most significant bit first, an escape code 256 followed by a
// sub-code (0 literal 256, 1 reset, 2 one bit wider, 3 end), and a dictionary
// whose entries are placed in a 32,768-slot hash table. Whether an entry fits
// in that table (20 probes) decides whether it exists at all, so the table is
// simulated exactly, by the decoder and by the compressor alike.
class Lzw12Coder : public MethodScratch {
 public:
  // Answers the bytes produced so far when the codes run out, are damaged or would overfill the
  // output; the caller compares the count with the expected length.
  size_t Decode(const uint8_t* in, size_t inLength, uint8_t* out, size_t capacity) {
    if (inLength < kCompressedHeader || in[0] != kMethodLzw12) return 0;
    const size_t packed = LoadLe32(in + 1);
    size_t limit = LoadLe32(in + 5);
    if (limit > capacity) limit = capacity;
    src_ = in + kCompressedHeader;
    // The header's packed length is capped by the bytes really given, so Read cannot run past the
    // input.
    avail_ = packed < inLength - kCompressedHeader ? packed : inLength - kCompressedHeader;
    sp_ = 0;
    buf_ = 0;
    held_ = 0;
    Reset();

    size_t o = 0;
    // Writes a code's string from its last byte back to its first, the order in which prefix_
    // leads. For "abc" at o = 10, c goes to 12, b to 11 and a to 10. A string that does not fit
    // writes nothing.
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
    // The first code has no predecessor to extend, so it must be a single byte; next_ is 256 here,
    // which rules out the escape too.
    if (!Read(cur) || cur >= next_ || !put(cur)) return o;
    for (;;) {
      uint32_t prev = cur;
      uint32_t c;
      if (!Read(c)) return o;
      while (c == kEscape) {
        uint32_t s;
        if (!Read(s)) return o;
        if (s == 0) break;  // the real code 256
        if (s == 1) {
          // The sub-code was read at the old width; only then does Reset go back to 9 bits. The
          // code after it starts afresh like the block's first, and the one read next may again be
          // an escape, hence the loop.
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
      // The compressor adds its entry right after emitting a code; the decoder learns the missing
      // last byte only from the next string, so it adds one code later.
      if (c < next_) {
        if (!put(c)) return o;
        Add(prev, first_[c]);
      } else {
        // The code names the entry about to be made, which must be prev plus its own first byte.
        // For "aaa" the codes are 97 and 256: 256 is not known yet, so "a" and another "a" are
        // written and 256 is added.
        const uint32_t n = len_[prev] + 1;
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
    // The header is filled in last, as the packed length is known only then.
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
        // An empty slot or -1 means that the longer string has no entry, so code is the longest
        // match.
        if (slot < 0 || hash_[slot] == kEmpty) break;
        code = hash_[slot];
        ++i;
      }
      EmitCode(code);
      if (i < n) {
        // A full dictionary is dropped rather than extended. The escape and its sub-code go out at
        // the current width before Reset narrows it, matching the order in which Decode reads
        // them.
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
    // The last bits are moved to the top of their byte: 3 left over are shifted up by 5, with
    // zeros below.
    if (nacc_ > 0) PutByte(static_cast<uint8_t>(acc_ << (8 - nacc_)));
    if (overflow_) return 0;
    WriteCompressedHeader(out, kMethodLzw12, static_cast<uint32_t>(pos_ - kCompressedHeader),
                          static_cast<uint32_t>(n));
    return pos_;
  }

 private:
  static constexpr uint32_t kEntries = 4096;
  static constexpr uint32_t kSlots = 32768;
  // Above the highest code, 4095, so it cannot be mistaken for one.
  static constexpr uint16_t kEmpty = 0x1001;
  // Above the highest slot, 0x7FFF, so Find never takes a single-byte entry for a pair.
  static constexpr uint16_t kRootMark = 0x8001;
  static constexpr uint32_t kEscape = 256;

  // Entries from 256 up keep old contents, but no slot leads to them until Add overwrites them.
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

  // For "ab", q is 97 and b is 98: 776 ^ 98 gives slot 874.
  static uint32_t SlotOf(uint32_t q, uint8_t b) {
    return q == kRootMark ? b : ((q * 8) ^ b) & 0x7FFF;
  }

  // Probes for the pair (slot of code, b): the slot holding it, else the
  // first empty slot on the way; -1 when 20 probes found neither.
  int Find(uint32_t code, uint8_t b) const {
    // A prefix is identified by its slot, not its code; each slot holds one code, so the two are
    // equivalent.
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

  // When the dictionary is full or 20 probes hit taken slots, nothing is added and next_ stays
  // put. Both sides must skip the same pairs, or their code numbers drift apart; the probe
  // sequence here must therefore match Find's.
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

  bool Read(uint32_t& c) {
    // At width 9, two bytes give 16 bits: one code, with 7 bits held for the next.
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
      // Further bytes are dropped and the flag stays set, so Encode checks it once at the end.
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
  void EmitCode(uint32_t code) {
    // The decoder must widen first, so the notice goes out at the old width. Code 600 at width 9
    // becomes 256, 2, then 600 in 10 bits.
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

}  // namespace

// A coder kept in scratch carries nothing over between blocks, since Encode and Decode both call
// Reset before handling codes.
size_t CompressLzw12(ScratchSlot& scratch, const uint8_t* in, size_t n, uint8_t* out,
                     size_t capacity) {
  return ScratchOf<Lzw12Coder>(scratch).Encode(in, n, out, capacity);
}

size_t DecompressLzw12(ScratchSlot& scratch, const uint8_t* in, size_t inLength, uint8_t* out,
                       size_t capacity) {
  return ScratchOf<Lzw12Coder>(scratch).Decode(in, inLength, out, capacity);
}

}  // namespace tvstd::archive
