// The function and constant tables the host receives from command 3.
#pragma once

#include "frame/routines.h"
#include "tvstd/abi.h"

namespace tvstd {

constexpr int kFunctionCount = routine_list::kCount;
constexpr int kConstantCount = 116;

extern const TvFunctionEntry kFunctionTable[kFunctionCount];
extern const TvConstant kConstantTable[kConstantCount];

}  // namespace tvstd
