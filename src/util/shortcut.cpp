// Command lines and shell link files; see shortcut.h.
#include "util/shortcut.h"

#include <cstring>

#include "frame/cp1252.h"

namespace tvstd::util {

// Quoted and plain lines treat blanks differently: "C:\a b\x.exe" /q with its quotes gives the
// target C:\a b\x.exe and the arguments " /q" with the blank kept, while x.exe  /q gives "/q" with
// the blanks dropped.
CommandLine SplitCommandLine(std::string_view line) {
  CommandLine out;
  if (!line.empty() && line.front() == '"') {
    const size_t close = line.find('"', 1);
    if (close == std::string_view::npos) {
      out.target.assign(line.substr(1));
    } else {
      out.target.assign(line.substr(1, close - 1));
      // A closing quote at the very end leaves the arguments absent rather than empty.
      if (close + 1 < line.size()) out.arguments = std::string(line.substr(close + 1));
    }
    return out;
  }
  // Because the search starts at the second character, a leading blank belongs to the target: " a
  // b" splits into " a" and "b".
  const size_t blank = line.size() > 1 ? line.find(' ', 1) : std::string_view::npos;
  if (blank == std::string_view::npos) {
    out.target.assign(line);
    return out;
  }
  out.target.assign(line.substr(0, blank));
  size_t rest = blank;
  while (rest < line.size() && line[rest] == ' ') ++rest;
  // Blanks with nothing after them count as no arguments, so "prog  " yields only a target.
  if (rest < line.size()) out.arguments = std::string(line.substr(rest));
  return out;
}

std::optional<std::string> WorkingDirectoryOf(std::string_view target) {
  const size_t b = target.rfind('\\');
  if (b == std::string_view::npos) return std::nullopt;
  if (b > 0 && target[b - 1] == ':') return std::string(target.substr(0, b + 1));
  return std::string(target.substr(0, b));
}

namespace {

// These header bits are the only sign of which optional parts follow, so the encoder and decoder
// must agree on them.
constexpr uint32_t kHasLinkInfo = 0x02, kHasWorkingDir = 0x10, kHasArguments = 0x20,
                   kHasIconLocation = 0x40, kIsUnicode = 0x80;
constexpr uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Numbers are stored low byte first whatever the host's byte order.
void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void Set32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}
// The prefix counts 16-bit units, not bytes, and no terminator is written: "ab" becomes 02 00 61
// 00 62 00.
void PutString(std::vector<uint8_t>& v, const std::string& s) {
  const std::u16string w = Cp1252ToUtf16(s);
  Put16(v, static_cast<uint16_t>(w.size()));
  for (char16_t c : w) Put16(v, c);
}

}  // namespace

// The header fields add up to 0x4C bytes, the number written first. DecodeShellLink reads the
// flags at 0x14, the icon index at 0x38 and the show command at 0x3C, so adding, dropping or
// resizing a field here breaks it.
std::vector<uint8_t> EncodeShellLink(const ShellLink& link) {
  std::vector<uint8_t> v;
  uint32_t flags = kHasLinkInfo | kIsUnicode;
  if (link.workingDirectory) flags |= kHasWorkingDir;
  if (link.arguments) flags |= kHasArguments;
  if (link.iconLocation) flags |= kHasIconLocation;
  Put32(v, 0x4C);
  v.insert(v.end(), kLinkClsid, kLinkClsid + 16);
  Put32(v, flags);
  Put32(v, 0x20);                           // target attributes: archive
  for (int i = 0; i < 6; ++i) Put32(v, 0);  // three file times
  Put32(v, 0);                              // target size
  Put32(v, static_cast<uint32_t>(link.iconIndex));
  Put32(v, link.showCommand);
  Put16(v, 0);  // hot key
  Put16(v, 0);
  Put32(v, 0);
  Put32(v, 0);

  // Link information: a fixed-drive volume without label, the local path.
  const size_t info = v.size();
  const std::string& path = link.target;
  const uint32_t volumeSize = 17;
  // Offsets count from the start of the link information. Its seven 32-bit fields take 0x1C bytes
  // and the volume block 17, so the path starts at 45; a path of 10 characters ends with its NUL
  // at 55, the suffix is at 56 and the whole block is 57 bytes.
  const uint32_t baseOffset = 0x1C + volumeSize;
  const uint32_t suffixOffset = baseOffset + static_cast<uint32_t>(path.size()) + 1;
  Put32(v, 0);  // size, set below
  Put32(v, 0x1C);
  Put32(v, 1);  // volume id and local base path
  Put32(v, 0x1C);
  Put32(v, baseOffset);
  Put32(v, 0);
  Put32(v, suffixOffset);
  Put32(v, volumeSize);
  Put32(v, 3);  // fixed drive
  Put32(v, 0);
  // Offset of the label within the volume block; it points at the single zero byte pushed next, an
  // empty label.
  Put32(v, 0x10);
  v.push_back(0);
  v.insert(v.end(), path.begin(), path.end());
  v.push_back(0);
  v.push_back(0);  // empty common path suffix
  // The size is known only now, so it replaces the zero written as a placeholder.
  Set32(v, info, static_cast<uint32_t>(v.size() - info));

  // The strings carry no tags. Their order has to match the order in which DecodeShellLink reads
  // them.
  if (link.workingDirectory) PutString(v, *link.workingDirectory);
  if (link.arguments) PutString(v, *link.arguments);
  if (link.iconLocation) PutString(v, *link.iconLocation);
  Put32(v, 0);  // no extra data
  return v;
}

// The result is reset first and filled along the way, so after a false return it may hold some of
// the fields.
bool DecodeShellLink(const uint8_t* data, size_t size, ShellLink& out) {
  out = ShellLink{};
  // Subtracting from size instead of adding off and len keeps a huge length from wrapping. u16 and
  // u32 do no checks themselves, so each read needs a has that covers it.
  auto has = [&](size_t off, size_t len) { return off <= size && len <= size - off; };
  auto u16 = [&](size_t off) { return static_cast<uint16_t>(data[off] | data[off + 1] << 8); };
  auto u32 = [&](size_t off) {
    return uint32_t{data[off]} | uint32_t{data[off + 1]} << 8 | uint32_t{data[off + 2]} << 16 |
           uint32_t{data[off + 3]} << 24;
  };
  if (!has(0, 0x4C) || u32(0) != 0x4C || std::memcmp(data + 4, kLinkClsid, 16) != 0) return false;
  const uint32_t flags = u32(0x14);
  out.iconIndex = static_cast<int32_t>(u32(0x38));
  out.showCommand = u32(0x3C);
  size_t off = 0x4C;
  // An optional block with a 16-bit length in front; it is stepped over unread, as its size
  // decides where the link information starts.
  if (flags & 0x01) {
    if (!has(off, 2)) return false;
    const size_t n = u16(off);
    if (!has(off + 2, n)) return false;
    off += 2 + n;
  }
  if (flags & kHasLinkInfo) {
    if (!has(off, 0x1C)) return false;
    const uint32_t infoSize = u32(off);
    if (infoSize < 0x1C || !has(off, infoSize)) return false;
    const uint32_t base = u32(off + 16);
    // A block without a local path, or with an offset outside it, leaves the target empty but does
    // not fail the file.
    if ((u32(off + 8) & 1) && base && base < infoSize) {
      size_t p = off + base;
      while (p < off + infoSize && data[p]) out.target += static_cast<char>(data[p++]);
      // The path must end with a NUL inside the block; reaching the end of the block first means
      // damage.
      if (p >= off + infoSize) return false;
    }
    off += infoSize;
  }
  const bool unicode = flags & kIsUnicode;
  auto readString = [&](std::string& s) {
    if (!has(off, 2)) return false;
    const size_t count = u16(off);
    // The count is in characters, so a Unicode string of 5 takes 10 bytes after its prefix.
    const size_t bytes = unicode ? count * 2 : count;
    if (!has(off + 2, bytes)) return false;
    s.clear();
    for (size_t i = 0; i < count; ++i)
      s += unicode ? Cp1252FromUtf16(u16(off + 2 + 2 * i)) : static_cast<char>(data[off + 2 + i]);
    off += 2 + bytes;
    // Some writers count a terminating NUL in the string.
    while (!s.empty() && s.back() == '\0') s.pop_back();
    return true;
  };
  // Two strings that may precede the working directory are read only to move off past them.
  std::string ignored;
  if ((flags & 0x04) && !readString(ignored)) return false;
  if ((flags & 0x08) && !readString(ignored)) return false;
  if (flags & kHasWorkingDir) {
    std::string s;
    if (!readString(s)) return false;
    out.workingDirectory = s;
  }
  if (flags & kHasArguments) {
    std::string s;
    if (!readString(s)) return false;
    out.arguments = s;
  }
  if (flags & kHasIconLocation) {
    std::string s;
    if (!readString(s)) return false;
    out.iconLocation = s;
  }
  return true;
}

}  // namespace tvstd::util
