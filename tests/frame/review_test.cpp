// Instance creation when memory runs short.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "frame/routines.h"
#include "tvstd/abi.h"

namespace {
bool gRefuseNothrowNew = false;
}  // namespace

// Lets a test make every non-throwing allocation fail; otherwise the usual one.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (gRefuseNothrowNew) return nullptr;
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

namespace {

// An instance comes to life even when its table of open archives cannot be
// made: the archive functions then refuse their calls.
TEST(InstanceCreation, ArchiveTableOutOfMemoryStillGivesAnInstance) {
  tv_addr_t slot = 0;
  gRefuseNothrowNew = true;
  int created = DLL_bCommande(TV_CMD_CREATE, 0, reinterpret_cast<tv_addr_t>(&slot));
  gRefuseNothrowNew = false;
  ASSERT_EQ(created, 1);
  ASSERT_NE(slot, 0u);
  auto* inst = reinterpret_cast<TvInstanceRecord*>(slot);
  const tv_addr_t table = inst->archiveTable;  // packed: compared through a copy
  EXPECT_EQ(table, 0u);

  const char* name = "a";
  const char* path = "x.zip";
  tv_addr_t values[3] = {0, reinterpret_cast<tv_addr_t>(name), reinterpret_cast<tv_addr_t>(path)};
  uint8_t types[3] = {0, TV_T_STRING, TV_T_STRING};
  uint16_t sizes[3] = {0, 2, 6};
  uint8_t flags[3] = {};
  char result[16] = {};
  TvCallContext ctx{};
  ctx.argCount = 2;
  ctx.argValues = reinterpret_cast<tv_addr_t>(values);
  ctx.argTypes = reinterpret_cast<tv_addr_t>(types);
  ctx.argSizes = reinterpret_cast<tv_addr_t>(sizes);
  ctx.argFlags = reinterpret_cast<tv_addr_t>(flags);
  ctx.resultType = TV_R_LONG;
  ctx.resultBuffer = reinterpret_cast<tv_addr_t>(result);
  ctx.instance = slot;
  EXPECT_EQ(ZIP_bzipCree(&ctx), 0);
  EXPECT_EQ(DLL_bCommande(TV_CMD_RELEASE, slot, 0), 1);
}

}  // namespace
