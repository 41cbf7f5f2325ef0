// Outputs that are not regular files: every command that writes a named
// output writes through a link to the file it names and through a pipe, and
// leaves the link and the pipe in place. Compacted data is not written to a
// terminal, and archive entry names reach the terminal with their control
// characters escaped. Pipes and links stand in for devices; they are made in
// the test's own folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tool_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

using namespace tvstd::tooltest;
using OutputTargetTest = ToolFixture;

class Commands : public OutputTargetTest {
 protected:
  void SetUp() override {
    ToolFixture::SetUp();
    SetEnv("TVSTD_TEST_PW", "pw");
    std::string text;
    for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + "\n";
    WriteFile(F("plain"), text);
    ASSERT_EQ(Run({"crypt", "--password-env", "TVSTD_TEST_PW", P("plain"), "-o", P("enc")}).code,
              0);
    ASSERT_EQ(Run({"compact", P("plain"), "-o", P("plain.cmp")}).code, 0);
  }
  // Each command with its expected output.
  std::vector<std::pair<std::vector<std::string>, std::string>> Cases(const std::string& out) {
    const std::string pw = "TVSTD_TEST_PW";
    return {
        {{"uncrypt", "--force", "--password-env", pw, P("enc"), "-o", out}, ReadFile(F("plain"))},
        {{"crypt", "--force", "-a", "none", "--password-env", pw, P("plain"), "-o", out}, ""},
        {{"uncompact", "--force", P("plain.cmp"), "-o", out}, ReadFile(F("plain"))},
        {{"compact", "--force", P("plain"), "-o", out}, ReadFile(F("plain.cmp"))},
        {{"xls", "dump", "--force", "-o", out,
          (fs::path(TVSTD_FIXTURES) / "xls" / "xlwt_biff8.xls").string()},
         ""},
        {{"zip", "create", "--force", "--paths", "none", out, P("plain")}, ""},
    };
  }
};

#ifndef _WIN32
TEST_F(Commands, ALinkHasTheFileItNamesReplacedAndStays) {
  for (auto& [args, expected] : Cases(P("link"))) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    WriteFile(F("real"), "old");
    fs::remove(F("link"));
    fs::create_symlink("real", F("link"));
    const Result r = Run(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(F("link"))));
    const std::string got = ReadFile(F("real"));
    EXPECT_NE(got, "old");
    if (!expected.empty()) {
      EXPECT_EQ(got, expected);
    }
    for (const auto& n : Listing()) EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
  }
}

TEST_F(Commands, APipeIsWrittenThroughAndStays) {
  for (auto& [args, expected] : Cases(P("pipe"))) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    fs::remove(F("pipe"));
    ASSERT_EQ(mkfifo(P("pipe").c_str(), 0600), 0);
    std::string got;
    std::thread reader([&] {
      const int fd = open(P("pipe").c_str(), O_RDONLY);
      char buf[4096];
      ssize_t n;
      while (fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0)
        got.append(buf, static_cast<size_t>(n));
      if (fd >= 0) close(fd);
    });
    const Result r = Run(args);
    // A tool that never opened the pipe would leave the reader waiting in its
    // open. The writer that releases it goes at once: kept open, it would
    // keep a reader that has not seen the tool's end yet waiting for more.
    const int unblock = open(P("pipe").c_str(), O_WRONLY | O_NONBLOCK);
    if (unblock >= 0) close(unblock);
    reader.join();
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(F("pipe"))));
    EXPECT_FALSE(got.empty());
    if (!expected.empty()) {
      EXPECT_EQ(got, expected);
    }
  }
}

TEST_F(OutputTargetTest, CompactedDataIsNotWrittenToATerminal) {
  WriteFile(F("plain"), std::string(5000, 'a'));
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  const int slave = open(terminal.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  // The terminal only has to take what is written; nothing reads it back.
  auto runOnTerminal = [&](const std::vector<std::string>& args) {
    std::string cmd = QuoteArg(TVSTD_TOOL);
    for (const auto& a : args) cmd += " " + QuoteArg(a);
    cmd += " > " + QuoteArg(terminal) + " 2> " + QuoteArg(P("err")) + " < /dev/null";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::thread drain([&] {
    char buf[4096];
    while (read(master, buf, sizeof buf) > 0) {
    }
  });
  EXPECT_EQ(runOnTerminal({"compact", P("plain"), "-o", "-"}), 1);
  EXPECT_NE(ReadFile(F("err")).find("terminal"), std::string::npos);
  EXPECT_EQ(runOnTerminal({"compact", "--force", P("plain"), "-o", "-"}), 0);
  EXPECT_EQ(runOnTerminal({"uncompact", P("plain"), "-o", "-"}), 0);
  close(slave);
  close(master);
  drain.join();
}

TEST_F(OutputTargetTest, EntryNamesWithControlCharactersAreEscaped) {
  const std::string name = "a\x1b[2J\x07z.txt";
  WriteFile(F(name), "x");
  ASSERT_EQ(Run({"zip", "create", "--paths", "none", P("z.tvz"), P(name)}).code, 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"zip", "list", P("z.tvz")},
        std::vector<std::string>{"zip", "list", "-v", P("z.tvz")},
        std::vector<std::string>{"zip", "test", P("z.tvz")}}) {
    SCOPED_TRACE(args[1]);
    const Result r = Run(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.out.find('\x07'), std::string::npos);
    EXPECT_NE(r.out.find("a\\x1b[2J\\x07z"), std::string::npos) << r.out;
  }
}
#endif

TEST_F(Commands, ARegularFileIsStillReplaced) {
  for (auto& [args, expected] : Cases(P("out"))) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    WriteFile(F("out"), "old");
    const Result r = Run(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(ReadFile(F("out")), "old");
    if (!expected.empty()) {
      EXPECT_EQ(ReadFile(F("out")), expected);
    }
  }
}

}  // namespace
