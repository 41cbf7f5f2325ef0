// File names reach the layer in the ANSI code page and live on POSIX file
// systems in UTF-8: both directions are converted.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "fileio/fileio.h"
#include "frame/cp1252.h"

namespace tvstd {
namespace {

TEST(AnsiNames, StoredAsUtf8AndListedAsAnsi) {
  ASSERT_TRUE(FileLayerInit());
  const std::string dir = ::testing::TempDir();
  const std::string ansi = dir + "caf\xE9 \x80.txt";  // "café €.txt"
  FileHandle h = kNoFileHandle;
  ASSERT_TRUE(FileCreate(ansi.c_str(), kFileWrite, &h));
  ASSERT_TRUE(FileClose(h));
  struct stat st;
  const std::string utf8 = dir + "caf\xC3\xA9 \xE2\x82\xAC.txt";
  EXPECT_EQ(stat(utf8.c_str(), &st), 0);
  FindRecord record{};
  ASSERT_TRUE(FileFindFirst((dir + "caf*.txt").c_str(), &record, 0));
  EXPECT_STREQ(record.name, "caf\xE9 \x80.txt");
  FileFindClose(&record);
  EXPECT_TRUE(FileDelete(ansi.c_str()));
  EXPECT_NE(stat(utf8.c_str(), &st), 0);
  FileLayerTerm();
}

TEST(AnsiNames, Conversions) {
  EXPECT_EQ(util::Cp1252ToUtf8("a\xE9\x80"), "a\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(util::Utf8ToCp1252("a\xC3\xA9\xE2\x82\xAC"), "a\xE9\x80");
  EXPECT_EQ(util::Utf8ToCp1252("\xE4\xB8\xAD"), "?");  // outside the code page
  EXPECT_EQ(util::Utf8ToCp1252("x\xFFy"), "x\xFFy");   // not UTF-8: kept
  EXPECT_EQ(util::Utf8ToCp1252("\xC3"), "\xC3");       // cut sequence: kept
}

}  // namespace
}  // namespace tvstd
