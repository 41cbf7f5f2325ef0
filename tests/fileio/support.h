// Shared helpers of the file layer tests: a scratch directory per test, made
// and removed through the layer itself, and small file writers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "support/scratch.h"

namespace tvstd::testing {

// Removes a directory tree through the layer. A search mask finds either
// files (0x27, hidden and system ones too) or directories (0x30), never both.
inline void RemoveTree(const std::string& dir) {
  const std::string pattern = dir + "\\*.*";
  for (const uint16_t mask : {uint16_t{0x27}, uint16_t{0x30}}) {
    std::vector<std::string> children;
    FindRecord r{};
    for (bool ok = FileFindFirst(pattern.c_str(), &r, mask); ok; ok = FileFindNext(&r))
      children.push_back(dir + "\\" + r.name);
    FileFindClose(&r);
    for (const auto& child : children) {
      if (mask == 0x30) {
        RemoveTree(child);
      } else {
        FileSetAttributes(child.c_str(), 0);
        FileDelete(child.c_str());
      }
    }
  }
  FileSetAttributes(dir.c_str(), 0);
  DirRemove(dir.c_str());
}

class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FileLayerInit());
    ASSERT_FALSE(scratch_.path().empty());
    dir_ = scratch_.Layer();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    RemoveTree(dir_);
    FileLayerTerm();
  }

  ScratchDir scratch_{"fio"};

  std::string Path(const std::string& name) const { return dir_ + "\\" + name; }

  void WriteFile(const std::string& path, const std::string& data) {
    FileHandle h;
    ASSERT_TRUE(FileCreate(path.c_str(), kFileWrite, &h));
    ASSERT_TRUE(FileWrite(h, data.data(), static_cast<uint32_t>(data.size())));
    ASSERT_TRUE(FileClose(h));
  }

  std::string dir_;
};

}  // namespace tvstd::testing
