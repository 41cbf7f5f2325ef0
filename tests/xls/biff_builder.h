// Builds workbooks for the tests: BIFF record streams (BIFF3, BIFF4, BIFF5 and
// BIFF8), the usual records of each, and compound files (versions 3 and 4)
// that hold such a stream, with what a test needs to damage them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frame/bytes.h"

namespace xlstest {

using Bytes = std::vector<uint8_t>;

// Put appends a field, Set overwrites one in place; a 16-bit field keeps the
// low half of v.
inline void Put16(Bytes& b, uint32_t v) { tvstd::ByteWriter(b).Le16(static_cast<uint16_t>(v)); }
inline void Put32(Bytes& b, uint32_t v) { tvstd::ByteWriter(b).Le32(v); }
// The double goes out as its IEEE bit pattern, low byte first, so 1.0 ends in the bytes F0 3F.
// memcpy takes the bits without breaking the aliasing rules.
inline void PutF64(Bytes& b, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  tvstd::ByteWriter(b).Le64(bits);
}
// The field must already lie inside b: nothing here grows the vector or checks at. Build therefore
// sizes the whole file before its first Set call.
inline void Set32(Bytes& b, size_t at, uint32_t v) { tvstd::StoreLe32(b.data() + at, v); }
inline void Set16(Bytes& b, size_t at, uint32_t v) {
  tvstd::StoreLe16(b.data() + at, static_cast<uint16_t>(v));
}

// Text given as UTF-16 code units; units above 0xFF make a 16-bit string.
using Text = std::u16string;
// from lets Sst ask about the rest of a cut string; an empty rest needs no wide characters.
inline bool NeedsWide(const Text& t, size_t from = 0) {
  return std::any_of(t.begin() + static_cast<long>(from), t.end(),
                     [](char16_t c) { return c > 0xFF; });
}
// With wide false each unit loses its high byte, so callers ask NeedsWide first.
inline void PutChars(Bytes& b, const Text& t, bool wide) {
  for (char16_t c : t)
    if (wide)
      Put16(b, c);
    else
      b.push_back(static_cast<uint8_t>(c));
}
// A BIFF8 string: length (1 or 2 bytes), option byte, characters.
inline void PutBiff8String(Bytes& b, const Text& t, int lengthBytes = 2) {
  if (lengthBytes == 1)
    b.push_back(static_cast<uint8_t>(t.size()));
  else
    Put16(b, static_cast<uint32_t>(t.size()));
  bool wide = NeedsWide(t);
  b.push_back(wide ? 1 : 0);
  PutChars(b, t, wide);
}
// A BIFF3-5 byte string.
inline void PutByteString(Bytes& b, const std::string& s, int lengthBytes) {
  if (lengthBytes == 1)
    b.push_back(static_cast<uint8_t>(s.size()));
  else
    Put16(b, static_cast<uint32_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}

// BIFF2 has no value here; since Raw does not look at the version, such a stream can be written
// with Raw alone.
enum class Biff { k3, k4, k5, k8 };

// A record stream of one BIFF version.
class Records {
 public:
  explicit Records(Biff v) : v_(v) {}
  Biff version() const { return v_; }
  const Bytes& bytes() const { return out_; }

  // The other record methods end here. A record is its id, the body length and the body, so Eof
  // gives 0A 00 00 00. The length field has 16 bits, so a body must stay within 65535 bytes.
  // Returning *this lets calls be chained in stream order.
  Records& Raw(uint16_t id, const Bytes& body) {
    Put16(out_, id);
    Put16(out_, static_cast<uint32_t>(body.size()));
    out_.insert(out_.end(), body.begin(), body.end());
    return *this;
  }
  // Adds no id or length, so the bytes given must bring their own record headers.
  Records& RawBytes(const Bytes& bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return *this;
  }

  // type 0x0005 workbook globals, 0x0010 worksheet.
  Records& Bof(uint16_t type = 0x0010) {
    // BIFF3 and BIFF4 are told apart by the record id. BIFF5 and BIFF8 share 0x0809 and differ in
    // the version word, 0x0500 or 0x0600, and in the body size, 8 or 16 bytes.
    Bytes b;
    switch (v_) {
      case Biff::k3:
        Put16(b, 0);
        Put16(b, type);
        Put16(b, 0);
        return Raw(0x0209, b);
      case Biff::k4:
        Put16(b, 0);
        Put16(b, type);
        Put16(b, 0);
        return Raw(0x0409, b);
      case Biff::k5:
        Put16(b, 0x0500);
        Put16(b, type);
        Put16(b, 0x1000);
        Put16(b, 1995);
        return Raw(0x0809, b);
      case Biff::k8:
        Put16(b, 0x0600);
        Put16(b, type);
        Put16(b, 0x1000);
        Put16(b, 1997);
        Put32(b, 0);
        Put32(b, 6);
        return Raw(0x0809, b);
    }
    return *this;
  }
  Records& Eof() { return Raw(0x000A, {}); }
  Records& DateMode(bool is1904) {
    Bytes b;
    Put16(b, is1904 ? 1 : 0);
    return Raw(0x0022, b);
  }
  Records& Xf(uint16_t format) {
    Bytes b;
    switch (v_) {
      case Biff::k3:
        // BIFF3 and BIFF4 hold the format index in a single byte, so indexes above 255 do not fit;
        // the later versions use a 16-bit field at offset 2. resize fills the rest of the body
        // with zeros.
        b = {0, static_cast<uint8_t>(format)};
        b.resize(12);
        return Raw(0x0243, b);
      case Biff::k4:
        b = {0, static_cast<uint8_t>(format)};
        b.resize(12);
        return Raw(0x0443, b);
      default:
        Put16(b, 0);
        Put16(b, format);
        b.resize(v_ == Biff::k8 ? 20 : 16);
        return Raw(0x00E0, b);
    }
  }
  // index is ignored by BIFF3 (position) and written unused by BIFF4.
  Records& Format(uint16_t index, const std::string& format) {
    // In BIFF3 the order of the calls numbers the formats: the first one written is format 0, the
    // second format 1, and Xf refers to them by these numbers.
    Bytes b;
    if (v_ == Biff::k3) {
      PutByteString(b, format, 1);
      return Raw(0x001E, b);
    }
    Put16(b, v_ == Biff::k4 ? 0 : index);
    if (v_ == Biff::k8)
      PutBiff8String(b, Text(format.begin(), format.end()));
    else
      PutByteString(b, format, 1);
    return Raw(0x041E, b);
  }
  // The default xf of 15 is the last of the 16 general XF records that Styles writes, so a cell
  // without an xf argument shows as a plain value.
  Records& Blank(uint16_t row, uint16_t col, uint16_t xf = 15) {
    Bytes b;
    Cell(b, row, col, xf);
    return Raw(0x0201, b);
  }
  Records& Number(uint16_t row, uint16_t col, double v, uint16_t xf = 15) {
    Bytes b;
    Cell(b, row, col, xf);
    PutF64(b, v);
    return Raw(0x0203, b);
  }
  // rk is the encoded value, not the number. Bit 1 set means the upper 30 bits are an integer,
  // otherwise they are the top of a double; bit 0 divides by 100. So 6 is 1, 0x3FF00001 is 0.01,
  // and 0x643 is 400 / 100 = 4.
  Records& Rk(uint16_t row, uint16_t col, uint32_t rk, uint16_t xf = 15) {
    Bytes b;
    Cell(b, row, col, xf);
    Put32(b, rk);
    return Raw(0x027E, b);
  }
  // Entries of {XF, RK value}.
  Records& MulRk(uint16_t row, uint16_t firstCol,
                 const std::vector<std::pair<uint16_t, uint32_t>>& rks) {
    Bytes b;
    Put16(b, row);
    Put16(b, firstCol);
    for (const auto& [xf, rk] : rks) {
      Put16(b, xf);
      Put32(b, rk);
    }
    // The record ends with its last column: two entries from column 1 give 2. rks must hold at
    // least one entry, or the last column would come before the first.
    Put16(b, static_cast<uint32_t>(firstCol + rks.size() - 1));
    return Raw(0x00BD, b);
  }
  // LABEL: a byte string before BIFF8, a BIFF8 string in BIFF8.
  Records& Label(uint16_t row, uint16_t col, const Text& text, uint16_t xf = 15) {
    Bytes b;
    Cell(b, row, col, xf);
    if (v_ == Biff::k8)
      PutBiff8String(b, text);
    else
      PutByteString(b, std::string(text.begin(), text.end()), 2);
    return Raw(0x0204, b);
  }
  // index is the position, from 0, of the text in the list given to Sst; it is not checked here.
  Records& LabelSst(uint16_t row, uint16_t col, uint32_t index, uint16_t xf = 15) {
    Bytes b;
    Cell(b, row, col, xf);
    Put32(b, index);
    return Raw(0x00FD, b);
  }
  // value is 0 or 1 for a boolean and the error code for an error. pad adds zero bytes after the
  // usual 8-byte body, for a record longer than its fields need.
  Records& BoolErr(uint16_t row, uint16_t col, uint8_t value, bool error, size_t pad = 0) {
    Bytes b;
    Cell(b, row, col, 15);
    b.push_back(value);
    b.push_back(error ? 1 : 0);
    b.resize(b.size() + pad);
    return Raw(0x0205, b);
  }
  // result: 8 raw bytes; see the helpers below.
  Records& Formula(uint16_t row, uint16_t col, const Bytes& result, uint16_t xf = 15) {
    // result must be exactly 8 bytes, as NumberResult and SpecialResult return, or the fields
    // after it would shift. BIFF5 and BIFF8 have four more bytes between the option flags and the
    // formula length.
    Bytes b;
    Cell(b, row, col, xf);
    b.insert(b.end(), result.begin(), result.end());
    Put16(b, 0);
    if (v_ == Biff::k5 || v_ == Biff::k8) Put32(b, 0);
    Bytes rgce = {0x1E, 0x01, 0x00};  // a constant: the formula's bytes do not matter here
    Put16(b, static_cast<uint32_t>(rgce.size()));
    b.insert(b.end(), rgce.begin(), rgce.end());
    uint16_t id = v_ == Biff::k3 ? 0x0206 : v_ == Biff::k4 ? 0x0406 : 0x0006;
    return Raw(id, b);
  }
  // Carries the text of a string formula, so it goes right after a Formula whose result is
  // SpecialResult(0).
  Records& String(const Text& text) {
    Bytes b;
    if (v_ == Biff::k8)
      PutBiff8String(b, text);
    else
      PutByteString(b, std::string(text.begin(), text.end()), 2);
    return Raw(0x0207, b);
  }
  // SST with its strings cut into records of at most maxBody bytes; a string
  // cut in its characters resumes after an option byte with the width its
  // remaining characters need.
  Records& Sst(const std::vector<Text>& strings, size_t maxBody = 8224) {
    // Each segment becomes one record body: the first the SST record, the others CONTINUE records.
    std::vector<Bytes> segs(1);
    // The format has one count for the uses of strings and one for the distinct strings; both get
    // the size of the list.
    Put32(segs[0], static_cast<uint32_t>(strings.size()));
    Put32(segs[0], static_cast<uint32_t>(strings.size()));
    for (const Text& t : strings) {
      // The length and option byte of a string are never split: if these 3 bytes do not fit, the
      // string starts in a new segment. No extra option byte is put there, as the string's own
      // comes with it.
      if (segs.back().size() + 3 > maxBody) segs.emplace_back();
      Put16(segs.back(), static_cast<uint32_t>(t.size()));
      bool wide = NeedsWide(t);
      segs.back().push_back(wide ? 1 : 0);
      for (size_t i = 0; i < t.size(); ++i) {
        size_t width = wide ? 2 : 1;
        // Checking the full width keeps a 16-bit character in one piece. With the default limit, a
        // lone string of 9000 narrow characters puts 8213 after the 11 bytes of counts and string
        // header, and the other 787 after the option byte of the next segment.
        if (segs.back().size() + width > maxBody) {
          // The width is chosen anew from the characters left, so a string whose wide characters
          // all lie before the cut goes on in single bytes.
          wide = NeedsWide(t, i);
          width = wide ? 2 : 1;
          segs.emplace_back();
          segs.back().push_back(wide ? 1 : 0);
        }
        if (wide)
          Put16(segs.back(), t[i]);
        else
          segs.back().push_back(static_cast<uint8_t>(t[i]));
      }
    }
    // The CONTINUE records must follow the SST record directly and in order, since a reader joins
    // them to the record before.
    Raw(0x00FC, segs[0]);
    for (size_t i = 1; i < segs.size(); ++i) Raw(0x003C, segs[i]);
    return *this;
  }

  // The formatting records a sheet needs: 16 XF records with the general
  // format, then one per entry of extraFormats (so the first extra XF has index
  // 16), and the FORMAT records given.
  Records& Styles(const std::vector<uint16_t>& extraFormats,
                  const std::vector<std::pair<uint16_t, std::string>>& formats) {
    // XF indexes come from the position in the stream, so the 16 general records must come before
    // the extra ones. With extraFormats {14, 165}, XF 16 has format 14 and XF 17 format 165.
    for (const auto& f : formats) Format(f.first, f.second);
    for (int i = 0; i < 16; ++i) Xf(0);
    for (uint16_t f : extraFormats) Xf(f);
    return *this;
  }

 private:
  // The six bytes that open the cell records: row, column and XF index, the first two counted from
  // 0.
  static void Cell(Bytes& b, uint16_t row, uint16_t col, uint16_t xf) {
    Put16(b, row);
    Put16(b, col);
    Put16(b, xf);
  }
  Biff v_;
  Bytes out_;
};

inline Bytes NumberResult(double v) {
  Bytes b;
  PutF64(b, v);
  return b;
}
// kind 0 string, 1 boolean, 2 error, 3 empty.
inline Bytes SpecialResult(uint8_t kind, uint8_t value = 0) {
  // The last two bytes, FF FF, mark the result as no number: read as a double, this pattern would
  // be a NaN. SpecialResult(2, 42) gives 02 00 2A 00 00 00 FF FF.
  return {kind, 0, value, 0, 0, 0, 0xFF, 0xFF};
}

// ---------------------------------------------------------------------------
// Compound files.

struct CfbStream {
  std::u16string name;
  Bytes data;
};

// Where the parts of a built compound file lie, for tests that damage them.
struct CfbLayout {
  uint32_t sectorSize = 512;
  size_t fatOffset = 0;               // file offset of the first FAT sector
  size_t dirOffset = 0;               // file offset of directory entry 0
  // inMini tells which numbering a start belongs to. An empty stream has no sector and keeps
  // 0xFFFFFFFE.
  std::vector<uint32_t> startSector;  // per stream (regular or mini sector)
  std::vector<bool> inMini;           // per stream
  // The header fills the space of one sector, so sector 0 starts at sectorSize; with 512 bytes,
  // sector 2 lies at 1536.
  size_t SectorOffset(uint32_t s) const { return (s + 1) * static_cast<size_t>(sectorSize); }
  // Entry 0 is the root, so stream i, counted in the order of Add, has entry i + 1. Plain
  // arithmetic is enough because Build puts the directory in consecutive sectors.
  size_t EntryOffset(size_t stream) const { return dirOffset + (stream + 1) * 128; }
};

// Collects streams with Add and lays them out in Build, which first packs the small streams, then
// counts sectors, then gives out sector numbers, and writes bytes last. In the file the FAT comes
// first, then DIFAT, directory, mini FAT, mini stream and the larger streams.
class CompoundBuilder {
 public:
  explicit CompoundBuilder(int version = 3) : version_(version) {}
  CompoundBuilder& Add(std::u16string name, Bytes data) {
    streams_.push_back({std::move(name), std::move(data)});
    return *this;
  }

  Bytes Build(CfbLayout* layout = nullptr) {
    const uint32_t ss = version_ == 4 ? 4096 : 512;
    // FAT entries per sector, at 4 bytes each: 128 or 1024.
    const uint32_t perSector = ss / 4;
    CfbLayout lay;
    lay.sectorSize = ss;
    // Mini stream: streams under 4096 bytes, in 64-byte mini sectors.
    Bytes mini;
    std::vector<uint32_t> miniFat;
    std::vector<uint32_t> start(streams_.size(), 0xFFFFFFFE);
    lay.inMini.assign(streams_.size(), false);
    for (size_t i = 0; i < streams_.size(); ++i) {
      const Bytes& d = streams_[i].data;
      // The limit must match the one stored at header offset 56, by which a reader chooses between
      // the two FATs: 4095 bytes go to the mini stream, 4096 to regular sectors.
      if (d.empty() || d.size() >= 4096) continue;
      lay.inMini[i] = true;
      uint32_t first = static_cast<uint32_t>(mini.size() / 64);
      uint32_t n = static_cast<uint32_t>((d.size() + 63) / 64);
      // Entry k of miniFat describes mini sector k, so both vectors grow together. After a stream
      // of 300 bytes (5 mini sectors), one of 100 bytes gets first = 5 and n = 2: entries 6 and
      // end of chain, with mini padded to 448 bytes.
      for (uint32_t k = 0; k < n; ++k) miniFat.push_back(k + 1 < n ? first + k + 1 : 0xFFFFFFFE);
      mini.insert(mini.end(), d.begin(), d.end());
      mini.resize((first + n) * 64u, 0);
      start[i] = first;
    }
    // Rounds up; zero bytes need no sector.
    auto sectorsFor = [&](size_t bytes) { return static_cast<uint32_t>((bytes + ss - 1) / ss); };
    uint32_t dirSectors = sectorsFor((streams_.size() + 1) * 128);
    uint32_t miniFatSectors = sectorsFor(miniFat.size() * 4);
    uint32_t miniSectors = sectorsFor(mini.size());
    uint32_t dataSectors = 0;
    for (size_t i = 0; i < streams_.size(); ++i)
      if (!lay.inMini[i]) dataSectors += sectorsFor(streams_[i].data.size());
    uint32_t fatSectors = 1, difatSectors = 0;
    // The FAT also describes its own sectors and those of the DIFAT, so adding some can call for
    // more. The loop repeats until the counts suffice; they only grow. With 13972 data sectors and
    // one directory sector of 512 bytes, the FAT goes from 1 to 110 and then, with one DIFAT
    // sector, to 111.
    for (;;) {
      uint32_t total =
          fatSectors + difatSectors + dirSectors + miniFatSectors + miniSectors + dataSectors;
      uint32_t needFat = (total + perSector - 1) / perSector;
      // The header names 109 FAT sectors; a DIFAT sector names perSector - 1 more, its last slot
      // being the link to the next. With 512-byte sectors, 236 FAT sectors need one DIFAT sector
      // and 237 need two.
      uint32_t needDifat = needFat > 109 ? (needFat - 109 + perSector - 2) / (perSector - 1) : 0;
      if (needFat <= fatSectors && needDifat <= difatSectors) break;
      fatSectors = std::max(fatSectors, needFat);
      difatSectors = std::max(difatSectors, needDifat);
    }
    uint32_t next = 0;
    // Hands out runs of consecutive sectors, so the order of the calls is the order in the file. A
    // run of zero sectors still returns a number, which must not be used as a start.
    auto take = [&](uint32_t n) {
      uint32_t s = next;
      next += n;
      return s;
    };
    uint32_t fatStart = take(fatSectors);
    uint32_t difatStart = take(difatSectors);
    uint32_t dirStart = take(dirSectors);
    uint32_t miniFatStart = take(miniFatSectors);
    uint32_t miniStart = take(miniSectors);
    std::vector<uint32_t> fat(static_cast<size_t>(fatSectors) * perSector, 0xFFFFFFFF);
    // FAT and DIFAT sectors carry their own marks instead of chains, since a reader finds them
    // through the header. Entries past the last sector stay 0xFFFFFFFF, free.
    for (uint32_t k = 0; k < fatSectors; ++k) fat[fatStart + k] = 0xFFFFFFFD;
    for (uint32_t k = 0; k < difatSectors; ++k) fat[difatStart + k] = 0xFFFFFFFC;
    // A run of 3 from sector 10 gives 11, 12 and the end mark; a run of 0 changes nothing.
    auto chain = [&](uint32_t s, uint32_t n) {
      for (uint32_t k = 0; k < n; ++k) fat[s + k] = k + 1 < n ? s + k + 1 : 0xFFFFFFFE;
    };
    chain(dirStart, dirSectors);
    chain(miniFatStart, miniFatSectors);
    chain(miniStart, miniSectors);
    for (size_t i = 0; i < streams_.size(); ++i) {
      if (lay.inMini[i] || streams_[i].data.empty()) continue;
      uint32_t n = sectorsFor(streams_[i].data.size());
      start[i] = take(n);
      chain(start[i], n);
    }
    const uint32_t totalSectors = next;
    // One sector more than were handed out, for the header. The zero fill also pads the last
    // sector of each stream.
    Bytes file(static_cast<size_t>(totalSectors + 1) * ss, 0);
    // Header.
    const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(file.data(), sig, 8);
    Set16(file, 24, 0x3E);
    Set16(file, 26, static_cast<uint32_t>(version_));
    Set16(file, 28, 0xFFFE);
    // Sizes are stored as powers of two: 9 for 512, 12 for 4096, and below 6 for the 64-byte mini
    // sectors.
    Set16(file, 30, version_ == 4 ? 12 : 9);
    Set16(file, 32, 6);
    // Version 3 requires a zero here; version 4 stores the count of directory sectors.
    Set32(file, 40, version_ == 4 ? dirSectors : 0);
    Set32(file, 44, fatSectors);
    Set32(file, 48, dirStart);
    Set32(file, 56, 4096);
    Set32(file, 60, miniFatSectors ? miniFatStart : 0xFFFFFFFE);
    Set32(file, 64, miniFatSectors);
    Set32(file, 68, difatSectors ? difatStart : 0xFFFFFFFE);
    Set32(file, 72, difatSectors);
    for (uint32_t k = 0; k < 109; ++k)
      Set32(file, 76 + 4 * k, k < fatSectors ? fatStart + k : 0xFFFFFFFF);
    // DIFAT sectors for FAT sectors past the 109 of the header.
    for (uint32_t d = 0; d < difatSectors; ++d) {
      size_t at = lay.SectorOffset(difatStart + d);
      for (uint32_t k = 0; k < perSector - 1; ++k) {
        // Slots go on from the 109 in the header: with 512-byte sectors, the second DIFAT sector
        // starts at FAT sector 236.
        uint32_t f = 109 + d * (perSector - 1) + k;
        Set32(file, at + 4 * k, f < fatSectors ? fatStart + f : 0xFFFFFFFF);
      }
      Set32(file, at + 4 * (perSector - 1), d + 1 < difatSectors ? difatStart + d + 1 : 0xFFFFFFFE);
    }
    for (size_t k = 0; k < fat.size(); ++k)
      Set32(file,
            lay.SectorOffset(fatStart + static_cast<uint32_t>(k / perSector)) + 4 * (k % perSector),
            fat[k]);
    // Mini FAT and mini stream.
    for (size_t k = 0; k < miniFat.size(); ++k) {
      uint32_t s = miniFatStart + static_cast<uint32_t>(k * 4 / ss);
      Set32(file, lay.SectorOffset(s) + (k * 4) % ss, miniFat[k]);
    }
    // The mini stream lies in regular sectors like any larger stream; the root entry holds its
    // start and size.
    for (size_t k = 0; k < mini.size(); ++k)
      file[lay.SectorOffset(miniStart + static_cast<uint32_t>(k / ss)) + k % ss] = mini[k];
    for (size_t i = 0; i < streams_.size(); ++i) {
      if (lay.inMini[i] || streams_[i].data.empty()) continue;
      const Bytes& d = streams_[i].data;
      for (size_t k = 0; k < d.size(); ++k)
        file[lay.SectorOffset(start[i] + static_cast<uint32_t>(k / ss)) + k % ss] = d[k];
    }
    // Directory: the root, then the streams as a balanced tree of siblings in
    // the storage's name order.
    lay.dirOffset = lay.SectorOffset(dirStart);
    lay.fatOffset = lay.SectorOffset(fatStart);
    // Only indexes are sorted. streams_ keeps the order of Add, on which entry ids and EntryOffset
    // depend.
    std::vector<size_t> order(streams_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return Less(streams_[a].name, streams_[b].name); });
    std::vector<uint32_t> left(streams_.size(), 0xFFFFFFFF), right(streams_.size(), 0xFFFFFFFF);
    uint32_t top = Tree(order, 0, order.size(), left, right);
    WriteEntry(file, lay.dirOffset, u"Root Entry", 5, 0xFFFFFFFF, 0xFFFFFFFF, top,
               miniSectors ? miniStart : 0xFFFFFFFE, mini.size());
    for (size_t i = 0; i < streams_.size(); ++i)
      WriteEntry(file, lay.EntryOffset(i), streams_[i].name, 2, left[i], right[i], 0xFFFFFFFF,
                 start[i], streams_[i].data.size());
    // Unused entries keep type 0, but their links must be set: a zero would name entry 0, the
    // root.
    for (size_t i = streams_.size() + 1; i < dirSectors * (ss / 128); ++i) {
      size_t at = lay.dirOffset + i * 128;
      Set32(file, at + 68, 0xFFFFFFFF);
      Set32(file, at + 72, 0xFFFFFFFF);
      Set32(file, at + 76, 0xFFFFFFFF);
    }
    lay.startSector = start;
    if (layout) *layout = lay;
    return file;
  }

 private:
  // Shorter names come first, whatever their letters, so "Zeta" sorts before "Workbook"; equal
  // lengths compare with a-z raised to capitals. Names equal in this sense give false both ways,
  // as std::sort requires.
  static bool Less(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return a.size() < b.size();
    for (size_t i = 0; i < a.size(); ++i) {
      char16_t x = a[i] >= u'a' && a[i] <= u'z' ? a[i] - 32 : a[i];
      char16_t y = b[i] >= u'a' && b[i] <= u'z' ? b[i] - 32 : b[i];
      if (x != y) return x < y;
    }
    return false;
  }
  // Entry id of the subtree over order[from, to); entry ids are stream + 1.
  static uint32_t Tree(const std::vector<size_t>& order, size_t from, size_t to,
                       std::vector<uint32_t>& left, std::vector<uint32_t>& right) {
    if (from >= to) return 0xFFFFFFFF;
    // The middle entry becomes the parent and each half a subtree. For "Workbook" (stream 0) and
    // "Zeta" (stream 1) the order is {1, 0}, so mid is 1: Workbook, entry 1, is the top and Zeta,
    // entry 2, its left sibling.
    size_t mid = (from + to) / 2;
    size_t s = order[mid];
    left[s] = Tree(order, from, mid, left, right);
    right[s] = Tree(order, mid + 1, to, left, right);
    return static_cast<uint32_t>(s + 1);
  }
  static void WriteEntry(Bytes& file, size_t at, const std::u16string& name, uint8_t type,
                         uint32_t l, uint32_t r, uint32_t child, uint32_t start, uint64_t size) {
    // The name field has 64 bytes, so at most 31 units leave room for the closing zero. The length
    // is in bytes and counts that zero: 22 for "Root Entry".
    for (size_t i = 0; i < name.size() && i < 31; ++i) Set16(file, at + 2 * i, name[i]);
    Set16(file, at + 64, static_cast<uint32_t>((std::min<size_t>(name.size(), 31) + 1) * 2));
    file[at + 66] = type;
    file[at + 67] = 1;  // black
    Set32(file, at + 68, l);
    Set32(file, at + 72, r);
    Set32(file, at + 76, child);
    Set32(file, at + 116, start);
    Set32(file, at + 120, static_cast<uint32_t>(size));
    Set32(file, at + 124, static_cast<uint32_t>(size >> 32));
  }
  int version_;
  std::vector<CfbStream> streams_;
};

// Replaces an existing file. A failure to open or write is not reported.
inline void WriteFile(const std::string& path, const Bytes& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A file that cannot be opened gives empty Bytes, the same as an empty file.
inline Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

}  // namespace xlstest
