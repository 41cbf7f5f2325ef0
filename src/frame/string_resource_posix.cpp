// POSIX: modules carry no string tables.
#include "frame/string_resource.h"

namespace tvstd {

bool LoadModuleString(tv_addr_t, unsigned, char*, size_t) { return false; }
tv_addr_t OwnModuleHandle() { return 0; }

}  // namespace tvstd
