// LHA archives (.lzh): a writer of level-2 headers whose members are "-lh5-"
// streams (or stored copies, "-lh0-", when coding does not pay), and a reader
// of level 0, 1 and 2 headers that extracts "-lh5-" and "-lh0-" members. The
// engine works between byte callbacks and an output it can go back into; it
// knows nothing of files.
//
// Level-2 header: u16 header size (all of it), method (5), u32 packed size,
// u32 original size, u32 modification time (Unix, UTC), u8 0x20, u8 2,
// u16 data CRC, u8 system id, then extension headers, each u16 size (of
// itself), u8 type and data, the last one of size 0. The archive ends with a
// 0 byte. CRCs are CRC-16 with the reflected polynomial 0xA001 from 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "compact/lh5.h"

namespace tvstd::compact {

enum class LzhStatus {
  kOk,
  kEnd,           // reader: no more members
  kDamaged,       // a header or the data does not hold together
  kBadCrc,        // the extracted bytes do not give the stored CRC
  kMethod,        // a method other than -lh5-, -lh0- or -lhd- (see the entry)
  kTooLarge,      // a member over 4 GiB - 1, or a name the header cannot hold
  kSourceFailed,  // the source callback failed
  kSinkFailed,    // the output failed
};

// Updates a CRC-16 (polynomial 0xA001 reflected) with bytes.
uint16_t LzhCrc(uint16_t crc, const uint8_t* data, size_t n);

// An output the writer can return to: each member's header is written first
// and completed once its data is coded.
class LzhOutput {
 public:
  virtual ~LzhOutput() = default;
  virtual bool Write(const uint8_t* data, size_t n) = 0;
  virtual uint64_t Position() = 0;
  virtual bool Seek(uint64_t position) = 0;
  // Cuts the output at the current position.
  virtual bool Truncate() = 0;
};

// What a member records besides its data.
struct LzhMemberInfo {
  // The stored path, '/' or '\' between folders; bytes as they are stored.
  std::string path;
  int64_t mtime = 0;        // Unix time, UTC
  uint16_t attributes = 0;  // MS-DOS attributes (0x01 read-only, 0x10 folder)
  bool directory = false;   // an "-lhd-" entry without data
};

// Writes members one after another. `open` gives a fresh source of the
// member's bytes each time it is called: once, and a second time when the
// coded form is not smaller and the bytes are stored instead.
class LzhWriter {
 public:
  explicit LzhWriter(LzhOutput& out, Lh5EncoderOptions options = {})
      : out_(out), options_(options) {}
  LzhStatus Add(const LzhMemberInfo& info, const std::function<PullFn()>& open);
  // Writes the end mark.
  LzhStatus Finish();

 private:
  LzhOutput& out_;
  Lh5EncoderOptions options_;
};

struct LzhEntry {
  std::string method;  // "-lh5-"
  uint8_t level = 0;
  std::string path;     // folders and name, '/' between them, as stored
  uint64_t packed = 0;  // data bytes after the header
  uint64_t size = 0;
  int64_t mtime = 0;  // Unix time, UTC (level 0 and 1: local MS-DOS time read as UTC)
  uint16_t attributes = 0;
  uint16_t crc = 0;
  bool directory = false;
};

// Reads members in order from a byte source.
class LzhReader {
 public:
  explicit LzhReader(PullFn source) : source_(std::move(source)) {}
  // The next member's header; kEnd after the last. A member whose data was not
  // extracted is skipped first.
  LzhStatus Next(LzhEntry* entry);
  // Decodes the current member into sink and checks its CRC. kMethod for a
  // method it does not know (the entry names it).
  LzhStatus Extract(const PushFn& sink);

 private:
  // Reads exactly n bytes; false at the end or on failure (failed_ tells).
  bool Read(uint8_t* out, size_t n);
  bool Skip(uint64_t n);

  PullFn source_;
  LzhEntry current_;
  uint64_t unread_ = 0;  // data bytes of the current member not yet consumed
  bool inMember_ = false;
  bool failed_ = false;
};

// Whether the first bytes of a file look like an LHA archive (a method field
// "-l??-" at offset 2).
bool LooksLikeLzh(const uint8_t* head, size_t n);

}  // namespace tvstd::compact
