/*
 * Meets the host's system needs through the Win32 API: it loads and unloads the component, finds
 * the folder the program runs from, and sets up the console. Paths stay UTF-8 on the host's side
 * and become UTF-16 only around the wide calls, with Widen and Narrow converting between the two.
 * PrepareOutput sets the console's code pages, so it belongs before the first prompt or output.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// shellapi after windows.h
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "platform.h"

namespace tvhost {
namespace {

// The host's strings are UTF-8; the system's wide calls take every name.
std::wstring Widen(const std::string& utf8) {
  // The first call only measures. The length passed leaves out the terminator, so n counts text
  // alone; an empty string or a failed conversion gives 0 and an empty result.
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(n > 0 ? static_cast<size_t>(n) : 0, L'\0');
  if (n > 0)
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

std::string Narrow(const std::wstring& wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), s.data(), n,
                        nullptr, nullptr);
  return s;
}

}  // namespace

bool LoadComponent(const std::string& path, LoadedLibrary* out, std::string* error) {
  HMODULE h = LoadLibraryW(Widen(path).c_str());
  if (!h) {
    *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  FARPROC entry = GetProcAddress(h, "DLL_bCommande");
  if (!entry) {
    *error = path + ": no DLL_bCommande export";
    FreeLibrary(h);
    return false;
  }
  out->handle = h;
  out->entry = reinterpret_cast<TvEntry>(reinterpret_cast<void*>(entry));
  return true;
}

void UnloadComponent(LoadedLibrary* lib) {
  // Clearing both members makes a second call do nothing. A copy of entry taken earlier must not
  // be called once the library is gone.
  if (lib->handle) FreeLibrary(static_cast<HMODULE>(lib->handle));
  lib->handle = nullptr;
  lib->entry = nullptr;
}

tv_addr_t HostModule() { return reinterpret_cast<tv_addr_t>(GetModuleHandleA(nullptr)); }

std::string DefaultComponentPath() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::string dir = ".";
  // A path too long for the buffer is cut and reported as MAX_PATH, so that case keeps "." instead
  // of a truncated folder.
  if (n > 0 && n < MAX_PATH) {
    std::string exe = Narrow(std::wstring(buf, n));
    size_t slash = exe.find_last_of("\\/");
    if (slash != std::string::npos) dir = exe.substr(0, slash);
  }
  return dir + "\\TV553STD.DLL";
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int n = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    // Here -1 makes the count include the terminator: "abc" gives 4, fills 4 bytes and is then cut
    // to 3.
    int len = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string s(len > 0 ? static_cast<size_t>(len) : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, s.data(), len, nullptr, nullptr);
    s.resize(len > 0 ? static_cast<size_t>(len - 1) : 0);
    out.push_back(s);
  }
  LocalFree(wide);
  return out;
}

void PrepareOutput() {
  // Bytes go out as written: no CR added before LF, UTF-8 on the console.
  _setmode(_fileno(stdout), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
}

bool StdinIsTerminal() { return _isatty(_fileno(stdin)) != 0; }

// The console's own line input edits the line and keeps the history.
bool ReadInteractiveLine(const char* prompt, std::string* line) {
  std::fputs(prompt, stdout);
  std::fflush(stdout);
  line->clear();
  int c;
  while ((c = std::fgetc(stdin)) != EOF && c != '\n') *line += static_cast<char>(c);
  if (!line->empty() && line->back() == '\r') line->pop_back();
  // A last line without a newline is still delivered, and the call after it returns false. A blank
  // line ended by a newline returns true.
  return c != EOF || !line->empty();
}

void EndInteractive() {}

void SetCompletionWords(std::vector<std::string>) {}

}  // namespace tvhost
