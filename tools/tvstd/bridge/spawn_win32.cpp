/*
 * Starts children with CreateProcessW and waits for them through their process handles. StartChild
 * puts each handle into the map behind Children under its process id, and WaitChild takes it out
 * again once that process has ended. The map has no lock, so both belong on one thread.
 */
#include <windows.h>

#include <map>

#include "spawn.h"

namespace tvstd::tool {
namespace {

std::wstring Wide(const std::string& s) {
  std::wstring w(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, s.data(),
                                                         static_cast<int>(s.size()), nullptr, 0)),
                 L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(),
                      static_cast<int>(w.size()));
  return w;
}

// One argument quoted as the C runtime splits a command line.
std::wstring QuoteArg(const std::wstring& a) {
  // An empty argument must be quoted too, or it would vanish from the command line and shift those
  // after it.
  if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) return a;
  std::wstring q = L"\"";
  size_t slashes = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      ++slashes;
    } else if (c == L'"') {
      q.append(slashes * 2 + 1, L'\\');
      slashes = 0;
    } else {
      slashes = 0;
    }
    q += c;
  }
  q.append(slashes, L'\\');
  return q + L"\"";
}

std::map<long long, HANDLE>& Children() {
  static std::map<long long, HANDLE> children;
  return children;
}

}  // namespace

std::string SelfPath() {
  wchar_t buf[32768];
  const DWORD n = GetModuleFileNameW(nullptr, buf, 32768);
  const int len =
      WideCharToMultiByte(CP_UTF8, 0, buf, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(len), '\0');
  WideCharToMultiByte(CP_UTF8, 0, buf, static_cast<int>(n), s.data(), len, nullptr, nullptr);
  return s;
}

long long StartChild(const std::string& program, const std::vector<std::string>& args) {
  std::wstring line = QuoteArg(Wide(program));
  for (const auto& a : args) line += L" " + QuoteArg(Wide(a));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, hence the modifiable buffer in line.
  if (!CreateProcessW(Wide(program).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &si, &pi))
    return 0;
  CloseHandle(pi.hThread);
  // The open handle also keeps Windows from giving the same process id to another process while it
  // is a key here.
  Children()[pi.dwProcessId] = pi.hProcess;
  return pi.dwProcessId;
}

bool WaitChild(long long* id, int* code) {
  auto& children = Children();
  if (children.empty()) return false;
  std::vector<HANDLE> handles;
  std::vector<long long> ids;
  for (const auto& [k, h] : children) {
    ids.push_back(k);
    handles.push_back(h);
    // One wait takes at most MAXIMUM_WAIT_OBJECTS handles; children past that stay in the map for
    // a later call.
    if (handles.size() == MAXIMUM_WAIT_OBJECTS) break;
  }
  const DWORD r =
      WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, INFINITE);
  if (r >= WAIT_OBJECT_0 + handles.size()) return false;
  const size_t i = r - WAIT_OBJECT_0;
  DWORD exit = 0;
  GetExitCodeProcess(handles[i], &exit);
  CloseHandle(handles[i]);
  children.erase(ids[i]);
  *id = ids[i];
  *code = static_cast<int>(exit);
  return true;
}

unsigned ProcessorCount() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors ? info.dwNumberOfProcessors : 1;
}

}  // namespace tvstd::tool
