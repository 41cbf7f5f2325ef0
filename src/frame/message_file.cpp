// Message file reader; see message_file.h.
#include "frame/message_file.h"

namespace tvstd {

bool ReadMessageFileText(const char*, uint32_t, char*, size_t) { return false; }

}  // namespace tvstd
