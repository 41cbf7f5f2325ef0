// Command lines and shell link files; see shortcut.h.
#include "util/shortcut.h"

#include <cstring>

#include "frame/bytes.h"
#include "frame/cp1252.h"

namespace tvstd::util {

// Splits command lines and converts links to and from the binary shell link format. The encoder
// writes a 76-byte header, a link information block holding the target, then the optional strings
// announced by header flags. The decoder walks the same sequence and gives up at the first read
// that fails, so flag bits and field order must stay in step between the two. The target is stored
// as single bytes, the other strings as UTF-16.
CommandLine SplitCommandLine(std::string_view line) {
  CommandLine out;
  if (!line.empty() && line.front() == '"') {
    const size_t close = line.find('"', 1);
    if (close == std::string_view::npos) {
      out.target.assign(line.substr(1));
    } else {
      out.target.assign(line.substr(1, close - 1));
      // The blank after the closing quote stays in the arguments, unlike in the unquoted case; a
      // quote ending the line leaves them absent.
      if (close + 1 < line.size()) out.arguments = std::string(line.substr(close + 1));
    }
    return out;
  }
  const size_t blank = line.size() > 1 ? line.find(' ', 1) : std::string_view::npos;
  if (blank == std::string_view::npos) {
    out.target.assign(line);
    return out;
  }
  out.target.assign(line.substr(0, blank));
  size_t rest = blank;
  while (rest < line.size() && line[rest] == ' ') ++rest;
  // Trailing blanks alone leave the arguments absent, not empty.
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

constexpr uint32_t kHasLinkInfo = 0x02, kHasWorkingDir = 0x10, kHasArguments = 0x20,
                   kHasIconLocation = 0x40, kIsUnicode = 0x80;
constexpr uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// The count before the text is in UTF-16 units, not bytes, and no terminating NUL is written.
void PutString(ByteWriter& w, const std::string& s) {
  const std::u16string text = Cp1252ToUtf16(s);
  w.Le16(static_cast<uint16_t>(text.size()));
  for (char16_t c : text) w.Le16(c);
}

}  // namespace

std::vector<uint8_t> EncodeShellLink(const ShellLink& link) {
  std::vector<uint8_t> v;
  ByteWriter w(v);
  uint32_t flags = kHasLinkInfo | kIsUnicode;
  // A field that is present but empty still sets its flag, matching the strings written below; a
  // mismatch would make a reader take one string for another.
  if (link.workingDirectory) flags |= kHasWorkingDir;
  if (link.arguments) flags |= kHasArguments;
  if (link.iconLocation) flags |= kHasIconLocation;
  w.Le32(0x4C);
  w.Bytes(kLinkClsid, sizeof kLinkClsid);
  w.Le32(flags);
  w.Le32(0x20);                           // target attributes: archive
  for (int i = 0; i < 6; ++i) w.Le32(0);  // three file times
  w.Le32(0);                              // target size
  w.Le32(static_cast<uint32_t>(link.iconIndex));
  w.Le32(link.showCommand);
  w.Le16(0);  // hot key
  w.Le16(0);
  w.Le32(0);
  w.Le32(0);

  // Link information: a fixed-drive volume without label, the local path.
  const size_t info = v.size();
  const std::string& path = link.target;
  const uint32_t volumeSize = 17;
  const uint32_t baseOffset = 0x1C + volumeSize;
  // Offsets count from the start of the block. For the 8-character path C:\a.exe the base is 28 +
  // 17 = 45, the suffix 45 + 8 + 1 = 54 and the whole block 55 bytes.
  const uint32_t suffixOffset = baseOffset + static_cast<uint32_t>(path.size()) + 1;
  w.Le32(0);  // size, set below
  w.Le32(0x1C);
  w.Le32(1);  // volume id and local base path
  w.Le32(0x1C);
  w.Le32(baseOffset);
  w.Le32(0);
  w.Le32(suffixOffset);
  w.Le32(volumeSize);
  w.Le32(3);  // fixed drive
  w.Le32(0);
  w.Le32(0x10);
  w.U8(0);
  w.Bytes(path.data(), path.size());
  w.U8(0);
  w.U8(0);  // empty common path suffix
  // The block start is kept as an index because appending can move the vector's storage; the
  // address is formed only after the last append to the block.
  StoreLe32(v.data() + info, static_cast<uint32_t>(v.size() - info));

  if (link.workingDirectory) PutString(w, *link.workingDirectory);
  if (link.arguments) PutString(w, *link.arguments);
  if (link.iconLocation) PutString(w, *link.iconLocation);
  w.Le32(0);  // no extra data
  return v;
}

bool DecodeShellLink(const uint8_t* data, size_t size, ShellLink& out) {
  // Earlier contents are cleared first, but a failure further on can leave some fields filled.
  out = ShellLink{};
  ByteReader r(data, size);
  uint32_t headerSize = 0, flags = 0, iconIndex = 0, showCommand = 0;
  const uint8_t* clsid = nullptr;
  // The first skip passes 32 bytes of attributes, times and size, the second the last 12 header
  // bytes.
  if (!r.Le32(&headerSize) || headerSize != 0x4C || !r.Bytes(16, &clsid) ||
      std::memcmp(clsid, kLinkClsid, 16) != 0 || !r.Le32(&flags) || !r.Skip(0x38 - 0x18) ||
      !r.Le32(&iconIndex) || !r.Le32(&showCommand) || !r.Skip(0x4C - 0x40))
    return false;
  out.iconIndex = static_cast<int32_t>(iconIndex);
  out.showCommand = showCommand;
  if (flags & 0x01) {
    uint16_t n = 0;
    // The encoder does not write this block; in other files it is stepped over by its 16-bit
    // length.
    if (!r.Le16(&n) || !r.Skip(n)) return false;
  }
  if (flags & kHasLinkInfo) {
    // Read in place, since its fields are offsets into it; its size, the
    // first of them, counts itself.
    uint32_t infoSize = 0;
    const uint8_t* info = nullptr;
    // The copy reads the size without moving r, which then takes the whole block. The minimum of
    // 0x1C keeps the fixed fields read below inside it.
    ByteReader ahead = r;
    if (!ahead.Le32(&infoSize) || infoSize < 0x1C || !r.Bytes(infoSize, &info)) return false;
    const uint32_t base = LoadLe32(info + 16);
    // A missing or out-of-range path offset leaves the target empty, whereas a path without a NUL
    // inside the block is a failure.
    if ((LoadLe32(info + 8) & 1) && base && base < infoSize) {
      size_t p = base;
      while (p < infoSize && info[p]) out.target += static_cast<char>(info[p++]);
      if (p >= infoSize) return false;
    }
  }
  const bool unicode = flags & kIsUnicode;
  auto readString = [&](std::string& s) {
    uint16_t count = 0;
    const uint8_t* text = nullptr;
    if (!r.Le16(&count) || !r.Bytes(unicode ? size_t{count} * 2 : count, &text)) return false;
    s.clear();
    for (size_t i = 0; i < count; ++i)
      s += unicode ? Cp1252FromUtf16(LoadLe16(text + 2 * i)) : static_cast<char>(text[i]);
    // Some writers count a terminating NUL in the string.
    while (!s.empty() && s.back() == '\0') s.pop_back();
    return true;
  };
  std::string ignored;
  // These strings are read only to move past them; otherwise the working directory would be read
  // from the wrong place.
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
