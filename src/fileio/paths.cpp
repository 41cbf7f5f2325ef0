// Path helpers shared by the archive code and the disk utilities.
#include <cstring>

#include "fileio/fileio.h"

namespace tvstd {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

struct PathParts {
  std::string drive, directory, name, extension;
};

// Cuts a path into its four parts; false for a UNC path with no separator
// after the server name.
bool Cut(const std::string& path, PathParts* parts) {
  size_t start = 0;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    size_t afterServer = path.find_first_of("\\/", 2);
    if (afterServer == std::string::npos) return false;
    size_t afterShare = path.find_first_of("\\/", afterServer + 1);
    start = afterShare == std::string::npos ? path.size() : afterShare;
    if (start > kMaxPath) start = kMaxPath;
    parts->drive = path.substr(0, start);
  } else if (path.size() >= 2 && path[1] == ':') {
    parts->drive = path.substr(0, 2);
    start = 2;
  }
  std::string rest = path.substr(start);
  size_t lastSeparator = rest.find_last_of("\\/");
  size_t nameStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
  parts->directory = rest.substr(0, nameStart);
  std::string file = rest.substr(nameStart);
  size_t dot = file.rfind('.');
  if (dot == std::string::npos) {
    parts->name = file;
  } else {
    parts->name = file.substr(0, dot);
    parts->extension = file.substr(dot);
  }
  return true;
}

}  // namespace

std::string SplitPath(const char* path, unsigned parts) {
  PathParts p;
  if (!path || !Cut(path, &p)) return std::string();
  std::string out;
  if (parts & kPartDrive) out += p.drive;
  if (parts & kPartDirectory) out += p.directory;
  if (parts & kPartName) out += p.name;
  if (parts & kPartExtension) out += p.extension;
  return out;
}

bool SplitPath(const char* path, char* out, size_t outSize, unsigned parts) {
  if (!out || !outSize) return false;
  out[0] = '\0';
  PathParts p;
  if (!path || !Cut(path, &p)) return false;
  std::string s = SplitPath(path, parts);
  size_t n = s.size() < outSize - 1 ? s.size() : outSize - 1;
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
  return true;
}

bool DirExists(const char* path) {
  uint32_t attributes = 0;
  return path && FileGetAttributes(path, &attributes) && (attributes & kAttrDirectory);
}

bool MakePath(const char* path) {
  PathParts p;
  if (!path || !Cut(path, &p)) return false;
  std::string levels = p.drive + p.directory;
  // Mostly the whole path is there already, and then every level above it is:
  // one look. Not so through "." or "..", which skip a level by name: such a
  // path has each level looked at from the left.
  bool dotted = false;
  for (size_t i = p.drive.size(); i < levels.size() && !dotted; ++i)
    dotted = levels[i] == '.' && (i == 0 || IsSeparator(levels[i - 1])) &&
             (i + 1 == levels.size() || IsSeparator(levels[i + 1]) ||
              (levels[i + 1] == '.' && (i + 2 == levels.size() || IsSeparator(levels[i + 2]))));
  // Otherwise the levels that exist are found from the deepest up, and only
  // the missing ones below them looked at and made, left to right.
  size_t from = p.drive.size();
  if (!dotted) {
    for (size_t end = levels.size(); end > p.drive.size() + 1;) {
      if (DirExists(levels.substr(0, end).c_str())) {
        if (end == levels.size()) return true;
        from = end;
        break;
      }
      end = levels.find_last_of("\\/", end - 2) + 1;
      if (end == 0) break;
    }
  }
  // Levels inside the drive part (a share) are not directories to create.
  for (size_t i = from; i < levels.size(); ++i) {
    if (!IsSeparator(levels[i])) continue;
    std::string level = levels.substr(0, i + 1);
    // A root ("C:\", "\") is no level of its own.
    if (i == p.drive.size()) continue;
    if (DirExists(level.c_str())) continue;
    if (!DirCreate(level.c_str())) return false;
  }
  return true;
}

}  // namespace tvstd
