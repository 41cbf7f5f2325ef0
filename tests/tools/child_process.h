// A tvstd process run beside the test, concurrently with others, that can be
// waited for or killed outright. Its standard output and error go to a file.
#pragma once

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#ifndef TVSTD_TOOL
#error "TVSTD_TOOL (the path of the tvstd program) must be defined"
#endif

namespace tvstd::tooltest {

// A running tvstd, its output sent to files in the work folder.
class Process {
 public:
  Process(const std::vector<std::string>& args, const std::string& out) {
#ifdef _WIN32
    std::string cmd = "\"" + std::string(TVSTD_TOOL) + "\"";
    for (const auto& a : args) cmd += " \"" + a + "\"";
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE file = CreateFileA(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = file;
    si.hStdError = file;
    PROCESS_INFORMATION pi{};
    if (CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                       &pi)) {
      process_ = pi.hProcess;
      running_ = true;
      CloseHandle(pi.hThread);
    }
    CloseHandle(file);
#else
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 1);
      dup2(fd, 2);
      std::vector<char*> argv{const_cast<char*>(TVSTD_TOOL)};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(TVSTD_TOOL, argv.data());
      _exit(127);
    }
    running_ = pid_ > 0;
#endif
  }

  ~Process() {
    if (running_) Kill();
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Ends the program at once, as a crash or a power cut would.
  void Kill() {
#ifdef _WIN32
    if (process_) TerminateProcess(process_, 137);
#else
    if (pid_ > 0) kill(pid_, SIGKILL);
#endif
    Wait();
  }

  // The exit status, -1 when the program could not run or was killed.
  int Wait() {
#ifdef _WIN32
    if (!process_ || !running_) return -1;
    running_ = false;
    WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    CloseHandle(process_);
    return static_cast<int>(code);
#else
    if (!running_) return -1;
    running_ = false;
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  }

 private:
  bool running_ = false;
#ifdef _WIN32
  HANDLE process_ = nullptr;
#else
  pid_t pid_ = -1;
#endif
};

}  // namespace tvstd::tooltest
