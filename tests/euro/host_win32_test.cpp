// The rate export found in the host module by GetProcAddress: the test
// program is the host module here.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "euro/currency.h"
#include "frame/context.h"
#include "frame/hooks.h"
#include "frame/routines.h"

namespace {

// These have static storage because the export hands out their addresses, which the caller uses
// after it has returned.
uint32_t gRates[2] = {1000000, 6559570};
char gNames[2][8] = {"EUR", "FRF"};
TvRateTable gTable{};

}  // namespace

// C linkage keeps the name free of C++ decoration and dllexport puts it in the module's export
// table; GetProcAddress needs both to find it by this name.
extern "C" __declspec(dllexport) tv_addr_t pGetTauxDeChangeInDLLEXE() {
  gTable.rates = reinterpret_cast<tv_addr_t>(gRates);
  gTable.names = reinterpret_cast<tv_addr_t>(gNames);
  gTable.count = 2;
  return reinterpret_cast<tv_addr_t>(&gTable);
}

namespace tvstd {
namespace {

TvCallContext MakeContext(TvInstanceRecord* inst, uint8_t resultType, void** values, char* result) {
  TvCallContext ctx{};
  ctx.resultType = resultType;
  ctx.resultBuffer = reinterpret_cast<tv_addr_t>(result);
  // Must not exceed the buffer behind result; the caller below provides 80 bytes.
  ctx.resultCapacity = 64;
  ctx.instance = reinterpret_cast<tv_addr_t>(inst);
  ctx.argValues = reinterpret_cast<tv_addr_t>(values);
  return ctx;
}

TEST(EuroWin32, RateExportOfTheHostModule) {
  TvHostDescription d{};
  // A null name gives the module of the running program, which holds the export above.
  d.hostModule = reinterpret_cast<tv_addr_t>(GetModuleHandleA(nullptr));
  ASSERT_EQ(DLL_bCommande(TV_CMD_DESCRIBE, 0, reinterpret_cast<tv_addr_t>(&d)), 1);
  TvInstanceRecord inst{};
  char result[80] = {};
  void* values[1] = {nullptr};
  TvCallContext ctx = MakeContext(&inst, TV_R_REAL, values, result);
  ASSERT_EQ(EURO_bTauxDeChange(&ctx), 1);
  double rate;
  std::memcpy(&rate, result, 8);
  EXPECT_DOUBLE_EQ(rate, 6.55957);
  EXPECT_EQ(inst.euroRatesObtained, 1);
  // The host description outlives this test, so the module is cleared for the tests that follow.
  d.hostModule = 0;
  DLL_bCommande(TV_CMD_DESCRIBE, 0, reinterpret_cast<tv_addr_t>(&d));
}

}  // namespace
}  // namespace tvstd
