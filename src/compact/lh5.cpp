#include "compact/lh5.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace tvstd::compact {
namespace {

constexpr unsigned kMaxCodeLen = 16;
constexpr unsigned kCBits = 9;  // width of the literal-and-length table count
constexpr unsigned kTBits = 5;  // width of the code-length table count
constexpr unsigned kPBits = 4;  // width of the position table count
constexpr int kTSpecial = 3;    // after this many code-length lengths, a 2-bit zero run
constexpr size_t kInBuffer = 16000;
constexpr size_t kOutBuffer = 16000;

unsigned BitLength(uint32_t v) {
  unsigned n = 0;
  while (v) {
    ++n;
    v >>= 1;
  }
  return n;
}

// ---------------------------------------------------------------------------
// Decoding

// MSB-first bit reader over the pull callback. Past the end of the source it
// shifts in zero bits but counts them, so that a symbol which needed them is
// detected as a truncated stream.
class BitReader {
 public:
  explicit BitReader(const PullFn& source) : source_(source) {}

  // Makes at least 32 bits available (real or padding).
  void Refill() {
    while (count_ <= 56) {
      if (pos_ == len_) {
        if (!eof_) Fetch();
        if (pos_ == len_) {
          count_ += 8;
          pad_ += 8;
          continue;
        }
      }
      buf_ |= static_cast<uint64_t>(in_[pos_++]) << (56 - count_);
      count_ += 8;
    }
  }
  // Top n bits (n <= 32); Refill must have been called.
  uint32_t Peek(unsigned n) const { return n ? static_cast<uint32_t>(buf_ >> (64 - n)) : 0; }
  void Skip(unsigned n) {
    buf_ <<= n;
    count_ -= static_cast<int>(n);
  }
  uint32_t Get(unsigned n) {
    Refill();
    uint32_t v = Peek(n);
    Skip(n);
    return v;
  }
  // True when more bits were consumed than the source held.
  bool Overrun() const { return count_ < pad_; }
  bool SourceFailed() const { return failed_; }

 private:
  void Fetch() {
    long got = source_(in_, sizeof in_);
    pos_ = 0;
    if (got <= 0) {
      len_ = 0;
      eof_ = true;
      failed_ = got < 0;
    } else {
      len_ = std::min(static_cast<size_t>(got), sizeof in_);
    }
  }

  const PullFn& source_;
  uint8_t in_[kInBuffer];
  size_t pos_ = 0, len_ = 0;
  bool eof_ = false, failed_ = false;
  uint64_t buf_ = 0;
  int count_ = 0;  // bits in buf_, padding included
  int pad_ = 0;    // padding bits among them (always the last ones)
};

// Canonical Huffman decoding table: a direct table for short codes and a
// per-length search for the longer ones.
template <unsigned N, unsigned FastBits>
class HuffDecoder {
 public:
  // Lengths of n symbols (the rest are 0). False when the lengths do not form
  // a complete prefix code; all-zero lengths build an empty table that fails
  // on use (a stream may carry one for a part it never reads).
  bool Build(const uint8_t* lengths, unsigned n) {
    single_ = -1;
    std::array<uint16_t, kMaxCodeLen + 1> count{};
    for (unsigned i = 0; i < n; ++i) {
      if (lengths[i] > kMaxCodeLen) return false;
      ++count[lengths[i]];
    }
    count[0] = 0;
    uint32_t kraft = 0;
    for (unsigned l = 1; l <= kMaxCodeLen; ++l)
      kraft += static_cast<uint32_t>(count[l]) << (16 - l);
    empty_ = kraft == 0;
    if (empty_) return true;
    if (kraft != (1u << 16)) return false;
    uint32_t code = 0;
    uint16_t offset = 0;
    std::array<uint32_t, kMaxCodeLen + 2> next{};
    for (unsigned l = 1; l <= kMaxCodeLen; ++l) {
      first_[l] = code;
      count_[l] = count[l];
      offs_[l] = offset;
      next[l] = code;
      offset = static_cast<uint16_t>(offset + count[l]);
      code = (code + count[l]) << 1;
    }
    std::array<uint16_t, kMaxCodeLen + 1> fill{};
    for (unsigned l = 1; l <= kMaxCodeLen; ++l) fill[l] = offs_[l];
    std::fill(std::begin(fast_), std::end(fast_), uint16_t{0});
    for (unsigned s = 0; s < n; ++s) {
      unsigned l = lengths[s];
      if (!l) continue;
      sorted_[fill[l]++] = static_cast<uint16_t>(s);
      uint32_t c = next[l]++;
      if (l <= FastBits) {
        uint32_t lo = c << (FastBits - l), hi = (c + 1) << (FastBits - l);
        for (uint32_t k = lo; k < hi; ++k) fast_[k] = static_cast<uint16_t>((s << 5) | l);
      }
    }
    return true;
  }
  void BuildSingle(unsigned symbol) {
    single_ = static_cast<int>(symbol);
    empty_ = false;
  }
  // The next symbol, or -1 (empty table).
  int Decode(BitReader& br) const {
    if (single_ >= 0) return single_;
    if (empty_) return -1;
    br.Refill();
    uint16_t e = fast_[br.Peek(FastBits)];
    if (e & 31) {
      br.Skip(e & 31);
      return e >> 5;
    }
    uint32_t bits = br.Peek(kMaxCodeLen);
    for (unsigned l = FastBits + 1; l <= kMaxCodeLen; ++l) {
      uint32_t c = bits >> (kMaxCodeLen - l);
      if (c - first_[l] < count_[l]) {
        br.Skip(l);
        return sorted_[offs_[l] + (c - first_[l])];
      }
    }
    return -1;  // unreachable for a complete code
  }

 private:
  int single_ = -1;
  bool empty_ = true;
  uint16_t fast_[1u << FastBits];
  uint32_t first_[kMaxCodeLen + 1] = {};
  uint32_t count_[kMaxCodeLen + 1] = {};
  uint16_t offs_[kMaxCodeLen + 1] = {};
  uint16_t sorted_[N] = {};
};

using CDecoder = HuffDecoder<kLh5NC, 12>;
using PDecoder = HuffDecoder<kLh5NT, 8>;  // position and code-length tables

// Reads a code-length or position table: a count, then per symbol a 3-bit
// length extended in unary from 7, with an optional 2-bit zero run after the
// `special`-th entry. A zero count is followed by the one symbol in use.
bool ReadPtTable(BitReader& br, PDecoder& table, unsigned nn, unsigned nbit, int special) {
  unsigned n = br.Get(nbit);
  if (n == 0) {
    unsigned c = br.Get(nbit);
    if (c >= nn) return false;
    table.BuildSingle(c);
    return !br.Overrun();
  }
  if (n > nn) return false;
  uint8_t len[kLh5NT] = {};
  unsigned i = 0;
  while (i < n) {
    br.Refill();
    unsigned c = br.Peek(3);
    if (c == 7) {
      br.Skip(3);
      // Unary extension: ones, then a zero. Refill keeps 32 bits at hand, far
      // more than the longest valid extension.
      while (br.Peek(1)) {
        br.Skip(1);
        if (++c > kMaxCodeLen) return false;
      }
      br.Skip(1);
    } else {
      br.Skip(3);
    }
    len[i++] = static_cast<uint8_t>(c);
    if (static_cast<int>(i) == special) {
      unsigned zeros = br.Get(2);
      if (i + zeros > nn) return false;
      while (zeros--) len[i++] = 0;
    }
  }
  if (br.Overrun()) return false;
  return table.Build(len, nn);
}

bool ReadCTable(BitReader& br, const PDecoder& pt, CDecoder& table) {
  unsigned n = br.Get(kCBits);
  if (n == 0) {
    unsigned c = br.Get(kCBits);
    if (c >= kLh5NC) return false;
    table.BuildSingle(c);
    return !br.Overrun();
  }
  if (n > kLh5NC) return false;
  uint8_t len[kLh5NC] = {};
  unsigned i = 0;
  while (i < n) {
    int c = pt.Decode(br);
    if (c < 0) return false;
    if (c <= 2) {
      unsigned run = c == 0 ? 1 : c == 1 ? br.Get(4) + 3 : br.Get(kCBits) + 20;
      if (i + run > kLh5NC) return false;
      i += run;  // already zero
    } else {
      len[i++] = static_cast<uint8_t>(c - 2);
    }
    if (br.Overrun()) return false;
  }
  return table.Build(len, kLh5NC);
}

}  // namespace

CodecStatus Lh5Decode(const PullFn& source, const PushFn& sink, uint64_t originalSize) {
  auto br = std::make_unique<BitReader>(source);
  auto ct = std::make_unique<CDecoder>();
  auto pt = std::make_unique<PDecoder>();  // positions
  auto tt = std::make_unique<PDecoder>();  // code lengths of the literal table
  // Output: the window's 8 KiB of history followed by room for 64 KiB.
  constexpr size_t kHist = kLh5Window, kRoom = 1u << 16;
  std::vector<uint8_t> out(kHist + kRoom + kLh5MaxMatch + 8);
  size_t pos = 0;      // next write in out
  size_t flushed = 0;  // out[flushed, pos) is not yet with the sink
  uint64_t done = 0;   // bytes produced in all
  uint32_t left = 0;   // symbols left in the current block
  auto bad = [&]() {
    return br->SourceFailed() ? CodecStatus::kSourceFailed : CodecStatus::kCorrupt;
  };

  while (done < originalSize) {
    if (left == 0) {
      left = br->Get(16);
      if (left == 0) left = 1u << 16;  // the classic decoder's reading of a zero count
      if (!ReadPtTable(*br, *tt, kLh5NT, kTBits, kTSpecial)) return bad();
      if (!ReadCTable(*br, *tt, *ct)) return bad();
      if (!ReadPtTable(*br, *pt, kLh5NP, kPBits, -1)) return bad();
    }
    --left;
    int c = ct->Decode(*br);
    if (c < 0) return bad();
    if (c < 256) {
      out[pos++] = static_cast<uint8_t>(c);
      ++done;
    } else {
      unsigned length = static_cast<unsigned>(c) - (256 - kLh5MinMatch);
      int j = pt->Decode(*br);
      if (j < 0) return bad();
      uint32_t p = j <= 1 ? static_cast<uint32_t>(j) : (1u << (j - 1)) | br->Get(j - 1);
      uint32_t dist = p + 1;
      if (dist > done || dist > pos || length > originalSize - done) return bad();
      uint8_t* d = out.data() + pos;
      const uint8_t* s = d - dist;
      if (dist >= 8) {
        // Overlap-safe in 8-byte steps: each step reads bytes at least 8 behind.
        for (unsigned k = 0; k < length; k += 8) std::memcpy(d + k, s + k, 8);
      } else {
        for (unsigned k = 0; k < length; ++k) d[k] = s[k];
      }
      pos += length;
      done += length;
    }
    if (br->Overrun()) return bad();
    if (pos >= kHist + kRoom) {
      if (!sink(out.data() + flushed, pos - flushed)) return CodecStatus::kSinkFailed;
      std::memmove(out.data(), out.data() + pos - kHist, kHist);
      pos = flushed = kHist;
    }
  }
  if (pos > flushed && !sink(out.data() + flushed, pos - flushed)) return CodecStatus::kSinkFailed;
  return CodecStatus::kOk;
}

}  // namespace tvstd::compact

// ---------------------------------------------------------------------------
// Encoding

namespace tvstd::compact {
namespace {

// MSB-first bit writer that hands its bytes on 16,000 at a time.
class BitWriter {
 public:
  explicit BitWriter(const PushFn& sink) : sink_(sink) {}
  void Put(unsigned n, uint32_t v) {
    if (!n) return;
    acc_ = (acc_ << n) | (v & ((n == 32 ? 0 : (1ull << n)) - 1));
    bits_ += n;
    while (bits_ >= 8) {
      bits_ -= 8;
      out_[len_++] = static_cast<uint8_t>(acc_ >> bits_);
      if (len_ == sizeof out_) Flush();
    }
  }
  void Flush() {
    if (len_ && !failed_) failed_ = !sink_(out_, len_);
    len_ = 0;
  }
  // Pads the last byte with zero bits and hands everything on.
  bool Finish() {
    if (bits_) Put(8 - bits_, 0);
    Flush();
    return !failed_;
  }
  bool Failed() const { return failed_; }

 private:
  const PushFn& sink_;
  uint64_t acc_ = 0;
  unsigned bits_ = 0;
  uint8_t out_[kOutBuffer];
  size_t len_ = 0;
  bool failed_ = false;
};

// Counts the bits a block would take, for the block splitting decision.
class BitCounter {
 public:
  void Put(unsigned n, uint32_t) { bits += n; }
  uint64_t bits = 0;
};

// Code lengths limited to 16 bits for the given frequencies: a Huffman tree,
// then, when it is too deep, the classic redistribution of the over-long
// leaves. Answers the number of symbols in use; with one, its length stays 0
// (the tables have a form for a single symbol that costs no bits).
unsigned MakeLengths(const uint32_t* freq, unsigned n, uint8_t* len) {
  std::fill(len, len + n, uint8_t{0});
  struct Leaf {
    uint32_t f;
    uint16_t s;
  };
  Leaf leaves[kLh5NC];
  unsigned m = 0;
  for (unsigned i = 0; i < n; ++i)
    if (freq[i]) leaves[m++] = {freq[i], static_cast<uint16_t>(i)};
  if (m <= 1) return m;
  std::sort(leaves, leaves + m,
            [](const Leaf& a, const Leaf& b) { return a.f != b.f ? a.f < b.f : a.s < b.s; });
  // Two-queue construction: leaves 0..m-1, internal nodes m..2m-2.
  uint64_t weight[2 * kLh5NC];
  uint16_t parent[2 * kLh5NC];
  for (unsigned i = 0; i < m; ++i) weight[i] = leaves[i].f;
  unsigned li = 0, ni = m, next = m;
  auto take = [&]() -> unsigned {
    if (li < m && (ni >= next || weight[li] <= weight[ni])) return li++;
    return ni++;
  };
  while (next < 2 * m - 1) {
    unsigned a = take(), b = take();
    weight[next] = weight[a] + weight[b];
    parent[a] = parent[b] = static_cast<uint16_t>(next);
    ++next;
  }
  uint8_t depth[2 * kLh5NC];
  depth[2 * m - 2] = 0;
  unsigned count[64] = {};
  for (int i = static_cast<int>(2 * m - 3); i >= 0; --i) {
    depth[i] = static_cast<uint8_t>(depth[parent[i]] + 1);
    if (static_cast<unsigned>(i) < m) ++count[std::min<unsigned>(depth[i], kMaxCodeLen)];
  }
  uint32_t kraft = 0;
  for (unsigned l = 1; l <= kMaxCodeLen; ++l) kraft += count[l] << (kMaxCodeLen - l);
  while (kraft > (1u << kMaxCodeLen)) {
    --count[kMaxCodeLen];
    for (unsigned l = kMaxCodeLen - 1; l > 0; --l) {
      if (count[l]) {
        --count[l];
        count[l + 1] += 2;
        break;
      }
    }
    --kraft;
  }
  // Rarest symbols get the longest codes.
  unsigned k = 0;
  for (unsigned l = kMaxCodeLen; l > 0; --l)
    for (unsigned c = 0; c < count[l]; ++c) len[leaves[k++].s] = static_cast<uint8_t>(l);
  return m;
}

void MakeCodes(const uint8_t* len, unsigned n, uint16_t* code) {
  unsigned count[kMaxCodeLen + 1] = {};
  for (unsigned i = 0; i < n; ++i) ++count[len[i]];
  count[0] = 0;
  uint32_t next[kMaxCodeLen + 2] = {};
  uint32_t c = 0;
  for (unsigned l = 1; l <= kMaxCodeLen; ++l) {
    next[l] = c;
    c = (c + count[l]) << 1;
  }
  for (unsigned i = 0; i < n; ++i)
    if (len[i]) code[i] = static_cast<uint16_t>(next[len[i]]++);
}

struct Symbol {
  uint16_t c;  // literal byte, or 253 + match length
  uint16_t p;  // match distance - 1
};

struct Table {
  uint8_t len[kLh5NC];
  uint16_t code[kLh5NC];
  unsigned used;    // symbols in use
  unsigned single;  // the symbol when used <= 1
};

void BuildTable(const uint32_t* freq, unsigned n, Table& t) {
  t.used = MakeLengths(freq, n, t.len);
  t.single = 0;
  if (t.used <= 1) {
    for (unsigned i = 0; i < n; ++i)
      if (freq[i]) t.single = i;
  } else {
    MakeCodes(t.len, n, t.code);
  }
}

// The code-length symbols that describe the literal table's lengths.
template <typename Fn>
void WalkCLengths(const uint8_t* len, unsigned n, Fn&& emit) {
  unsigned i = 0;
  while (i < n) {
    if (len[i]) {
      emit(len[i] + 2u, 0u, 0u);
      ++i;
      continue;
    }
    unsigned k = 0;
    while (i < n && !len[i]) ++i, ++k;
    if (k <= 2) {
      while (k--) emit(0u, 0u, 0u);
    } else if (k <= 18) {
      emit(1u, 4u, k - 3);
    } else if (k == 19) {
      emit(0u, 0u, 0u);
      emit(1u, 4u, 15u);
    } else {
      emit(2u, kCBits, k - 20);
    }
  }
}

unsigned TrimmedCount(const uint8_t* len, unsigned n) {
  while (n > 0 && !len[n - 1]) --n;
  return n;
}

template <typename W>
void WritePtTable(W& w, const Table& t, unsigned nn, unsigned nbit, int special) {
  if (t.used <= 1) {
    w.Put(nbit, 0);
    w.Put(nbit, t.single);
    return;
  }
  unsigned n = TrimmedCount(t.len, nn);
  w.Put(nbit, n);
  unsigned i = 0;
  while (i < n) {
    unsigned k = t.len[i++];
    if (k <= 6)
      w.Put(3, k);
    else
      w.Put(k - 3, (1u << (k - 3)) - 2);  // 111, then k-7 ones and a zero
    if (static_cast<int>(i) == special) {
      while (i < 6 && !t.len[i]) ++i;
      w.Put(2, i - 3);
    }
  }
}

struct BlockStats {
  uint32_t c[kLh5NC];
  uint32_t p[kLh5NP];
  void Clear() {
    std::fill(std::begin(c), std::end(c), 0u);
    std::fill(std::begin(p), std::end(p), 0u);
  }
  void Add(const BlockStats& o) {
    for (unsigned i = 0; i < kLh5NC; ++i) c[i] += o.c[i];
    for (unsigned i = 0; i < kLh5NP; ++i) p[i] += o.p[i];
  }
};

// Tables and symbol codes of one block, without the position extra bits
// (which do not depend on how the symbols are cut into blocks).
template <typename W>
void WriteHeader(W& w, uint32_t count, const Table& ct, const Table& pt) {
  w.Put(16, count);
  if (ct.used <= 1) {
    w.Put(kTBits, 0);
    w.Put(kTBits, 0);
    w.Put(kCBits, 0);
    w.Put(kCBits, ct.single);
  } else {
    uint32_t tf[kLh5NT] = {};
    unsigned n = TrimmedCount(ct.len, kLh5NC);
    WalkCLengths(ct.len, n, [&](unsigned s, unsigned, unsigned) { ++tf[s]; });
    Table tt;
    BuildTable(tf, kLh5NT, tt);
    WritePtTable(w, tt, kLh5NT, kTBits, kTSpecial);
    w.Put(kCBits, n);
    WalkCLengths(ct.len, n, [&](unsigned s, unsigned nb, unsigned v) {
      if (tt.used > 1) w.Put(tt.len[s], tt.code[s]);
      w.Put(nb, v);
    });
  }
  WritePtTable(w, pt, kLh5NP, kPBits, -1);
}

uint64_t BlockCost(const BlockStats& st, uint32_t count) {
  Table ct, pt;
  BuildTable(st.c, kLh5NC, ct);
  BuildTable(st.p, kLh5NP, pt);
  BitCounter bc;
  WriteHeader(bc, count, ct, pt);
  if (ct.used > 1)
    for (unsigned i = 0; i < kLh5NC; ++i) bc.bits += uint64_t{st.c[i]} * ct.len[i];
  if (pt.used > 1)
    for (unsigned i = 0; i < kLh5NP; ++i) bc.bits += uint64_t{st.p[i]} * pt.len[i];
  return bc.bits;
}

void WriteBlock(BitWriter& w, const Symbol* sym, uint32_t count, const BlockStats& st) {
  Table ct, pt;
  BuildTable(st.c, kLh5NC, ct);
  BuildTable(st.p, kLh5NP, pt);
  WriteHeader(w, count, ct, pt);
  bool cBits = ct.used > 1, pBits = pt.used > 1;
  for (uint32_t i = 0; i < count; ++i) {
    unsigned c = sym[i].c;
    if (cBits) w.Put(ct.len[c], ct.code[c]);
    if (c >= 256) {
      unsigned p = sym[i].p, j = BitLength(p);
      if (pBits) w.Put(pt.len[j], pt.code[j]);
      if (j > 1) w.Put(j - 1, p & ((1u << (j - 1)) - 1));
    }
  }
}

// Gathers symbols into segments and segments into blocks.
class BlockBuilder {
 public:
  BlockBuilder(BitWriter& w, const Lh5EncoderOptions& o)
      : w_(w),
        segSize_(o.splitBlocks ? std::max(256u, o.segmentSymbols) : 16384u),
        split_(o.splitBlocks) {
    block_.reserve(kMaxBlock);
    blockStats_.Clear();
    segStats_.Clear();
  }
  void Literal(uint8_t b) {
    seg_.push_back({b, 0});
    ++segStats_.c[b];
    if (seg_.size() >= segSize_) EndSegment();
  }
  void Match(unsigned length, unsigned dist) {
    uint16_t c = static_cast<uint16_t>(length + (256 - kLh5MinMatch));
    uint16_t p = static_cast<uint16_t>(dist - 1);
    seg_.push_back({c, p});
    ++segStats_.c[c];
    ++segStats_.p[BitLength(p)];
    if (seg_.size() >= segSize_) EndSegment();
  }
  void Finish() {
    EndSegment();
    EmitBlock();
  }

 private:
  static constexpr size_t kMaxBlock = 65535;

  void EndSegment() {
    if (seg_.empty()) return;
    bool join = block_.empty();
    if (!join && block_.size() + seg_.size() <= kMaxBlock) {
      if (!split_) {
        join = block_.size() + seg_.size() <= 16384;
      } else {
        BlockStats both = blockStats_;
        both.Add(segStats_);
        uint64_t together = BlockCost(both, static_cast<uint32_t>(block_.size() + seg_.size()));
        uint64_t apart = blockCost_ + BlockCost(segStats_, static_cast<uint32_t>(seg_.size()));
        join = together <= apart;
        if (join) blockCost_ = together;
      }
    }
    if (!join) EmitBlock();
    if (block_.empty() && split_)
      blockCost_ = BlockCost(segStats_, static_cast<uint32_t>(seg_.size()));
    block_.insert(block_.end(), seg_.begin(), seg_.end());
    blockStats_.Add(segStats_);
    seg_.clear();
    segStats_.Clear();
  }
  void EmitBlock() {
    if (block_.empty()) return;
    WriteBlock(w_, block_.data(), static_cast<uint32_t>(block_.size()), blockStats_);
    block_.clear();
    blockStats_.Clear();
  }

  BitWriter& w_;
  size_t segSize_;
  bool split_;
  std::vector<Symbol> block_, seg_;
  BlockStats blockStats_, segStats_;
  uint64_t blockCost_ = 0;
};

// Sliding input with hash chains over absolute positions.
class MatchFinder {
 public:
  static constexpr unsigned kHashBits = 15;
  static constexpr unsigned kPrevSize = 2 * kLh5Window;
  static constexpr size_t kStep = 1u << 16;  // bytes read ahead beyond the window
  static constexpr size_t kLook = 2 * kLh5MaxMatch + 8;

  explicit MatchFinder(const PullFn& source)
      : source_(source),
        buf_(kLh5Window + kStep + kLook + 8),
        head_(1u << kHashBits),
        prev_(kPrevSize) {}

  // Keeps at least kLook bytes ahead of `pos` (or everything up to the end).
  bool Fill(uint64_t pos) {
    if (eof_ || end_ - pos >= kLook) return true;
    size_t off = static_cast<size_t>(pos - base_);
    if (off > kLh5Window) {
      size_t shift = off - kLh5Window;
      std::memmove(buf_.data(), buf_.data() + shift, static_cast<size_t>(end_ - base_) - shift);
      base_ += shift;
    }
    while (!eof_) {
      size_t have = static_cast<size_t>(end_ - base_);
      size_t room = buf_.size() - 8 - have;
      if (room == 0) break;
      long got = source_(buf_.data() + have, room);
      if (got < 0) return false;
      if (got == 0) {
        eof_ = true;
        break;
      }
      end_ += static_cast<size_t>(got);
      if (end_ - pos >= kLook + kStep / 2) break;
    }
    return true;
  }
  uint64_t End() const { return end_; }
  bool AtEof() const { return eof_; }
  uint8_t At(uint64_t pos) const { return buf_[static_cast<size_t>(pos - base_)]; }

  // Inserts every position below `pos` not yet inserted.
  void InsertTo(uint64_t pos) {
    uint64_t limit = std::min<uint64_t>(pos, end_ >= 2 ? end_ - 2 : 0);
    for (; inserted_ < limit; ++inserted_) {
      uint32_t h = Hash(inserted_);
      prev_[inserted_ & (kPrevSize - 1)] = head_[h];
      head_[h] = static_cast<uint32_t>(inserted_ + 1);
    }
    if (inserted_ < pos) inserted_ = pos;
  }

  // Longest match for `pos` among the inserted positions (nearest first, so
  // a longer one must beat it strictly).
  unsigned Find(uint64_t pos, unsigned depth, unsigned* dist) const {
    if (end_ - pos < kLh5MinMatch) return 0;
    unsigned maxLen = static_cast<unsigned>(std::min<uint64_t>(kLh5MaxMatch, end_ - pos));
    const uint8_t* cur = buf_.data() + (pos - base_);
    uint32_t cand = head_[Hash(pos)];
    unsigned best = kLh5MinMatch - 1;
    // The chain may hold stale entries from earlier data; absolute positions
    // only grow along it, so the first one out of the window ends the walk.
    while (cand && depth--) {
      uint64_t c = cand - 1;
      if (c >= pos || pos - c > kLh5Window || c < base_) break;
      const uint8_t* m = buf_.data() + (c - base_);
      if (m[best] == cur[best] && m[0] == cur[0] && m[1] == cur[1]) {
        unsigned l = 2;
        while (l < maxLen && m[l] == cur[l]) ++l;
        if (l > best) {
          best = l;
          *dist = static_cast<unsigned>(pos - c);
          if (l >= maxLen) break;
        }
      }
      uint32_t nx = prev_[c & (kPrevSize - 1)];
      if (nx >= cand) break;
      cand = nx;
    }
    return best >= kLh5MinMatch ? best : 0;
  }

 private:
  uint32_t Hash(uint64_t pos) const {
    const uint8_t* p = buf_.data() + (pos - base_);
    uint32_t v = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  const PullFn& source_;
  std::vector<uint8_t> buf_;
  std::vector<uint32_t> head_, prev_;
  uint64_t base_ = 0, end_ = 0, inserted_ = 0;
  bool eof_ = false;
};

// A short match far away costs more than its bytes as literals.
bool Worthwhile(unsigned length, unsigned dist) {
  if (length == 3) return dist <= 2048;
  if (length == 4) return dist <= 4096 + 2048;
  return true;
}

// Rough value of a match in bits saved, to compare candidates.
int Gain(unsigned length, unsigned dist) {
  return static_cast<int>(length * 4) - static_cast<int>(BitLength(dist));
}

}  // namespace

CodecStatus Lh5Encode(const PullFn& source, const PushFn& sink, const Lh5EncoderOptions& options,
                      uint64_t* consumed) {
  auto w = std::make_unique<BitWriter>(sink);
  auto mf = std::make_unique<MatchFinder>(source);
  BlockBuilder blocks(*w, options);
  const unsigned depth = std::max(1u, options.chainDepth);
  uint64_t pos = 0;
  auto finish = [&](CodecStatus s) {
    if (consumed) *consumed = pos;
    return s;
  };
  auto find = [&](uint64_t at, unsigned* dist) {
    mf->InsertTo(at);
    unsigned l = mf->Find(at, depth, dist);
    return (l && Worthwhile(l, *dist)) ? l : 0u;
  };

  while (true) {
    if (!mf->Fill(pos)) return finish(CodecStatus::kSourceFailed);
    if (w->Failed()) return finish(CodecStatus::kSinkFailed);
    if (pos >= mf->End()) break;
    unsigned dist = 0;
    unsigned length = find(pos, &dist);
    if (!length) {
      blocks.Literal(mf->At(pos));
      ++pos;
      continue;
    }
    if (options.lazy) {
      // Look one and two bytes further while that promises more.
      while (length < kLh5MaxMatch / 2 && pos + 2 < mf->End()) {
        unsigned d1 = 0, l1 = find(pos + 1, &d1);
        if (l1 && Gain(l1, d1) > Gain(length, dist) + 4) {
          blocks.Literal(mf->At(pos));
          ++pos;
          length = l1;
          dist = d1;
          continue;
        }
        if (pos + 3 >= mf->End()) break;
        unsigned d2 = 0, l2 = find(pos + 2, &d2);
        if (l2 && Gain(l2, d2) > Gain(length, dist) + 7 &&
            (!l1 || Gain(l2, d2) > Gain(l1, d1) + 3)) {
          blocks.Literal(mf->At(pos));
          blocks.Literal(mf->At(pos + 1));
          pos += 2;
          length = l2;
          dist = d2;
          continue;
        }
        break;
      }
    }
    blocks.Match(length, dist);
    pos += length;
  }
  blocks.Finish();
  if (!w->Finish()) return finish(CodecStatus::kSinkFailed);
  return finish(CodecStatus::kOk);
}

}  // namespace tvstd::compact
