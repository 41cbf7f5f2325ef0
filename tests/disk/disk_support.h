// What the disk tests share: a fresh work folder per test, named and reserved
// by the layer's own temporary-name call, and the result room of a whole path.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fileio/fileio.h"
#include "support/call_frame.h"
#include "util/disk.h"

namespace tvstd::disktest {

using tvstd::testing::CallFrame;
// Room for a whole path and its terminator.
constexpr uint32_t kCapacity = 299;

class WorkDir : public ::testing::Test {
 protected:
  void SetUp() override {
    FileLayerInit();
    std::string temp = TempPath();
    ASSERT_FALSE(temp.empty());
    char name[kMaxPath + 1];
    ASSERT_TRUE(TempFileName(temp.c_str(), "dsk", name, sizeof name));
    ASSERT_TRUE(FileDelete(name));
    dir_ = name;
    ASSERT_TRUE(DirCreate(dir_.c_str()));
  }
  void TearDown() override {
    DirRemove(dir_.c_str());
    FileLayerTerm();
  }
  std::string dir_;
};

}  // namespace tvstd::disktest
