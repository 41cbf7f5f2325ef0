#include "compact/lh5.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "frame/bytes.h"

namespace tvstd::compact {
namespace {

constexpr unsigned kMaxCodeLen = 16;
constexpr unsigned kCBits = 9;  // width of the literal-and-length table count
constexpr unsigned kTBits = 5;  // width of the code-length table count
constexpr unsigned kPBits = 4;  // width of the position table count
constexpr int kTSpecial = 3;    // after this many code-length lengths, a 2-bit zero run
constexpr size_t kInBuffer = 65536;
constexpr size_t kOutBuffer = 16000;

unsigned BitLength(uint32_t v) { return v ? 32u - static_cast<unsigned>(__builtin_clz(v)) : 0u; }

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

// MSB-first bit writer that hands its bytes on 16,000 at a time. Bits are
// gathered in a 64-bit word and leave it 32 at a time.
class BitWriter {
 public:
  explicit BitWriter(const PushFn& sink) : sink_(sink) {}
  void Put(unsigned n, uint32_t v) {
    acc_ = (acc_ << n) | (v & ((uint64_t{1} << n) - 1));
    bits_ += n;
    if (bits_ >= 32) {
      bits_ -= 32;
      uint32_t word = static_cast<uint32_t>(acc_ >> bits_);
      out_[len_] = static_cast<uint8_t>(word >> 24);
      out_[len_ + 1] = static_cast<uint8_t>(word >> 16);
      out_[len_ + 2] = static_cast<uint8_t>(word >> 8);
      out_[len_ + 3] = static_cast<uint8_t>(word);
      len_ += 4;
      if (len_ == sizeof out_) Flush();
    }
  }
  void Flush() {
    if (len_ && !failed_) failed_ = !sink_(out_, len_);
    len_ = 0;
  }
  // Pads the last byte with zero bits and hands everything on.
  bool Finish() {
    if (bits_ % 8) Put(8 - bits_ % 8, 0);
    while (bits_ >= 8) {
      bits_ -= 8;
      out_[len_++] = static_cast<uint8_t>(acc_ >> bits_);
    }
    Flush();
    return !failed_;
  }
  bool Failed() const { return failed_; }
  // Hands on every whole word and gives the bits after them (fewer than 32,
  // in *tail's low bits) instead of padding them: for a stream that goes on
  // in another writer.
  void Drain(uint32_t* tail, unsigned* bits) {
    Flush();
    *bits = bits_;
    *tail = static_cast<uint32_t>(acc_ & ((uint64_t{1} << bits_) - 1));
    bits_ = 0;
  }

 private:
  const PushFn& sink_;
  uint64_t acc_ = 0;
  unsigned bits_ = 0;        // below 32 between calls
  uint8_t out_[kOutBuffer];  // a multiple of 4
  size_t len_ = 0;
  bool failed_ = false;
};
static_assert(kOutBuffer % 4 == 0);

// Code lengths limited to 16 bits for the given frequencies: a Huffman tree,
// then, when it is too deep, the classic redistribution of the over-long
// leaves. Answers the number of symbols in use; with one, its length stays 0
// (the tables have a form for a single symbol that costs no bits).
unsigned MakeLengths(const uint32_t* freq, unsigned n, uint8_t* len) {
  std::fill(len, len + n, uint8_t{0});
  // Sorted as one key: frequency, then symbol.
  uint64_t keys[kLh5NC];
  unsigned m = 0;
  for (unsigned i = 0; i < n; ++i)
    if (freq[i]) keys[m++] = (uint64_t{freq[i]} << 16) | i;
  if (m <= 1) return m;
  std::sort(keys, keys + m);
  struct Leaf {
    uint32_t f;
    uint16_t s;
  };
  Leaf leaves[kLh5NC];
  for (unsigned i = 0; i < m; ++i)
    leaves[i] = {static_cast<uint32_t>(keys[i] >> 16), static_cast<uint16_t>(keys[i] & 0xFFFF)};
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

// Estimated bits of a block, for the splitting decision: the entropy of its
// symbols, about 5 bits for each literal-table entry in use, 3 for each
// position-table entry and 40 for the rest of the header.
double Entropy(const uint32_t* f, unsigned n, unsigned* used) {
  uint64_t total = 0;
  for (unsigned i = 0; i < n; ++i) total += f[i];
  double bits = 0;
  *used = 0;
  for (unsigned i = 0; i < n; ++i) {
    if (!f[i]) continue;
    ++*used;
    bits += f[i] * std::log2(static_cast<double>(total) / f[i]);
  }
  return bits;
}

uint64_t BlockCost(const BlockStats& st) {
  unsigned usedC = 0, usedP = 0;
  double bits = Entropy(st.c, kLh5NC, &usedC) + Entropy(st.p, kLh5NP, &usedP);
  return static_cast<uint64_t>(bits + 5.0 * usedC + 3.0 * usedP + 40);
}

void WriteBlock(BitWriter& w, const Symbol* sym, uint32_t count, const BlockStats& st) {
  Table ct, pt;
  BuildTable(st.c, kLh5NC, ct);
  BuildTable(st.p, kLh5NP, pt);
  WriteHeader(w, count, ct, pt);
  // A table with a single symbol spends no bits on it.
  if (ct.used <= 1) std::fill(std::begin(ct.len), std::end(ct.len), uint8_t{0});
  // Position code and extra bits as one field per bit count.
  unsigned posBits[kLh5NP];
  uint32_t posCode[kLh5NP];
  for (unsigned j = 0; j < kLh5NP; ++j) {
    unsigned extra = j > 1 ? j - 1 : 0, len = pt.used > 1 ? pt.len[j] : 0;
    posBits[j] = len + extra;
    posCode[j] = len ? uint32_t{pt.code[j]} << extra : 0;
  }
  for (uint32_t i = 0; i < count; ++i) {
    unsigned c = sym[i].c;
    w.Put(ct.len[c], ct.code[c]);
    if (c >= 256) {
      unsigned p = sym[i].p, j = BitLength(p);
      w.Put(posBits[j], posCode[j] | (p & ((1u << (j > 1 ? j - 1 : 0)) - 1)));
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
        uint64_t together = BlockCost(both);
        uint64_t apart = blockCost_ + BlockCost(segStats_);
        join = together <= apart;
        if (join) blockCost_ = together;
      }
    }
    if (!join) EmitBlock();
    if (block_.empty() && split_) blockCost_ = BlockCost(segStats_);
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

constexpr unsigned kOptimalWindow = 4096;  // positions per optimal-parse run

// Sliding input with hash chains over absolute positions.
class MatchFinder {
 public:
  static constexpr unsigned kHashBits = 15;
  static constexpr unsigned kHash3Bits = 12;
  // One window of links: an entry overwritten by a newer position shows up as
  // a link forward, which ends the walk.
  static constexpr unsigned kPrevSize = kLh5Window;
  static constexpr size_t kStep = 1u << 16;  // bytes read ahead beyond the window
  static constexpr size_t kLook = kOptimalWindow + 2 * kLh5MaxMatch + 8;

  explicit MatchFinder(const PullFn& source)
      : source_(source),
        buf_(kLh5Window + kStep + kLook + 8),
        head_(1u << kHashBits),
        prev_(kPrevSize),
        head3_(1u << kHash3Bits) {}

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
  // Chains link positions of the same 4-byte hash; a separate table keeps
  // the latest position of each 3-byte hash for the shortest matches.
  void InsertTo(uint64_t pos) {
    uint64_t limit = std::min<uint64_t>(pos, end_ >= 3 ? end_ - 3 : 0);
    for (; inserted_ < limit; ++inserted_) {
      const uint8_t* p = buf_.data() + (inserted_ - base_);
      uint32_t h = Hash4(p);
      prev_[inserted_ & (kPrevSize - 1)] = head_[h];
      head_[h] = static_cast<uint32_t>(inserted_ + 1);
      head3_[Hash3(p)] = static_cast<uint32_t>(inserted_ + 1);
    }
    if (inserted_ < pos) inserted_ = pos;
  }

  // Walks the chain of `pos` nearest first and calls record(length, dist)
  // for each match longer than every nearer one; stops at `nice` bytes.
  template <typename Record>
  unsigned Walk(uint64_t pos, unsigned depth, unsigned nice, Record&& record) const {
    if (end_ - pos < kLh5MinMatch) return 0;
    unsigned maxLen = static_cast<unsigned>(std::min<uint64_t>(kLh5MaxMatch, end_ - pos));
    nice = std::min(nice, maxLen);
    const uint8_t* cur = buf_.data() + (pos - base_);
    unsigned best = kLh5MinMatch - 1;
    if (uint32_t near = head3_[Hash3(cur)]) {
      uint64_t c = near - 1;
      if (c < pos && pos - c <= kLh5Window && c >= base_) {
        const uint8_t* m = buf_.data() + (c - base_);
        if (m[0] == cur[0] && m[1] == cur[1] && m[2] == cur[2]) {
          best = MatchLength(m, cur, maxLen);
          record(best, static_cast<unsigned>(pos - c));
          if (best >= nice) return best;
        }
      }
    }
    if (maxLen < 4) return best >= kLh5MinMatch ? best : 0;
    uint32_t cand = head_[Hash4(cur)];
    // The chain may hold stale entries from earlier data; absolute positions
    // only shrink along it, so the first one out of the window ends the walk.
    while (cand && depth--) {
      uint64_t c = cand - 1;
      if (c >= pos || pos - c > kLh5Window || c < base_) break;
      const uint8_t* m = buf_.data() + (c - base_);
      if (m[best] == cur[best] && m[0] == cur[0] && m[1] == cur[1]) {
        unsigned l = MatchLength(m, cur, maxLen);
        if (l > best) {
          best = l;
          record(l, static_cast<unsigned>(pos - c));
          if (l >= nice) break;
        }
      }
      uint32_t nx = prev_[c & (kPrevSize - 1)];
      if (nx >= cand) break;
      cand = nx;
    }
    return best >= kLh5MinMatch ? best : 0;
  }

  // Longest match for `pos` among the inserted positions (nearest first, so
  // a longer one must beat it strictly).
  unsigned Find(uint64_t pos, unsigned depth, unsigned* dist) const {
    return Walk(pos, depth, kLh5MaxMatch, [&](unsigned, unsigned d) { *dist = d; });
  }

 private:
  static unsigned MatchLength(const uint8_t* a, const uint8_t* b, unsigned maxLen) {
    // The buffer has slack behind its data, so 8-byte reads stay inside it.
    unsigned l = 0;
    while (l < maxLen) {
      uint64_t x, y;
      std::memcpy(&x, a + l, 8);
      std::memcpy(&y, b + l, 8);
      if (uint64_t d = x ^ y)
        return std::min(maxLen, l + static_cast<unsigned>(__builtin_ctzll(d)) / 8);
      l += 8;
    }
    return maxLen;
  }

  static uint32_t Hash4(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - kHashBits);
  }
  static uint32_t Hash3(const uint8_t* p) {
    uint32_t v = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    return (v * 2654435761u) >> (32 - kHash3Bits);
  }

  const PullFn& source_;
  std::vector<uint8_t> buf_;
  std::vector<uint32_t> head_, prev_, head3_;
  uint64_t base_ = 0, end_ = 0, inserted_ = 0;
  bool eof_ = false;
};

// A short match far away costs more than its bytes as literals.
bool Worthwhile(unsigned length, unsigned dist) {
  if (length == 3) return dist <= 2048;
  if (length == 4) return dist <= 4096 + 2048;
  return true;
}

// Bit prices of symbols for the optimal parse, from the code lengths the
// recent symbols would get.
struct Prices {
  uint32_t lit[256];
  uint32_t len[kLh5MaxMatch + 1];
  uint32_t pos[kLh5NP];

  void Init() {
    for (auto& x : lit) x = 8;
    for (unsigned l = kLh5MinMatch; l <= kLh5MaxMatch; ++l) len[l] = l < 8 ? 5 : l < 32 ? 8 : 11;
    for (unsigned j = 0; j < kLh5NP; ++j) pos[j] = 3 + (j > 1 ? j - 1 : 0);
  }
  void FromCounts(const uint32_t* c, const uint32_t* p) {
    uint32_t f[kLh5NC];
    uint8_t l[kLh5NC];
    for (unsigned i = 0; i < kLh5NC; ++i) f[i] = c[i] * 4 + 1;
    MakeLengths(f, kLh5NC, l);
    for (unsigned i = 0; i < 256; ++i) lit[i] = l[i];
    for (unsigned k = kLh5MinMatch; k <= kLh5MaxMatch; ++k) len[k] = l[k + (256 - kLh5MinMatch)];
    for (unsigned j = 0; j < kLh5NP; ++j) f[j] = p[j] * 4 + 1;
    MakeLengths(f, kLh5NP, l);
    for (unsigned j = 0; j < kLh5NP; ++j) pos[j] = l[j] + (j > 1 ? j - 1 : 0);
  }
  uint32_t Dist(unsigned d) const { return pos[BitLength(d - 1)]; }
};

// Symbol counts of the parse so far, turned into prices now and then.
class PriceModel {
 public:
  PriceModel() { prices_.Init(); }
  void Literal(uint8_t b) {
    ++c_[b];
    Tick();
  }
  void Match(unsigned l, unsigned d) {
    ++c_[l + (256 - kLh5MinMatch)];
    ++p_[BitLength(d - 1)];
    Tick();
  }
  const Prices& Get() const { return prices_; }
  // Sixteenths of a bit: the mean literal price.
  uint32_t MeanLiteral16() const { return meanLit16_; }

 private:
  void Tick() {
    if (++since_ < 4096) return;
    prices_.FromCounts(c_, p_);
    uint64_t n = 0, bits = 0;
    for (unsigned i = 0; i < 256; ++i) {
      n += c_[i];
      bits += uint64_t{c_[i]} * prices_.lit[i];
    }
    meanLit16_ = n ? static_cast<uint32_t>(bits * 16 / n) : 8 * 16;
    for (auto& x : c_) x >>= 1;
    for (auto& x : p_) x >>= 1;
    since_ = 0;
  }

  Prices prices_;
  uint32_t c_[kLh5NC] = {};
  uint32_t p_[kLh5NP] = {};
  uint32_t since_ = 0;
  uint32_t meanLit16_ = 8 * 16;
};

// Lazy evaluation with prices: a match is taken unless one starting one (or
// two) bytes later saves more bits than it.
CodecStatus LazyParse(MatchFinder& mf, BlockBuilder& blocks, BitWriter& w,
                      const Lh5EncoderOptions& options, uint64_t& pos) {
  const unsigned depth = std::max(1u, options.chainDepth);
  const unsigned nice = std::clamp(options.niceLength, kLh5MinMatch + 1, kLh5MaxMatch);
  auto model = std::make_unique<PriceModel>();
  // Bits saved (in sixteenths) against coding the bytes as literals; <= 0
  // when the match does not pay.
  auto saving = [&](uint64_t at, unsigned l, unsigned d) -> int64_t {
    const Prices& pr = model->Get();
    int64_t lits;
    if (l <= 6) {
      lits = 0;
      for (unsigned k = 0; k < l; ++k) lits += pr.lit[mf.At(at + k)] * 16;
    } else {
      lits = int64_t{model->MeanLiteral16()} * l;
    }
    return lits - int64_t{pr.len[l] + pr.Dist(d)} * 16;
  };
  const unsigned lookDepth = std::max(1u, options.lookaheadDepth);
  const unsigned lazyLimit = std::min(options.lazyLimit, nice);
  auto find = [&](uint64_t at, unsigned* dist, int64_t* save, unsigned walkDepth) -> unsigned {
    mf.InsertTo(at);
    unsigned l = mf.Walk(at, walkDepth, nice, [&](unsigned, unsigned d) { *dist = d; });
    if (!l) return 0;
    *save = saving(at, l, *dist);
    return *save > 0 ? l : 0;
  };
  auto literal = [&](uint64_t at) {
    uint8_t b = mf.At(at);
    blocks.Literal(b);
    model->Literal(b);
  };
  while (true) {
    if (!mf.Fill(pos)) return CodecStatus::kSourceFailed;
    if (w.Failed()) return CodecStatus::kSinkFailed;
    if (pos >= mf.End()) return CodecStatus::kOk;
    unsigned dist = 0;
    int64_t save = 0;
    unsigned length = find(pos, &dist, &save, depth);
    if (!length) {
      literal(pos++);
      continue;
    }
    while (length < lazyLimit && pos + 3 < mf.End()) {
      unsigned d1 = 0, d2 = 0;
      int64_t s1 = 0, s2 = 0;
      unsigned l1 = find(pos + 1, &d1, &s1, lookDepth);
      if (l1 && s1 > save + 16) {
        literal(pos++);
        length = l1, dist = d1, save = s1;
        continue;
      }
      if (options.lazySteps < 2) break;
      unsigned l2 = find(pos + 2, &d2, &s2, lookDepth);
      if (l2 && s2 > save + 32 && (!l1 || s2 > s1 + 16)) {
        literal(pos++);
        literal(pos++);
        length = l2, dist = d2, save = s2;
        continue;
      }
      break;
    }
    blocks.Match(length, dist);
    model->Match(length, dist);
    pos += length;
  }
}

CodecStatus OptimalParse(MatchFinder& mf, BlockBuilder& blocks, BitWriter& w,
                         const Lh5EncoderOptions& options, uint64_t& pos) {
  constexpr uint32_t kInf = 0xFFFFFFFFu;
  const unsigned depth = std::max(1u, options.chainDepth);
  const unsigned nice = std::clamp(options.niceLength, kLh5MinMatch + 1, kLh5MaxMatch);
  const size_t span = kOptimalWindow + kLh5MaxMatch + 1;
  struct Node {
    uint32_t cost;
    uint16_t len;  // step that reaches this position: 1 literal, else a match length
    uint16_t dist;
  };
  std::vector<Node> node(span);
  std::vector<uint32_t> path;
  path.reserve(kOptimalWindow);
  struct Cand {
    uint16_t len, dist;
  } cands[kLh5MaxMatch];
  auto prices = std::make_unique<Prices>();
  prices->Init();
  uint32_t cFreq[kLh5NC] = {}, pFreq[kLh5NP] = {};
  uint32_t sinceUpdate = 0;

  while (true) {
    if (!mf.Fill(pos)) return CodecStatus::kSourceFailed;
    if (w.Failed()) return CodecStatus::kSinkFailed;
    if (pos >= mf.End()) return CodecStatus::kOk;
    const unsigned width =
        static_cast<unsigned>(std::min<uint64_t>(kOptimalWindow, mf.End() - pos));
    for (size_t k = 0; k <= width + kLh5MaxMatch; ++k) node[k].cost = kInf;
    node[0].cost = 0;
    unsigned stopAt = width, longLen = 0, longDist = 0;
    const Prices& pr = *prices;
    for (unsigned i = 0; i < width; ++i) {
      const uint64_t at = pos + i;
      mf.InsertTo(at);
      unsigned n = 0;
      mf.Walk(at, depth, nice, [&](unsigned l, unsigned d) {
        cands[n++] = {static_cast<uint16_t>(l), static_cast<uint16_t>(d)};
      });
      const uint32_t base = node[i].cost;
      uint32_t c = base + pr.lit[mf.At(at)];
      if (c < node[i + 1].cost) node[i + 1] = {c, 1, 0};
      if (!n) continue;
      if (cands[n - 1].len >= nice) {
        stopAt = i;
        longLen = cands[n - 1].len;
        longDist = cands[n - 1].dist;
        break;
      }
      unsigned prevLen = kLh5MinMatch - 1;
      for (unsigned k = 0; k < n; ++k) {
        const unsigned top = cands[k].len, d = cands[k].dist;
        const uint32_t dc = base + pr.Dist(d);
        Node* target = node.data() + i;
        for (unsigned l = prevLen + 1; l <= top; ++l) {
          uint32_t m = dc + pr.len[l];
          if (m < target[l].cost)
            target[l] = {m, static_cast<uint16_t>(l), static_cast<uint16_t>(d)};
        }
        prevLen = top;
      }
    }
    path.clear();
    for (unsigned k = stopAt; k > 0; k -= node[k].len) path.push_back(k);
    for (size_t q = path.size(); q-- > 0;) {
      unsigned k = path[q], l = node[k].len;
      if (l == 1) {
        uint8_t b = mf.At(pos + k - 1);
        blocks.Literal(b);
        ++cFreq[b];
      } else {
        blocks.Match(l, node[k].dist);
        ++cFreq[l + (256 - kLh5MinMatch)];
        ++pFreq[BitLength(node[k].dist - 1u)];
      }
    }
    sinceUpdate += static_cast<uint32_t>(path.size());
    pos += stopAt;
    if (longLen) {
      blocks.Match(longLen, longDist);
      ++cFreq[longLen + (256 - kLh5MinMatch)];
      ++pFreq[BitLength(longDist - 1u)];
      ++sinceUpdate;
      pos += longLen;
    }
    if (sinceUpdate >= 1024) {
      prices->FromCounts(cFreq, pFreq);
      for (auto& x : cFreq) x >>= 1;
      for (auto& x : pFreq) x >>= 1;
      sinceUpdate = 0;
    }
  }
}

}  // namespace

namespace {

// The parse the options choose, from pos to the end of what mf reads.
CodecStatus Parse(MatchFinder& mf, BlockBuilder& blocks, BitWriter& w,
                  const Lh5EncoderOptions& options, uint64_t& pos) {
  if (options.optimal) return OptimalParse(mf, blocks, w, options, pos);
  if (options.lazy) return LazyParse(mf, blocks, w, options, pos);
  // The baseline: the longest match wherever one is worth taking.
  const unsigned depth = std::max(1u, options.chainDepth);
  while (true) {
    if (!mf.Fill(pos)) return CodecStatus::kSourceFailed;
    if (w.Failed()) return CodecStatus::kSinkFailed;
    if (pos >= mf.End()) return CodecStatus::kOk;
    mf.InsertTo(pos);
    unsigned dist = 0, length = mf.Find(pos, depth, &dist);
    if (length && Worthwhile(length, dist)) {
      blocks.Match(length, dist);
      pos += length;
    } else {
      blocks.Literal(mf.At(pos));
      ++pos;
    }
  }
}

// Codes everything `source` gives as one stream into w.
CodecStatus EncodeSerial(const PullFn& source, BitWriter& w, const Lh5EncoderOptions& options,
                         uint64_t* consumed) {
  auto mf = std::make_unique<MatchFinder>(source);
  BlockBuilder blocks(w, options);
  uint64_t pos = 0;
  const CodecStatus st = Parse(*mf, blocks, w, options, pos);
  *consumed = pos;
  if (st != CodecStatus::kOk) return st;
  blocks.Finish();
  return CodecStatus::kOk;
}

// Bytes of input a worker codes on its own, and the most input coded on one
// thread only (below it the stream is the single-threaded coder's).
constexpr size_t kSegment = 1u << 20;
constexpr size_t kSerialLimit = 2 * kSegment;

// A piece of the input coded on a thread of its own, as blocks that go on
// from whatever came before: matches reach back into the window before it
// (`history` bytes, given first), so only the blocks restart.
struct CodedSegment {
  std::vector<uint8_t> bytes;
  uint32_t tail = 0;
  unsigned tailBits = 0;
  CodecStatus status = CodecStatus::kOk;

  void Code(const uint8_t* data, size_t history, size_t length, const Lh5EncoderOptions& options) {
    bytes.clear();
    size_t at = 0;
    const size_t total = history + length;
    const PullFn pull = [&](uint8_t* b, size_t cap) -> long {
      const size_t k = std::min(cap, total - at);
      std::memcpy(b, data + at, k);
      at += k;
      return static_cast<long>(k);
    };
    const PushFn push = [this](const uint8_t* p, size_t n) {
      bytes.insert(bytes.end(), p, p + n);
      return true;
    };
    auto w = std::make_unique<BitWriter>(push);
    auto mf = std::make_unique<MatchFinder>(pull);
    // Reads the window before the piece with the piece's start; the parse
    // then takes those bytes as history, coding from `history` on.
    mf->Fill(0);
    BlockBuilder blocks(*w, options);
    uint64_t pos = history;
    status = Parse(*mf, blocks, *w, options, pos);
    if (status != CodecStatus::kOk) return;
    blocks.Finish();
    w->Drain(&tail, &tailBits);
  }

  // Continues w with this piece's bits.
  void AppendTo(BitWriter& w) const {
    size_t i = 0;
    for (; i + 4 <= bytes.size(); i += 4) w.Put(32, LoadBe32(bytes.data() + i));
    for (; i < bytes.size(); ++i) w.Put(8, bytes[i]);
    if (tailBits) w.Put(tailBits, tail);
  }
};

}  // namespace

CodecStatus Lh5Encode(const PullFn& source, const PushFn& sink, const Lh5EncoderOptions& options,
                      uint64_t* consumed) {
  auto w = std::make_unique<BitWriter>(sink);
  uint64_t done = 0;
  auto finish = [&](CodecStatus s) {
    if (consumed) *consumed = done;
    if (s == CodecStatus::kOk && !w->Finish()) s = CodecStatus::kSinkFailed;
    return s;
  };
  unsigned threads = options.threads;
  if (threads == 0) threads = std::min(4u, std::max(1u, std::thread::hardware_concurrency()));
  if (threads < 2) return finish(EncodeSerial(source, *w, options, &done));

  // The input a batch at a time: the window before it, then a piece for
  // each thread.
  const size_t room = threads * kSegment;
  std::vector<uint8_t> data(kLh5Window + room);
  size_t history = 0;  // bytes of window at the front of data
  bool eof = false;
  auto read = [&](size_t* got) {
    *got = 0;
    while (!eof && *got < room) {
      const long r = source(data.data() + history + *got, room - *got);
      if (r < 0) return false;
      if (r == 0) eof = true;
      *got += static_cast<size_t>(r);
    }
    return true;
  };
  size_t got = 0;
  if (!read(&got)) return finish(CodecStatus::kSourceFailed);
  if (eof && got <= kSerialLimit) {
    // A small input: the single-threaded coder, over the bytes read.
    size_t at = 0;
    const PullFn again = [&](uint8_t* b, size_t cap) -> long {
      const size_t k = std::min(cap, got - at);
      std::memcpy(b, data.data() + at, k);
      at += k;
      return static_cast<long>(k);
    };
    return finish(EncodeSerial(again, *w, options, &done));
  }
  Lh5EncoderOptions piece = options;
  if (options.optimalInPieces) {
    piece.optimal = true;
    piece.chainDepth = 16;
    piece.niceLength = 32;
  }
  std::vector<CodedSegment> coded(threads);
  while (got > 0) {
    const size_t pieces = (got + kSegment - 1) / kSegment;
    std::vector<std::thread> workers;
    for (size_t k = 0; k < pieces; ++k) {
      const size_t start = history + k * kSegment;
      const size_t before = std::min<size_t>(start, kLh5Window);
      const size_t length = std::min(kSegment, got - k * kSegment);
      workers.emplace_back([&, k, start, before, length] {
        coded[k].Code(data.data() + start - before, before, length, piece);
      });
    }
    for (std::thread& t : workers) t.join();
    for (size_t k = 0; k < pieces; ++k) {
      if (coded[k].status != CodecStatus::kOk) return finish(coded[k].status);
      coded[k].AppendTo(*w);
    }
    done += got;
    if (w->Failed()) return finish(CodecStatus::kSinkFailed);
    // The last window's bytes become the next batch's history.
    const size_t end = history + got;
    const size_t keep = std::min<size_t>(end, kLh5Window);
    std::memmove(data.data(), data.data() + end - keep, keep);
    history = keep;
    if (eof) break;
    if (!read(&got)) return finish(CodecStatus::kSourceFailed);
  }
  return finish(CodecStatus::kOk);
}

}  // namespace tvstd::compact
