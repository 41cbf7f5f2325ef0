// The names the tool is writing, kept in one fixed table so that a signal or
// a console close can remove them without allocating, and the removal of
// what an earlier run killed outright (which no handler sees) left behind.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>

namespace tvstd::tool {

constexpr size_t kTrackedSlots = 32;
constexpr size_t kTrackedPathBytes = 4096;

struct TrackedName {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 in use
  bool directory = false;
  char path[kTrackedPathBytes] = {};
};

// The whole table, for the platform's handler.
TrackedName* TrackedNames();

// A temporary file or directory removed by the handler while this lives.
class Tracked {
 public:
  Tracked() = default;
  Tracked(const std::string& path, bool directory) { Track(path, directory); }
  ~Tracked() { Release(); }
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  // Tracks path instead of what was tracked before.
  void Track(const std::string& path, bool directory);
  void Release();

 private:
  TrackedName* slot_ = nullptr;
};

// Installs the handlers of interruption (SIGINT, SIGTERM and SIGHUP, or the
// console's close and break events) that remove every tracked name and then
// end the program the way the event would have.
void InstallInterruptCleanup();

// The part of a temporary name that proves whose it is: "<pid>-<16 hex>".
std::string TemporaryTag();
// Removes the entries of dir named prefix + tag + suffix whose process is no
// longer running, that belong to the current user and are of the kind given
// (regular files, or directories with everything in them; never links).
void RemoveLeftovers(const std::filesystem::path& dir, const std::string& prefix,
                     const std::string& suffix, bool directories);

// Platform parts.
unsigned long CurrentProcessId();
bool ProcessRunning(unsigned long pid);
bool OwnedByCurrentUser(const std::filesystem::path& path);

}  // namespace tvstd::tool
