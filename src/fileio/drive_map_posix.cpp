// The drive map of the POSIX file layer: drive letters and UNC shares of the
// layer's Windows paths mapped to system directories through TVSTD_DRIVES
// ("C=/;D=/mnt/data;//srv/share=/mnt/share", C=/ by default), and the
// translation of Windows paths to system paths and back. Names reach the
// layer in the ANSI code page; the file system holds UTF-8.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "fileio/os_posix.h"
#include "frame/cp1252.h"

namespace tvstd::fsos::posix {
namespace {

std::mutex gMapMutex;
DriveMap gMap;
int gCurrentDrive = 3;  // C

std::string StripRoot(std::string root) {
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Backslashed(std::string s) {
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

// Collapses separators and resolves "." and ".." after the root (whose length
// is rootLength, its trailing backslash included).
std::string Normalise(const std::string& path, size_t rootLength) {
  std::string root = path.substr(0, rootLength);
  std::vector<std::string> parts;
  std::string part;
  bool trailing = path.size() > rootLength && IsSep(path.back());
  for (size_t i = rootLength; i <= path.size(); ++i) {
    if (i == path.size() || IsSep(path[i])) {
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      part.clear();
    } else {
      part += path[i];
    }
  }
  std::string out = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '\\';
    out += parts[i];
  }
  if (trailing && !parts.empty()) out += '\\';
  return out;
}

}  // namespace

int CurrentDriveNumber() { return gCurrentDrive; }
void SetCurrentDriveNumber(int drive) { gCurrentDrive = drive; }

DriveMap CurrentMap() {
  std::lock_guard<std::mutex> lock(gMapMutex);
  const char* env = std::getenv("TVSTD_DRIVES");
  std::string setting = env ? env : "";
  if (!gMap.parsed || setting != gMap.setting) {
    DriveMap m;
    m.setting = setting;
    m.parsed = true;
    m.letters['C' - 'A'] = "/";
    size_t pos = 0;
    while (pos <= setting.size()) {
      size_t end = setting.find(';', pos);
      if (end == std::string::npos) end = setting.size();
      std::string item = setting.substr(pos, end - pos);
      pos = end + 1;
      size_t eq = item.find('=');
      if (eq == std::string::npos || eq == 0 || eq + 1 >= item.size()) continue;
      std::string key = item.substr(0, eq);
      std::string root = StripRoot(item.substr(eq + 1));
      if (key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0]))) {
        m.letters[std::toupper(static_cast<unsigned char>(key[0])) - 'A'] = root;
      } else if (key.size() > 2 && (key[0] == '/' || key[0] == '\\') &&
                 (key[1] == '/' || key[1] == '\\')) {
        key = Lower(Backslashed(key));
        while (key.size() > 2 && key.back() == '\\') key.pop_back();
        m.shares.emplace_back(key, root);
      }
    }
    gMap = m;
  }
  return gMap;
}

bool IsSep(char c) { return c == '\\' || c == '/'; }

bool IsDirectory(const std::string& native) {
  struct stat st;
  return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string JoinNative(const std::string& root, const std::string& rest) {
  std::string out = root;
  if (!rest.empty()) {
    if (out.empty() || out.back() != '/') out += '/';
    out += rest;
  }
  return out;
}

std::string WindowsOfNative(const std::string& native, const DriveMap& m, int preferred) {
  auto under = [&](const std::string& root) {
    if (root.empty()) return false;
    if (root == "/") return true;
    return native.compare(0, root.size(), root) == 0 &&
           (native.size() == root.size() || native[root.size()] == '/');
  };
  int best = -1;
  size_t bestLength = 0;
  for (int i = 0; i < 26; ++i) {
    const std::string& root = m.letters[i];
    if (!under(root)) continue;
    size_t length = root == "/" ? 0 : root.size();
    if (best < 0 || length > bestLength || (length == bestLength && i == preferred - 1)) {
      best = i;
      bestLength = length;
    }
  }
  if (best < 0) return std::string();
  std::string rest = util::Utf8ToCp1252(native.substr(bestLength));
  std::string out(1, static_cast<char>('A' + best));
  out += ':';
  out += rest.empty() ? std::string("\\") : Backslashed(rest);
  return out;
}

uint32_t CurrentDirOf(int drive, const DriveMap& m, std::string* out) {
  if (drive == 0) drive = gCurrentDrive;
  if (drive < 1 || drive > 26 || m.letters[drive - 1].empty()) return kErrInvalidDrive;
  char buffer[4096];
  if (drive == gCurrentDrive && getcwd(buffer, sizeof buffer)) {
    std::string native = buffer;
    const std::string& root = m.letters[drive - 1];
    bool under = root == "/" || (native.compare(0, root.size(), root) == 0 &&
                                 (native.size() == root.size() || native[root.size()] == '/'));
    if (under) {
      std::string rest = util::Utf8ToCp1252(root == "/" ? native : native.substr(root.size()));
      *out = std::string(1, static_cast<char>('A' + drive - 1)) + ":" +
             (rest.empty() ? std::string("\\") : Backslashed(rest));
      return kErrNone;
    }
  }
  *out = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\";
  return kErrNone;
}

uint32_t Full(const char* path, const DriveMap& m, std::string* out) {
  std::string p = Backslashed(path);
  if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
    size_t server = p.find('\\', 2);
    if (server == std::string::npos || server == 2) return kErrBadNetPath;
    size_t share = p.find('\\', server + 1);
    if (share == server + 1) return kErrBadNetPath;
    if (share == std::string::npos) {
      *out = p;
      return kErrNone;
    }
    *out = Normalise(p, share + 1);
    return kErrNone;
  }
  std::string base;
  std::string rest;
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) {
    int drive = std::toupper(static_cast<unsigned char>(p[0])) - 'A' + 1;
    rest = p.substr(2);
    if (!rest.empty() && rest[0] == '\\') {
      *out = Normalise(std::string(1, static_cast<char>('A' + drive - 1)) + ":" + rest, 3);
      return kErrNone;
    }
    if (m.letters[drive - 1].empty()) {
      base = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\";
    } else if (uint32_t code = CurrentDirOf(drive, m, &base)) {
      return code;
    }
  } else if (!p.empty() && p[0] == '\\') {
    *out = Normalise(std::string(1, static_cast<char>('A' + gCurrentDrive - 1)) + ":" + p, 3);
    return kErrNone;
  } else {
    if (uint32_t code = CurrentDirOf(0, m, &base)) return code;
    rest = p;
  }
  if (base.back() != '\\') base += '\\';
  *out = Normalise(base + rest, 3);
  return kErrNone;
}

// The native path a full Windows path stands for; false when its drive or
// share is not mapped. Components are matched without regard to case when
// the exact spelling does not exist, as the Windows file system does.
bool ToNative(const std::string& full, const DriveMap& m, std::string* out, NativeLook* look) {
  NativeLook unused;
  if (!look) look = &unused;
  *look = NativeLook{};
  std::string root;
  std::string rest;
  if (full.size() >= 2 && full[0] == '\\' && full[1] == '\\') {
    std::string lower = Lower(full);
    bool found = false;
    for (const auto& [key, target] : m.shares) {
      if (lower.compare(0, key.size(), key) == 0 &&
          (lower.size() == key.size() || lower[key.size()] == '\\')) {
        root = target;
        rest = full.substr(std::min(full.size(), key.size() + 1));
        found = true;
        break;
      }
    }
    if (!found) return false;
  } else if (full.size() >= 2 && full[1] == ':') {
    int index = std::toupper(static_cast<unsigned char>(full[0])) - 'A';
    if (index < 0 || index >= 26 || m.letters[index].empty()) return false;
    root = m.letters[index];
    rest = full.size() > 3 ? full.substr(3) : std::string();
  } else {
    return false;
  }
  std::replace(rest.begin(), rest.end(), '\\', '/');
  // Names reach the layer in the ANSI code page; the file system holds UTF-8.
  rest = util::Cp1252ToUtf8(rest);
  std::string native = JoinNative(root, rest);
  struct stat st;
  if (rest.empty()) {
    *out = native;
    return true;
  }
  if (lstat(native.c_str(), &st) == 0) {
    look->known = look->exists = true;
    look->st = st;
    *out = native;
    return true;
  }
  const bool missing = errno == ENOENT;
  // Most often only the last component is new: its folder exists as spelt.
  const std::string folder = Parent(native);
  size_t nameEnd = native.size();
  while (nameEnd > 1 && native[nameEnd - 1] == '/') --nameEnd;
  if (folder.size() >= root.size() && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    look->folderKnown = true;
    look->folder = st;
    const size_t nameStart = native.rfind('/', nameEnd - 1) + 1;
    std::string onDisk;
    if (FindInFolder(folder, native.substr(nameStart, nameEnd - nameStart), &onDisk, &st))
      native = JoinNative(folder, onDisk) + native.substr(nameEnd);
    else
      look->known = missing;
    *out = native;
    return true;
  }
  // Walk the components, taking an entry that differs only in case.
  std::string built = root;
  size_t pos = 0;
  while (pos < rest.size()) {
    size_t end = rest.find('/', pos);
    if (end == std::string::npos) end = rest.size();
    std::string part = rest.substr(pos, end - pos);
    std::string candidate = JoinNative(built, part);
    std::string onDisk;
    if (!part.empty() && lstat(candidate.c_str(), &st) != 0 && FindInFolder(built, part, &onDisk))
      candidate = JoinNative(built, onDisk);
    built = candidate;
    pos = end + 1;
  }
  if (!rest.empty() && rest.back() == '/' && built.back() != '/') built += '/';
  *out = built;
  return true;
}

uint32_t Resolve(const char* path, std::string* native, std::string* full, NativeLook* look) {
  DriveMap m = CurrentMap();
  std::string f;
  if (uint32_t code = Full(path, m, &f)) return code;
  if (!ToNative(f, m, native, look))
    return f.size() >= 2 && f[0] == '\\' ? kErrBadNetPath : kErrPathNotFound;
  if (full) *full = f;
  return kErrNone;
}

std::string Parent(const std::string& native) {
  size_t end = native.size();
  while (end > 1 && native[end - 1] == '/') --end;
  size_t slash = native.rfind('/', end - 1);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return native.substr(0, slash);
}

}  // namespace tvstd::fsos::posix
