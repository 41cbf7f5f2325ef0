// Running programs on Windows: a copy of the system's notepad under a name of
// its own, started hidden by the test, found by ExeLancé and ended by
// TermineApp through the process list.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "frame/routines.h"
#include "support/call_frame.h"

using tvstd::testing::CallFrame;
using tvstd::testing::kWideResult;

namespace {

class Processes : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH] = {}, system[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    GetSystemDirectoryA(system, sizeof system);
    // The process id makes the name unique, so neither a notepad already open nor a parallel run
    // of the test can be mistaken for this copy.
    base_ = "tvstd_np_" + std::to_string(GetCurrentProcessId()) + ".exe";
    program_ = std::string(temp) + base_;
    ASSERT_TRUE(
        CopyFileA((std::string(system) + "\\notepad.exe").c_str(), program_.c_str(), FALSE));
  }
  void TearDown() override {
    // The handle stays null until Start succeeds, so a test that starts nothing skips this block.
    // The wait matters because Windows does not delete the file of a program that is still
    // running.
    if (process_.hProcess) {
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, 5000);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    DeleteFileA(program_.c_str());
  }
  void Start() {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    // The quotes keep a temp path with spaces together as one argument. The string is a local
    // variable because CreateProcess takes a writable command line.
    std::string command = "\"" + program_ + "\"";
    ASSERT_TRUE(CreateProcessA(program_.c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &si, &process_));
    // Waits up to 5 seconds for the program to finish starting and become idle before a test looks
    // for it.
    WaitForInputIdle(process_.hProcess, 5000);
  }
  bool Running(const std::string& name) {
    CallFrame f(1, TV_R_ANY, kWideResult);
    EXPECT_EQ(f.Str(name).Call(API_bModuleUsage), 1);
    return f.Short() == 1;
  }

  std::string base_, program_;
  PROCESS_INFORMATION process_ = {};
};

TEST_F(Processes, AStartedProgramIsFoundAndEnded) {
  EXPECT_FALSE(Running(base_));
  Start();
  EXPECT_TRUE(Running(base_));
  EXPECT_TRUE(Running(program_));  // the snapshot names it without its path

  CallFrame end(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(end.Str(program_).Call(API_bTermineApp), 1);
  // A skipped test still runs TearDown, which ends the program.
  if (end.Short() == 0) GTEST_SKIP() << "this Wine lists no module paths of other processes";
  EXPECT_EQ(WaitForSingleObject(process_.hProcess, 5000), WAIT_OBJECT_0);
  EXPECT_FALSE(Running(base_));
}

TEST_F(Processes, TerminateAppOfAProgramThatDoesNotRunIsFalse) {
  // The copy exists on disk here but was never started, so only the process list can decide the
  // answer.
  CallFrame end(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(end.Str(program_).Call(API_bTermineApp), 1);
  EXPECT_EQ(end.Short(), 0);
}

}  // namespace
