// The DOS attributes a POSIX file system has no bits for (hidden and system),
// kept in the extended attribute "user.DOSATTRIB" the way SMB servers keep
// them, so that a file marked hidden here shows hidden through such a server
// and the other way round. The record is written in its plain form, the text
// "0x" and the attributes in hexadecimal with a terminating NUL, which every
// reader of the attribute takes; the binary records those servers write
// (the same text, possibly empty, then a version and the attributes) are read
// too. The read-only bit stays the owner's write permission and the
// directory and archive bits stay what the file's type says; the record
// carries them as well, for its other readers.
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fileio/os_posix.h"
#include "frame/bytes.h"

namespace tvstd::fsos::posix {
namespace {

constexpr char kAttributeName[] = "user.DOSATTRIB";
// The record's validity flag for its attribute field (binary versions 3 on).
constexpr uint32_t kAttribValid = 0x1;
constexpr size_t kMaxRecord = 256;

// The hexadecimal text at the start of a record; false when there is none.
bool HexText(const char* text, size_t size, uint32_t* out) {
  if (size < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  uint32_t value = 0;
  size_t i = 2;
  for (; i < size && text[i]; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0 || i >= 10) return false;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  if (i == 2) return false;
  *out = value;
  return true;
}

}  // namespace

bool ParseDosAttributes(const uint8_t* data, size_t size, uint32_t* attributes) {
  const char* text = reinterpret_cast<const char*>(data);
  const size_t textLength = strnlen(text, size);
  uint32_t fromText = 0;
  const bool hasText = HexText(text, textLength, &fromText);
  // A binary record follows the text's NUL, at the next even offset: the
  // version twice (16 then 32 bits), then the fields of that version.
  size_t at = textLength + 1;
  at += at & 1;
  if (at + 6 > size) {
    if (!hasText) return false;
    *attributes = fromText;
    return true;
  }
  const uint16_t version = LoadLe16(data + at);
  const uint32_t level = LoadLe32(data + at + 2);
  at += 6;
  if (level != version) return false;
  uint32_t value = 0;
  if (version == 1) {
    if (at + 4 > size) return false;
    value = LoadLe32(data + at);
  } else if (version >= 2 && version <= 5) {
    if (at + 8 > size) return false;
    const uint32_t flags = LoadLe32(data + at);
    value = LoadLe32(data + at + 4);
    if (version >= 3 && !(flags & kAttribValid)) {
      if (!hasText) return false;
      value = fromText;
    }
  } else {
    return false;
  }
  *attributes = value;
  return true;
}

uint32_t StoredDosAttributes(const std::string& native, bool* present) {
  *present = false;
  uint8_t record[kMaxRecord];
  const ssize_t n = getxattr(native.c_str(), kAttributeName, record, sizeof record);
  if (n < 0) return 0;
  uint32_t attributes = 0;
  if (!ParseDosAttributes(record, static_cast<size_t>(n), &attributes)) return 0;
  *present = true;
  return attributes;
}

uint32_t StoreDosAttributes(const std::string& native, uint32_t attributes, bool required) {
  bool present = false;
  const uint32_t stored = StoredDosAttributes(native, &present);
  // A file that never needed a record is left without one.
  if (!required && !present) return kErrNone;
  if (present && stored == attributes) return kErrNone;
  char text[16];
  const int length = std::snprintf(text, sizeof text, "0x%x", attributes);
  if (setxattr(native.c_str(), kAttributeName, text, static_cast<size_t>(length) + 1, 0) == 0)
    return kErrNone;
  return FromErrno(errno, native);  // ENOTSUP: kErrNotSupported
}

}  // namespace tvstd::fsos::posix
