// Every routine of the function table refuses an overload index it does not
// declare before it reads anything: it answers 0 and leaves the whole call
// context, result buffer included, exactly as the host filled it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/tables.h"
#include "tvstd/abi.h"

namespace {

using tvstd::kFunctionCount;
using tvstd::kFunctionTable;

TEST(RoutineGuard, EveryRoutineRefusesAnUndeclaredOverload) {
  TvInstanceRecord inst;
  std::memset(&inst, 0, sizeof inst);
  for (int i = 0; i < kFunctionCount; ++i) {
    const TvFunctionEntry& f = kFunctionTable[i];
    for (int overload : {int(f.overloadCount), f.overloadCount + 1, -1, -32768}) {
      std::vector<char> result(64, '\xCC');
      TvCallContext ctx;
      std::memset(&ctx, 0, sizeof ctx);
      ctx.overload = static_cast<int16_t>(overload);
      ctx.resultType = TV_R_ANY;
      ctx.resultBuffer = reinterpret_cast<tv_addr_t>(result.data());
      ctx.resultCapacity = static_cast<uint32_t>(result.size() - 1);
      ctx.instance = reinterpret_cast<tv_addr_t>(&inst);
      const TvCallContext before = ctx;

      EXPECT_EQ(f.routine(&ctx), 0) << f.nameEn << " overload " << overload;
      EXPECT_EQ(std::memcmp(&ctx, &before, sizeof ctx), 0)
          << f.nameEn << " overload " << overload << ": context changed";
      EXPECT_EQ(result, std::vector<char>(64, '\xCC'))
          << f.nameEn << " overload " << overload << ": result written";
    }
  }
}

}  // namespace
