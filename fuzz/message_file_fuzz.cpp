// Message file reader on arbitrary bytes: every id looked up must stay inside
// the input and leave a terminated text in the work buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "frame/message_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The id to look up comes from the input's first bytes, so that found and
  // not-found paths are both reached.
  uint32_t id = 1;
  if (size >= 4) std::memcpy(&id, data, 4);
  for (size_t work : {size_t{1}, size_t{16}, size_t{250}}) {
    char buffer[250];
    std::memset(buffer, 'X', sizeof buffer);
    bool found = tvstd::ReadMessageText(data, size, id, buffer, work);
    if (std::memchr(buffer, '\0', work) == nullptr) __builtin_trap();
    if (!found && buffer[0] != '\0') __builtin_trap();
    tvstd::ReadMessageText(data, size, 1, buffer, work);
  }
  return 0;
}
