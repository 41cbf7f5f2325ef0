// A scratch directory per test and whole-file helpers, all through the file
// layer so that the same Windows-style paths serve both targets.
#pragma once

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "test_data.h"

namespace archive_test {

inline bool WriteFile(const std::string& path, const Bytes& data) {
  tvstd::FileStream s;
  if (!s.Open(path.c_str(), tvstd::kStreamCreate | tvstd::kStreamReadWrite)) return false;
  if (!data.empty()) s.Write(data.data(), static_cast<uint32_t>(data.size()));
  return s.GetLength() == data.size();
}

inline Bytes ReadFile(const std::string& path) {
  tvstd::FileStream s;
  if (!s.Open(path.c_str(), 0x0040)) return {};
  Bytes b(s.GetLength());
  if (!b.empty()) b.resize(s.Read(b.data(), static_cast<uint32_t>(b.size())));
  return b;
}

inline bool Exists(const std::string& path) {
  uint32_t a = 0;
  return tvstd::FileGetAttributes(path.c_str(), &a);
}

// Whether a byte locked through one handle cannot be read through another
// (Windows does it; Wine does not enforce it on reads).
inline bool LocksAreEnforced(const std::string& scratchFile) {
  WriteFile(scratchFile, Bytes(16, 'x'));
  tvstd::FileStream holder, reader;
  if (!holder.Open(scratchFile.c_str(), 0x0040) || !holder.LockRange(1, 1)) return false;
  if (!reader.Open(scratchFile.c_str(), 0x0040)) return true;
  uint8_t b[4];
  return reader.Read(b, 4) != 4;
}

class ScratchDir {
 public:
  ScratchDir() {
    static std::atomic<int> counter{0};
    char tmp[tvstd::kMaxPath + 1] = {};
    tvstd::TempDirectory(tmp, sizeof tmp);
    char name[64];
    static const unsigned run = std::random_device{}() % 1000000u;
    std::snprintf(name, sizeof name, "tvz%u_%d\\", run, counter++);
    base_ = std::string(tmp) + name;
    Remove();
    tvstd::MakePath(base_.c_str());
  }
  ~ScratchDir() { Remove(); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // rel uses backslashes; a trailing one makes a directory path.
  std::string operator()(const std::string& rel = "") const { return base_ + rel; }
  std::string Make(const std::string& relDir) const {
    std::string p = base_ + relDir;
    if (p.back() != '\\') p += '\\';
    tvstd::MakePath(p.c_str());
    return p;
  }

 private:
  void Remove() {
    std::string native;
    if (tvstd::NativePath(base_.c_str(), &native)) {
      std::error_code ec;
      std::filesystem::remove_all(native, ec);
    }
  }
  std::string base_;
};

}  // namespace archive_test
