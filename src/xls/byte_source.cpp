/*
 * Copies a range from a memory block, testing it by subtraction so huge offsets cannot wrap.
 */
#include "xls/byte_source.h"

#include <cstring>

namespace tvstd::xls {

bool MemorySource::ReadAt(uint64_t offset, void* buffer, size_t count) {
  if (offset > size_ || count > size_ - offset) return false;
  if (count) std::memcpy(buffer, data_ + offset, count);
  return true;
}

}  // namespace tvstd::xls
