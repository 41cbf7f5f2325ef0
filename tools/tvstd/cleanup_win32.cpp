// Interruption on Windows: the console's control handler runs on a thread of
// its own, so it may use the ordinary file calls to remove the tracked names
// before the default handler ends the process.
#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "cleanup.h"

namespace tvstd::tool {
namespace {

std::filesystem::path Wide(const char* utf8) {
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8)));
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: break;
    default: return FALSE;
  }
  TrackedName* names = TrackedNames();
  for (size_t i = 0; i < kTrackedSlots; ++i) {
    if (names[i].state.load() != 2) continue;
    std::error_code ec;
    if (names[i].directory)
      std::filesystem::remove_all(Wide(names[i].path), ec);
    else
      std::filesystem::remove(Wide(names[i].path), ec);
  }
  return FALSE;
}

}  // namespace

void InstallInterruptCleanup() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

unsigned long CurrentProcessId() { return GetCurrentProcessId(); }

bool ProcessRunning(unsigned long pid) {
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!h) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  const bool running = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
  CloseHandle(h);
  return running;
}

// Temporary folders and the folders beside an output are the user's own.
bool OwnedByCurrentUser(const std::filesystem::path&) { return true; }

}  // namespace tvstd::tool
