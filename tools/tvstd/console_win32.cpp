/*
 * Provides the console functions on Windows. The tool holds its text in UTF-8, so paths are
 * widened to UTF-16 for the system calls, and engine names go through UTF-16 to the ANSI code page
 * and back. Widen and Narrow do all of these conversions. Secrets are read from the console
 * device, other lines from a given descriptor.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console.h"

namespace tvstd::tool {
namespace {

std::wstring Widen(const std::string& s, UINT codePage) {
  // The first call only measures and the second converts. The length is passed explicitly, so no
  // terminator is counted in the result. An empty string or a failed conversion measures 0 and
  // gives an empty result.
  const int n = MultiByteToWideChar(codePage, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(n > 0 ? static_cast<size_t>(n) : 0, L'\0');
  if (n > 0) MultiByteToWideChar(codePage, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string Narrow(const std::wstring& w, UINT codePage) {
  const int n = WideCharToMultiByte(codePage, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0)
    WideCharToMultiByte(codePage, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                        nullptr);
  return s;
}

}  // namespace

bool IsTerminal(Stream stream) {
  const int fd = stream == Stream::kIn ? 0 : stream == Stream::kOut ? 1 : 2;
  return _isatty(fd) != 0;
}

void SetBinaryStdio() {
  // In text mode the C runtime would turn "\n" into "\r\n" on output and take Ctrl-Z as the end of
  // input, which would corrupt binary data.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

bool ReadSecret(const std::string& prompt, std::string* out) {
  out->clear();
  // Opens the console itself, so a password can be typed while standard input is redirected.
  HANDLE in = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  if (!GetConsoleMode(in, &mode)) {
    CloseHandle(in);
    return false;
  }
  // The prompt goes to standard error, which keeps it out of data sent to standard output.
  std::fputs(prompt.c_str(), stderr);
  std::fflush(stderr);
  // Line input stays on, so the user can correct the line before Enter sends it. The mode saved
  // above is restored after the loop.
  SetConsoleMode(in, (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT);
  bool ok = true;
  for (;;) {
    char c;
    DWORD got = 0;
    if (!ReadConsoleA(in, &c, 1, &got, nullptr) || got == 0) {
      // Input that stops without a newline still counts if some characters had arrived.
      ok = !out->empty();
      break;
    }
    if (c == '\n') break;
    if (c != '\r') out->push_back(c);
  }
  SetConsoleMode(in, mode);
  CloseHandle(in);
  // With echo off the user's Enter is not shown, so the line is ended here.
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
  // CREATE_NEW fails if the file already exists.
  HANDLE h = CreateFileW(Widen(path, CP_UTF8).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

void Scrub(std::string& s) {
  // SecureZeroMemory is not optimized away, unlike a plain memset on a string about to be cleared.
  SecureZeroMemory(s.data(), s.size());
  s.clear();
}

std::vector<std::string> Arguments(int argc, char** argv) {
  int n = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
  // Falls back to the narrow arguments if the command line cannot be split.
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(Narrow(wide[i], CP_UTF8));
  // The array and its strings are one block, released by a single LocalFree once they are copied.
  LocalFree(wide);
  return out;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return _wfopen(Widen(path, CP_UTF8).c_str(), Widen(mode, CP_UTF8).c_str());
}

// Characters that the ANSI code page lacks are replaced, so converting back need not give the same
// name.
std::string EngineName(const std::string& utf8) { return Narrow(Widen(utf8, CP_UTF8), CP_ACP); }

std::string NativeName(const std::string& engine) { return Narrow(Widen(engine, CP_ACP), CP_UTF8); }

std::string ShownPath(const std::string& engine) { return NativeName(engine); }

// The console, the environment and files give the ANSI code page already.
std::string EnginePassword(const std::string& text, bool fromCommandLine) {
  return fromCommandLine ? EngineName(text) : text;
}

}  // namespace tvstd::tool
