// Blocks that pass to the host (instance records, error texts) come from the
// zero-initialised global heap so that the host may free them the same way.
#pragma once

#include <cstddef>

namespace tvstd {

void* GlobalZeroAlloc(size_t size);
void GlobalZeroFree(void* block);

}  // namespace tvstd
