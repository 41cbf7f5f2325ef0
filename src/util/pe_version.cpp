// PE version resource reader; see pe_version.h.
#include "util/pe_version.h"

#include <cctype>

#include "frame/bytes.h"
#include "frame/cp1252.h"

namespace tvstd::util {
namespace {

// Extracts version strings from a PE image held in memory. ParsePeVersion follows the headers, the
// section table and the resource directory to the version block, and ParseVersionBlock walks the
// nested blocks there, copying strings and translations into PeVersionData. QueryPeString then
// searches only that copy, so the image is no longer needed. Bytes does no checking in U16 and
// U32: callers must first establish the range, with Has or with a block limit.
constexpr size_t kMaxVersionBlock = 1 << 20;

struct Bytes {
  const uint8_t* data;
  size_t size;
  bool Has(size_t off, size_t len) const { return off <= size && len <= size - off; }
};

// A NUL-terminated UTF-16 text starting at off and ending before end; *next is
// the offset after its terminator. False when no terminator lies before end.
bool ReadWide(const Bytes& b, size_t off, size_t end, std::string& out, size_t* next) {
  out.clear();
  for (size_t p = off; p + 2 <= end; p += 2) {
    const uint16_t c = LoadLe16(b.data + p);
    if (c == 0) {
      *next = p + 2;
      return true;
    }
    out += Cp1252FromUtf16(c);
  }
  return false;
}

// Rounds up to a multiple of four: 38 becomes 40, and 40 stays. Offsets count from the start of
// the buffer, so the buffer must begin at the root block for the padding to come out right.
size_t Align4(size_t v) { return (v + 3) & ~size_t{3}; }

// All offsets count from the start of the Bytes they were read from. ReadBlock keeps value <=
// children <= end, which lets later code subtract them without wrapping.
struct Block {
  size_t start, end;  // the block, [start, end)
  size_t value;       // where its value starts
  uint16_t valueLength;
  std::string key;
  size_t children;  // where its children start
};

bool ReadBlock(const Bytes& b, size_t off, size_t limit, Block& out) {
  if (off + 6 > limit) return false;
  const uint16_t length = LoadLe16(b.data + off);
  if (length < 6 || length > limit - off) return false;
  out.start = off;
  out.end = off + length;
  out.valueLength = LoadLe16(b.data + off + 2);
  size_t after = 0;
  if (!ReadWide(b, off + 6, out.end, out.key, &after)) return false;
  out.value = Align4(after);
  if (out.value > out.end) out.value = out.end;
  // Text values count characters, binary ones bytes; children follow either way.
  const bool text = LoadLe16(b.data + off + 4) == 1;
  size_t valueBytes = text ? size_t{out.valueLength} * 2 : out.valueLength;
  if (valueBytes > out.end - out.value) valueBytes = out.end - out.value;
  out.children = Align4(out.value + valueBytes);
  if (out.children > out.end) out.children = out.end;
  return true;
}

template <typename F>
void ForChildren(const Bytes& b, const Block& parent, F f) {
  size_t off = parent.children;
  while (off + 6 <= parent.end) {
    Block child;
    // A malformed child ends the walk, since its length cannot be used to find the next one;
    // children already passed to f stay in effect. An accepted child is at least 6 bytes long, so
    // off moves forward each time.
    if (!ReadBlock(b, off, parent.end, child)) return;
    f(child);
    off = Align4(child.end);
  }
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // The casts keep bytes above 127 from reaching toupper as negative numbers, for which its
  // behaviour is undefined.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// RVA to file offset through the section table; len bytes must lie inside the
// section's raw data and the file.
bool RvaToOffset(const Bytes& b, size_t sections, unsigned count, uint32_t rva, uint32_t len,
                 size_t* out) {
  for (unsigned i = 0; i < count; ++i) {
    const size_t s = sections + size_t{i} * 40;
    if (!b.Has(s, 40)) return false;
    const uint32_t va = LoadLe32(b.data + s + 12), raw = LoadLe32(b.data + s + 16),
                   ptr = LoadLe32(b.data + s + 20);
    if (rva < va || rva - va >= raw) continue;
    const uint32_t delta = rva - va;
    if (len > raw - delta) return false;
    const size_t off = size_t{ptr} + delta;
    if (!b.Has(off, len)) return false;
    *out = off;
    return true;
  }
  return false;
}

}  // namespace

bool ParseVersionBlock(const uint8_t* data, size_t size, PeVersionData& out) {
  out = PeVersionData{};
  const Bytes b{data, size};
  Block root;
  if (!ReadBlock(b, 0, size, root) || root.key != "VS_VERSION_INFO") return false;
  ForChildren(b, root, [&](const Block& info) {
    if (info.key == "StringFileInfo") {
      ForChildren(b, info, [&](const Block& table) {
        PeVersionData::Table t;
        t.key = table.key;
        ForChildren(b, table, [&](const Block& str) {
          std::string value;
          size_t next = 0;
          if (!ReadWide(b, str.value, str.end, value, &next)) {
            // An unterminated value runs to the end of its block.
            value.clear();
            for (size_t p = str.value; p + 2 <= str.end; p += 2)
              value += Cp1252FromUtf16(LoadLe16(b.data + p));
          }
          t.strings.emplace_back(str.key, value);
        });
        out.tables.push_back(std::move(t));
      });
    } else if (info.key == "VarFileInfo") {
      ForChildren(b, info, [&](const Block& var) {
        if (var.key != "Translation") return;
        size_t bytes = var.valueLength;
        if (bytes > var.end - var.value) bytes = var.end - var.value;
        for (size_t p = var.value; p + 4 <= var.value + bytes; p += 4)
          out.translations.emplace_back(LoadLe16(b.data + p), LoadLe16(b.data + p + 2));
      });
    }
  });
  return true;
}

bool ParsePeVersion(const uint8_t* data, size_t size, PeVersionData& out) {
  const Bytes b{data, size};
  if (!b.Has(0, 64) || LoadLe16(b.data) != 0x5A4D) return false;
  const uint32_t pe = LoadLe32(b.data + 0x3C);
  if (!b.Has(pe, 24) || LoadLe32(b.data + pe) != 0x00004550) return false;
  const unsigned sectionCount = LoadLe16(b.data + pe + 6);
  const uint16_t optionalSize = LoadLe16(b.data + pe + 20);
  const size_t opt = size_t{pe} + 24;
  if (!b.Has(opt, optionalSize) || optionalSize < 2) return false;
  const uint16_t magic = LoadLe16(b.data + opt);
  size_t countAt, dirs;
  if (magic == 0x10B) {
    countAt = 92;
    dirs = 96;
  } else if (magic == 0x20B) {
    countAt = 108;
    dirs = 112;
  } else {
    return false;
  }
  if (optionalSize < dirs + 3 * 8 || LoadLe32(b.data + opt + countAt) < 3) return false;
  const uint32_t resRva = LoadLe32(b.data + opt + dirs + 16),
                 resSize = LoadLe32(b.data + opt + dirs + 20);
  const size_t sections = opt + optionalSize;
  size_t res = 0;
  if (resSize < 16 || !RvaToOffset(b, sections, sectionCount, resRva, resSize, &res)) return false;
  const Bytes r{data + res, resSize};

  // Three levels: type (16 = version), name (the first), language (the first).
  size_t dir = 0;
  uint32_t entry = 0;
  for (int level = 0; level < 3; ++level) {
    if (!r.Has(dir, 16)) return false;
    const unsigned named = LoadLe16(r.data + dir + 12), ids = LoadLe16(r.data + dir + 14);
    const size_t entries = dir + 16;
    if (!r.Has(entries, (size_t{named} + ids) * 8)) return false;
    bool found = false;
    for (unsigned i = 0; i < named + ids; ++i) {
      const size_t e = entries + size_t{i} * 8;
      if (level == 0 && (i < named || LoadLe32(r.data + e) != 16)) continue;
      entry = LoadLe32(r.data + e + 4);
      found = true;
      break;
    }
    if (!found) return false;
    const bool subdirectory = (entry & 0x80000000u) != 0;
    if (level < 2 && !subdirectory) return false;
    if (level == 2 && subdirectory) return false;
    dir = entry & 0x7FFFFFFFu;
  }
  if (!r.Has(dir, 16)) return false;
  const uint32_t dataRva = LoadLe32(r.data + dir), dataSize = LoadLe32(r.data + dir + 4);
  if (dataSize == 0 || dataSize > kMaxVersionBlock) return false;
  size_t block = 0;
  if (!RvaToOffset(b, sections, sectionCount, dataRva, dataSize, &block)) return false;
  return ParseVersionBlock(data + block, dataSize, out);
}

bool QueryPeString(const PeVersionData& data, const std::string& subBlock, std::string& value) {
  static const std::string kPrefix = "\\StringFileInfo\\";
  if (subBlock.compare(0, kPrefix.size(), kPrefix) != 0) return false;
  const size_t cut = subBlock.find('\\', kPrefix.size());
  if (cut == std::string::npos) return false;
  const std::string table = subBlock.substr(kPrefix.size(), cut - kPrefix.size());
  const std::string name = subBlock.substr(cut + 1);
  for (const auto& t : data.tables) {
    // The search goes on past a matching table that lacks the name, so a later table with the same
    // key can still supply it. The first match wins.
    if (!EqualNoCase(t.key, table)) continue;
    for (const auto& [k, v] : t.strings) {
      if (EqualNoCase(k, name)) {
        value = v;
        return true;
      }
    }
  }
  return false;
}

}  // namespace tvstd::util
