// What the tool's tests share: a work folder per test and per process (several
// builds may run them at once), the programs built beside them run with their
// standard streams through files, and small file helpers. Names are byte
// strings as a shell passes them (UTF-8 in these sources).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

namespace tvstd::tooltest {

namespace fs = std::filesystem;

inline unsigned long ProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

struct Result {
  int code = -1;
  std::string out;
  std::string err;
};

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const fs::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary);
  out << data;
}

inline std::string QuoteArg(const std::string& a) {
#ifdef _WIN32
  return "\"" + a + "\"";
#else
  std::string q = "'";
  for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
#endif
}

inline void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

class ToolFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    FileLayerInit();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("tvstd-tool-" + std::string(info->test_suite_name()) + "-" +
                                        info->name() + "-" + std::to_string(ProcessId()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    FileLayerTerm();
  }

  std::string P(const std::string& name) const { return dir_.string() + "/" + name; }
  // The same name as a path, its bytes read as UTF-8.
  fs::path F(const std::string& name) const {
    const std::string p = P(name);
    return fs::path(std::u8string(p.begin(), p.end()));
  }

  // Runs the tool with standard input from stdinFile (empty: an empty file).
  Result Run(const std::vector<std::string>& args, const std::string& stdinFile = "") {
    return RunProgram(TVSTD_TOOL, args, stdinFile);
  }

  Result RunProgram(const std::string& program, const std::vector<std::string>& args,
                    const std::string& stdinFile = "") {
    // Fresh names for every run: under Wine a file just deleted may still
    // be held for a moment.
    const std::string tag = "~run" + std::to_string(++runs_);
    const std::string in = stdinFile.empty() ? P(tag + ".in") : stdinFile;
    if (stdinFile.empty()) WriteFile(F(tag + ".in"), "");
    std::string cmd = QuoteArg(program);
    for (const auto& a : args) cmd += " " + QuoteArg(a);
    cmd += " < " + QuoteArg(in) + " > " + QuoteArg(P(tag + ".out")) + " 2> " +
           QuoteArg(P(tag + ".err"));
    Result r;
#ifdef _WIN32
    cmd = "\"" + cmd + "\"";
    // UTF-8 names survive only a UTF-16 command line.
    std::wstring wide(static_cast<size_t>(MultiByteToWideChar(
                          CP_UTF8, 0, cmd.data(), static_cast<int>(cmd.size()), nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_UTF8, 0, cmd.data(), static_cast<int>(cmd.size()), wide.data(),
                        static_cast<int>(wide.size()));
    r.code = _wsystem(wide.c_str());
#else
    const int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    r.out = ReadFile(F(tag + ".out"));
    r.err = ReadFile(F(tag + ".err"));
    std::error_code ec;
    for (const char* ext : {".in", ".out", ".err"}) fs::remove(F(tag + ext), ec);
    return r;
  }

  // Names in the work directory, hidden files (temporaries) included.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string n = e.path().filename().string();
      if (n.rfind("~run", 0) != 0) names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  int runs_ = 0;
};

}  // namespace tvstd::tooltest
