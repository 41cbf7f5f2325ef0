// The tvstd program with file and entry names outside ASCII: the names of the
// command line and of the file system reach the engines and come back intact.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "crypt/file_crypt.h"
#include "fileio/fileio.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#ifndef TVSTD_TOOL
#error "TVSTD_TOOL (the path of the tvstd program) must be defined"
#endif

namespace fs = std::filesystem;

namespace {

// Outcome of one child process. The code starts at -1, which no assertion here takes for success.
struct Result {
  int code = -1;
  std::string out;
  std::string err;
};

// Binary mode keeps line ends as they are on disk, so comparisons are byte for byte. A file that
// cannot be opened reads as an empty string, so a missing output shows up as a mismatch with the
// expected text.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates or truncates the file; its directory must exist. The stream closes on return, so a child
// started afterwards reads the complete data.
void WriteFile(const fs::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary);
  out << data;
}

// Makes one shell word of an argument. In a POSIX shell nothing is special inside single quotes
// except the quote itself, so it's becomes 'it'\''s': close, escaped quote, reopen. The Windows
// form only adds double quotes, so arguments must not contain one.
std::string QuoteArg(const std::string& a) {
#ifdef _WIN32
  return "\"" + a + "\"";
#else
  std::string q = "'";
  for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
#endif
}

unsigned long ProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

// Gives a test its own directory and runs programs in child processes, with their standard streams
// held in files of that directory.
class ToolRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test name and process id keep concurrent runs apart. Removing the directory first clears
    // what an aborted process with the same id may have left.
    dir_ = fs::temp_directory_path() /
           ("tvstd-review-" + std::string(info->name()) + "-" + std::to_string(ProcessId()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }

  // Names are byte strings as the shell passes them (UTF-8 in this source).
  std::string P(const std::string& name) const { return dir_.string() + "/" + name; }
  // Names the same file as P, for this process's own file calls. Going through u8string makes the
  // path decode the bytes as UTF-8, where a plain string on Windows would be read in the ANSI code
  // page.
  fs::path F(const std::string& name) const {
    // Both iterators must come from one string, so the result of P is held in a variable.
    const std::string p = P(name);
    return fs::path(std::u8string(p.begin(), p.end()));
  }

  Result Run(const std::vector<std::string>& args) { return RunProgram(TVSTD_TOOL, args); }

  // Blocks until the program ends. The stream files stay in dir_ until TearDown.
  Result RunProgram(const std::string& program, const std::vector<std::string>& args) {
    const std::string tag = "~run" + std::to_string(++runs_);
    // With an empty file as standard input, a program that reads it meets end of file instead of
    // waiting on a terminal.
    WriteFile(F(tag + ".in"), "");
    std::string cmd = QuoteArg(program);
    for (const auto& a : args) cmd += " " + QuoteArg(a);
    cmd += " < " + QuoteArg(P(tag + ".in")) + " > " + QuoteArg(P(tag + ".out")) + " 2> " +
           QuoteArg(P(tag + ".err"));
#ifdef _WIN32
    // cmd.exe may strip the first and last quote of its command, so an outer pair is added for it
    // to take and the quoted arguments survive.
    cmd = "\"" + cmd + "\"";
#endif
    Result r;
#ifdef _WIN32
    // UTF-8 names survive only a UTF-16 command line.
    std::wstring wide(static_cast<size_t>(MultiByteToWideChar(
                          CP_UTF8, 0, cmd.data(), static_cast<int>(cmd.size()), nullptr, 0)),
                      L'\0');
    // The call above, given no buffer, returned the length needed; this one fills it. The source
    // length is explicit, so no terminator is counted.
    MultiByteToWideChar(CP_UTF8, 0, cmd.data(), static_cast<int>(cmd.size()), wide.data(),
                        static_cast<int>(wide.size()));
    r.code = _wsystem(wide.c_str());
#else
    const int status = std::system(cmd.c_str());
    // system returns a wait status, not an exit code. If the shell did not exit normally, the
    // result is -1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    r.out = ReadFile(F(tag + ".out"));
    r.err = ReadFile(F(tag + ".err"));
    return r;
  }

  fs::path dir_;
  // Raised before use, so the first run's files begin with ~run1 and later runs do not overwrite
  // them.
  int runs_ = 0;
};

using ToolNamesTest = ToolRunTest;

// 3000 short lines whose number repeats after 97: repetitive enough to compress well, with
// two-byte UTF-8 letters in the content too.
std::string Sample() {
  std::string s;
  for (int i = 0; i < 3000; ++i) s += "ligne " + std::to_string(i % 97) + " \xC3\xA9t\xC3\xA9\n";
  return s;
}

TEST_F(ToolNamesTest, CompactAndCryptTakeAccentedFileNames) {
  const std::string plain = Sample();
  WriteFile(F("r\xC3\xA9sum\xC3\xA9.txt"), plain);
  const std::string src = P("r\xC3\xA9sum\xC3\xA9.txt");

  // This name also holds a space, so it tests the quoting as well as the accents.
  Result r = Run({"compact", src, "-o", P("\xC3\xA0 compacter.cmp")});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Run({"size", P("\xC3\xA0 compacter.cmp")});
  EXPECT_EQ(r.code, 0) << r.err;
  // The size printed must be that of the original data, not of the compacted file.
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
TEST_F(ToolNamesTest, PasswordsReachTheEngineInTheAnsiCodePage) {
  WriteFile(F("plain"), Sample());
  Result r = Run({"crypt", "--quiet", "--password", "m\xC3\xBBr", P("plain"), "-o", P("enc")});
  ASSERT_EQ(r.code, 0) << r.err;
  // This fixture's SetUp does not start the file layer, so the direct engine call is bracketed
  // here.
  tvstd::FileLayerInit();
  const std::string enc = P("enc"), dec = P("dec");
  // The command line carried the letter as the two UTF-8 bytes C3 BB; here it is the single byte
  // FB. A result of 0 shows that the tool converted it. The 1 and 0 select the byte algorithm and
  // the binary format, which the run above got by naming neither.
  EXPECT_EQ(tvstd::crypt::UncryptFile(enc.c_str(), dec.c_str(), "m\xFBr", 1, 0), 0u);
  tvstd::FileLayerTerm();
  EXPECT_EQ(ReadFile(F("dec")), Sample());
}

TEST_F(ToolNamesTest, ZipKeepsAccentedArchiveAndEntryNames) {
  const std::string plain = Sample();
  fs::create_directories(F("dossi\xC3\xA9r"));
  WriteFile(F("dossi\xC3\xA9r/\xC3\xA7\xC3\xA0.txt"), "petit");
  WriteFile(F("\xC3\xA9t\xC3\xA9.txt"), plain);
  const std::string zip = P("archiv\xC3\xA9.zip");

  // Entries are stored as given, relative to the working directory.
  const std::string here = fs::current_path().string();
  // The child inherits this directory, so the relative names in the next command resolve inside
  // dir_.
  fs::current_path(dir_);
  Result r = Run({"zip", "create", "-r", zip, "\xC3\xA9t\xC3\xA9.txt", "dossi\xC3\xA9r"});
  // Restored before the assertion, because a failing ASSERT returns at once and would leave the
  // process in a directory that TearDown removes.
  fs::current_path(here);
  ASSERT_EQ(r.code, 0) << r.err;

  r = Run({"zip", "list", zip});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\xC3\xA9t\xC3\xA9.txt\n"), std::string::npos) << r.out;
  // The newline in the pattern requires the name to end its line, so a longer name would not
  // match.
  EXPECT_NE(r.out.find("dossi\xC3\xA9r\\\xC3\xA7\xC3\xA0.txt\n"), std::string::npos) << r.out;
  r = Run({"zip", "info", zip, "\xC3\xA9t\xC3\xA9.txt"});
  EXPECT_EQ(r.code, 0) << r.err;
  r = Run({"zip", "test", zip});
  EXPECT_EQ(r.code, 0) << r.out << r.err;

  r = Run({"zip", "extract", "-d", P("sortie"), zip});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile(F("sortie/\xC3\xA9t\xC3\xA9.txt")), plain);
  // On extraction the stored '\' becomes a real directory level again.
  EXPECT_EQ(ReadFile(F("sortie/dossi\xC3\xA9r/\xC3\xA7\xC3\xA0.txt")), "petit");

  r = Run({"zip", "rename", zip, "\xC3\xA9t\xC3\xA9.txt", "hiv\xC3\xA8r.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Run({"zip", "delete", zip, "dossi\xC3\xA9r\\\xC3\xA7\xC3\xA0.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Run({"zip", "list", zip});
  EXPECT_NE(r.out.find("hiv\xC3\xA8r.txt\n"), std::string::npos) << r.out;
  // Of the two entries one was renamed and the other deleted, so one remains.
  EXPECT_NE(r.out.find("1 file\n"), std::string::npos) << r.out;
}

TEST_F(ToolNamesTest, XlsOpensAnAccentedWorkbookName) {
  fs::copy_file(fs::path(TVSTD_FIXTURES) / "xls" / "biff8_cfb3.xls", F("cl\xC3\xA9.xls"));
  const Result r = Run({"xls", "info", P("cl\xC3\xA9.xls")});
  EXPECT_EQ(r.code, 0) << r.err;
}

// A help request for a family answers the same way, however it is put.
TEST_F(ToolRunTest, FamilyHelpInEitherForm) {
  for (const std::string family : {"zip", "xls"}) {
    const Result asked = Run({"help", family});
    const Result flag = Run({family, "--help"});
    EXPECT_EQ(asked.code, 0) << asked.err;
    EXPECT_EQ(flag.code, 0) << flag.err;
    EXPECT_EQ(asked.out, flag.out);
    // Equal outputs could both be empty or unrelated; this requires usage text for the family
    // itself.
    EXPECT_NE(asked.out.find("tvstd " + family + " "), std::string::npos) << asked.out;
  }
}

// Entries below a directory are listed with '\'; the '/' that unzip users type
// names them too.
TEST_F(ToolRunTest, EntryNamesTakeSlashesForTheArchiveSeparator) {
  fs::create_directories(F("d/s"));
  WriteFile(F("d/s/a.txt"), "a");
  WriteFile(F("d/b.txt"), "b");
  const std::string zip = P("c.zip");
  const fs::path here = fs::current_path();
  fs::current_path(dir_);
  Result r = Run({"zip", "create", "-r", zip, "d"});
  fs::current_path(here);
  ASSERT_EQ(r.code, 0) << r.err;

  r = Run({"zip", "info", zip, "d/s/a.txt"});
  EXPECT_EQ(r.code, 0) << r.err;
  // The entry was asked for with '/', but the name printed is the stored one.
  EXPECT_NE(r.out.find("name: d\\s\\a.txt\n"), std::string::npos) << r.out;
  r = Run({"zip", "extract", "-d", P("out"), zip, "d/s/a.txt"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile(F("out/d/s/a.txt")), "a");
  r = Run({"zip", "rename", zip, "d/b.txt", "d/s/bb.txt"});
  EXPECT_EQ(r.code, 0) << r.err;
  r = Run({"zip", "delete", zip, "d/s/a.txt"});
  EXPECT_EQ(r.code, 0) << r.err;
  r = Run({"zip", "list", zip});
  // The new name was typed with '/' as well and must have been stored with '\'.
  EXPECT_NE(r.out.find("d\\s\\bb.txt\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1 file\n"), std::string::npos) << r.out;
}

// tvhost reads its arguments in UTF-8 on every system: a script and a
// component at paths outside ASCII open.
TEST_F(ToolRunTest, HostOpensScriptsAndComponentsAtAccentedPaths) {
  const fs::path host = fs::path(TVSTD_TVHOST);
#ifdef _WIN32
  const std::string component = "TV553STD.DLL";
#else
  const std::string component = "libtv553std.so";
#endif
  fs::create_directories(F("compos\xC3\xA9"));
  // The component is taken from the host's own directory and copied, so the accented path is the
  // one that gets loaded.
  fs::copy_file(host.parent_path() / component, F("compos\xC3\xA9/" + component));
  WriteFile(F("d\xC3\xA9mo.tl"), "EstPair(-4)\n\"\xC3\xA9t\xC3\xA9\"\n");
  const Result r = RunProgram(
      TVSTD_TVHOST, {"--component", P("compos\xC3\xA9/" + component), P("d\xC3\xA9mo.tl")});
  EXPECT_EQ(r.code, 0) << r.err;
  // Comparing the whole output shows that the component's routine answered and that the script's
  // UTF-8 text came through unchanged.
  EXPECT_EQ(r.out, "1\n\xC3\xA9t\xC3\xA9\n") << r.err;
}

// "-o -" writes standard output, as crypt and xls dump do, and leaves no file
// named "-" behind.
TEST_F(ToolRunTest, CompactionToStandardOutput) {
  const std::string plain = Sample();
  WriteFile(F("plain"), plain);
  const fs::path here = fs::current_path();
  fs::current_path(dir_);
  Result packed = Run({"compact", "-o", "-", P("plain")});
  WriteFile(F("packed"), packed.out);
  Result unpacked = Run({"uncompact", "-o", "-", P("packed")});
  // The name is relative, so it must be checked while dir_ is still the current directory.
  const bool stray = fs::exists("-");
  fs::current_path(here);
  ASSERT_EQ(packed.code, 0) << packed.err;
  // A smaller result shows real compaction, since a stored copy would have the same size.
  EXPECT_LT(packed.out.size(), plain.size());
  EXPECT_EQ(unpacked.code, 0) << unpacked.err;
  EXPECT_EQ(unpacked.out, plain);
  EXPECT_FALSE(stray);
}

}  // namespace
