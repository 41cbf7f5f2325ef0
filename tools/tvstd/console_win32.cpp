#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "console.h"

namespace tvstd::tool {

bool IsTerminal(Stream stream) {
  const int fd = stream == Stream::kIn ? 0 : stream == Stream::kOut ? 1 : 2;
  return _isatty(fd) != 0;
}

void SetBinaryStdio() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

bool ReadSecret(const std::string& prompt, std::string* out) {
  out->clear();
  HANDLE in = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  if (!GetConsoleMode(in, &mode)) {
    CloseHandle(in);
    return false;
  }
  std::fputs(prompt.c_str(), stderr);
  std::fflush(stderr);
  SetConsoleMode(in, (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT);
  bool ok = true;
  for (;;) {
    char c;
    DWORD got = 0;
    if (!ReadConsoleA(in, &c, 1, &got, nullptr) || got == 0) {
      ok = !out->empty();
      break;
    }
    if (c == '\n') break;
    if (c != '\r') out->push_back(c);
  }
  SetConsoleMode(in, mode);
  CloseHandle(in);
  std::fputs("\n", stderr);
  return ok;
}

bool ReadLineFromFd(int fd, std::string* out) {
  out->clear();
  if (fd < 0) return false;
  bool any = false;
  char c;
  for (;;) {
    const int n = _read(fd, &c, 1);
    if (n < 0) return false;
    if (n == 0) return any;
    any = true;
    if (c == '\n') break;
    out->push_back(c);
  }
  if (!out->empty() && out->back() == '\r') out->pop_back();
  return true;
}

// The temporary directory is the user's own; the file only needs to be new.
bool CreatePrivateFile(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

void Scrub(std::string& s) {
  SecureZeroMemory(s.data(), s.size());
  s.clear();
}

// The command line, the C library and the engines all speak the ANSI code
// page: names and passwords pass as they are.
std::string EngineName(const std::string& native) { return native; }

std::string NativeName(const std::string& engine) { return engine; }

std::string EnginePassword(const std::string& text) { return text; }

}  // namespace tvstd::tool
