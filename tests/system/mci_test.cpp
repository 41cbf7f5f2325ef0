// MCI commands keep their code and result per instance; on both desktops a
// command naming no known device fails.
#include <gtest/gtest.h>

#include "frame/hooks.h"
#include "frame/routines.h"
#include "support/call_frame.h"

using namespace tvstd;
using tvstd::testing::CallFrame;
using tvstd::testing::kWideResult;

namespace {

TEST(Mci, AFailingCommandLeavesItsCodeAndText) {
  TvInstanceRecord inst{};
  ASSERT_TRUE(MciModuleCreate(&inst));
  CallFrame start(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(start.On(&inst).Call(MCI_bMciInit), 1);
  EXPECT_EQ(start.Short(), 1);

  CallFrame bad(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(bad.On(&inst).Str("status tvstd_no_such_alias mode").Call(MCI_bMciExecute), 1);
  EXPECT_EQ(bad.Short(), 0);
  CallFrame err(0, TV_R_ANY, kWideResult), text(0), result(0);
  ASSERT_EQ(err.On(&inst).Call(MCI_bMciErr), 1);
  ASSERT_EQ(text.On(&inst).Call(MCI_bMciMsgErr), 1);
  ASSERT_EQ(result.On(&inst).Call(MCI_bMciResult), 1);
  EXPECT_NE(err.Long(), 0);
  EXPECT_FALSE(text.String().empty());
  EXPECT_EQ(result.String(), "");
  MciModuleRelease(&inst);
}

}  // namespace
