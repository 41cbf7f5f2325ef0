// InfoEXE's engine; see exeinfo.h.
#include "util/exeinfo.h"

#include <cstdio>

#include "frame/bytes.h"

namespace tvstd::util {

// Answers questions about a program file in separate steps: a key is folded to capitals and
// classified, then answered from the path, the file headers or the version resource. The header
// functions only look at bytes the caller has read, and build on one another: IsMzHeader first,
// then NewHeaderOffset, then ModeFromNewHeader on the bytes at that offset. No state is kept
// between calls.
std::string NormalizeInfoKey(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  for (char ch : key) {
    const auto u = static_cast<unsigned char>(ch);
    if (u == 0xE9 || u == 0xC9) {
      out += 'E';
    } else if (ch >= 'a' && ch <= 'z') {
      out += static_cast<char>(ch - 'a' + 'A');
    } else {
      out += ch;
    }
  }
  return out;
}

// The comparisons are exact, so the key must have gone through NormalizeInfoKey; a lower-case
// "name" would end up as Other.
InfoKey ClassifyInfoKey(const std::string& k) {
  if (k == "NOM" || k == "NAME") return InfoKey::Name;
  if (k == "REPERTOIRE" || k == "DIRECTORY") return InfoKey::Directory;
  if (k == "COPYRIGHT") return InfoKey::Copyright;
  if (k == "VERSION") return InfoKey::Version;
  if (k == "DESCRIPTION") return InfoKey::Description;
  if (k == "MODE") return InfoKey::Mode;
  if (k == "SOCIETE" || k == "COMPANY") return InfoKey::Company;
  return InfoKey::Other;
}

std::string VersionStringName(InfoKey key, const std::string& normalizedKey) {
  switch (key) {
    case InfoKey::Copyright: return "LegalCopyright";
    case InfoKey::Version: return "FileVersion";
    case InfoKey::Description: return "FileDescription";
    case InfoKey::Company: return "CompanyName";
    // An unlisted key goes on in capitals, e.g. PRODUCTNAME, so finding it relies on a lookup that
    // ignores letter case.
    default: return normalizedKey;
  }
}

std::string DirectoryOfPath(std::string_view path) {
  if (const size_t b = path.rfind('\\'); b != std::string_view::npos)
    return std::string(path.substr(0, b));
  // Reached only without a backslash: "C:tool.exe" gives "C:", while "C:\bin\tool.exe" has already
  // given "C:\bin".
  if (const size_t c = path.find(':'); c != std::string_view::npos)
    return std::string(path.substr(0, c + 1));
  return {};
}

bool IsMzHeader(const uint8_t* head, size_t size) { return size >= 64 && LoadLe16(head) == 0x5A4D; }

bool NewHeaderOffset(const uint8_t* head, size_t size, uint32_t* offset) {
  if (size < 64 || LoadLe16(head + 0x18) != 0x40) return false;
  *offset = LoadLe32(head + 0x3C);
  return true;
}

std::string ModeFromNewHeader(const uint8_t* header, size_t size) {
  if (size < 2) return {};
  switch (LoadLe16(header)) {
    case 0x4550: return "32";  // PE
    case 0x454E:               // NE
    case 0x454C:               // LE
    case 0x584C:               // LX
    case 0x3357: return "16";  // W3
    case 0x5A4D: return "DOS";
    default: return {};
  }
}

std::string QueryVersionString(VersionResource& resource, const std::string& name) {
  uint16_t language = 0, codePage = 0;
  if (!resource.Translation(language, codePage)) return {};
  // Keeps the path within sub: 16 characters of prefix, 8 hex digits, a backslash and 50 of name
  // make 75 plus the NUL.
  if (name.size() > 50) return {};
  char sub[128];
  std::snprintf(sub, sizeof sub, "\\StringFileInfo\\%04X%04X\\%s", language, codePage,
                name.c_str());
  std::string value;
  if (!resource.String(sub, value)) {
    std::snprintf(sub, sizeof sub, "\\StringFileInfo\\040904E4\\%s", name.c_str());
    if (!resource.String(sub, value)) return {};
  }
  if (value.size() > 199) value.resize(199);
  return value;
}

}  // namespace tvstd::util
