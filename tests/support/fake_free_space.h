// A file system stand-in for free-space tests: one folder (the target) has
// `target` bytes free, every other place, the drive's root among them,
// `other`. The two disagree on purpose, as a mount point or a mapped folder
// and its drive's root do. Installed for the object's life.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "fileio/os.h"

namespace tvstd::testing {

class FakeFreeSpace {
 public:
  // folder: the target in the layer's absolute form, with its final backslash.
  explicit FakeFreeSpace(std::string folder) {
    State() = {std::move(folder), 0, 0};
    calls_ = fsos::PlatformOsCalls();
    calls_.freeSpace = FreeSpace;
    calls_.diskFree = DiskFree;
    fsos::SetOsCalls(&calls_);
  }
  ~FakeFreeSpace() { fsos::SetOsCalls(nullptr); }
  FakeFreeSpace(const FakeFreeSpace&) = delete;
  FakeFreeSpace& operator=(const FakeFreeSpace&) = delete;

  void Set(uint64_t target, uint64_t other) {
    State().target = target;
    State().other = other;
  }

 private:
  struct Figures {
    std::string folder;
    uint64_t target, other;
  };
  static Figures& State() {
    static Figures f;
    return f;
  }
  static uint32_t FreeSpace(const char* directory, uint64_t* bytes) {
    *bytes = std::string(directory) == State().folder ? State().target : State().other;
    return kErrNone;
  }
  static uint32_t DiskFree(const char*, uint32_t figures[4]) {
    figures[0] = 1;
    figures[1] = 512;
    figures[2] = static_cast<uint32_t>(std::min<uint64_t>(State().other / 512, 0xFFFFFFFFu));
    figures[3] = figures[2] + 1000;
    return kErrNone;
  }

  fsos::OsCalls calls_;
};

}  // namespace tvstd::testing
