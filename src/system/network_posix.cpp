// Network drives: Linux has no such connections. The calls answer as a
// system without the service would, with "not supported".
#include <cstdint>
#include <string>

#include "system/services.h"

namespace tvstd::sys {

constexpr uint32_t kErrorNotSupported = 50;

uint32_t NetConnect(const char*, const char*, const char*) { return kErrorNotSupported; }
uint32_t NetDisconnect(const char*) { return kErrorNotSupported; }
bool NetRemoteName(const char*, std::string*) { return false; }

}  // namespace tvstd::sys
