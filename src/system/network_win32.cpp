// Network drives on Windows: connections of the network provider.
#include <windows.h>
// After windows.h:
#include <winnetwk.h>

#include <string>

#include "system/services.h"

namespace tvstd::sys {

uint32_t NetConnect(const char* local, const char* remote, const char* password) {
  NETRESOURCEA r = {};
  r.dwType = RESOURCETYPE_DISK;
  r.lpLocalName = const_cast<char*>(local);
  r.lpRemoteName = const_cast<char*>(remote);
  return WNetAddConnection2A(&r, password, nullptr, 0);
}

uint32_t NetDisconnect(const char* name) { return WNetCancelConnection2A(name, 0, TRUE); }

bool NetRemoteName(const char* local, std::string* remote) {
  char name[MAX_PATH + 1] = {};
  DWORD size = sizeof name;
  if (WNetGetConnectionA(local, name, &size) != NO_ERROR) return false;
  *remote = name;
  return true;
}

}  // namespace tvstd::sys
