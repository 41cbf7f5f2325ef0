// The global heap on POSIX: plain zero-filled allocations.
#include <cstdlib>

#include "frame/heap.h"

namespace tvstd {

void* GlobalZeroAlloc(size_t size) { return std::calloc(1, size); }
void GlobalZeroFree(void* block) { std::free(block); }

}  // namespace tvstd
