// Small readers the tests share for record fields and addresses.
#pragma once

#include "tvstd/abi.h"

namespace tvstd::testing {

// Packed fields are compared through a copy: gtest binds references.
template <typename T>
T Val(T v) {
  return v;
}

inline tv_addr_t Addr(const void* p) { return reinterpret_cast<tv_addr_t>(p); }

}  // namespace tvstd::testing
