// Modules and processes on Windows: the process list comes from PSAPI.DLL on
// Windows NT and from the snapshot functions of KERNEL32.DLL on Windows 95,
// both looked up at run time.
#include <windows.h>
// After windows.h:
#include <tlhelp32.h>

#include <cstring>
#include <string>
#include <vector>

#include "system/handles_win32.h"
#include "system/services.h"

namespace tvstd::sys {
namespace {

// Looks up an entry of a system library at run time.
template <typename Fn>
Fn Entry(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
                : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Modules.

tv_addr_t ModuleHandle(const char* name) { return A(GetModuleHandleA(name)); }

std::string ModuleFileName(tv_addr_t module) {
  char path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameA(reinterpret_cast<HMODULE>(module), path, sizeof path);
  return std::string(path, n < sizeof path ? n : 0);
}

std::string HostInstanceFileName(tv_addr_t hostInstance) { return ModuleFileName(hostInstance); }

std::string HostProgramPath() {
  char path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  return std::string(path, n < sizeof path ? n : 0);
}

// ---------------------------------------------------------------------------
// Processes.

namespace {

using SnapshotFn = HANDLE(WINAPI*)(DWORD, DWORD);
using ProcessWalkFn = BOOL(WINAPI*)(HANDLE, PROCESSENTRY32*);
using ModuleWalkFn = BOOL(WINAPI*)(HANDLE, MODULEENTRY32*);
using EnumProcessesFn = BOOL(WINAPI*)(DWORD*, DWORD, DWORD*);
using EnumModulesFn = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, DWORD*);
using ModuleNameFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPSTR, DWORD);

struct Toolhelp {
  SnapshotFn snapshot;
  ProcessWalkFn first;
  ProcessWalkFn next;
};

bool LoadToolhelp(Toolhelp* t) {
  HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
  t->snapshot = Entry<SnapshotFn>(kernel, "CreateToolhelp32Snapshot");
  t->first = Entry<ProcessWalkFn>(kernel, "Process32First");
  t->next = Entry<ProcessWalkFn>(kernel, "Process32Next");
  return t->snapshot && t->first && t->next;
}

bool ListNt(std::vector<ProcessEntry>* out) {
  HMODULE psapi = LoadLibraryA("PSAPI.DLL");
  auto enumProcesses = Entry<EnumProcessesFn>(psapi, "EnumProcesses");
  auto enumModules = Entry<EnumModulesFn>(psapi, "EnumProcessModules");
  auto moduleName = Entry<ModuleNameFn>(psapi, "GetModuleFileNameExA");
  if (!enumProcesses || !enumModules || !moduleName) {
    if (psapi) FreeLibrary(psapi);
    return false;
  }
  // Ask again with twice the room while the system fills the buffer.
  std::vector<DWORD> ids;
  DWORD bytes = 0;
  for (DWORD size = 1024;; size *= 2) {
    ids.assign(size / sizeof(DWORD), 0);
    if (!enumProcesses(ids.data(), size, &bytes)) {
      FreeLibrary(psapi);
      return false;
    }
    if (bytes < size || size >= (1u << 24)) break;
  }
  ids.resize(bytes / sizeof(DWORD));
  for (DWORD id : ids) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
    if (!process) continue;
    HMODULE modules[100];
    DWORD needed = 0;
    if (enumModules(process, modules, sizeof modules, &needed) && needed >= sizeof(HMODULE)) {
      char path[264] = {};
      if (moduleName(process, modules[0], path, 261)) out->push_back({path, id});
    }
    CloseHandle(process);
  }
  FreeLibrary(psapi);
  return true;
}

bool List95(std::vector<ProcessEntry>* out) {
  Toolhelp t;
  HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
  auto moduleFirst = Entry<ModuleWalkFn>(kernel, "Module32First");
  auto moduleNext = Entry<ModuleWalkFn>(kernel, "Module32Next");
  if (!LoadToolhelp(&t) || !moduleFirst || !moduleNext) return false;
  HANDLE snap = t.snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32 pe = {};
  pe.dwSize = sizeof pe;
  for (BOOL more = t.first(snap, &pe); more; more = t.next(snap, &pe)) {
    HANDLE mods = t.snapshot(TH32CS_SNAPMODULE, pe.th32ProcessID);
    if (mods == INVALID_HANDLE_VALUE) continue;
    MODULEENTRY32 me = {};
    me.dwSize = sizeof me;
    for (BOOL m = moduleFirst(mods, &me); m; m = moduleNext(mods, &me)) {
      size_t n = strnlen(me.szExePath, sizeof me.szExePath);
      if (n >= 4 && lstrcmpiA(me.szExePath + n - 4, ".EXE") == 0) {
        out->push_back({std::string(me.szExePath, n), pe.th32ProcessID});
        break;
      }
    }
    CloseHandle(mods);
  }
  CloseHandle(snap);
  return true;
}

}  // namespace

bool ProcessSnapshot(std::vector<ProcessEntry>* out) {
  out->clear();
  Toolhelp t;
  if (!LoadToolhelp(&t)) return false;
  HANDLE snap = t.snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32 pe = {};
  pe.dwSize = sizeof pe;
  for (BOOL more = t.first(snap, &pe); more; more = t.next(snap, &pe))
    out->push_back(
        {std::string(pe.szExeFile, strnlen(pe.szExeFile, sizeof pe.szExeFile)), pe.th32ProcessID});
  CloseHandle(snap);
  return true;
}

bool ProcessList(std::vector<ProcessEntry>* out) {
  out->clear();
  VersionInfo v;
  if (!QueryVersion(&v)) return false;
  if (v.platform == VersionInfo::kNt) return ListNt(out);
  if (v.platform == VersionInfo::kWindows) return List95(out);
  return false;
}

bool TerminateProcessById(uint32_t id) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, TRUE, id);
  if (!process) return false;
  DWORD code = 0;
  bool ok = GetExitCodeProcess(process, &code) && TerminateProcess(process, code);
  CloseHandle(process);
  return ok;
}

}  // namespace tvstd::sys
