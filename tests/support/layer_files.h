// Whole files written and read back through the file access layer, with the
// layer's Windows paths: what the engines under test see, fault injection
// included.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fileio/fileio.h"

namespace tvstd::testing {

inline void WriteLayerFile(const std::string& path, const std::vector<uint8_t>& data) {
  FileHandle h;
  ASSERT_TRUE(FileCreate(path.c_str(), kFileWrite, &h)) << path;
  ASSERT_TRUE(FileWrite(h, data.data(), static_cast<uint32_t>(data.size()))) << path;
  FileClose(h);
}

// The file's bytes; nothing when it cannot be opened.
inline std::optional<std::vector<uint8_t>> ReadLayerFile(const std::string& path) {
  FileHandle h;
  if (!FileOpen(path.c_str(), kFileRead | kFileShareAll, &h)) return std::nullopt;
  uint32_t size = 0;
  FileGetSize(h, &size);
  std::vector<uint8_t> b(size);
  uint32_t got = 0;
  FileRead(h, b.data(), size, &got);
  FileClose(h);
  b.resize(got);
  return b;
}

}  // namespace tvstd::testing
