// The host's instance handle on Windows: SysNomExe of what SysInstance()
// answers is the host's executable.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "frame/routines.h"
#include "support/call_frame.h"

namespace tvstd {
namespace {

using testing::CallFrame;
using testing::kWideResult;

TEST(HostInstance, SysNomExeOfSysInstanceIsTheRunningProgram) {
  char exe[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
  ASSERT_GT(n, 0u);
  TvInstanceRecord inst{};
  inst.hostInstance = reinterpret_cast<tv_addr_t>(GetModuleHandleA(nullptr));

  CallFrame instance(inst, 0, TV_R_ANY, kWideResult);
  ASSERT_EQ(instance.Call(API_bModuleHandle), 1);
  CallFrame name(inst, 0, TV_R_ANY, kWideResult);
  ASSERT_EQ(name.Int(static_cast<int64_t>(instance.HandleResult())).Call(API_bModuleNom), 1);
  EXPECT_EQ(name.String(), std::string(exe, n));
}

}  // namespace
}  // namespace tvstd
