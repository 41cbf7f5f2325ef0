// The habits the tool shares with the archivers and compressors its users
// know, as one table: each row a command line run in a work folder (rows run
// in order, later ones using what earlier ones made), the exit status it must
// give and what its standard output and error must (or must not) contain.
// The progress bar's text, which needs a terminal to appear, is checked on
// its own below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "progress_meter.h"
#include "support/data_gen.h"
#include "tool_support.h"

namespace fs = std::filesystem;

namespace {

using namespace tvstd::tooltest;
using ToolConventions = ToolFixture;

struct Row {
  std::vector<std::string> args;
  int code;
  std::vector<std::string> out = {};     // each must appear in standard output
  std::vector<std::string> err = {};     // each must appear in standard error
  std::vector<std::string> notOut = {};  // none may appear in standard output
  std::string in = {};                   // file of the work folder on standard input
};

// The work folder as the archive stores it: '\' between its components, with
// (full) or without (relative) its root and drive.
std::string Stored(const fs::path& dir, bool full) {
  std::string s = dir.string();
  for (char& c : s)
    if (c == '/') c = '\\';
  if (full) return s;
  const size_t drive = s.size() > 1 && s[1] == ':' ? 2 : 0;
  return s.substr(s.find_first_not_of('\\', drive));
}

std::string Expand(std::string s, const fs::path& dir) {
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"@DIR@", dir.string()},
                                   {"@REL@", Stored(dir, false)},
                                   {"@FULL@", Stored(dir, true)}}) {
    for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value);
  }
  return s;
}

TEST_F(ToolConventions, TableOfCommandLines) {
  fs::create_directories(F("d/s"));
  WriteFile(F("d/a.txt"), "alpha\n");
  WriteFile(F("d/s/c.txt"), "gamma\n");
  const auto noise = tvstd::testing::GenerateData(1600000, 3, 0.0);
  WriteFile(F("d/b.bin"), std::string(noise.begin(), noise.end()));
  WriteFile(F("a.txt"), "alpha\n");
  std::string lines;
  for (int i = 0; i < 2000; ++i) lines += "line " + std::to_string(i % 10) + "\n";
  WriteFile(F("lines.txt"), lines);
  // A name Windows-1252 has no letter for (U+017F, long s).
  fs::create_directories(F("u"));
  WriteFile(F("u/\xC5\xBF.txt"), "s");
  SetEnv("TVSTD_TEST_PW", "pass phrase");

  std::vector<Row> rows = {
      // Aliases, -r anywhere, adding creating the archive.
      {{"a", "t.arc", "d/a.txt"}, 0},
      {{"l", "t.arc"}, 0, {"d\\a.txt", "1 file"}},
      {{"zip", "-r", "create", "r.arc", "d"}, 0},
      {{"zip", "create", "r2.arc", "d", "-r"}, 0},
      {{"zip", "l", "r2.arc"}, 0, {"d\\s\\c.txt", "3 files"}},
      {{"zip", "create", "r3.arc", "d"}, 1, {}, {"is a directory (use -r)", "Try 'tvstd"}},
      // Stored names: relative, one separator, no "./", no "..".
      {{"zip", "create", "dot.arc", "./d/./s//c.txt"}, 0},
      {{"l", "dot.arc"}, 0, {"   d\\s\\c.txt\n"}, {}, {".\\", "/"}},
      {{"zip", "create", "abs.arc", "@DIR@/d/a.txt"}, 0},
      {{"l", "abs.arc"}, 0, {"   @REL@\\d\\a.txt\n"}},
      {{"zip", "create", "--paths", "full", "full.arc", "@DIR@/d/a.txt"}, 0},
      {{"l", "full.arc"}, 0, {"   @FULL@\\d\\a.txt\n"}},
      {{"zip", "create", "up.arc", "d/../a.txt"}, 2, {}, {"'..'"}},
      {{"zip", "create", "u.arc", "u/\xC5\xBF.txt"}, 2, {}, {"U+017F", "Windows-1252"}},
      {{"zip", "create", "--paths", "none", "n.arc", "a.txt", "d/a.txt"},
       2,
       {},
       {"'d/a.txt' and 'a.txt' would both be stored as 'a.txt'"}},
      {{"zip", "create", "--paths", "none", "--case-twins", "rename", "n.arc", "a.txt", "d/a.txt"},
       0,
       {},
       {"has the stored name of 'a.txt': stored as 'a~1.txt'"}},
      {{"zip", "create", "-r", "u2.arc", "u"}, 2, {}, {"U+017F"}},
      // Wildcards, matched without regard to case; '*' crosses folders.
      {{"l", "r.arc", "D/*.TXT"}, 0, {"d\\a.txt", "d\\s\\c.txt", "2 files"}, {}, {"b.bin"}},
      {{"l", "r.arc", "d/?.bin"}, 0, {"d\\b.bin", "1 file"}},
      {{"l", "r.arc", "nothing*"}, 2, {}, {"no entry 'nothing*'"}},
      {{"d", "r2.arc", "*.bin", "-v"}, 0, {"deleting: d\\b.bin"}},
      {{"l", "r2.arc"}, 0, {"2 files"}, {}, {"b.bin"}},
      // Replacing entries.
      {{"zip", "add", "t.arc", "d/a.txt"},
       2,
       {},
       {"'d/a.txt': the archive holds", "already (use --replace"}},
      {{"zip", "add", "--replace", "-v", "t.arc", "d/a.txt"}, 0, {"replacing: d\\a.txt"}},
      {{"zip", "add", "--update", "-v", "t.arc", "d/a.txt"}, 0, {"1 file not newer"}},
      {{"l", "t.arc"}, 0, {"1 file"}},
      // Extraction: to standard output, existing files, -f.
      {{"x", "r.arc", "d/A.TXT", "-o", "-"}, 0, {"alpha\n"}},
      {{"x", "r.arc", "d/*.txt", "-o", "-"}, 1, {}, {"exactly one file entry"}},
      {{"x", "r.arc", "-d", "out"}, 0},
      {{"x", "r.arc", "-d", "out"}, 3, {}, {"exists (use --overwrite or --keep)"}},
      {{"x", "-f", "-v", "r.arc", "-d", "out"}, 0, {"inflated:"}},
      {{"t", "r.arc"}, 0, {"No errors detected"}},
      // Split sizes with suffixes; merge and create to standard output.
      {{"zip", "split", "--size", "1440K", "-v", "r.arc", "p.arc"}, 0, {"part 2: "}},
      {{"zip", "split", "--size", "100Q", "r.arc", "q.arc"}, 1, {}, {"invalid size '100Q'"}},
      {{"zip", "split", "--size", "1M", "--reserve", "2M", "r.arc", "q.arc"}, 1, {}, {"--reserve"}},
      {{"zip", "merge", "p.arc", "-"}, 0, {"TVZIP10"}},
      {{"zip", "create", "-", "a.txt"}, 0, {"TVZIP10"}},
      // Compaction and encryption through pipes.
      {{"compact", "a.txt", "-o", "a.cmp"}, 0},
      {{"compact", "-", "-v"},
       0,
       {"-lh5-"},
       {"standard input -> standard output"},
       {},
       "lines.txt"},
      {{"uncompact", "-"}, 0, {"alpha\n"}, {}, {}, "a.cmp"},
      {{"compact", "a.txt"}, 0},
      {{"compact", "a.txt"}, 3, {}, {"already exists (use --force"}},
      {{"compact", "-f", "a.txt"}, 0},
      {{"crypt", "--password-env", "TVSTD_TEST_PW", "-o", "a.enc", "-"}, 0, {}, {}, {}, "a.txt"},
      {{"uncrypt", "--password-env", "TVSTD_TEST_PW", "-o", "-", "-", "-v"},
       0,
       {"alpha\n"},
       {"decrypted standard input -> standard output"},
       {},
       "a.enc"},
      // Options before the command, -q and -v anywhere, help texts.
      {{"-q", "l", "r.arc"}, 0, {"3 files"}},
      {{"zip", "-v", "list", "r.arc"}, 0, {"Stored", "Ratio"}},
      {{"a", "--bogus"}, 1, {}, {"unknown option '--bogus'", "Try 'tvstd zip add --help'"}},
      {{"--bogus"}, 1, {}, {"unknown option '--bogus'"}},
      {{"--man"},
       0,
       {".SH EXAMPLES", ".SH ENVIRONMENT", ".SH \"EXIT STATUS\"", ".SH \"SEE ALSO\"", "1440K"}},
  };
#ifndef _WIN32
  // Names that differ only in letter case: two files here, one name in the
  // archive.
  fs::create_directories(F("tw"));
  WriteFile(F("tw/Twin.h"), "upper");
  WriteFile(F("tw/twin.h"), "lower");
  rows.push_back({{"a", "tw.arc", "-r", "tw"},
                  2,
                  {},
                  {"tw/twin.h", "tw/Twin.h", "--case-twins skip or rename"}});
  rows.push_back(
      {{"a", "tw2.arc", "-r", "tw", "--case-twins", "rename"}, 0, {}, {"warning:", "~1.h'"}});
  rows.push_back({{"l", "tw2.arc"}, 0, {"~1.h\n", "2 files"}});
  rows.push_back({{"a", "tw3.arc", "-r", "tw", "--case-twins", "skip"}, 0, {}, {"left out"}});
  rows.push_back({{"l", "tw3.arc"}, 0, {"1 file"}});
  rows.push_back({{"a", "tw4.arc", "-r", "tw", "--case-twins", "maybe"}, 1, {}, {"--case-twins"}});
#endif

  const fs::path here = fs::current_path();
  fs::current_path(dir_);
  for (const Row& row : rows) {
    std::vector<std::string> args;
    std::string line;
    for (const auto& a : row.args) {
      args.push_back(Expand(a, dir_));
      line += args.back() + " ";
    }
    SCOPED_TRACE(line);
    const Result r = Run(args, row.in.empty() ? "" : P(row.in));
    EXPECT_EQ(r.code, row.code) << r.err;
    for (const auto& s : row.out)
      EXPECT_NE(r.out.find(Expand(s, dir_)), std::string::npos) << "stdout lacks " << s << "\n"
                                                                << r.out;
    for (const auto& s : row.err)
      EXPECT_NE(r.err.find(Expand(s, dir_)), std::string::npos) << "stderr lacks " << s << "\n"
                                                                << r.err;
    for (const auto& s : row.notOut)
      EXPECT_EQ(r.out.find(Expand(s, dir_)), std::string::npos) << "stdout has " << s << "\n"
                                                                << r.out;
  }
  fs::current_path(here);
}

// The bar: nothing for the first half second, then the share, the bytes, the
// rate and the time left; plain lines (without times) where no terminal is.
TEST(ProgressMeter, DrawsOnlyWorkThatLastsWithRateAndTimeLeft) {
  using tvstd::progress::Meter;
  Meter m("file.bin", 10 << 20, true);
  EXPECT_EQ(m.Update(0.1, 1 << 20), "");
  EXPECT_EQ(m.Update(0.4, 2 << 20), "");
  const std::string line = m.Update(1.0, 5 << 20);
  EXPECT_EQ(line.rfind("\rfile.bin", 0), 0u) << line;
  for (const char* part : {" 50%", "5.0 MiB / 10.0 MiB", "5.0 MiB/s", "0:01 left"})
    EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
  EXPECT_EQ(m.Update(1.05, 6 << 20), "");  // too soon after the last
  const std::string end = m.Finish(2.0);
  EXPECT_NE(end.find("100%"), std::string::npos);
  EXPECT_EQ(end.back(), '\n');
  EXPECT_EQ(end.find("left"), std::string::npos);

  Meter quick("", 100, true);
  EXPECT_EQ(quick.Update(0.2, 100), "");
  EXPECT_EQ(quick.Finish(0.3), "");  // never drawn, nothing to end

  // Percentages only (the host's reports), off a terminal: one line each.
  Meter plain("", 0, false);
  EXPECT_EQ(plain.Update(0, 0), "[........................................]   0%\n");
  EXPECT_EQ(plain.Update(0.01, 0), "");
  EXPECT_EQ(plain.Update(0.02, 29), "[###########.............................]  29%\n");
  EXPECT_EQ(plain.Finish(0.03), "[########################################] 100%\n");

  EXPECT_EQ(Meter::Bytes(512), "512 B");
  EXPECT_EQ(Meter::Bytes(1536), "1.5 KiB");
  EXPECT_EQ(Meter::Clock(3725), "1:02:05");
}

}  // namespace
