// The tool interrupted: a signal removes the temporary files of the running
// command (the private copy of a decryption to standard output, the output's
// temporary beside it), and the leftovers of a run killed outright are removed
// by the next run of the command when their name, owner and dead process prove
// them its own. The runs here wait on a pipe so that the signal comes midway.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tool_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

using namespace tvstd::tooltest;

#ifndef _WIN32
class InterruptTest : public ToolFixture {
 protected:
  void SetUp() override {
    ToolFixture::SetUp();
    tmp_ = dir_ / "tmp";
    fs::create_directories(tmp_);
    SetEnv("TVSTD_TEST_PW", "pw");
  }

  // Starts the tool with standard input from `in`, its temporary folder tmp_.
  pid_t Start(const std::vector<std::string>& args, const std::string& in) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, P("out.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&fa, 2, P("err.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<std::string> words = {TVSTD_TOOL};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"TMPDIR=" + tmp_.string()};
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("TMPDIR=", 0) != 0) env.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, TVSTD_TOOL, &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
  }

  // Whether a name starting with prefix and ending with suffix shows up in
  // dir within a few seconds.
  static bool AppearsIn(const fs::path& dir, const std::string& prefix, const std::string& suffix,
                        int pollMs = 10) {
    for (int i = 0; i < 5000 / pollMs; ++i) {
      for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.rfind(prefix, 0) == 0 && n.size() >= suffix.size() &&
            n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
          return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return false;
  }

  static std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // A process id that no running process has.
  static unsigned long DeadPid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return static_cast<unsigned long>(pid);
  }

  fs::path tmp_;
};

// A pipe the test keeps open for writing, so that the tool reading it waits.
class HeldPipe {
 public:
  explicit HeldPipe(const std::string& path) : path_(path) {
    mkfifo(path.c_str(), 0600);
    fd_ = open(path.c_str(), O_RDWR);
  }
  ~HeldPipe() {
    if (fd_ >= 0) close(fd_);
  }
  void Write(const std::string& s) { EXPECT_EQ(write(fd_, s.data(), s.size()), ssize_t(s.size())); }

 private:
  std::string path_;
  int fd_ = -1;
};

TEST_F(InterruptTest, SignalsRemoveThePrivateCopyOfStandardInput) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    HeldPipe pipe(P("in.pipe"));
    pipe.Write("secret plain text");
    const pid_t pid =
        Start({"crypt", "--password-env", "TVSTD_TEST_PW", "-o", P("enc")}, P("in.pipe"));
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(AppearsIn(tmp_, "tvstd-", ".tmp"));
    kill(pid, sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_TRUE(Names(tmp_).empty());
    EXPECT_FALSE(fs::exists(F("enc")));
    fs::remove(F("in.pipe"));
  }
}

// A compaction long enough (a fraction of a second) to be interrupted as soon
// as its output's temporary appears.
TEST_F(InterruptTest, ASignalRemovesTheOutputsTemporary) {
  std::string text;
  text.reserve(24u << 20);
  for (uint32_t x = 1; text.size() < (24u << 20);) {
    x = x * 1103515245 + 12345;
    text += "word" + std::to_string((x >> 16) % 5000) + ' ';
  }
  WriteFile(F("big.txt"), text);
  text.clear();
  // Starts the command, signals it once `prefix` shows up in `where` and
  // answers whether the signal ended it; a run that completed first on a busy
  // machine is undone and tried again.
  auto interrupted = [&](const std::vector<std::string>& args, const fs::path& where,
                         const std::string& prefix, const std::string& suffix, int sig,
                         const fs::path& result) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      const pid_t pid = Start(args, "/dev/null");
      if (pid <= 0) return false;
      const bool seen = AppearsIn(where, prefix, suffix, 1);
      kill(pid, sig);
      int status = 0;
      if (waitpid(pid, &status, 0) != pid || !seen) return false;
      if (WIFSIGNALED(status)) return WTERMSIG(status) == sig;
      fs::remove(result);
    }
    return false;
  };
  EXPECT_TRUE(interrupted({"compact", P("big.txt"), "-o", P("out.cmp")}, dir_, ".out.cmp.", ".tmp",
                          SIGINT, F("out.cmp")))
      << ReadFile(F("err.log"));
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"big.txt", "err.log", "out.log", "tmp"}));

  // An extraction's folder of entries being written goes with everything in it.
  ASSERT_EQ(Run({"zip", "create", "--paths", "none", P("z.tvz"), P("big.txt")}).code, 0);
  fs::create_directories(dir_ / "x");
  EXPECT_TRUE(interrupted({"zip", "extract", P("z.tvz"), "-d", P("x")}, dir_ / "x", ".tvstd-", "",
                          SIGHUP, dir_ / "x" / "big.txt"))
      << ReadFile(F("err.log"));
  EXPECT_TRUE(Names(dir_ / "x").empty());
}

TEST_F(InterruptTest, TheNextRunRemovesLeftoversProvedDead) {
  const std::string dead = std::to_string(DeadPid()) + "-0123456789abcdef";
  const std::string live = std::to_string(getpid()) + "-0123456789abcdef";
  WriteFile(F("plain"), "some plain text");
  ASSERT_EQ(Run({"crypt", "--password-env", "TVSTD_TEST_PW", P("plain"), "-o", P("enc")}).code, 0);
  // Beside an output, in the temporary folder, and a split's folder.
  WriteFile(F(".enc2." + dead + ".tmp"), "x");
  WriteFile(F(".enc2." + live + ".tmp"), "x");
  WriteFile(F(".enc2.junk.tmp"), "x");
  WriteFile(F(".other." + dead + ".tmp"), "x");
  WriteFile(tmp_ / ("tvstd-" + dead + ".tmp"), "plain text");
  WriteFile(tmp_ / ("tvstd-" + live + ".tmp"), "x");
  fs::create_directories(dir_ / (".tvstd-" + dead) / "sub");
  WriteFile(dir_ / (".tvstd-" + dead) / "sub" / "f", "x");
  // A link of that name is never followed nor removed.
  fs::create_directories(dir_ / "kept");
  WriteFile(dir_ / "kept" / "f", "x");
  fs::create_symlink("kept", dir_ / (".tvstd-" + std::to_string(DeadPid()) + "-00000000000000ff"));

  ASSERT_EQ(Run({"crypt", "--password-env", "TVSTD_TEST_PW", P("plain"), "-o", P("enc2")}).code, 0);
  EXPECT_FALSE(fs::exists(F(".enc2." + dead + ".tmp")));
  EXPECT_TRUE(fs::exists(F(".enc2." + live + ".tmp")));
  EXPECT_TRUE(fs::exists(F(".enc2.junk.tmp")));
  EXPECT_TRUE(fs::exists(F(".other." + dead + ".tmp")));

  // Standard input is spooled to a private temporary file: the run that makes
  // one clears the dead ones of the temporary folder.
  const pid_t pid = Start({"uncrypt", "--password-env", "TVSTD_TEST_PW"}, P("enc"));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(ReadFile(F("out.log")), "some plain text");
  EXPECT_EQ(Names(tmp_), (std::vector<std::string>{"tvstd-" + live + ".tmp"}));

  std::string noise;
  for (uint32_t x = 1; noise.size() < 400000;)
    noise += static_cast<char>((x = x * 1103515245 + 12345) >> 16);
  WriteFile(F("noise"), noise);
  ASSERT_EQ(Run({"zip", "create", "--paths", "none", P("z.tvz"), P("noise")}).code, 0);
  ASSERT_EQ(Run({"zip", "split", "--size", "307200", P("z.tvz"), P("part.tvz")}).code, 0);
  EXPECT_FALSE(fs::exists(dir_ / (".tvstd-" + dead)));
  EXPECT_TRUE(fs::exists(dir_ / "kept" / "f"));
}
#endif

}  // namespace
