// The shell on Windows: the shell link object, special folders, DDE with the
// Program Manager and the shell's open verb.
#include <windows.h>

#include <ddeml.h>
#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

#include "util/shell.h"

namespace tvstd::util {
namespace {

// Releases a COM interface at the end of a scope.
template <typename T>
struct Ref {
  T* p = nullptr;
  ~Ref() {
    if (p) p->Release();
  }
};

// Does nothing: a client-only instance still has to register a callback.
HDDEDATA CALLBACK DdeCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  return nullptr;
}

// The shared folder is tried before the user's own. FALSE asks the system not to create a missing
// folder, so the result is empty when neither call succeeds; otherwise it ends in a backslash,
// ready for a file name.
std::string Folder(int common, int user) {
  char path[MAX_PATH] = {};
  if (SHGetSpecialFolderPathA(nullptr, path, common, FALSE) ||
      SHGetSpecialFolderPathA(nullptr, path, user, FALSE))
    return std::string(path) + "\\";
  return {};
}

}  // namespace

bool SaveShellLink(const ShellLink& link, const std::string& file) {
  HRESULT hr = CoInitialize(nullptr);
  // S_FALSE, for COM already initialised on this thread, counts as success too and needs its own
  // CoUninitialize. Only a real failure skips that call.
  const bool initialised = SUCCEEDED(hr);
  bool ok = false;
  {
    // Both references live in an inner block so that they are released before CoUninitialize runs
    // below.
    Ref<IShellLinkA> shell;
    Ref<IPersistFile> persist;
    hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                          reinterpret_cast<void**>(&shell.p));
    // Each step runs only while hr still holds success, so hr ends up with the first failure.
    if (SUCCEEDED(hr))
      hr = shell.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist.p));
    if (SUCCEEDED(hr) && link.arguments) hr = shell.p->SetArguments(link.arguments->c_str());
    if (SUCCEEDED(hr)) hr = shell.p->SetPath(link.target.c_str());
    if (SUCCEEDED(hr) && link.workingDirectory)
      hr = shell.p->SetWorkingDirectory(link.workingDirectory->c_str());
    if (SUCCEEDED(hr) && link.iconLocation)
      hr = shell.p->SetIconLocation(link.iconLocation->c_str(), link.iconIndex);
    if (SUCCEEDED(hr)) {
      wchar_t wide[MAX_PATH] = {};
      // The length -1 converts the terminating NUL as well. A result of 0 means failure, for
      // instance a path that does not fit in MAX_PATH characters.
      if (MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide, MAX_PATH) == 0) {
        hr = HRESULT_FROM_WIN32(GetLastError());
      } else {
        hr = persist.p->Save(wide, TRUE);
      }
    }
    ok = SUCCEEDED(hr);
  }
  if (initialised) CoUninitialize();
  // Set after the COM cleanup, which could otherwise overwrite the thread's last error. The value
  // is the full HRESULT.
  if (!ok) SetLastError(static_cast<DWORD>(hr));
  return ok;
}

std::string ShortcutBaseFolder(int location) {
  if (location == 1) return Folder(CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS);
  if (location == 2) return Folder(CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_DESKTOPDIRECTORY);
  return {};
}

// True means that a conversation with the Program Manager came about. The command's own outcome,
// awaited for up to 1000 ms, does not change the result.
bool ProgramManagerCommand(const std::string& command) {
  DWORD instance = 0;
  if (DdeInitializeA(&instance, DdeCallback, APPCMD_CLIENTONLY | CBF_FAIL_ALLSVRXACTIONS, 0) !=
      DMLERR_NO_ERROR)
    return false;
  bool ok = false;
  HSZ service = DdeCreateStringHandleA(instance, "PROGMAN", CP_WINANSI);
  if (HCONV conv = DdeConnect(instance, service, service, nullptr)) {
    // The transaction takes a pointer to writable bytes, hence the copy; the size plus one sends
    // the terminating NUL too.
    std::string text = command;
    DdeClientTransaction(reinterpret_cast<LPBYTE>(text.data()), static_cast<DWORD>(text.size() + 1),
                         conv, nullptr, 0, XTYP_EXECUTE, 1000, nullptr);
    DdeDisconnect(conv);
    ok = true;
  }
  if (service) DdeFreeStringHandle(instance, service);
  DdeUninitialize(instance);
  return ok;
}

bool OpenDocument(const std::string& file, const std::string& directory) {
  const HINSTANCE h = ShellExecuteA(nullptr, "open", file.c_str(), nullptr,
                                    directory.empty() ? nullptr : directory.c_str(), SW_SHOW);
  // ShellExecuteA returns a number dressed as a handle: values up to 32 are error codes.
  return reinterpret_cast<INT_PTR>(h) > 32;
}

std::string HostProgramPath() {
  char path[262] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, 261);
  return std::string(path, n);
}

}  // namespace tvstd::util
