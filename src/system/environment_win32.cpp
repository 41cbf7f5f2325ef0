// Directories, version, error mode, memory and user on Windows.
#include <windows.h>
// After windows.h:
#include <winnetwk.h>

#include <cstring>
#include <string>

#include "system/services.h"

namespace tvstd::sys {

std::string WindowsDirectory() {
  char path[MAX_PATH + 1] = {};
  UINT n = GetWindowsDirectoryA(path, sizeof path);
  return n > 0 && n < sizeof path ? std::string(path, n) : std::string{};
}

std::string SystemDirectory() {
  char path[MAX_PATH + 1] = {};
  UINT n = GetSystemDirectoryA(path, sizeof path);
  return n > 0 && n < sizeof path ? std::string(path, n) : std::string{};
}

bool QueryVersion(VersionInfo* info) {
  OSVERSIONINFOEXA v = {};
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&v))) {
    v.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&v))) return false;
  }
  info->platform = v.dwPlatformId;
  info->major = v.dwMajorVersion;
  info->minor = v.dwMinorVersion;
  info->build = v.dwBuildNumber;
  info->servicePack = std::string(v.szCSDVersion, strnlen(v.szCSDVersion, sizeof v.szCSDVersion));
  return true;
}

uint32_t SetErrorMode(uint32_t mode) { return ::SetErrorMode(mode); }

uint64_t PhysicalMemory() {
  MEMORYSTATUS status = {};
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  return status.dwTotalPhys;
}

std::string UserName() {
  char name[257] = {};
  DWORD size = sizeof name;
  if (WNetGetUserA(nullptr, name, &size) == NO_ERROR) return name;
  size = sizeof name;
  if (GetUserNameA(name, &size)) return name;
  return {};
}

}  // namespace tvstd::sys
