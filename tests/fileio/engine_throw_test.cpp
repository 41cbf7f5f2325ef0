// A system primitive that throws (running out of memory deep in the file
// layer) is stopped by the routine's guard: the routine answers 0, nothing
// crosses the library boundary, and the next call works again.
#include <gtest/gtest.h>

#include <new>

#include "fileio/os.h"
#include "frame/routines.h"
#include "support/call_frame.h"

namespace tvstd {
namespace {

using testing::CallFrame;

uint32_t ThrowingTempDir(std::string*) { throw std::bad_alloc(); }
uint32_t ThrowingTempFile(const char*, const char*, std::string*) { throw std::bad_alloc(); }

TEST(EngineThrow, RoutineGuardAnswersZeroAndTheHostLivesOn) {
  const struct {
    const char* what;
    void (*arm)(fsos::OsCalls&);
    TvRoutine routine;
  } cases[] = {
      {"temporary directory", [](fsos::OsCalls& c) { c.tempDir = ThrowingTempDir; }, FIC_bfRepTemp},
      {"temporary file", [](fsos::OsCalls& c) { c.tempFile = ThrowingTempFile; }, FIC_bfFicTemp},
  };
  for (const auto& c : cases) {
    fsos::OsCalls calls = fsos::PlatformOsCalls();
    c.arm(calls);
    fsos::SetOsCalls(&calls);
    CallFrame failing(0, TV_R_STRING, testing::kWideResult);
    const int answer = failing.Call(c.routine);
    fsos::SetOsCalls(nullptr);
    EXPECT_EQ(answer, 0) << c.what;
    CallFrame again(0, TV_R_STRING, testing::kWideResult);
    EXPECT_EQ(again.Call(FIC_bfRepTemp), 1) << c.what;
    EXPECT_FALSE(again.String().empty()) << c.what;
  }
}

}  // namespace
}  // namespace tvstd
