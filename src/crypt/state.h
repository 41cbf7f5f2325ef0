// The encryption module's per-instance state: the message id of the last
// encryption error, kept until another failure replaces it.
#pragma once

#include <cstdint>

#include "tvstd/abi.h"

namespace tvstd::crypt {

uint32_t* State(const TvInstanceRecord* inst);
void RecordError(const TvInstanceRecord* inst, uint32_t id);

}  // namespace tvstd::crypt
