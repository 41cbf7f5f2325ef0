// The older compacted format; see lzw.h.
#include "compact/lzw.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/bytes.h"

namespace tvstd::compact {
namespace {

// Decodes an LZW stream whose codes grow from 9 to 14 bits and are packed from the top bit down.
// LzwDecode pulls the input in chunks, takes one code at a time, follows the string table back to
// a literal and gathers the bytes for the sink. A clear code must come first and restarts the
// table whenever it appears. Decoding ends at the caller's output size, not at a mark in the
// stream.
constexpr unsigned kClear = 256;
constexpr unsigned kFirstFree = 257;
constexpr unsigned kMaxEntries = 16384;
constexpr unsigned kMinWidth = 9;
constexpr unsigned kMaxWidth = 14;
constexpr size_t kChunk = 32000;

}  // namespace

bool ParseOldHeader(const uint8_t* data, size_t size, OldHeader* out) {
  if (size < kOldHeaderSize || std::memcmp(data, kOldMagic, kOldMagicSize) != 0) return false;
  out->outputSize = LoadBe32(data + 13);
  out->storedSize = LoadBe32(data + 17);
  return true;
}

CodecStatus LzwDecode(const PullFn& source, const PushFn& sink, uint32_t outputSize) {
  std::vector<uint8_t> in(kChunk), out(kChunk);
  std::vector<uint16_t> prefix(kMaxEntries);
  std::vector<uint8_t> suffix(kMaxEntries), stack(kMaxEntries + 1);
  size_t inPos = 0, inLen = 0, outLen = 0;
  bool eof = false;
  uint32_t buffer = 0;  // bits enter from the top
  int count = 0, pad = 0;
  uint64_t written = 0;

  auto code = [&](unsigned width) -> int {
    // With 24 bits or fewer there is room for another byte. The loop leaves 25 to 32 bits, enough
    // for the widest code.
    while (count <= 24) {
      if (inPos == inLen && !eof) {
        long got = source(in.data(), in.size());
        inPos = 0;
        inLen = got > 0 ? std::min(static_cast<size_t>(got), in.size()) : 0;
        if (got < 0) return -2;
        if (got == 0) eof = true;
      }
      uint32_t byte = 0;
      if (inPos < inLen) {
        byte = in[inPos++];
      } else {
        pad += 8;
      }
      buffer |= byte << (24 - count);
      count += 8;
    }
    unsigned c = buffer >> (32 - width);
    buffer <<= width;
    count -= static_cast<int>(width);
    // After the input ends, zero bytes fill in and pad counts their bits. With 31 bits held, 24 of
    // them padding, a 9-bit code leaves 22; that is below 24, so it used padding and is refused.
    return count < pad ? -1 : static_cast<int>(c);
  };
  auto put = [&](const uint8_t* p, size_t n) {
    // Bytes beyond outputSize are dropped, so the last string may run past it without an error.
    while (n && written < outputSize) {
      size_t k = std::min({n, out.size() - outLen, static_cast<size_t>(outputSize - written)});
      std::memcpy(out.data() + outLen, p, k);
      outLen += k;
      written += k;
      p += k;
      n -= k;
      if (outLen == out.size()) {
        if (!sink(out.data(), outLen)) return false;
        outLen = 0;
      }
    }
    return true;
  };
  auto fail = [](int c) { return c == -2 ? CodecStatus::kSourceFailed : CodecStatus::kCorrupt; };

  unsigned width = kMinWidth, next = kFirstFree, limit = 1u << kMinWidth;
  int prev = -1;  // no previous code until the first clear
  uint8_t firstOfPrev = 0;
  while (written < outputSize) {
    int c = code(width);
    if (c < 0) return fail(c);
    if (static_cast<unsigned>(c) == kClear) {
      width = kMinWidth;
      next = kFirstFree;
      limit = 1u << kMinWidth;
      int b = code(width);
      if (b < 0) return fail(b);
      if (b >= 256) return CodecStatus::kCorrupt;
      uint8_t byte = static_cast<uint8_t>(b);
      if (!put(&byte, 1)) return CodecStatus::kSinkFailed;
      prev = b;
      firstOfPrev = byte;
      continue;
    }
    if (prev < 0) return CodecStatus::kCorrupt;  // the stream must open with a clear code
    size_t top = 0;
    unsigned walk = static_cast<unsigned>(c);
    if (walk >= next) {
      // Not yet defined: only the code about to be defined is meaningful, and
      // stands for the previous string plus its own first byte.
      if (walk > next || next >= kMaxEntries) return CodecStatus::kCorrupt;
      // After a clear and the literal 65, code 257 gives 65, 65.
      stack[top++] = firstOfPrev;
      walk = static_cast<unsigned>(prev);
    }
    // An entry's prefix is a smaller code than its own, so the walk ends at a literal. It yields
    // the last byte first, hence the reversal.
    while (walk >= kFirstFree) {
      stack[top++] = suffix[walk];
      walk = prefix[walk];
    }
    stack[top++] = static_cast<uint8_t>(walk);
    uint8_t first = static_cast<uint8_t>(walk);
    std::reverse(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(top));
    if (!put(stack.data(), top)) return CodecStatus::kSinkFailed;
    if (next < kMaxEntries) {
      prefix[next] = static_cast<uint16_t>(prev);
      suffix[next] = first;
      ++next;
      // Once entry 511 is defined, next is 512 and the following code has 10 bits. At 14 bits the
      // table fills up and stays as it is until a clear.
      if (next == limit && width < kMaxWidth) {
        ++width;
        limit <<= 1;
      }
    }
    prev = c;
    firstOfPrev = first;
  }
  if (outLen && !sink(out.data(), outLen)) return CodecStatus::kSinkFailed;
  return CodecStatus::kOk;
}

}  // namespace tvstd::compact
