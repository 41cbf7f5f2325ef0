// Reader of the host's message file (command 12): a section directory, an index
// of message ids and length-prefixed texts. Every offset is checked against the
// file, so a damaged file only means "not found".
#pragma once

#include <cstddef>
#include <cstdint>

namespace tvstd {

// Loads the text of id into work (at most size - 1 bytes, terminated). False
// when the file cannot be read or does not hold the id.
bool ReadMessageFileText(const char* path, uint32_t id, char* work, size_t size);

// The same lookup over a message file's bytes in memory.
bool ReadMessageText(const void* data, size_t length, uint32_t id, char* work, size_t size);

}  // namespace tvstd
