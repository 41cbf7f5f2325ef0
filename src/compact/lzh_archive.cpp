// LHA archives; see lzh_archive.h.
#include "compact/lzh_archive.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace tvstd::compact {
namespace {

// Writes and reads LHA archives one member after another. The writer turns a path into a level-2
// header, puts it out with sizes and CRCs still blank, codes the data behind it while measuring
// it, then seeks back and writes the completed header over the first. The reader moves forward
// through a pull source: Next parses a header and stops at the member's data, and Extract decodes
// that data and compares its CRC. The count of unread bytes ties the two together, as the
// following Next skips whatever Extract did not take.
constexpr char kLh5[] = "-lh5-";
constexpr char kLh0[] = "-lh0-";
constexpr char kLhd[] = "-lhd-";
constexpr size_t kLevel2Base = 26;  // fixed part of a level-2 header, first size word included
constexpr uint8_t kExtCommon = 0x00;
constexpr uint8_t kExtName = 0x01;
constexpr uint8_t kExtDirectory = 0x02;
constexpr uint8_t kExtAttributes = 0x40;
constexpr uint8_t kExtUnixTime = 0x54;
constexpr uint8_t kDirectorySeparator = 0xFF;

// Each entry is the result of eight shift steps on one byte value, so LzhCrc can take a whole byte
// at a time. Entry 1 goes through 0xA001, 0xF001, 0xD801, 0xCC01, 0xC601, 0xC301 and 0xC181 to
// 0xC0C1.
const std::array<uint16_t, 256>& CrcTable() {
  static const std::array<uint16_t, 256> table = [] {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
      uint16_t c = static_cast<uint16_t>(i);
      for (int k = 0; k < 8; ++k) c = static_cast<uint16_t>(c & 1 ? (c >> 1) ^ 0xA001 : c >> 1);
      t[i] = c;
    }
    return t;
  }();
  return table;
}

void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
// Stores the low 32 bits, least significant byte first on any host. Higher bits are dropped, so
// Add has to hold both sizes to 0xFFFFFFFF.
void Put32(std::vector<uint8_t>& v, size_t at, uint64_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}
uint32_t Get16(const uint8_t* p) { return p[0] | (uint32_t(p[1]) << 8); }
uint32_t Get32(const uint8_t* p) {
  return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The size word counts itself, the type and the data: two data bytes give 5. Data too long for 16
// bits would wrap here, but then the whole header passes 0xFFFF and BuildHeader refuses it.
void AppendExtension(std::vector<uint8_t>& h, uint8_t type, const std::string& data) {
  const size_t size = 3 + data.size();
  h.push_back(static_cast<uint8_t>(size));
  h.push_back(static_cast<uint8_t>(size >> 8));
  h.push_back(type);
  h.insert(h.end(), data.begin(), data.end());
}

// The level-2 header of a member (sizes, CRC and header CRC filled in by
// Complete once the data is written).
struct Header {
  std::vector<uint8_t> bytes;
  size_t crcField = 0;  // the header CRC inside the common extension
};

bool BuildHeader(const LzhMemberInfo& info, Header* out) {
  std::string path = info.path;
  std::replace(path.begin(), path.end(), '\\', '/');
  while (!path.empty() && path.back() == '/') path.pop_back();
  std::string dir, name = path;
  if (info.directory) {
    dir = path;
    name.clear();
  } else if (const size_t cut = path.rfind('/'); cut != std::string::npos) {
    dir = path.substr(0, cut);
    name = path.substr(cut + 1);
  }
  if (!dir.empty()) {
    std::replace(dir.begin(), dir.end(), '/', static_cast<char>(kDirectorySeparator));
    dir += static_cast<char>(kDirectorySeparator);
  }
  std::vector<uint8_t>& h = out->bytes;
  h.assign(kLevel2Base - 2, 0);  // the first extension's size word comes with it
  std::memcpy(h.data() + 2, info.directory ? kLhd : kLh5, 5);
  // The field is 32 bits and unsigned, so times before 1970 are stored as 0 and later ones stop at
  // the largest value.
  const int64_t t = std::clamp<int64_t>(info.mtime, 0, 0xFFFFFFFFll);
  Put32(h, 15, static_cast<uint64_t>(t));
  h[19] = 0x20;
  h[20] = 2;
  h[23] = 'M';
  // Taken before the append moves the end: the extension starts at 24 with two size bytes and a
  // type byte, which puts its data at 27.
  out->crcField = h.size() + 3;
  AppendExtension(h, kExtCommon, std::string(2, '\0'));
  AppendExtension(h, kExtName, name);
  if (!dir.empty()) AppendExtension(h, kExtDirectory, dir);
  std::string attr(2, '\0');
  attr[0] = static_cast<char>(info.attributes & 0xFF);
  attr[1] = static_cast<char>(info.attributes >> 8);
  AppendExtension(h, kExtAttributes, attr);
  h.push_back(0);  // no further extension
  h.push_back(0);
  // A header size with a low byte of 0 reads as the end mark to some tools.
  if ((h.size() & 0xFF) == 0) h.push_back(0);
  // The size is final here, with the padding byte counted: a header of 256 bytes has become 257.
  if (h.size() > 0xFFFF) return false;
  Put16(h, 0, static_cast<uint32_t>(h.size()));
  return true;
}

// Changes fixed-width fields alone, so the header keeps its length and fits exactly over the copy
// already written. The header CRC must come last, because it covers all the other fields and
// counts its own as 0.
void Complete(Header& header, const char* method, uint64_t packed, uint64_t size, uint16_t crc) {
  std::vector<uint8_t>& h = header.bytes;
  std::memcpy(h.data() + 2, method, 5);
  Put32(h, 7, packed);
  Put32(h, 11, size);
  Put16(h, 21, crc);
  Put16(h, header.crcField, 0);
  Put16(h, header.crcField, LzhCrc(0, h.data(), h.size()));
}

}  // namespace

// The state is the CRC itself: data may come in pieces of any size if each result is passed to the
// next call, starting from 0.
uint16_t LzhCrc(uint16_t crc, const uint8_t* data, size_t n) {
  const auto& t = CrcTable();
  for (size_t i = 0; i < n; ++i)
    crc = static_cast<uint16_t>((crc >> 8) ^ t[(crc ^ data[i]) & 0xFF]);
  return crc;
}

// The two characters before the closing dash are not looked at, so a match does not mean that
// Extract knows the method.
bool LooksLikeLzh(const uint8_t* head, size_t n) {
  return n >= 7 && head[2] == '-' && head[3] == 'l' && head[6] == '-';
}

LzhStatus LzhWriter::Add(const LzhMemberInfo& info, const std::function<PullFn()>& open) {
  Header header;
  if (!BuildHeader(info, &header)) return LzhStatus::kTooLarge;
  const uint64_t start = out_.Position();
  if (!out_.Write(header.bytes.data(), header.bytes.size())) return LzhStatus::kSinkFailed;
  if (info.directory) {
    Complete(header, kLhd, 0, 0, 0);
  } else {
    // Coded first, with the CRC and size taken on the way.
    uint16_t crc = 0;
    uint64_t size = 0, packed = 0;
    bool sourceFailed = false, tooLarge = false;
    PullFn source = open();
    // Measures the plain data as the encoder pulls it, which gives the CRC and the size without a
    // separate reading.
    PullFn counted = [&](uint8_t* buf, size_t cap) -> long {
      const long n = source(buf, cap);
      if (n < 0) {
        sourceFailed = true;
        return n;
      }
      crc = LzhCrc(crc, buf, static_cast<size_t>(n));
      size += static_cast<uint64_t>(n);
      // The header has 32 bits for the size. The negative answer makes the encoder give up, and
      // the flag tells this stop from a real source failure, so it is tested first below.
      if (size > 0xFFFFFFFFull) {
        tooLarge = true;
        return -1;
      }
      return n;
    };
    PushFn sink = [&](const uint8_t* data, size_t n) {
      packed += n;
      return packed <= 0xFFFFFFFFull && out_.Write(data, n);
    };
    const CodecStatus st = Lh5Encode(counted, sink, options_);
    if (tooLarge) return LzhStatus::kTooLarge;
    if (sourceFailed || st == CodecStatus::kSourceFailed) return LzhStatus::kSourceFailed;
    if (st != CodecStatus::kOk) return LzhStatus::kSinkFailed;
    const char* method = kLh5;
    // A tie goes to the stored form. So does an empty member, whose size of 0 is never above
    // packed; it becomes "-lh0-" without data.
    if (packed >= size) {
      // Stored: the copy is never longer than what was just written.
      method = kLh0;
      if (!out_.Seek(start + header.bytes.size())) return LzhStatus::kSinkFailed;
      PullFn again = open();
      std::vector<uint8_t> buf(65536);
      uint64_t copied = 0;
      uint16_t check = 0;
      for (;;) {
        const long n = again(buf.data(), buf.size());
        if (n < 0) return LzhStatus::kSourceFailed;
        if (n == 0) break;
        copied += static_cast<uint64_t>(n);
        check = LzhCrc(check, buf.data(), static_cast<size_t>(n));
        // The length is tested before the write, so a source that has grown cannot put out more
        // than size bytes.
        if (copied > size || !out_.Write(buf.data(), static_cast<size_t>(n)))
          return copied > size ? LzhStatus::kSourceFailed : LzhStatus::kSinkFailed;
      }
      // The file changed between the two readings.
      if (copied != size || check != crc) return LzhStatus::kSourceFailed;
      packed = size;
      // The coded form was at least as long as the copy, and what is left of it would otherwise
      // stand where the next header belongs.
      if (!out_.Truncate()) return LzhStatus::kSinkFailed;
    }
    Complete(header, method, packed, size, crc);
  }
  // Taken before going back to the header, because the next member has to start here.
  const uint64_t end = out_.Position();
  if (!out_.Seek(start) || !out_.Write(header.bytes.data(), header.bytes.size()) || !out_.Seek(end))
    return LzhStatus::kSinkFailed;
  return LzhStatus::kOk;
}

LzhStatus LzhWriter::Finish() {
  const uint8_t end = 0;
  return out_.Write(&end, 1) ? LzhStatus::kOk : LzhStatus::kSinkFailed;
}

// ---------------------------------------------------------------------------
// Reading.

bool LzhReader::Read(uint8_t* out, size_t n) {
  // A source may give fewer bytes than asked, so this goes on until n are in. An early end returns
  // false with failed_ unset, which is how callers tell damage from a source failure.
  while (n > 0) {
    const long got = source_(out, n);
    if (got < 0) failed_ = true;
    if (got <= 0) return false;
    out += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

// The source cannot seek, so skipped bytes are read and dropped.
bool LzhReader::Skip(uint64_t n) {
  uint8_t buf[4096];
  while (n > 0) {
    const size_t k = static_cast<size_t>(std::min<uint64_t>(n, sizeof buf));
    if (!Read(buf, k)) return false;
    n -= k;
  }
  return true;
}

namespace {

// MS-DOS local date and time as seconds since 1970 (taken as UTC).
int64_t DosTime(uint32_t v) {
  // From the low end: 5 bits of two-second units, 6 of minutes, 5 of hours, 5 of day, 4 of month
  // and 7 of years since 1980.
  const int sec = static_cast<int>(v & 31) * 2, min = static_cast<int>((v >> 5) & 63),
            hour = static_cast<int>((v >> 11) & 31);
  const int day = static_cast<int>((v >> 16) & 31), mon = static_cast<int>((v >> 21) & 15),
            year = 1980 + static_cast<int>(v >> 25);
  // Days from civil (proleptic Gregorian).
  const int y = mon <= 2 ? year - 1 : year;
  // Years start in March here, which puts the leap day last. For 1 January 1980, y is 1979, era 4,
  // yoe 379, doy 306 and doe 138732, so days is 584388 + 138732 - 719468 = 3652.
  const int era = y / 400;
  const int yoe = y - era * 400;
  // A month or day of 0 counts as 1 and a month above 12 as 12, so a zeroed field still gives 1
  // January 1980.
  const int m = mon < 1 ? 1 : mon > 12 ? 12 : mon;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + (day < 1 ? 1 : day) - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days = int64_t(era) * 146097 + doe - 719468;
  return days * 86400 + hour * 3600 + min * 60 + sec;
}

std::string Slashes(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

}  // namespace

// Reads the 22 bytes that the three levels have in common, then branches on the level byte. The
// caller's entry is filled in only when the whole header holds together.
LzhStatus LzhReader::Next(LzhEntry* entry) {
  if (inMember_) {
    inMember_ = false;
    if (!Skip(unread_)) return failed_ ? LzhStatus::kSourceFailed : LzhStatus::kDamaged;
  }
  uint8_t first = 0;
  // An end of the source between members counts as the end of the archive, like the 0 byte; an end
  // further on is damage.
  if (!Read(&first, 1)) return failed_ ? LzhStatus::kSourceFailed : LzhStatus::kEnd;
  if (first == 0) return LzhStatus::kEnd;
  uint8_t base[22];
  base[0] = first;
  if (!Read(base + 1, 21)) return failed_ ? LzhStatus::kSourceFailed : LzhStatus::kDamaged;
  LzhEntry e;
  e.method.assign(reinterpret_cast<const char*>(base + 2), 5);
  if (e.method[0] != '-' || e.method[4] != '-') return LzhStatus::kDamaged;
  e.packed = Get32(base + 7);
  e.size = Get32(base + 11);
  e.attributes = base[19];
  e.level = base[20];
  std::string dir, name;
  std::vector<uint8_t> ext;
  uint64_t extTotal = 0;
  // Extension headers: a size word (counting itself), a type and the data;
  // each one's last two bytes are the next one's size. `next` is the first's.
  auto readExtensions = [&](uint32_t next, uint64_t limit, std::vector<uint8_t>* all) {
    while (next != 0) {
      // The least an extension can hold is a type byte and the next size word, hence 3. The total
      // is checked before reading, so a bad size cannot take bytes beyond the limit.
      if (next < 3 || extTotal + next > limit) return false;
      std::vector<uint8_t> x(next);
      if (!Read(x.data(), next)) return false;
      if (all) all->insert(all->end(), x.begin(), x.end());
      extTotal += next;
      const uint8_t type = x[0];
      const size_t dataLen = next - 3;
      const uint8_t* data = x.data() + 1;
      switch (type) {
        case kExtName: name.assign(reinterpret_cast<const char*>(data), dataLen); break;
        case kExtDirectory: {
          dir.assign(reinterpret_cast<const char*>(data), dataLen);
          for (char& c : dir)
            if (static_cast<uint8_t>(c) == kDirectorySeparator || c == '\\') c = '/';
          break;
        }
        case kExtAttributes:
          if (dataLen >= 2) e.attributes = static_cast<uint16_t>(Get16(data));
          break;
        case kExtUnixTime:
          if (dataLen >= 4) e.mtime = Get32(data);
          break;
        default: break;
      }
      // The size of the next one ends this one.
      next = Get16(x.data() + next - 2);
    }
    return true;
  };
  auto damaged = [&] { return failed_ ? LzhStatus::kSourceFailed : LzhStatus::kDamaged; };
  if (e.level == 0 || e.level == 1) {
    const size_t headerSize = base[0];  // after the first two bytes
    // The size byte leaves out itself and the checksum byte, so 20 stands for the 22 bytes already
    // read.
    if (headerSize < 20) return LzhStatus::kDamaged;
    std::vector<uint8_t> h(2 + headerSize);
    std::memcpy(h.data(), base, 22);
    if (!Read(h.data() + 22, h.size() - 22)) return damaged();
    // The sum wraps at 8 bits and starts behind the size and checksum bytes.
    uint8_t sum = 0;
    for (size_t i = 2; i < h.size(); ++i) sum = static_cast<uint8_t>(sum + h[i]);
    if (sum != base[1]) return LzhStatus::kDamaged;
    const size_t nameLen = h[21];
    if (22 + nameLen + 2 > h.size()) return LzhStatus::kDamaged;
    name.assign(reinterpret_cast<const char*>(h.data() + 22), nameLen);
    e.crc = static_cast<uint16_t>(Get16(h.data() + 22 + nameLen));
    e.mtime = DosTime(Get32(base + 15));
    if (e.level == 1) {
      // Behind the name come the data CRC, one more byte and the first extension's size: 2 + 1 + 2
      // = 5.
      if (22 + nameLen + 5 > h.size()) return LzhStatus::kDamaged;
      const uint32_t next = Get16(h.data() + h.size() - 2);
      if (!readExtensions(next, e.packed, nullptr)) return damaged();
      // Level 1 counts its extension headers in the packed size.
      if (extTotal > e.packed) return LzhStatus::kDamaged;
      // With 1000 packed bytes and 30 of extensions, 970 are data; without this, skipping the
      // member would run into the next one.
      e.packed -= extTotal;
    }
    name = Slashes(name);
  } else if (e.level == 2) {
    uint8_t rest[4];
    if (!Read(rest, 4)) return damaged();
    const uint32_t headerSize = Get16(base);
    if (headerSize < kLevel2Base) return LzhStatus::kDamaged;
    // Bytes 21..25: data CRC (2), system id (1), first extension's size (2).
    e.crc = static_cast<uint16_t>(base[21] | (rest[0] << 8));
    e.mtime = Get32(base + 15);
    // Collects the header just as stored, because its CRC also covers the extensions and the
    // padding.
    std::vector<uint8_t> h(base, base + 22);
    h.insert(h.end(), rest, rest + 4);
    const uint32_t next = Get16(rest + 2);
    if (!readExtensions(next, headerSize - kLevel2Base, &h)) return damaged();
    if (h.size() > headerSize) return LzhStatus::kDamaged;
    // Padding up to the stated size.
    if (h.size() < headerSize) {
      const size_t pad = headerSize - h.size();
      if (pad > 1) return LzhStatus::kDamaged;
      uint8_t p[1];
      if (!Read(p, pad)) return damaged();
      h.push_back(p[0]);
    }
    // The header CRC, when there is one, covers the header with its field at 0.
    for (size_t at = kLevel2Base - 2; at + 3 <= h.size();) {
      // The size word is at `at`, the type two bytes on and the data three. Sizes count
      // themselves, so adding one leads to the next, and the closing 0 ends the walk.
      const uint32_t size = Get16(h.data() + at);
      if (size < 3 || at + 2 + size > h.size()) break;
      if (h[at + 2] == kExtCommon && size >= 5) {
        const uint16_t stored = static_cast<uint16_t>(Get16(h.data() + at + 3));
        h[at + 3] = h[at + 4] = 0;
        if (LzhCrc(0, h.data(), h.size()) != stored) return LzhStatus::kDamaged;
        break;
      }
      at += size;
    }
  } else {
    return LzhStatus::kDamaged;
  }
  e.directory = e.method == kLhd;
  // A folder part that already ends in a slash gets no second one, and a directory entry without a
  // name is its folder part alone.
  e.path = dir.empty() ? name : (name.empty() ? dir : dir + (dir.back() == '/' ? "" : "/") + name);
  while (!e.path.empty() && e.path.back() == '/') e.path.pop_back();
  // From here the source stands at the first data byte, and unread_ must drop with each byte taken
  // or the next header is missed.
  current_ = e;
  unread_ = e.packed;
  inMember_ = true;
  *entry = e;
  return LzhStatus::kOk;
}

// Consumes the data, so a member can be extracted once after its Next. A directory succeeds
// without calling the sink.
LzhStatus LzhReader::Extract(const PushFn& sink) {
  if (!inMember_) return LzhStatus::kEnd;
  const LzhEntry& e = current_;
  if (e.directory) return LzhStatus::kOk;
  uint16_t crc = 0;
  bool sinkFailed = false;
  PushFn checked = [&](const uint8_t* data, size_t n) {
    crc = LzhCrc(crc, data, n);
    if (!sink(data, n)) {
      sinkFailed = true;
      return false;
    }
    return true;
  };
  if (e.method == kLh0) {
    if (e.packed != e.size) return LzhStatus::kDamaged;
    uint8_t buf[16384];
    while (unread_ > 0) {
      const size_t k = static_cast<size_t>(std::min<uint64_t>(unread_, sizeof buf));
      if (!Read(buf, k)) return failed_ ? LzhStatus::kSourceFailed : LzhStatus::kDamaged;
      unread_ -= k;
      if (!checked(buf, k)) return LzhStatus::kSinkFailed;
    }
  } else if (e.method == kLh5) {
    // The decoder may ask for more than the member holds; it gets no more.
    PullFn bounded = [&](uint8_t* buf, size_t cap) -> long {
      const size_t k = static_cast<size_t>(std::min<uint64_t>(unread_, cap));
      // Answering 0 shows the decoder an end of input at the member's border, so it cannot read
      // into the next header.
      if (k == 0) return 0;
      const long got = source_(buf, k);
      if (got < 0) failed_ = true;
      if (got > 0) unread_ -= static_cast<uint64_t>(got);
      return got;
    };
    const CodecStatus st = Lh5Decode(bounded, checked, e.size);
    if (st == CodecStatus::kSinkFailed || sinkFailed) return LzhStatus::kSinkFailed;
    if (failed_ || st == CodecStatus::kSourceFailed) return LzhStatus::kSourceFailed;
    if (st != CodecStatus::kOk) return LzhStatus::kDamaged;
  } else {
    // Nothing has been consumed, so Next can still skip this member and go on.
    return LzhStatus::kMethod;
  }
  return crc == e.crc ? LzhStatus::kOk : LzhStatus::kBadCrc;
}

}  // namespace tvstd::compact
