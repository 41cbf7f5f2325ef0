// tvstd zip extract and symbolic links planted below the destination: without
// --overwrite the entries they stand in the way of are refused (exit 3) and
// nothing reaches where they point; with --overwrite the links themselves are
// replaced, never what they point to; the destination named with -d may be a
// link.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "archive/archive.h"
#include "tool_support.h"

namespace fs = std::filesystem;

namespace {

using namespace tvstd::tooltest;
using ZipLinks = tvstd::tooltest::ToolFixture;

TEST_F(ZipLinks, LinksBelowTheDestinationAreRefusedOrReplaced) {
  namespace ar = tvstd::archive;
  fs::create_directories(dir_ / "outside");
  WriteFile(P("outside/victim.txt"), "precious");
  WriteFile(P("new"), "new");
  {
    ar::ArchiveTable t;
    ASSERT_EQ(t.Create("a", P("z.tvz")), 0);
    ar::Archive& a = *t.Get("a");
    for (const char* name : {"sub\\f.txt", "g.txt"}) {
      ASSERT_EQ(a.AddFile(P("new"), ar::kPathNone, {}, true), 0);
      ASSERT_EQ(a.Rename(ar::EntryRef::Name("new"), name), 0);
    }
  }
  auto plant = [&](const std::string& out) {
    fs::create_directories(dir_ / out);
    fs::create_directory_symlink(dir_ / "outside", dir_ / out / "sub");
    fs::create_symlink(dir_ / "outside" / "victim.txt", dir_ / out / "g.txt");
  };
  auto outsideUntouched = [&](const std::string& what) {
    EXPECT_EQ(ReadFile(P("outside/victim.txt")), "precious") << what;
    EXPECT_FALSE(fs::exists(dir_ / "outside" / "f.txt")) << what;
  };

  plant("refused");
  Result r = Run({"zip", "extract", P("z.tvz"), "-d", P("refused")});
  EXPECT_EQ(r.code, 3) << r.err;
  EXPECT_NE(r.err.find("is a link"), std::string::npos) << r.err;
  outsideUntouched("without --overwrite");
  EXPECT_TRUE(fs::is_symlink(dir_ / "refused" / "sub"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "refused" / "g.txt"));

  plant("replaced");
  r = Run({"zip", "extract", "--overwrite", P("z.tvz"), "-d", P("replaced")});
  EXPECT_EQ(r.code, 0) << r.err;
  outsideUntouched("with --overwrite");
  EXPECT_FALSE(fs::is_symlink(dir_ / "replaced" / "sub"));
  EXPECT_FALSE(fs::is_symlink(dir_ / "replaced" / "g.txt"));
  EXPECT_EQ(ReadFile(P("replaced/sub/f.txt")), "new");
  EXPECT_EQ(ReadFile(P("replaced/g.txt")), "new");

  fs::create_directories(dir_ / "real");
  fs::create_directory_symlink(dir_ / "real", dir_ / "via");
  r = Run({"zip", "extract", P("z.tvz"), "-d", P("via")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile(P("real/sub/f.txt")), "new");
  EXPECT_TRUE(fs::is_symlink(dir_ / "via"));
}

}  // namespace
