// The tvstd program run as a user runs it: small generated inputs, round trips
// through the tool and through the engines, exit codes, refusals, and file and
// entry names outside ASCII.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/codec.h"
#include "archive/format.h"
#include "compact/compact_file.h"
#include "crypt/file_crypt.h"
#include "fileio/fileio.h"
#include "support/data_gen.h"
#include "tool_support.h"
#include "xls/biff_builder.h"
#include "xls/workbook.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

using namespace tvstd::tooltest;

using Bytes = std::string;

// Built from the iterator pair, so zero bytes inside the generated data survive. A std::string is
// what WriteFile takes and ReadFile returns, which lets the tests compare contents with a plain
// ==.
std::string AsText(const tvstd::testing::Bytes& b) { return std::string(b.begin(), b.end()); }

// Incompressible bytes.
std::string RandomBytes(size_t n, uint32_t seed) {
  // Several tests call this again with the same size and seed to get the expected contents, as
  // with (280000, 21) in the host test, so the generator must give the same bytes for the same
  // arguments.
  return AsText(tvstd::testing::GenerateData(n, seed, 0.0));
}

// Bytes that compress like text; the same for a given size.
std::string TextBytes(size_t n) { return AsText(tvstd::testing::GenerateData(n, 977, 0.8)); }

// A text of a few lines, in UTF-8 with accented letters.
std::string Sample() {
  // The numbers repeat every 97 lines, so the text compresses well. Its size is fixed at 44690
  // bytes: 13 bytes a line besides the digits, then 310 one-digit and 2690 two-digit numbers.
  std::string s;
  for (int i = 0; i < 3000; ++i) s += "ligne " + std::to_string(i % 97) + " \xC3\xA9t\xC3\xA9\n";
  return s;
}

using ToolTest = tvstd::tooltest::ToolFixture;

// ---------------------------------------------------------------------------
// Frame: help, version, usage errors.

TEST_F(ToolTest, UsageErrorsExitOneWithAHint) {
  // The files named here do not exist in the test. Exit code 1, and not the 3 that a missing input
  // gives elsewhere, shows that arguments are judged before a file is opened.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"--bogus"},
      {"zip"},
      {"zip", "explode", "a"},
      {"crypt", "--bogus"},
      {"crypt", "-a", "des", "x"},
      {"crypt", "--format", "hex", "x"},
      {"crypt", "a", "b"},
      {"zip", "list"},
      {"zip", "split", "a", "b", "--size", "1000"},
      {"xls", "dump", "--format", "xml", "x.xls"},
      {"compact", "-o", "x", "a", "b"},
      {"uncrypt", "--password-fd"},
  };
  for (const auto& args : cases) {
    // The arguments are joined only to label a failure; Run gets them as separate strings.
    std::string line;
    for (const auto& a : args) line += a + " ";
    const Result r = Run(args);
    EXPECT_EQ(r.code, 1) << line;
    // Only the start of the hint is matched, which leaves the command named after "tvstd" free to
    // differ from case to case. Standard output must stay empty, so that a caller who pipes it
    // gets no message mixed with data.
    EXPECT_NE(r.err.find("Try 'tvstd"), std::string::npos) << line << r.err;
    EXPECT_TRUE(r.out.empty()) << line;
  }
}

// Asks the main help first, then each command for its own, and checks the two against each other:
// a command must start its usage line with its name and must also appear in the main help.
TEST_F(ToolTest, HelpForEveryCommandAndVersion) {
  const Result main = Run({"--help"});
  ASSERT_EQ(main.code, 0);
  EXPECT_NE(main.out.find("Exit status"), std::string::npos);
  for (const char* name :
       {"crypt", "uncrypt", "compact", "uncompact", "compare", "size", "xls info", "xls dump",
        "zip create", "zip add", "zip list", "zip info", "zip extract", "zip delete", "zip rename",
        "zip split", "zip merge", "zip test"}) {
    // A two-word name has to reach the tool as two arguments: "xls info" becomes {"xls", "info",
    // "--help"}. Passed whole, it would be quoted as one word.
    std::vector<std::string> args;
    std::istringstream words(name);
    for (std::string w; words >> w;) args.push_back(w);
    args.push_back("--help");
    const Result r = Run(args);
    EXPECT_EQ(r.code, 0) << name;
    // rfind with position 0 can match only at the very start, so this tests for a prefix. The same
    // idiom is used for the version line and for CSV titles.
    EXPECT_EQ(r.out.rfind(std::string("Usage: tvstd ") + name, 0), 0u) << name << r.out;
    EXPECT_NE(main.out.find(name), std::string::npos) << name;
  }
  const Result v = Run({"--version"});
  EXPECT_EQ(v.code, 0);
  EXPECT_EQ(v.out.rfind("tvstd ", 0), 0u);
}

// A help request for a family answers the same way, however it is put.
TEST_F(ToolTest, FamilyHelpInEitherForm) {
  for (const std::string family : {"zip", "xls"}) {
    const Result asked = Run({"help", family});
    const Result flag = Run({family, "--help"});
    EXPECT_EQ(asked.code, 0) << asked.err;
    EXPECT_EQ(flag.code, 0) << flag.err;
    // The two outputs are compared whole, so a change to one form of the request without the other
    // fails here.
    EXPECT_EQ(asked.out, flag.out);
    EXPECT_NE(asked.out.find("tvstd " + family + " "), std::string::npos) << asked.out;
  }
}

// ---------------------------------------------------------------------------
// crypt / uncrypt.

TEST_F(ToolTest, CryptRoundTripsEveryAlgorithmAndFormat) {
  // Each of the six pairs of algorithm and format goes through the tool twice and the engine once:
  // the tool encrypts, the engine decrypts in this process, then the tool decrypts the same file
  // as a stream.
  const std::string plain = RandomBytes(130001, 7);  // three pieces of the file format
  WriteFile(P("plain"), plain);
  // The file ends its line with a newline and the variable set below does not. The round trip
  // works only if the tool drops that newline before it uses the password.
  WriteFile(P("pw"), "correct horse\n");
  // The variable is set in the test's own process and reaches the tool by inheritance. It stays
  // set after the test, so a test that relies on it sets its own value first.
  SetEnv("TVSTD_TEST_PW", "correct horse");
  for (const char* alg : {"none", "byte", "rc5"}) {
    for (const char* fmt : {"binary", "text"}) {
      SCOPED_TRACE(std::string(alg) + " " + fmt);
      // File to file, password from the environment.
      Result r = Run({"crypt", "-a", alg, "-f", fmt, "--password-env", "TVSTD_TEST_PW", P("plain"),
                      "-o", P("enc")});
      ASSERT_EQ(r.code, 0) << r.err;
      // The engine reads what the tool wrote.
      const int a = std::string(alg) == "none" ? 0 : std::string(alg) == "byte" ? 1 : 2;
      // The engine takes numbers where the tool takes names. For rc5 and text, a is 2 and f is 1,
      // and both must match what the tool used to write the file.
      const int f = std::string(fmt) == "text" ? 1 : 0;
      // Clears the result of the preceding pair, so that the comparison below cannot succeed on an
      // old file.
      fs::remove(P("engine"));
      ASSERT_EQ(
          tvstd::crypt::UncryptFile(P("enc").c_str(), P("engine").c_str(), "correct horse", a, f),
          0u);
      EXPECT_EQ(ReadFile(P("engine")), plain);
      // Standard input to standard output, password from descriptor 0 is not
      // possible with data on it: the password file instead.
      r = Run({"uncrypt", "-a", alg, "-f", fmt, "--password-file", P("pw")}, P("enc"));
      ASSERT_EQ(r.code, 0) << r.err;
      EXPECT_EQ(r.out, plain);
      // The next pair writes the same name, and crypt answers an existing output with exit code 3
      // unless --force is given.
      fs::remove(P("enc"));
    }
  }
}

// Encrypts with the password from one source and decrypts with it from others. Getting the text
// back shows that each source yields the same password bytes, with no line end left on them.
TEST_F(ToolTest, CryptPasswordSourcesAndSecrecy) {
  WriteFile(P("plain"), "attack at dawn");
  WriteFile(P("pwline"), "s3cr3t-pass\r\n");
  // The first line of a descriptor (here standard input), without its CR LF.
  Result r =
      Run({"crypt", "-a", "rc5", "--password-fd", "0", P("plain"), "-o", P("enc")}, P("pwline"));
  ASSERT_EQ(r.code, 0) << r.err;
  // The same password without the CR LF that ends the line in the file. Had the descriptor's line
  // kept either character, this decryption would fail.
  SetEnv("TVSTD_TEST_PW", "s3cr3t-pass");
  r = Run({"uncrypt", "-a", "rc5", "--password-env", "TVSTD_TEST_PW", P("enc"), "-o", P("dec")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile(P("dec")), "attack at dawn");

  // On the command line: works, warns, and never repeats the password.
  r = Run({"uncrypt", "-a", "rc5", "--password", "s3cr3t-pass", P("enc")});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "attack at dawn");
  EXPECT_NE(r.err.find("warning"), std::string::npos);
  // Only the first part of the password is searched for, so a message that repeats it cut short is
  // caught too.
  EXPECT_EQ(r.err.find("s3cr3t"), std::string::npos);

  // No terminal to prompt on, two sources, an unset variable, an empty password.
  SetEnv("TVSTD_TEST_EMPTY", "");
  // In the first case Run supplies an empty file as standard input, so there is neither a password
  // nor a terminal. On Windows, setting a variable to "" removes it, which makes the last case a
  // second unset variable there; the expected exit code is 1 either way.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"crypt", P("plain")},
           {"crypt", "--password-env", "TVSTD_TEST_PW", "--password-file", P("pwline"), P("plain")},
           {"crypt", "--password-env", "TVSTD_TEST_UNSET_VARIABLE", P("plain")},
           {"crypt", "--password-env", "TVSTD_TEST_EMPTY", P("plain")}}) {
    r = Run(args);
    EXPECT_EQ(r.code, 1) << args[1] << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

// Follows the exit codes for failures: 2 when the contents cannot be decrypted, 3 when a file is
// missing or an output is already there. A failed run must also leave the folder as it was.
TEST_F(ToolTest, UncryptWithTheWrongPasswordLeavesNothingBehind) {
  WriteFile(P("plain"), TextBytes(70000));
  SetEnv("TVSTD_TEST_PW", "right");
  ASSERT_EQ(Run({"crypt", "--password-env", "TVSTD_TEST_PW", P("plain"), "-o", P("enc")}).code, 0);
  SetEnv("TVSTD_TEST_PW", "wrong");
  Result r = Run({"uncrypt", "--password-env", "TVSTD_TEST_PW", P("enc"), "-o", P("dec")});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("wrong password"), std::string::npos) << r.err;
  // Counting newlines checks that the failure is reported in exactly one line.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // Listing includes hidden names and skips only those of Run's own stream files, so both a
  // partial "dec" and a forgotten temporary would show up here.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"enc", "plain"}));

  // Too short to be an encrypted file; a missing input; an existing output.
  WriteFile(P("short"), "abc");
  EXPECT_EQ(Run({"uncrypt", "--password-env", "TVSTD_TEST_PW", P("short")}).code, 2);
  EXPECT_EQ(Run({"crypt", "--password-env", "TVSTD_TEST_PW", P("missing"), "-o", P("x")}).code, 3);
  // "enc" exists from the first step, so this run is refused; the next one differs only by --force
  // and must succeed.
  r = Run({"crypt", "--password-env", "TVSTD_TEST_PW", P("plain"), "-o", P("enc")});
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(
      Run({"crypt", "--force", "--password-env", "TVSTD_TEST_PW", P("plain"), "-o", P("enc")}).code,
      0);
}

// ---------------------------------------------------------------------------
// xls.

// TSV fields with the tool's escapes undone.
std::vector<std::vector<std::string>> ParseTsv(const std::string& text) {
  // Reverses the escapes so that fields can be compared with the reader's raw strings. Real tabs
  // separate fields and real newlines separate rows; those inside a cell arrive as a backslash and
  // a letter. The newline that ends the last row adds no empty row.
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // A row starts with one empty field and each tab adds another, so n tabs give n + 1 fields. A
    // line of a, tab, tab, b gives "a", "" and "b", and an empty line gives one empty field.
    std::vector<std::string> row(1);
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\t') {
        row.emplace_back();
      } else if (line[i] == '\\' && i + 1 < line.size()) {
        // The letters t, n and r become control characters and any other character stands for
        // itself, so a doubled backslash gives one. A backslash at the very end of a line has no
        // partner and is kept by the branch below.
        const char c = line[++i];
        row.back() += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
      } else {
        row.back() += line[i];
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// Dumps each workbook with the tool, opens the same file with the reader in this process, and
// compares them cell by cell, so the reader's answers serve as the expected values.
TEST_F(ToolTest, XlsDumpMatchesTheReaderOnEveryFixture) {
  const fs::path fixtures = fs::path(TVSTD_FIXTURES) / "xls";
  for (const char* name :
       {"biff8_cfb3.xls", "biff8_cfb4.xls", "biff8_1904.xls", "biff5_book.xls", "biff3_plain.xls",
        "biff4_plain.xls", "xlwt_biff8.xls", "xlwt_1904.xls"}) {
    SCOPED_TRACE(name);
    const std::string path = (fixtures / name).string();
    // The cells are compared byte for byte with what the reader returns, so the dump is requested
    // in the ANSI encoding instead of UTF-8.
    const Result r = Run({"xls", "dump", "--format", "tsv", "--encoding", "ansi", path});
    ASSERT_EQ(r.code, 0) << r.err;
    tvstd::xls::Workbook w(nullptr, 0);
    ASSERT_TRUE(w.Open(path.c_str()));
    const auto rows = ParseTsv(r.out);
    // These size checks are assertions, not expectations, because the loops below rely on them for
    // their indexes. A row must have the full column count even when its last cells are blank.
    ASSERT_EQ(rows.size(), w.RowCount());
    for (size_t i = 0; i < rows.size(); ++i) {
      ASSERT_EQ(rows[i].size(), static_cast<size_t>(w.ColumnCount())) << "row " << i + 1;
      for (size_t j = 0; j < rows[i].size(); ++j) {
        std::string expected;
        // The reader counts rows and columns from 1, so rows[0][0] is compared with cell (1, 1).
        // The string is declared inside the loop and starts empty for each cell.
        w.Data(static_cast<int32_t>(i + 1), static_cast<int32_t>(j + 1), 32767, &expected);
        EXPECT_EQ(rows[i][j], expected) << "row " << i + 1 << " column " << j + 1;
      }
    }
  }
}

// Checks the parts of a dump that the cell comparison does not cover: value types in JSON, titles
// used as keys or as a header line, the description given by info, and the workbooks that are
// refused.
TEST_F(ToolTest, XlsJsonIsTypedAndInfoDescribes) {
  const std::string path = (fs::path(TVSTD_FIXTURES) / "xls" / "xlwt_biff8.xls").string();
  Result r = Run({"xls", "dump", "--format", "json", "--sheet-titles", path});
  ASSERT_EQ(r.code, 0) << r.err;
  // Numbers bare, dates in ISO 8601, texts in UTF-8, keys from the title row.
  EXPECT_NE(r.out.find("\"Entier\": 42,"), std::string::npos) << r.out.substr(0, 400);
  EXPECT_NE(r.out.find("\"Date\": \"2000-01-01\""), std::string::npos);
  EXPECT_NE(r.out.find("\"Heure\": \"18:30:15\""), std::string::npos);
  // E2 82 AC is the euro sign in UTF-8, so this checks the conversion of the cell's text as well
  // as its place under the key.
  EXPECT_NE(r.out.find("\"Texte\": \"\xE2\x82\xACuro\""), std::string::npos);
  EXPECT_EQ(r.out.find("[\"Entier\""), std::string::npos);  // the title row is not data

  r = Run({"xls", "dump", "--sheet-titles", path});
  ASSERT_EQ(r.code, 0);
  // The literal is split after \xA9 because a hexadecimal escape takes in every hex digit that
  // follows, and the c of "cimal" is one. In CSV the title row stays as the first line.
  EXPECT_EQ(r.out.rfind("Entier,D\xC3\xA9"
                        "cimal,Texte,Date,",
                        0),
            0u)
      << r.out.substr(0, 80);

  r = Run({"xls", "info", path});
  ASSERT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("version: BIFF8"), std::string::npos);
  EXPECT_NE(r.out.find("columns: 8"), std::string::npos);

  // A BIFF2 workbook is recognised but not read: exit code 2, with a message that names the Excel
  // version.
  r = Run({"xls", "dump", (fs::path(TVSTD_FIXTURES) / "xls" / "biff2_plain.xls").string()});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("Excel 2"), std::string::npos) << r.err;
  // Contents that are not a workbook give 2, as damage does; a file that is not there gives 3.
  WriteFile(P("junk.xls"), RandomBytes(3000, 3));
  EXPECT_EQ(Run({"xls", "info", P("junk.xls")}).code, 2);
  EXPECT_EQ(Run({"xls", "info", P("missing.xls")}).code, 3);
}

// Booleans (a BOOLERR cell and a formula's truth value), blank cells and
// dates in each output form; --dates applies to CSV and TSV only.
TEST_F(ToolTest, XlsBooleansBlanksAndDateForms) {
  xlstest::Records r(xlstest::Biff::k8);
  // The first group of records holds what the whole workbook shares, the date system and the
  // styles; the second Bof opens the sheet with the cells. DateMode(false) selects the 1900
  // system, in which the serial number 36526 used below is 2000-01-01.
  r.Bof(0x0005).DateMode(false).Styles({14}, {}).Eof().Bof();  // XF 16: a date
  r.Label(0, 0, u"flag").Label(0, 1, u"when").Label(0, 2, u"n").Label(0, 3, u"test");
  // Rows and columns count from 0 here. This row holds true, a date through XF 16, a blank and a
  // formula whose result is the truth value false, which must print just as a false BOOLERR cell
  // does.
  r.BoolErr(1, 0, 1, false)
      .Number(1, 1, 36526, 16)
      .Blank(1, 2)
      .Formula(1, 3, xlstest::SpecialResult(1, 0));
  // The last argument of BoolErr tells an error from a truth value: 0 with false is the value
  // false, while 7 with true is the error shown as #DIV/0!.
  r.BoolErr(2, 0, 0, false).Blank(2, 1).Number(2, 2, 2.5).BoolErr(2, 3, 7, true);
  r.Eof();
  xlstest::WriteFile(P("b.xls"), r.bytes());
  // The options go between "xls dump" and the file name, and out is the complete expected output.
  // The case without options fixes the defaults: CSV, dates as text, truth values as 1 and 0, and
  // blanks as empty fields.
  struct Case {
    std::vector<std::string> options;
    std::string out;
  } cases[] = {
      {{"--format", "json", "--sheet-titles"},
       "[\n  {\"flag\": true, \"when\": \"2000-01-01\", \"n\": null, \"test\": false},\n"
       "  {\"flag\": false, \"when\": null, \"n\": 2.5, \"test\": \"#DIV/0!\"}\n]\n"},
      {{"--format", "json", "--dates", "text"},
       "[\n  [\"flag\", \"when\", \"n\", \"test\"],\n"
       "  [true, \"2000-01-01\", null, false],\n  [false, null, 2.5, \"#DIV/0!\"]\n]\n"},
      {{}, "flag,when,n,test\n1,01/01/2000,,0\n0,,2.5,#DIV/0!\n"},
      {{"--dates", "iso"}, "flag,when,n,test\n1,2000-01-01,,0\n0,,2.5,#DIV/0!\n"},
      {{"--format", "tsv", "--dates", "iso", "--sheet-titles"},
       "flag\twhen\tn\ttest\n1\t2000-01-01\t\t0\n0\t\t2.5\t#DIV/0!\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"xls", "dump"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(P("b.xls"));
    const Result out = Run(args);
    EXPECT_EQ(out.code, 0) << out.err;
    // The whole output is compared, so separators, indentation and the final newline count as
    // well. The JSON case with --dates text still expects the ISO date.
    EXPECT_EQ(out.out, c.out) << args[2];
  }
  const Result bad = Run({"xls", "dump", "--dates", "us", P("b.xls")});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("text or iso"), std::string::npos) << bad.err;
  EXPECT_NE(Run({"xls", "dump", "--help"}).out.find("empty cells as null"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Compaction.

TEST_F(ToolTest, CompactRoundTripsAndInteroperates) {
  // One input that shrinks and one that does not, so that both kinds of output, compressed and
  // stored, pass through each step below.
  const std::string text = TextBytes(200000), noise = RandomBytes(50000, 11);
  WriteFile(P("text"), text);
  WriteFile(P("noise"), noise);
  Result r = Run({"compact", P("text"), P("noise")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_LT(fs::file_size(P("text.cmp")), text.size() / 2);
  EXPECT_EQ(ReadFile(P("noise.cmp")), noise);  // does not shrink: a stored copy
  // The engine reads the original length back from the file the tool wrote, without unpacking it.
  EXPECT_EQ(tvstd::compact::OriginalSize(P("text.cmp").c_str()), 200000);

  r = Run({"size", P("text.cmp"), P("noise.cmp")});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("200000"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("stored copy"), std::string::npos) << r.out;

  // Frees the name that uncompact will derive from text.cmp, since an existing output would be
  // refused. The renamed file then serves as input for the engine below.
  fs::rename(P("text"), P("text.orig"));
  ASSERT_EQ(Run({"uncompact", P("text.cmp")}).code, 0);  // FILE.cmp gives FILE
  EXPECT_EQ(ReadFile(P("text")), text);
  ASSERT_EQ(Run({"uncompact", P("noise.cmp"), "-o", P("noise.out")}).code, 0);
  EXPECT_EQ(ReadFile(P("noise.out")), noise);

  // A file the engine compacted, with another name: the stored name, in the
  // input's directory, never the stored directory.
  ASSERT_EQ(tvstd::compact::CompactFile(P("text.orig").c_str(), P("packed").c_str()), 0);
  // The name "packed" has no .cmp to drop, so the output name has to come from inside the file.
  // The original is removed first to leave that name free and to prove that the file is written
  // anew.
  fs::remove(P("text.orig"));
  ASSERT_EQ(Run({"uncompact", P("packed")}).code, 0);
  EXPECT_EQ(ReadFile(P("text.orig")), text);

  // The older format: magic, two big-endian sizes, 9-bit LZW codes (clear,
  // 'A', 'B', 'C') most significant bit first.
  WriteFile(P("old.cmp"), std::string("MNEMARCOLZCS@\0\0\0\3\0\0\0\3", 21) +
                              std::string("\x80\x10\x48\x44\x30\0\0\0\0", 9));
  // The bytes 80 10 48 44 30 split into 9-bit groups as 256, 65, 66 and 67: clear, then A, B and
  // C. The header is 13 bytes of magic and two 4-byte sizes, 21 in all. Both strings are given
  // explicit lengths because they contain zero bytes.
  ASSERT_EQ(Run({"uncompact", P("old.cmp"), "-o", P("old.out")}).code, 0);
  EXPECT_EQ(ReadFile(P("old.out")), "ABC");

  // The two files have different names and equal contents, so compare looks at the bytes alone: 0
  // for equal, 4 for different, and 3 when a file is missing.
  EXPECT_EQ(Run({"compare", P("text"), P("text.orig")}).code, 0);
  EXPECT_EQ(Run({"compare", P("text"), P("noise")}).code, 4);
  EXPECT_EQ(Run({"compare", P("text"), P("missing")}).code, 3);
}

TEST_F(ToolTest, CompactRefusesDamageAndExistingOutputs) {
  WriteFile(P("text"), TextBytes(100000));
  ASSERT_EQ(Run({"compact", P("text")}).code, 0);
  const std::string packed = ReadFile(P("text.cmp"));
  // The first half keeps the header and loses the end of the data, so the damage can come to light
  // after unpacking has begun. That is when a partial output would be left.
  WriteFile(P("cut.cmp"), packed.substr(0, packed.size() / 2));
  // Taken after cut.cmp is written and before the tool runs, so that the two listings differ only
  // by what the failed run leaves.
  const auto before = Listing();
  Result r = Run({"uncompact", P("cut.cmp"), "-o", P("cut")});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(Listing(), before);  // no output, no temporary left

  // An existing output is kept unless --force.
  WriteFile(P("text"), "precious");
  // Without -o the output name is text.cmp less its ending, which now belongs to a file with other
  // contents. The refusal must leave those contents untouched.
  EXPECT_EQ(Run({"uncompact", P("text.cmp")}).code, 3);
  EXPECT_EQ(ReadFile(P("text")), "precious");
  EXPECT_EQ(Run({"uncompact", "--force", P("text.cmp")}).code, 0);
  EXPECT_EQ(ReadFile(P("text")), TextBytes(100000));
  // A name the tool cannot derive.
  WriteFile(P("plain.bin"), "abc");
  // The name does not end in .cmp and the contents hold no stored name, so the caller has to give
  // one. That counts as a usage error, 1, and not as damaged data.
  EXPECT_EQ(Run({"uncompact", P("plain.bin")}).code, 1);
}

// "-o -" writes standard output, as crypt and xls dump do, and leaves no file
// named "-" behind.
TEST_F(ToolTest, CompactionToStandardOutput) {
  const std::string plain = Sample();
  WriteFile(F("plain"), plain);
  const fs::path here = fs::current_path();
  // The child inherits the working directory, so a file wrongly named "-" would land in the test's
  // own folder, where it can be looked for and is removed afterwards.
  fs::current_path(dir_);
  Result packed = Run({"compact", "-o", "-", P("plain")});
  WriteFile(F("packed"), packed.out);
  Result unpacked = Run({"uncompact", "-o", "-", P("packed")});
  // The name is relative, so this must be asked before the old directory is restored. The results
  // are kept in variables and checked only after that, because a failed ASSERT returns at once and
  // would leave the process in the work folder.
  const bool stray = fs::exists("-");
  fs::current_path(here);
  ASSERT_EQ(packed.code, 0) << packed.err;
  EXPECT_LT(packed.out.size(), plain.size());
  EXPECT_EQ(unpacked.code, 0) << unpacked.err;
  EXPECT_EQ(unpacked.out, plain);
  EXPECT_FALSE(stray);
}

// ---------------------------------------------------------------------------
// Archives.

// A single-file archive of stored blocks with the given names, as anyone could
// write one.
std::string HandMadeArchive(const std::vector<std::pair<std::string, std::string>>& files) {
  namespace ar = tvstd::archive;
  // The pieces follow the order of the format: magic, one zero byte, the blocks of each file in
  // turn, then the directory that describes them.
  std::string out(ar::kMagic, ar::kMagicSize);
  out += '\0';
  std::vector<ar::ArchiveEntry> entries;
  for (const auto& [name, data] : files) {
    // A stored block is the data behind a header, so the buffer needs kStoredHeader bytes more
    // than the data. Only the n bytes reported as written go into the archive.
    std::vector<uint8_t> block(data.size() + ar::kStoredHeader);
    const size_t n = ar::WriteStoredBlock(reinterpret_cast<const uint8_t*>(data.data()),
                                          data.size(), block.data(), block.size());
    out.append(reinterpret_cast<const char*>(block.data()), n);
    ar::ArchiveEntry e;
    // The name goes in exactly as given, with no cleaning or check. This is how the tests obtain
    // entries such as "..\\..\\evil.txt".
    e.name = name;
    e.size = static_cast<uint32_t>(data.size());
    e.stored = static_cast<uint32_t>(n);
    e.attributes = 0x20;
    entries.push_back(e);
  }
  // The directory can be encoded only now, when the size of each block is known.
  const auto dir = ar::EncodeDirectory(entries, true);
  out.append(reinterpret_cast<const char*>(dir.data()), dir.size());
  return out;
}

// Goes both ways: the engine opens an archive that the tool created, then the tool extracts one
// that the engine created.
TEST_F(ToolTest, ZipCreateListExtractAndTheEngineAgree) {
  fs::create_directories(dir_ / "src" / "sub");
  WriteFile(P("src/a.txt"), "alpha\n");
  WriteFile(P("src/sub/b.bin"), RandomBytes(300000, 5));  // two chunks
  WriteFile(P("src/sub/c.txt"), TextBytes(50000));
  // The tool is given the relative name "src", and entries are stored as given, so the working
  // directory decides that they begin with src and not with a full path.
  fs::current_path(dir_);
  Result r = Run({"zip", "create", "-r", P("z.tvz"), "src"});
  ASSERT_EQ(r.code, 0) << r.err;

  // The engine opens what the tool made.
  {
    // The inner block ends the life of this object before the tool is run on the same archive
    // again.
    tvstd::archive::Archive a(P("z.tvz"));
    ASSERT_EQ(a.Attach(false), 0);
    ASSERT_EQ(a.entries().size(), 3u);
    std::vector<std::string> names;
    for (const auto& e : a.entries()) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    // The names are sorted first, so the checks do not depend on the order in which the tool
    // walked the folders. Entries use a backslash as separator on every system.
    EXPECT_EQ(names[0], "src\\a.txt");
    EXPECT_EQ(names[2], "src\\sub\\c.txt");
  }

  r = Run({"zip", "list", "-v", P("z.tvz")});
  ASSERT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("src\\sub\\b.bin"), std::string::npos);
  EXPECT_NE(r.out.find("3 files"), std::string::npos);
  // The three files hold 6 + 300000 + 50000 bytes, which makes 350006.
  EXPECT_NE(r.out.find("350006"), std::string::npos) << r.out;  // total length

  ASSERT_EQ(Run({"zip", "extract", P("z.tvz"), "-d", P("out")}).code, 0);
  EXPECT_EQ(ReadFile(P("out/src/sub/b.bin")), ReadFile(P("src/sub/b.bin")));
  EXPECT_EQ(ReadFile(P("out/src/sub/c.txt")), TextBytes(50000));
  EXPECT_EQ(Run({"zip", "test", P("z.tvz")}).code, 0);

  // An archive the engine made, extracted flat by the tool.
  {
    tvstd::archive::ArchiveTable table;
    ASSERT_EQ(table.Create("e", P("engine.tvz")), 0);
    ASSERT_EQ(table.Get("e")->AddFile(P("src/a.txt"), 0, {}, true), 0);
    ASSERT_EQ(table.Get("e")->AddFile(P("src/sub/c.txt"), 2, {}, true), 0);
  }
  // With -j the folders are dropped, so both files land directly in "flat" whatever path their
  // entries carry.
  ASSERT_EQ(Run({"zip", "extract", "-j", P("engine.tvz"), "-d", P("flat")}).code, 0);
  EXPECT_EQ(ReadFile(P("flat/a.txt")), "alpha\n");
  EXPECT_EQ(ReadFile(P("flat/c.txt")), TextBytes(50000));
  // The process leaves the work folder before TearDown removes it; Windows does not delete a
  // directory that is some process's current one.
  fs::current_path(fs::temp_directory_path());
}

// The reference host reads the tool's archives through the exported routines,
// and the tool reads the host's.
TEST_F(ToolTest, ZipArchivesOpenInTheHostAndBack) {
  fs::create_directories(dir_ / "in" / "sub");
  WriteFile(P("in/t.txt"), TextBytes(90000));
  WriteFile(P("in/sub/r.bin"), RandomBytes(280000, 21));
  fs::current_path(dir_);
  ASSERT_EQ(Run({"zip", "create", "-r", "tool.arc", "in"}).code, 0);
  // The script lists and extracts the tool's archive, then packs the extracted files into
  // host.arc, so the data passes from tool to host and back. The literal is split after \xA9
  // because the e that follows is a hexadecimal digit and would be read as part of the escape.
  WriteFile(P("s.tl"),
            "zipOuvre(\"a\", \"tool.arc\", zipLecture)\n"
            "zipListeFichier(\"a\")\n"
            "zipExtraitTout(\"a\", \"out\")\n"
            "zipFerme(\"a\")\n"
            "zipCr\xC3\xA9"
            "e(\"b\", \"host.arc\")\n"
            "zipAjouteFichier(\"b\", \"out/in/sub/r.bin\", zipAucun)\n"
            "zipAjouteFichier(\"b\", \"out/in/t.txt\", zipAucun)\n"
            "zipFerme(\"b\")\n");
  const Result host = RunProgram(TVSTD_TVHOST, {"s.tl"});
  fs::current_path(fs::temp_directory_path());
  ASSERT_EQ(host.code, 0) << host.err;
  EXPECT_NE(host.out.find("in\\sub\\r.bin"), std::string::npos) << host.out;
  EXPECT_EQ(ReadFile(P("out/in/sub/r.bin")), RandomBytes(280000, 21));
  EXPECT_EQ(ReadFile(P("out/in/t.txt")), TextBytes(90000));

  const Result list = Run({"zip", "list", P("host.arc")});
  EXPECT_NE(list.out.find("r.bin"), std::string::npos) << list.out;
  ASSERT_EQ(Run({"zip", "extract", P("host.arc"), "-d", P("back")}).code, 0);
  // The files are found directly in "back", without in/sub, because the host added them with
  // zipAucun and their entries hold bare names.
  EXPECT_EQ(ReadFile(P("back/r.bin")), RandomBytes(280000, 21));
  EXPECT_EQ(ReadFile(P("back/t.txt")), TextBytes(90000));
}

// Three of the six entries would leave the destination and must be refused; the other three must
// still be extracted, although the exit code reports a failure.
TEST_F(ToolTest, ZipExtractRefusesNamesThatClimbOut) {
  WriteFile(P("evil.tvz"), HandMadeArchive({{"good.txt", "good"},
                                            {"..\\..\\evil.txt", "evil"},
                                            {"sub/../../evil2.txt", "evil"},
                                            {"a\\C:\\evil3.txt", "evil"},
                                            {"C:\\rooted.txt", "rooted"},
                                            {"/abs/rooted2.txt", "rooted2"}}));
  // Two levels deep, so that an escape would still land inside the work folder and be seen: from
  // d/inner, ..\..\evil.txt would reach the work folder itself and sub/../../evil2.txt would reach
  // d.
  fs::create_directories(dir_ / "d" / "inner");
  const Result r = Run({"zip", "extract", P("evil.tvz"), "-d", P("d/inner")});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("..\\..\\evil.txt"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(P("d/inner/good.txt")), "good");
  // A leading drive or root only anchors the name below the destination.
  EXPECT_EQ(ReadFile(P("d/inner/rooted.txt")), "rooted");
  EXPECT_EQ(ReadFile(P("d/inner/abs/rooted2.txt")), "rooted2");
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(dir_))
    if (e.is_regular_file() && e.path().filename().string().rfind("~run", 0) != 0)
      found.push_back(fs::relative(e.path(), dir_).generic_string());
  std::sort(found.begin(), found.end());
  // The complete list of files is compared, so an entry written anywhere under the work folder
  // fails the test, wherever it ended up.
  EXPECT_EQ(found, (std::vector<std::string>{"d/inner/abs/rooted2.txt", "d/inner/good.txt",
                                             "d/inner/rooted.txt", "evil.tvz"}));
  // The test command reports such names as well, without extracting. In the rename below the bad
  // name comes from the command line, so that is a usage error with code 1.
  EXPECT_EQ(Run({"zip", "test", P("evil.tvz")}).code, 2);
  // Renaming to such a name is refused as well.
  EXPECT_EQ(Run({"zip", "rename", P("evil.tvz"), "good.txt", "..\\up.txt"}).code, 1);
}

// One archive is taken through extraction over existing files, renaming, deletion and damage. The
// steps build on each other, so their order matters.
TEST_F(ToolTest, ZipExistingFilesDeleteRenameAndDamage) {
  WriteFile(P("a.txt"), "new a");
  WriteFile(P("b.txt"), TextBytes(40000));
  ASSERT_EQ(Run({"zip", "create", "--paths", "none", P("z.tvz"), P("a.txt"), P("b.txt")}).code, 0);
  EXPECT_EQ(Run({"zip", "add", "--paths", "none", P("z.tvz"), P("a.txt")}).code, 2);  // present
  fs::create_directories(dir_ / "out");
  WriteFile(P("out/a.txt"), "old a");
  // Without an option, an existing file makes extraction fail with 3. The option --keep passes
  // over that file and still extracts the rest, and --overwrite replaces it.
  EXPECT_EQ(Run({"zip", "extract", P("z.tvz"), "-d", P("out")}).code, 3);
  EXPECT_EQ(ReadFile(P("out/a.txt")), "old a");
  ASSERT_EQ(Run({"zip", "extract", "--keep", P("z.tvz"), "-d", P("out")}).code, 0);
  EXPECT_EQ(ReadFile(P("out/a.txt")), "old a");
  EXPECT_EQ(ReadFile(P("out/b.txt")), TextBytes(40000));
  ASSERT_EQ(Run({"zip", "extract", "--overwrite", P("z.tvz"), "a.txt", "-d", P("out")}).code, 0);
  EXPECT_EQ(ReadFile(P("out/a.txt")), "new a");
  // An entry name that the archive does not hold gives 2, not the 3 used for files missing from
  // the disk.
  EXPECT_EQ(Run({"zip", "extract", P("z.tvz"), "nothere.txt", "-d", P("out")}).code, 2);

  ASSERT_EQ(Run({"zip", "rename", P("z.tvz"), "a.txt", "renamed.txt"}).code, 0);
  ASSERT_EQ(Run({"zip", "delete", P("z.tvz"), "b.txt"}).code, 0);
  Result r = Run({"zip", "list", P("z.tvz")});
  EXPECT_NE(r.out.find("renamed.txt"), std::string::npos);
  EXPECT_EQ(r.out.find("b.txt"), std::string::npos);
  EXPECT_EQ(Run({"zip", "delete", P("z.tvz"), "b.txt"}).code, 2);  // no such entry, as for extract

  // A compressed block with its codes scrambled: test names the entry, exit 2.
  ASSERT_EQ(Run({"zip", "add", P("z.tvz"), P("b.txt"), "--paths", "none"}).code, 0);
  std::string bytes = ReadFile(P("z.tvz"));
  // XOR with a nonzero value changes each byte of the range 200 to 1999. The start of the file is
  // left alone, so that the archive still opens and the fault is found in an entry's block, whose
  // name is then reported.
  for (size_t i = 200; i < 2000; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  WriteFile(P("bad.tvz"), bytes);
  r = Run({"zip", "test", P("bad.tvz")});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("b.txt"), std::string::npos) << r.out;
  WriteFile(P("junk.tvz"), "TVZIP10 not really");
  EXPECT_EQ(Run({"zip", "list", P("junk.tvz")}).code, 2);
  EXPECT_EQ(Run({"zip", "list", P("missing.tvz")}).code, 3);
}

// Splits an archive, extracts from the parts, joins them again, and lastly removes a part. The
// first archive is kept as the reference for the joined one.
TEST_F(ToolTest, ZipSplitAndMergeRoundTrip) {
  WriteFile(P("noise.bin"), RandomBytes(700000, 9));
  ASSERT_EQ(Run({"zip", "create", "--paths", "none", P("z.tvz"), P("noise.bin")}).code, 0);
  Result r = Run({"zip", "split", "--size", "307200", P("z.tvz"), P("part.tvz")});
  ASSERT_EQ(r.code, 0) << r.err;
  // Random data does not shrink, so the archive is a little over 700000 bytes. Two parts of 307200
  // hold 614400 of them and the remainder needs a third, which gives these three names.
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{"noise.bin", "part.001", "part.002", "part.tvz", "z.tvz"}));
  EXPECT_EQ(Run({"zip", "split", "--size", "307200", P("z.tvz"), P("part.tvz")}).code, 3);
  r = Run({"zip", "info", P("part.tvz")});
  EXPECT_NE(r.out.find("kind: multi-part"), std::string::npos) << r.out;
  ASSERT_EQ(Run({"zip", "extract", P("part.tvz"), "-d", P("out")}).code, 0);
  EXPECT_EQ(ReadFile(P("out/noise.bin")), ReadFile(P("noise.bin")));
  ASSERT_EQ(Run({"zip", "merge", P("part.tvz"), P("joined.tvz")}).code, 0);
  // Merging must rebuild the archive byte for byte, not merely one with the same entries.
  EXPECT_EQ(ReadFile(P("joined.tvz")), ReadFile(P("z.tvz")));
  // A part missing: extraction fails without asking for a medium.
  fs::remove(P("part.002"));
  // The option --overwrite is needed here because out/noise.bin exists from the earlier
  // extraction. Without it, the 3 could come from that file instead of the missing part.
  EXPECT_EQ(Run({"zip", "extract", "--overwrite", P("part.tvz"), "-d", P("out")}).code, 3);
  EXPECT_EQ(Run({"zip", "split", "--size", "1000", P("z.tvz"), P("p2.tvz")}).code, 1);
}

// Entries below a directory are listed with '\'; the '/' that unzip users type
// names them too.
TEST_F(ToolTest, EntryNamesTakeSlashesForTheArchiveSeparator) {
  fs::create_directories(F("d/s"));
  WriteFile(F("d/s/a.txt"), "a");
  WriteFile(F("d/b.txt"), "b");
  // P gives a full path, so the archive is found from both working directories used in this test.
  const std::string zip = P("c.zip");
  const fs::path here = fs::current_path();
  fs::current_path(dir_);
  Result r = Run({"zip", "create", "-r", zip, "d"});
  // Restored before the assertion, which would return from the test on failure and leave the
  // process in the work folder.
  fs::current_path(here);
  ASSERT_EQ(r.code, 0) << r.err;

  r = Run({"zip", "info", zip, "d/s/a.txt"});
  EXPECT_EQ(r.code, 0) << r.err;
  // The entry was asked for with slashes, and the answer shows the name as it is stored, with
  // backslashes.
  EXPECT_NE(r.out.find("name: d\\s\\a.txt\n"), std::string::npos) << r.out;
  r = Run({"zip", "extract", "-d", P("out"), zip, "d/s/a.txt"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile(F("out/d/s/a.txt")), "a");
  // Both names are typed with slashes. The listing below shows that the new one was stored with
  // backslashes, like the entries made by create.
  r = Run({"zip", "rename", zip, "d/b.txt", "d/s/bb.txt"});
  EXPECT_EQ(r.code, 0) << r.err;
  r = Run({"zip", "delete", zip, "d/s/a.txt"});
  EXPECT_EQ(r.code, 0) << r.err;
  r = Run({"zip", "list", zip});
  EXPECT_NE(r.out.find("d\\s\\bb.txt\n"), std::string::npos) << r.out;
  // Of the two entries one was renamed and the other deleted, so a single one remains, counted as
  // "file" without an s.
  EXPECT_NE(r.out.find("1 file\n"), std::string::npos) << r.out;
}

// ---------------------------------------------------------------------------
// Names outside ASCII: the names of the command line and of the file system
// reach the engines and come back intact.

TEST_F(ToolTest, CompactAndCryptTakeAccentedFileNames) {
  // F is used where the test itself touches the disk and P where a name goes to the tool. F reads
  // the bytes as UTF-8, whereas on Windows a path made from a plain string would take them in the
  // system's code page.
  const std::string plain = Sample();
  WriteFile(F("r\xC3\xA9sum\xC3\xA9.txt"), plain);
  const std::string src = P("r\xC3\xA9sum\xC3\xA9.txt");

  // The output name has a space as well as an accent, so it also depends on QuoteArg keeping it
  // one argument.
  Result r = Run({"compact", src, "-o", P("\xC3\xA0 compacter.cmp")});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Run({"size", P("\xC3\xA0 compacter.cmp")});
  EXPECT_EQ(r.code, 0) << r.err;
  // The length of the sample, 44690, must appear in the output.
  EXPECT_NE(r.out.find(std::to_string(plain.size())), std::string::npos) << r.out;
  r = Run({"uncompact", P("\xC3\xA0 compacter.cmp"), "-o", P("d\xC3\xA9j\xC3\xA0.txt")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile(F("d\xC3\xA9j\xC3\xA0.txt")), plain);
  r = Run({"compare", src, P("d\xC3\xA9j\xC3\xA0.txt")});
  EXPECT_EQ(r.code, 0) << r.err;

  r = Run({"crypt", "--quiet", "--password", "m\xC3\xBBr", src, "-o", P("chiffr\xC3\xA9.enc")});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Run({"uncrypt", "--quiet", "--password", "m\xC3\xBBr", P("chiffr\xC3\xA9.enc"), "-o",
           P("d\xC3\xA9")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile(F("d\xC3\xA9")), plain);
}

// The component's callers hand it passwords in the ANSI code page: a file the
// tool encrypts with an accented password opens with the same password there.
TEST_F(ToolTest, PasswordsReachTheEngineInTheAnsiCodePage) {
  WriteFile(F("plain"), Sample());
  Result r = Run({"crypt", "--quiet", "--password", "m\xC3\xBBr", P("plain"), "-o", P("enc")});
  ASSERT_EQ(r.code, 0) << r.err;
  // This pair of calls sits inside the one made by the fixture's SetUp and TearDown; each Init
  // here has its own Term.
  tvstd::FileLayerInit();
  const std::string enc = P("enc"), dec = P("dec");
  // The tool was given the letter as C3 BB, its UTF-8 form, and the engine gets the single byte
  // FB, as in code page 1252. The 1 and 0 stand for byte and binary, what crypt uses when neither
  // -a nor -f is given.
  EXPECT_EQ(tvstd::crypt::UncryptFile(enc.c_str(), dec.c_str(), "m\xFBr", 1, 0), 0u);
  tvstd::FileLayerTerm();
  EXPECT_EQ(ReadFile(F("dec")), Sample());
}

// Takes an archive with an accented name through each zip command used on entries, with accents in
// a folder name, in file names and in the new name of a renamed entry.
TEST_F(ToolTest, ZipKeepsAccentedArchiveAndEntryNames) {
  const std::string plain = Sample();
  fs::create_directories(F("dossi\xC3\xA9r"));
  WriteFile(F("dossi\xC3\xA9r/\xC3\xA7\xC3\xA0.txt"), "petit");
  WriteFile(F("\xC3\xA9t\xC3\xA9.txt"), plain);
  const std::string zip = P("archiv\xC3\xA9.zip");

  // Entries are stored as given, relative to the working directory.
  const std::string here = fs::current_path().string();
  // The entries are given as relative names, so the tool must run in the work folder. The
  // archive's name is a full path and does not depend on it.
  fs::current_path(dir_);
  Result r = Run({"zip", "create", "-r", zip, "\xC3\xA9t\xC3\xA9.txt", "dossi\xC3\xA9r"});
  fs::current_path(here);
  ASSERT_EQ(r.code, 0) << r.err;

  r = Run({"zip", "list", zip});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\xC3\xA9t\xC3\xA9.txt\n"), std::string::npos) << r.out;
  // The newline in the pattern requires the name to end its line, so a name with stray bytes after
  // it would not match.
  EXPECT_NE(r.out.find("dossi\xC3\xA9r\\\xC3\xA7\xC3\xA0.txt\n"), std::string::npos) << r.out;
  r = Run({"zip", "info", zip, "\xC3\xA9t\xC3\xA9.txt"});
  EXPECT_EQ(r.code, 0) << r.err;
  r = Run({"zip", "test", zip});
  EXPECT_EQ(r.code, 0) << r.out << r.err;

  r = Run({"zip", "extract", "-d", P("sortie"), zip});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile(F("sortie/\xC3\xA9t\xC3\xA9.txt")), plain);
  EXPECT_EQ(ReadFile(F("sortie/dossi\xC3\xA9r/\xC3\xA7\xC3\xA0.txt")), "petit");

  r = Run({"zip", "rename", zip, "\xC3\xA9t\xC3\xA9.txt", "hiv\xC3\xA8r.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The entry is named here with the backslash that the listing prints, so a name copied from the
  // list works as it stands.
  r = Run({"zip", "delete", zip, "dossi\xC3\xA9r\\\xC3\xA7\xC3\xA0.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Run({"zip", "list", zip});
  EXPECT_NE(r.out.find("hiv\xC3\xA8r.txt\n"), std::string::npos) << r.out;
  // Two entries were created, one was renamed and one deleted, which leaves the renamed one.
  EXPECT_NE(r.out.find("1 file\n"), std::string::npos) << r.out;
}

TEST_F(ToolTest, XlsOpensAnAccentedWorkbookName) {
  // The fixture's own name is plain ASCII, so it is copied under an accented one. F builds the
  // target from UTF-8, and the tool then gets the same name as bytes from P.
  fs::copy_file(fs::path(TVSTD_FIXTURES) / "xls" / "biff8_cfb3.xls", F("cl\xC3\xA9.xls"));
  const Result r = Run({"xls", "info", P("cl\xC3\xA9.xls")});
  EXPECT_EQ(r.code, 0) << r.err;
}

// tvhost reads its arguments in UTF-8 on every system: a script and a
// component at paths outside ASCII open.
TEST_F(ToolTest, HostOpensScriptsAndComponentsAtAccentedPaths) {
  const fs::path host = fs::path(TVSTD_TVHOST);
#ifdef _WIN32
  const std::string component = "TV553STD.DLL";
#else
  const std::string component = "libtv553std.so";
#endif
  fs::create_directories(F("compos\xC3\xA9"));
  // The component is taken from the folder of the host program, so it must have been built beside
  // it. The copy is then loaded from the accented folder through --component.
  fs::copy_file(host.parent_path() / component, F("compos\xC3\xA9/" + component));
  WriteFile(F("d\xC3\xA9mo.tl"), "EstPair(-4)\n\"\xC3\xA9t\xC3\xA9\"\n");
  const Result r = RunProgram(
      TVSTD_TVHOST, {"--component", P("compos\xC3\xA9/" + component), P("d\xC3\xA9mo.tl")});
  EXPECT_EQ(r.code, 0) << r.err;
  // Each expression of the script prints its value on a line of its own: 1 for EstPair(-4), then
  // the text, whose accents must come back as the same UTF-8 bytes.
  EXPECT_EQ(r.out, "1\n\xC3\xA9t\xC3\xA9\n") << r.err;
}

}  // namespace
