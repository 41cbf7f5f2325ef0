// The bridges every build has: LHA archives written by compact --lzh and read
// by uncompact, jlha's archives with their older header levels and a method
// refused by name, many inputs through child runs, and the commands of
// libraries a build may lack.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tool_support.h"

namespace fs = std::filesystem;

namespace {

using namespace tvstd::tooltest;
using LzhTool = ToolFixture;

TEST_F(LzhTool, CompactLzhAndUncompactRoundTrip) {
  fs::create_directories(F("in/sub/empty"));
  std::string text;
  for (int i = 0; i < 20000; ++i) text += std::to_string(i) + " bottles\n";
  WriteFile(F("in/sub/text.txt"), text);
  // A single byte, the smallest input that is not empty.
  WriteFile(F("in/one.bin"), std::string(1, '\x01'));
  Result r = Run({"compact", "--lzh", P("a.lzh"), P("in")});
  ASSERT_EQ(r.code, 0) << r.err;
  // Stored names are relative: the leading folders of the path go.
  r = Run({"uncompact", "-o", P("out"), P("a.lzh")});
  ASSERT_EQ(r.code, 0) << r.err;
  // Works out where the entries land. For /tmp/w/in the leading slash goes and the files are under
  // out/tmp/w/in; for C:\w\in the drive goes first, which leaves w\in. base is the folder above
  // "in".
  std::string root = P("in");
  if (root.size() > 1 && root[1] == ':') root = root.substr(2);
  root = root.substr(root.find_first_not_of("/\\"));
  const fs::path base = F("out/" + root).parent_path();
  EXPECT_EQ(ReadFile(base / "in/sub/text.txt"), text);
  EXPECT_EQ(ReadFile(base / "in/one.bin"), "\x01");
  EXPECT_TRUE(fs::is_directory(base / "in/sub/empty"));
  // An existing output is kept without --force.
  r = Run({"uncompact", "-o", P("out"), P("a.lzh")});
  EXPECT_EQ(r.code, 3) << r.err;
  EXPECT_NE(r.err.find("already exists"), std::string::npos) << r.err;
  r = Run({"uncompact", "--force", "-o", P("out"), P("a.lzh")});
  EXPECT_EQ(r.code, 0) << r.err;
  // Refused before anything is written: an existing archive, a missing input.
  r = Run({"compact", "--lzh", P("a.lzh"), P("in")});
  EXPECT_EQ(r.code, 3) << r.err;
  r = Run({"compact", "--lzh", P("b.lzh"), P("missing")});
  EXPECT_EQ(r.code, 3) << r.err;
  EXPECT_FALSE(fs::exists(F("b.lzh")));
}

TEST_F(LzhTool, OlderHeadersAreReadAndOtherMethodsRefusedByName) {
  const std::string fixture =
      std::string(TVSTD_FIXTURES) + "/lzh_archive/corpus/jlha_levels_lh7.lzh";
  // The archive holds two entries that can be read and one that cannot. The status is 2 because of
  // the latter, but the others must still be written in full.
  const Result r = Run({"uncompact", "-o", P("out"), fixture});
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find("'seven.txt' uses the method -lh7-, which is not supported"),
            std::string::npos)
      << r.err;
  std::string zero, one;
  // The expected contents are plain number lists, 1 to 300 and 500 to 700, one to a line, so they
  // are built here and need no second fixture.
  for (int i = 1; i <= 300; ++i) zero += std::to_string(i) + "\n";
  for (int i = 500; i <= 700; ++i) one += std::to_string(i) + "\n";
  EXPECT_EQ(ReadFile(F("out/zero.txt")), zero);
  EXPECT_EQ(ReadFile(F("out/one.txt")), one);
  EXPECT_FALSE(fs::exists(F("out/seven.txt")));
}

TEST_F(LzhTool, ManyFilesAreUncompactedByChildRunsAndCountedByFile) {
  std::vector<std::string> args = {"uncompact", "--jobs", "2"};
  for (int i = 0; i < 4; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    // Each file has its own letter and length, from 5000 times a to 5003 times d, so outputs
    // swapped between child runs would be noticed.
    WriteFile(F(name), std::string(5000 + i, static_cast<char>('a' + i)));
    ASSERT_EQ(Run({"compact", P(name)}).code, 0);
    // Moves the original out of the way: uncompact writes f0.txt beside f0.txt.cmp and refuses an
    // output that exists. The renamed file is what the result is compared with.
    fs::rename(F(name), F(name + ".orig"));
    args.push_back(P(name + ".cmp"));
  }
  // The fifth input fails on its own; it decides the exit status but must not stop the other four.
  args.push_back(P("missing.cmp"));
  const Result r = Run(args);
  EXPECT_EQ(r.code, 3) << r.err;
  EXPECT_NE(r.err.find("cannot open '" + P("missing.cmp") + "'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("4 of 5 done, 1 failed: '" + P("missing.cmp") + "'"), std::string::npos)
      << r.err;
  for (int i = 0; i < 4; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    EXPECT_EQ(ReadFile(F(name)), ReadFile(F(name + ".orig"))) << name;
  }
  for (const auto& name : Listing()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(LzhTool, BridgeCommandsWorkOrSayTheyAreNotInThisBuild) {
  // Every input is missing on purpose, so no row needs a fixture and a build that has the command
  // fails in a known way.
  const struct {
    std::vector<std::string> args;
  } rows[] = {{{"zip", "export", P("none.arc"), P("x.zip")}},
              {{"zip", "import", P("none.zip"), P("x.arc")}},
              {{"zip", "mount", P("none.arc"), P(".")}},
              {{"xls", "convert", P("none.xls"), P("x.xlsx")}}};
  for (const auto& row : rows) {
    const Result r = Run(row.args);
    SCOPED_TRACE(row.args[0] + " " + row.args[1]);
    // Both outcomes are failures, told apart by status: 1 for a command the build lacks, 3 for a
    // file that cannot be opened.
    if (r.err.find("not in this build") != std::string::npos)
      EXPECT_EQ(r.code, 1);
    else
      EXPECT_EQ(r.code, 3) << r.err;  // the input is missing
  }
}

}  // namespace
