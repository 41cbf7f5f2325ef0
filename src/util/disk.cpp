// Drives, paths and temporary files; see disk.h.
#include "util/disk.h"

#include <cctype>
#include <cstring>

#include "fileio/fileio.h"

namespace tvstd {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsUnc(const std::string& p) { return p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1]); }

// Whether the path's drive exists: a UNC path always; a rooted path without a
// letter stands on the current drive; otherwise the first character names it.
bool DriveValid(const std::string& p) {
  if (IsUnc(p)) return true;
  if (p.empty()) return false;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
  if (IsSeparator(p[0])) letter = static_cast<char>('A' + DriveCurrent() - 1);
  if (letter < 'A' || letter > 'Z') return false;
  return DriveRootExists(letter);
}

}  // namespace

int DirectoryRights(const std::string& path) {
  std::string p = path;
  if (!p.empty() && IsSeparator(p.back())) p.pop_back();
  if (!DriveValid(p)) return 0;
  CriticalErrorScope quiet;
  std::string probe = p + kRightsProbeName;
  FileHandle h;
  if (FileCreate(probe.c_str(), kFileRead | kFileWrite | kFileShareRead | kFileShareWrite, &h)) {
    FileClose(h);
    FileDelete(probe.c_str());
    return 2;
  }
  std::string pattern = p + "\\*.*";
  FindRecord r{};
  if (FileFindFirst(pattern.c_str(), &r, kAttrDirectory)) {
    FileFindClose(&r);
    return 1;
  }
  // "A" becomes "A:\"; a directory becomes a root that does not exist.
  std::string root = p + ":\\";
  uint32_t figures[4];
  return DiskQuery(root.c_str(), figures) ? 1 : 0;
}

double DiskTotalBytes(const std::string& path) {
  if (!IsUnc(path) && path.size() >= 2 && path[1] == ':') {
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    if (letter < 'A' || letter > 'Z') return -1.0;
  }
  double total = -1.0;
  if (!DiskInfo(path.c_str(), nullptr, 1, &total)) return 0.0;
  return total;
}

std::string ExtractPath(const std::string& path, unsigned parts) {
  char out[kMaxPath + 1];
  if (!SplitPath(path.c_str(), out, sizeof out, parts)) return std::string();
  return out;
}

std::string ShortPath(const std::string& path) {
  std::string current = path.substr(0, kMaxPath);
  bool trailing = !current.empty() && IsSeparator(current.back());
  if (trailing) current.pop_back();
  bool rooted = !current.empty() && IsSeparator(current[0]) && !IsUnc(current);
  if (IsUnc(current)) return std::string();
  std::string result;
  auto isDriveRoot = [](const std::string& p) { return p.size() == 2 && p[1] == ':'; };
  while (!current.empty() && !isDriveRoot(current)) {
    FindRecord r{};
    bool found =
        FileFindFirst(current.c_str(), &r, 0x27) || FileFindFirst(current.c_str(), &r, 0x10);
    if (!found) return std::string();
    FileFindClose(&r);
    // An 8.3 name has at most 12 characters: a longer one is the long name
    // cut to the record, standing in where the system has no short names.
    std::string name = std::strlen(r.shortName) > 12 ? r.name : r.shortName;
    result = result.empty() ? name : name + "\\" + result;
    if (result.size() > kMaxPath) return std::string();
    size_t cut = current.find_last_of("\\/");
    if (cut == std::string::npos) {
      if (trailing) result += '\\';
      return result;
    }
    current.resize(cut);
  }
  if (isDriveRoot(current)) {
    result = current + "\\" + result;
  } else if (rooted) {
    result = "\\" + result;
  }
  if (result.size() > kMaxPath) return std::string();
  if (trailing && (result.empty() || result.back() != '\\')) result += '\\';
  return result;
}

std::string TempPath() {
  char out[kMaxPath + 2];
  if (!TempDirectory(out, sizeof out)) return std::string();
  return out;
}

std::string TempFileNameFor(const std::string& prefix, const std::string& directory) {
  std::string dir = directory.empty() ? TempPath() : directory;
  if (dir.empty()) return std::string();
  char name[kMaxPath + 1];
  if (!TempFileName(dir.c_str(), prefix.c_str(), name, sizeof name)) return std::string();
  if (!FileDelete(name)) return std::string();
  return name;
}

}  // namespace tvstd
