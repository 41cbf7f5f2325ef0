// The "-lh5-" code: LZSS over an 8 KiB window with matches of 3 to 256 bytes,
// coded in blocks of static Huffman codes that carry their own tables. The
// engine works between byte callbacks and knows nothing of files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tvstd::compact {

// Fills the buffer with up to `capacity` bytes: the count read, 0 at the end,
// a negative value to abandon the operation (source failure or stop request).
using PullFn = std::function<long(uint8_t* buffer, size_t capacity)>;
// Takes `count` bytes; false abandons the operation.
using PushFn = std::function<bool(const uint8_t* data, size_t count)>;

enum class CodecStatus {
  kOk,
  kCorrupt,       // the code stream is not valid (or ends early)
  kSourceFailed,  // the pull callback answered a negative value
  kSinkFailed,    // the push callback answered false
};

// Constants of the method.
constexpr unsigned kLh5WindowBits = 13;
constexpr unsigned kLh5Window = 1u << kLh5WindowBits;  // 8192
constexpr unsigned kLh5MinMatch = 3;
constexpr unsigned kLh5MaxMatch = 256;
constexpr unsigned kLh5NC = 510;  // literal-and-length symbols
constexpr unsigned kLh5NP = 14;   // position bit-count symbols
constexpr unsigned kLh5NT = 19;   // code-length symbols

struct Lh5EncoderOptions {
  // How many earlier positions of the same hash the match finder visits.
  unsigned chainDepth = 48;
  // A match this long is taken at once, without looking for a better one.
  unsigned niceLength = 128;
  // Lazy evaluation with prices from the code lengths seen so far: a match
  // shorter than lazyLimit is taken unless one starting lazySteps (1 or 2)
  // bytes later, found with lookaheadDepth chain steps, saves more bits.
  bool lazy = true;
  unsigned lazyLimit = 32;
  unsigned lazySteps = 1;
  unsigned lookaheadDepth = 12;
  // Optimal parse instead: every position's matches are priced and the
  // cheapest path through a run of positions is taken. About 1.5 % smaller
  // output at half the speed; best with niceLength 32.
  bool optimal = false;
  // Both off: the plain greedy parse (the baseline).
  // Block splitting: symbols are gathered in segments of this many and a new
  // block is started when a segment codes better with its own tables.
  unsigned segmentSymbols = 2048;
  bool splitBlocks = true;
  // Inputs above 2 MiB are coded in pieces of 1 MiB on this many threads at
  // once (0: one a processor, four at most; 1: the calling thread alone).
  // Each piece's matches reach back into the one before, only its blocks
  // restart: the stream is a few bytes a MiB longer, never invalid.
  unsigned threads = 0;
  // Spread over threads, the optimal parse (chain depth 16, nice length 32)
  // still runs well ahead of the lazy one on a single thread and codes about
  // 1 % smaller: pieces take it unless this is false (then the parse above).
  bool optimalInPieces = true;
};

// Codes everything `source` gives into `sink` as one "-lh5-" stream. `consumed`
// (optional) receives the number of source bytes coded.
CodecStatus Lh5Encode(const PullFn& source, const PushFn& sink,
                      const Lh5EncoderOptions& options = {}, uint64_t* consumed = nullptr);

// Decodes a "-lh5-" stream from `source` until exactly `originalSize` bytes are
// produced. Every table is validated; a truncated stream, a position before
// the start of the data or a match running past `originalSize` is kCorrupt.
CodecStatus Lh5Decode(const PullFn& source, const PushFn& sink, uint64_t originalSize);

}  // namespace tvstd::compact
