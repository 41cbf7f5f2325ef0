/*
 * Provides the console functions on POSIX systems through terminal and descriptor calls. Paths go
 * to the system unchanged as UTF-8, while engine names and passwords are converted to and from
 * Windows-1252. Secrets are read from the controlling terminal, other lines from a given
 * descriptor, and both use the same line reader.
 */
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console.h"
#include "frame/cp1252.h"

namespace tvstd::tool {

bool IsTerminal(Stream stream) {
  const int fd = stream == Stream::kIn ? 0 : stream == Stream::kOut ? 1 : 2;
  return isatty(fd) == 1;
}

void SetBinaryStdio() {}

namespace {

bool ReadLine(int fd, std::string* out) {
  out->clear();
  char c;
  bool any = false;
  for (;;) {
    // Reads one byte at a time without buffering, so whatever follows the newline stays in the
    // descriptor for its next reader.
    const ssize_t n = read(fd, &c, 1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // The end of input completes a last line that has no newline. With no byte read at all it is a
    // failure, whereas a lone newline is a valid empty line.
    if (n == 0) return any;
    any = true;
    if (c == '\n') break;
    out->push_back(c);
  }
  if (!out->empty() && out->back() == '\r') out->pop_back();
  return true;
}

}  // namespace

bool ReadSecret(const std::string& prompt, std::string* out) {
  // Opens the terminal itself, so the prompt works while standard input and output are redirected.
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  termios saved{};
  const bool haveTerm = tcgetattr(fd, &saved) == 0;
  if (!haveTerm) {
    close(fd);
    return false;
  }
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // ECHONL still echoes the newline, so later output starts on a fresh line.
  quiet.c_lflag |= ECHONL;
  if (write(fd, prompt.data(), prompt.size()) < 0) {
    close(fd);
    return false;
  }
  // TCSAFLUSH drops anything typed before the echo went off.
  tcsetattr(fd, TCSAFLUSH, &quiet);
  const bool ok = ReadLine(fd, out);
  tcsetattr(fd, TCSAFLUSH, &saved);
  close(fd);
  return ok;
}

bool ReadLineFromFd(int fd, std::string* out) { return fd >= 0 && ReadLine(fd, out); }

bool CreatePrivateFile(const std::string& path) {
  // O_EXCL makes creation fail if the name already exists, even as a symbolic link.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

void Scrub(std::string& s) {
  // Writing through a volatile pointer keeps the compiler from dropping stores to a string about
  // to be cleared.
  volatile char* p = s.data();
  for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

std::string EngineName(const std::string& utf8) { return util::Utf8ToCp1252(utf8); }

std::string NativeName(const std::string& engine) { return util::Cp1252ToUtf8(engine); }

std::string ShownPath(const std::string& engine) {
  std::string s = NativeName(engine);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// The terminal, the environment and files hold UTF-8 on POSIX systems.
std::string EnginePassword(const std::string& text, bool) { return util::Utf8ToCp1252(text); }

}  // namespace tvstd::tool
