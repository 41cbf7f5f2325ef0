// The host's instance handle on Linux: a pointer-sized value (tvhost hands the
// program's own dlopen handle) that a program gets from SysInstance() and
// passes back to SysNomExe as a 32-bit number; it names the running program,
// as the instance handle of a Windows host names its executable.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "frame/routines.h"
#include "support/call_frame.h"

namespace tvstd {
namespace {

using testing::CallFrame;
using testing::kWideResult;

TEST(HostInstance, SysNomExeOfSysInstanceIsTheRunningProgram) {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
  ASSERT_GT(n, 0);
  const auto host = reinterpret_cast<tv_addr_t>(dlopen(nullptr, RTLD_NOW));
  ASSERT_NE(host, 0u);
  TvInstanceRecord inst{};
  inst.hostInstance = host;

  CallFrame instance(inst, 0, TV_R_ANY, kWideResult);
  ASSERT_EQ(instance.Call(API_bModuleHandle), 1);
  ASSERT_EQ(instance.HandleResult(), host);
  CallFrame name(inst, 0, TV_R_ANY, kWideResult);
  ASSERT_EQ(name.Int(static_cast<int64_t>(instance.HandleResult())).Call(API_bModuleNom), 1);
  EXPECT_EQ(name.String(), std::string(exe, static_cast<size_t>(n)));

  // Another handle is still no module, and 0 still answers nothing.
  CallFrame other(inst, 0, TV_R_ANY, kWideResult);
  ASSERT_EQ(other.Int(static_cast<int64_t>(host) + 4).Call(API_bModuleNom), 1);
  EXPECT_EQ(other.String(), "");
  inst.hostInstance = 0;
  CallFrame none(inst, 0, TV_R_ANY, kWideResult);
  ASSERT_EQ(none.Int(0).Call(API_bModuleNom), 1);
  EXPECT_EQ(none.String(), "");
}

}  // namespace
}  // namespace tvstd
