/*
 * Converts file names and times between the system's form and the one archives store. For names,
 * one function builds a relative name with '/' from a path, one tests whether a stored name stays
 * below its destination, and one turns UTF-8 into the archive's code page or fails naming the
 * character. Times go between Unix seconds and 100 ns file times, and to and from files on disk.
 * Nothing is shared between calls, and both slashes count as separators.
 */
#include "names.h"

#include <chrono>
#include <cstdio>
#include <system_error>
#include <vector>

#include "../cli.h"
#include "../console.h"

namespace tvstd::tool {

namespace {

// The added "/" flushes the last part. Empty parts are kept, so "a//b" gives "a", "" and "b", and
// callers must expect them.
std::vector<std::string> Parts(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path + "/") {
    if (c == '/' || c == '\\') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  return parts;
}

bool HasDrive(const std::string& p) {
  return p.size() >= 2 && p[1] == ':' &&
         ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// The code point starting at s[i] and its length in bytes.
uint32_t CodePoint(const std::string& s, size_t i, size_t* len) {
  const auto b = static_cast<unsigned char>(s[i]);
  // A byte that cannot lead, or a sequence cut off by the end, counts as one byte, so a caller's
  // loop always advances. C3 A9 gives 3 shifted by 6 plus 29 hex, U+00E9.
  size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  if (i + n > s.size()) n = 1;
  uint32_t cp = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  *len = n;
  return cp;
}

}  // namespace

// "C:\a\.\b" becomes "a/b". The result is empty when nothing is left, as for "." or "/", and
// callers have to handle that.
std::string RelativeName(const std::string& path) {
  std::string p = path;
  if (HasDrive(p)) p = p.substr(2);
  std::string out;
  for (const std::string& part : Parts(p)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") Fail(kExitData, Quote(path) + ": a name with '..' climbs out of the archive");
    out += (out.empty() ? "" : "/") + part;
  }
  return out;
}

bool StaysInside(const std::string& path) {
  // Unlike RelativeName this repairs nothing: a rooted name is refused, and so is "a/../b",
  // although it would end up inside.
  if (path.empty() || path[0] == '/' || path[0] == '\\' || HasDrive(path)) return false;
  for (const std::string& part : Parts(path))
    if (part == ".." || HasDrive(part)) return false;
  return true;
}

std::string AnsiName(const std::string& utf8) {
  const std::string ansi = EngineName(utf8);
  // The round trip shows whether the conversion lost anything. Only if it did are the characters
  // tried one by one, to name the first that does not survive.
  if (NativeName(ansi) == utf8) return ansi;
  for (size_t i = 0, n = 0; i < utf8.size(); i += n) {
    CodePoint(utf8, i, &n);
    const std::string one = utf8.substr(i, n);
    if (NativeName(EngineName(one)) != one) {
      char code[16];
      size_t len = 0;
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(CodePoint(utf8, i, &len)));
      Fail(kExitData, Quote(Printable(utf8)) + ": the character '" + Printable(one) + "' (" + code +
                          ") cannot be written in the archive's code page");
    }
  }
  return ansi;
}

// 100 ns intervals from 1601 to 1970.
constexpr int64_t kEpochDifference = 116444736000000000ll;

// Drops fractions of a second: 116444736010000000 gives 1.
int64_t UnixFromFileTime(uint64_t fileTime) {
  return (static_cast<int64_t>(fileTime) - kEpochDifference) / 10000000;
}

uint64_t FileTimeFromUnix(int64_t unixTime) {
  return static_cast<uint64_t>(unixTime * 10000000 + kEpochDifference);
}

int64_t ModifiedUnix(const std::filesystem::path& p) {
  std::error_code ec;
  const auto t = std::filesystem::last_write_time(p, ec);
  // An unreadable time becomes 0, the start of 1970, rather than an error.
  if (ec) return 0;
  const auto sys = std::chrono::file_clock::to_sys(t);
  return std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
}

// A failure is ignored, and the file then keeps the time it has.
void SetModifiedUnix(const std::filesystem::path& p, int64_t t) {
  std::error_code ec;
  const auto sys = std::chrono::system_clock::time_point(std::chrono::seconds(t));
  std::filesystem::last_write_time(
      p,
      std::chrono::file_clock::from_sys(
          std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys)),
      ec);
}

}  // namespace tvstd::tool
