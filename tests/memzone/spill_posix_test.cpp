// Spill files are private to their owner and never replace an existing file.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "memzone/spill.h"

namespace tvstd {
namespace {

// Creates two spill files in one directory, checks that their names differ and that group and
// others have no access, then writes and reads back through one handle before both files are
// discarded.
TEST(SpillPosix, CreatedPrivateUnderAFreshName) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "tvstd-spill-posix";
  fs::create_directories(dir);
  std::string d = dir.string() + "/";
  std::string a, b;
  intptr_t ha = -1, hb = -1;
  ASSERT_TRUE(SpillCreate(d, &a, &ha));
  ASSERT_TRUE(SpillCreate(d, &b, &hb));
  EXPECT_NE(a, b);
  EXPECT_EQ(fs::path(a).filename().string().rfind("ZT", 0), 0u);
  struct stat st {};
  ASSERT_EQ(stat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  ASSERT_TRUE(SpillWrite(ha, 10, "abc", 3));
  char got[3];
  ASSERT_TRUE(SpillRead(ha, 10, got, 3));
  EXPECT_EQ(std::string(got, 3), "abc");
  // Three bytes were stored at offset 10, so the file ends at 13 and a read of 3 from 12 finds one
  // byte.
  EXPECT_FALSE(SpillRead(ha, 12, got, 3));  // short read
  SpillDiscard(ha, a);
  SpillDiscard(hb, b);
  EXPECT_FALSE(fs::exists(a));
  EXPECT_TRUE(fs::is_empty(dir));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tvstd
