// Work folders of the tests: each is made for the run under the temporary
// folder (which ctest points at a folder of the run's own) and removed with
// everything in it at the end, whatever the outcome, read-only entries
// included. Nothing a test writes is left in the system's temporary folder.
#pragma once

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "fileio/fileio.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace tvstd::testing {

// Removes dir and everything below it, first giving the owner back the rights
// a test may have taken away.
inline void RemoveScratch(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(dir, ec))) return;
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code pe;
    if (!fs::is_symlink(it->symlink_status(pe)))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, pe);
  }
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(dir, ec);
}

class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix = "tvstd-test") {
    namespace fs = std::filesystem;
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    std::random_device rd;
#ifdef _WIN32
    const unsigned long pid = static_cast<unsigned long>(_getpid());
#else
    const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
    for (int i = 0; i < 100 && path_.empty(); ++i) {
      fs::path p = base / (prefix + "-" + std::to_string(pid) + "-" + std::to_string(++counter) +
                           "-" + std::to_string(rd() % 100000));
      if (fs::create_directory(p, ec) && !ec) path_ = p;
    }
  }
  ~ScratchDir() {
    if (!path_.empty()) RemoveScratch(path_);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Empty when the folder could not be made.
  const std::filesystem::path& path() const { return path_; }
  // The system path of an entry, as text.
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // The folder as the file layer names it (the system path on Windows), with
  // no final separator; empty when the layer cannot reach it.
  std::string Layer() const {
    std::string out;
    return LayerPath(path_.string().c_str(), &out) ? out : std::string();
  }

 private:
  std::filesystem::path path_;
};

// One folder for the whole test program, removed when it ends: for stores a
// process opens once and keeps (the registry's database).
inline const ScratchDir& ProgramScratch() {
  static ScratchDir dir("tvstd-program");
  return dir;
}

}  // namespace tvstd::testing
