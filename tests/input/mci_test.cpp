// Multimedia routines against the system's MCI on Windows and the interpreter
// of our own elsewhere: the last error and result text of the instance.
#include <gtest/gtest.h>

#include <string>

#include "frame/hooks.h"
#include "frame/routines.h"
#include "routine.h"

namespace tvstd {
namespace {

using testing::CallFrame;
using testing::CallOn;

class Mci : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(MciModuleCreate(&inst_)); }
  void TearDown() override {
    Execute("close all");
    MciModuleRelease(&inst_);
  }

  int16_t Execute(const std::string& command) {
    CallFrame f(0, TV_R_BOOL);
    f.Str(command);
    EXPECT_EQ(CallOn(&inst_, f, &MCI_bMciExecute), 1);
    return f.Short();
  }
  int32_t Error() {
    CallFrame f(0, TV_R_LONG);
    EXPECT_EQ(CallOn(&inst_, f, &MCI_bMciErr), 1);
    return f.Long();
  }
  std::string Text(TvRoutine routine) {
    CallFrame f(0, TV_R_STRING);
    EXPECT_EQ(CallOn(&inst_, f, routine), 1);
    return f.String();
  }

  TvInstanceRecord inst_{};
};

TEST_F(Mci, StartAndStopDoNothingButAnswerTrue) {
  for (TvRoutine r : {&MCI_bMciInit, &MCI_bMciTermine}) {
    CallFrame f(0, TV_R_BOOL);
    ASSERT_EQ(CallOn(&inst_, f, r), 1);
    EXPECT_EQ(f.Short(), 1);
  }
  EXPECT_EQ(Error(), 0);
  EXPECT_EQ(Text(&MCI_bMciResult), "");
}

TEST_F(Mci, FailureKeepsItsCodeUntilASuccess) {
  EXPECT_EQ(Execute("frobnicate everything"), 0);
  const int32_t code = Error();
  EXPECT_NE(code, 0);
  EXPECT_FALSE(Text(&MCI_bMciMsgErr).empty());
  EXPECT_EQ(Text(&MCI_bMciResult), "");

  ASSERT_EQ(Execute("open new type waveaudio alias tvstdsnd"), 1);
  EXPECT_EQ(Error(), 0);
  EXPECT_FALSE(Text(&MCI_bMciResult).empty());  // the device id
  ASSERT_EQ(Execute("status tvstdsnd mode"), 1);
  EXPECT_EQ(Text(&MCI_bMciResult), "stopped");
  EXPECT_EQ(Execute("status nosuchdevice mode"), 0);
  EXPECT_NE(Error(), 0);
  EXPECT_EQ(Execute("close tvstdsnd"), 1);
  EXPECT_EQ(Error(), 0);
  EXPECT_EQ(Execute("status tvstdsnd mode"), 0);
}

TEST_F(Mci, VolumeCallsComeBack) {
  // The outputs differ from machine to machine: only the call's shape is
  // common to every target.
  CallFrame f(0, TV_R_LONG);
  f.Str("wave");
  EXPECT_EQ(CallOn(&inst_, f, &MCI_bMciVolume), 1);
  EXPECT_EQ(f.ResultType(), TV_R_LONG);
}

}  // namespace
}  // namespace tvstd
