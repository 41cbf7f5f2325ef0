#include <gtest/gtest.h>

#include "frame/routines.h"
#include "support/call_frame.h"

namespace {

using tvstd::testing::CallFrame;

// A difference stored into a result of another declared type is refused by the
// setter, and the routine must pass that refusal on instead of claiming success.
TEST(DateReview, DifferencesAnswerWhatTheSetterAnswers) {
  const struct {
    const char* name;
    TvRoutine routine;
    const char* a;
    const char* b;
    int32_t expected;
  } cases[] = {
      {"DateDifference", DATE_bDateDifference, "20000101", "20000301", 60},
      {"HeureDifference", DATE_bHeureDifference, "1230", "12300150", 150},
  };
  for (const auto& c : cases) {
    CallFrame ok(0, TV_R_LONG);
    ok.Str(c.a).Str(c.b);
    EXPECT_EQ(ok.Call(c.routine), 1) << c.name;
    EXPECT_EQ(ok.Long(), c.expected) << c.name;

    CallFrame refused(0, TV_R_STRING);
    refused.Str(c.a).Str(c.b);
    EXPECT_EQ(refused.Call(c.routine), 0) << c.name;
    EXPECT_EQ(refused.ResultLength(), 0u) << c.name;
    EXPECT_EQ(refused.ErrorId(), 0u) << c.name;
  }
}

}  // namespace
