// The table of names being written and the sweep of earlier runs' leftovers;
// the handlers that use the table are in cleanup_posix.cpp / cleanup_win32.cpp.
#include "cleanup.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace tvstd::tool {
namespace {

TrackedName g_names[kTrackedSlots];

// "<digits>-<16 hex>" and the process id it names.
bool ParseTag(const std::string& tag, unsigned long* pid) {
  const size_t dash = tag.find('-');
  // In "4242-0123456789abcdef" the dash is at 4 and the size is 21, that is 4 + 17: the dash
  // itself and 16 hex digits.
  if (dash == 0 || dash == std::string::npos || dash > 10 || tag.size() != dash + 17) return false;
  for (size_t i = 0; i < dash; ++i)
    if (!std::isdigit(static_cast<unsigned char>(tag[i]))) return false;
  for (size_t i = dash + 1; i < tag.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(tag[i]))) return false;
  *pid = std::stoul(tag.substr(0, dash));
  return true;
}

}  // namespace

TrackedName* TrackedNames() { return g_names; }

void Tracked::Track(const std::string& path, bool directory) {
  Release();
  // An empty path, or one that does not fit with its terminator, is left untracked without an
  // error; so is one that finds all slots taken.
  if (path.empty() || path.size() >= kTrackedPathBytes) return;
  for (TrackedName& n : g_names) {
    int expected = 0;
    // Moving from 0 to 1 claims the slot atomically. The handlers skip state 1, so they never use
    // a half-copied path; 2 is stored only once path and kind are complete.
    if (!n.state.compare_exchange_strong(expected, 1)) continue;
    n.directory = directory;
    std::memcpy(n.path, path.c_str(), path.size() + 1);
    n.state.store(2);
    slot_ = &n;
    return;
  }
}

void Tracked::Release() {
  if (slot_) slot_->state.store(0);
  slot_ = nullptr;
}

std::string TemporaryTag() {
  // Seeded once per process, so successive calls draw different numbers.
  static std::mt19937_64 gen{std::random_device{}()};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%lu-%016llx", CurrentProcessId(),
                static_cast<unsigned long long>(gen()));
  return buf;
}

void RemoveLeftovers(const fs::path& dir, const std::string& prefix, const std::string& suffix,
                     bool directories) {
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const std::u8string raw = it->path().filename().u8string();
    const std::string name(raw.begin(), raw.end());
    // The size test comes first, so that the prefix and suffix cannot overlap and the tag is not
    // empty.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix))
      continue;
    unsigned long pid = 0;
    if (!ParseTag(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()), &pid))
      continue;
    std::error_code se;
    // The entry itself is examined, not what a link points to, so a link matches neither kind.
    const fs::file_status st = fs::symlink_status(it->path(), se);
    if (se || (directories ? !fs::is_directory(st) : !fs::is_regular_file(st))) continue;
    // Names with this process's own id are spared, since they may still be in use.
    if (pid == CurrentProcessId() || ProcessRunning(pid) || !OwnedByCurrentUser(it->path()))
      continue;
    if (directories)
      fs::remove_all(it->path(), se);
    else
      fs::remove(it->path(), se);
  }
}

}  // namespace tvstd::tool
