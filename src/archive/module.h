// The archive module's per-instance state.
#pragma once

#include <new>

#include "archive/archive.h"
#include "tvstd/abi.h"

namespace tvstd {

// The instance's table of open archives (nullptr before the creation hook).
archive::ArchiveTable* ArchiveTableOf(TvInstanceRecord* inst);

}  // namespace tvstd
