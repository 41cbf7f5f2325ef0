// Folder listings for the case-insensitive resolution of names. A name that
// does not exist with its exact spelling may still exist in another case,
// which only a look at the whole folder can tell; extracting or creating many
// files makes that question for every new name, so reading the folder each
// time is quadratic in its size.
//
// Each folder read is kept as a map from the case-folded name to the first
// entry of that spelling, keyed by the folder's device and inode and
// remembered with its change time. A listing serves as long as the folder's
// change time is the one it was read at; the layer's own creations, removals
// and renames update it in place and take the folder's new change time, so a
// folder being filled by this process is read once. File system clocks move
// in ticks: a change by another program in the same tick as the listing's
// reading (or as one of this process's own changes) leaves the change time as
// it was, so such a listing is read again once it is a second old.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fileio/os_posix.h"

namespace tvstd::fsos::posix {
namespace {

using Clock = std::chrono::steady_clock;

// How long a listing whose folder changed in the tick it was read (or in the
// tick of this process's last change) may serve without a fresh reading.
constexpr auto kUnsettledLife = std::chrono::seconds(1);
// Folders kept; the oldest half goes beyond that.
constexpr size_t kMaxFolders = 4096;

// The first entry (in the folder's order) of one folded name, and how many
// entries fold to it.
struct Spelling {
  std::string first;
  uint32_t count;
};

struct Listing {
  timespec changed;  // the folder's change time the listing holds for
  bool settled;      // read a tick or more after that change
  Clock::time_point read;
  uint64_t use;
  std::unordered_map<std::string, Spelling> names;  // by folded name
};

std::mutex gMutex;
std::map<std::pair<dev_t, ino_t>, Listing> gListings;
uint64_t gUse = 0;
bool gEnabled = true;

std::string Folded(const std::string& name) {
  std::string f = name;
  for (char& c : f) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return f;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether a change at `changed` lies at least two clock ticks before `now`,
// so that a later change cannot carry the same time.
bool Settled(const timespec& changed, const timespec& now) {
  timespec res{};
  clock_getres(CLOCK_REALTIME_COARSE, &res);
  const int64_t tick = static_cast<int64_t>(res.tv_sec) * 1000000000 + res.tv_nsec;
  const int64_t gap = (static_cast<int64_t>(now.tv_sec) - changed.tv_sec) * 1000000000 +
                      (now.tv_nsec - changed.tv_nsec);
  return gap > 2 * tick + 1000000;
}

void Trim() {
  if (gListings.size() <= kMaxFolders) return;
  std::vector<uint64_t> uses;
  uses.reserve(gListings.size());
  for (const auto& [key, l] : gListings) uses.push_back(l.use);
  std::nth_element(uses.begin(), uses.begin() + uses.size() / 2, uses.end());
  const uint64_t median = uses[uses.size() / 2];
  for (auto it = gListings.begin(); it != gListings.end();)
    it = it->second.use < median ? gListings.erase(it) : std::next(it);
}

// Reads the folder; false when it cannot be read (nothing is kept then).
// *key is the identity of the folder read, which may have taken the place of
// the one looked at before.
bool ReadFolder(const std::string& folder, Listing* out, std::pair<dev_t, ino_t>* key) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  struct stat st;
  if (fstat(dirfd(dir), &st) != 0) {
    closedir(dir);
    return false;
  }
  *key = {st.st_dev, st.st_ino};
  out->changed = st.st_ctim;
  out->settled = Settled(st.st_ctim, now);
  out->read = Clock::now();
  out->names.clear();
  while (dirent* e = readdir(dir)) {
    ++out->names.try_emplace(Folded(e->d_name), Spelling{e->d_name, 0}).first->second.count;
  }
  closedir(dir);
  return true;
}

// The folder's listing, valid as of now; nullptr when the folder cannot be
// read. The caller holds gMutex.
Listing* Current(const std::string& folder, const struct stat* known) {
  struct stat st;
  if (known)
    st = *known;
  else if (stat(folder.c_str(), &st) != 0)
    return nullptr;
  if (!S_ISDIR(st.st_mode)) return nullptr;
  std::pair<dev_t, ino_t> key{st.st_dev, st.st_ino};
  auto it = gListings.find(key);
  if (it != gListings.end()) {
    Listing& l = it->second;
    if (SameTime(l.changed, st.st_ctim) && (l.settled || Clock::now() - l.read < kUnsettledLife)) {
      l.use = ++gUse;
      return &l;
    }
  }
  Listing fresh;
  if (!ReadFolder(folder, &fresh, &key)) return nullptr;
  fresh.use = ++gUse;
  gListings[key] = std::move(fresh);
  Trim();
  // Trim keeps the most recent half, this one included.
  return &gListings.find(key)->second;
}

}  // namespace

bool FindInFolder(const std::string& folder, const std::string& name, std::string* onDisk,
                  const struct stat* folderStat) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (!gEnabled) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (dirent* e = readdir(dir)) {
      if (strcasecmp(e->d_name, name.c_str()) == 0) {
        *onDisk = e->d_name;
        found = true;
        break;
      }
    }
    closedir(dir);
    return found;
  }
  Listing* l = Current(folder, folderStat);
  if (!l) return false;
  auto it = l->names.find(Folded(name));
  if (it == l->names.end()) return false;
  *onDisk = it->second.first;
  return true;
}

namespace {

std::string NameOf(const std::string& native) {
  size_t end = native.size();
  while (end > 1 && native[end - 1] == '/') --end;
  const size_t slash = native.rfind('/', end - 1);
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  return native.substr(start, end - start);
}

// Applies one change to the listing; false when the listing had to go.
bool Apply(Listing& l, const std::string& name, FolderChange change) {
  if (change == FolderChange::kUnknown) return false;
  if (change == FolderChange::kSameNames) return true;
  const std::string folded = Folded(name);
  auto n = l.names.find(folded);
  if (change == FolderChange::kAdded) {
    if (n == l.names.end())
      l.names.emplace(folded, Spelling{name, 1});
    else
      ++n->second.count;
  } else if (n != l.names.end()) {
    if (n->second.count == 1) {
      l.names.erase(n);
    } else if (n->second.first == name) {
      // Which other spelling comes first now only the folder can say.
      return false;
    } else {
      --n->second.count;
    }
  }
  return true;
}

// The changes of one folder, with its new change time. The caller holds gMutex.
void NoteAll(const std::string& folder,
             std::initializer_list<std::pair<std::string, FolderChange>> changes) {
  if (gListings.empty()) return;
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return;
  auto it = gListings.find({st.st_dev, st.st_ino});
  if (it == gListings.end()) return;
  for (const auto& [name, change] : changes) {
    if (!Apply(it->second, name, change)) {
      gListings.erase(it);
      return;
    }
  }
  it->second.changed = st.st_ctim;
  it->second.settled = false;
}

}  // namespace

void NoteFolderChange(const std::string& native, FolderChange change) {
  std::lock_guard<std::mutex> lock(gMutex);
  NoteAll(Parent(native), {{NameOf(native), change}});
}

void NoteFolderMove(const std::string& from, const std::string& to, FolderChange toChange) {
  const std::string folder = Parent(from);
  std::lock_guard<std::mutex> lock(gMutex);
  if (Parent(to) == folder) {
    NoteAll(folder, {{NameOf(from), FolderChange::kRemoved}, {NameOf(to), toChange}});
  } else {
    NoteAll(folder, {{NameOf(from), FolderChange::kRemoved}});
    NoteAll(Parent(to), {{NameOf(to), toChange}});
  }
}

void NoteNewFolder(const std::string& native) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (!gEnabled) return;
  struct stat st;
  if (stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  Listing l;
  l.changed = st.st_ctim;
  l.settled = false;
  l.read = Clock::now();
  l.use = ++gUse;
  for (const char* dot : {".", ".."}) l.names.emplace(dot, Spelling{dot, 1});
  gListings[{st.st_dev, st.st_ino}] = std::move(l);
  Trim();
}

void SetFolderListings(bool on) {
  std::lock_guard<std::mutex> lock(gMutex);
  gEnabled = on;
  gListings.clear();
}

}  // namespace tvstd::fsos::posix
