// The six routines and the direct exports: argument reading, result types,
// file-layer references, and a stop issued from a real progress handler.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "compact/compact_file.h"
#include "compact_test_util.h"
#include "fileio/fileio.h"
#include "frame/exports.h"
#include "frame/routines.h"
#include "support/call_frame.h"
#include "system/desktop.h"

namespace tvstd::compact {
namespace {

using tvstd::testing::CallFrame;

class RoutinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The layer is started only for the test's own file handling; the
    // routines must take their own reference.
    ASSERT_TRUE(FileLayerInit());
    dir_ = testing::FreshTestDir("tvcomprt");
    ASSERT_FALSE(dir_.empty());
    Bytes data = testing::Text(200000, 1);
    FileHandle h;
    ASSERT_TRUE(FileCreate(P("src.txt").c_str(), kFileWrite, &h));
    FileWrite(h, data.data(), static_cast<uint32_t>(data.size()));
    FileClose(h);
    size_ = static_cast<int32_t>(data.size());
    FileLayerTerm();
  }
  void TearDown() override {
    FileLayerInit();
    for (const char* n : {"src.txt", "src.tvc", "back.txt", "stop.tvc"}) FileDelete(P(n).c_str());
    DirRemove(dir_.c_str());
    FileLayerTerm();
  }
  std::string P(const std::string& n) const { return dir_ + n; }
  using Bytes = testing::Bytes;

  std::string dir_;
  int32_t size_ = 0;
};

TEST_F(RoutinesTest, RoutinesAndExports) {
  {
    CallFrame f(0, TV_R_SHORT);
    f.Str(P("src.txt")).Str(P("src.tvc"));
    ASSERT_EQ(f.Call(&COMP_bfCompacte), 1);
    EXPECT_EQ(f.Short(), 0);
  }
  int32_t packed;
  {
    CallFrame f(0, TV_R_LONG);
    f.Str(P("src.tvc"));
    ASSERT_EQ(f.Call(&COMP_bfTailleCompacte), 1);
    packed = f.Long();
    EXPECT_GT(packed, 286);
    EXPECT_LT(packed, size_);
  }
  {
    CallFrame f(0, TV_R_LONG);
    f.Str(P("src.tvc"));
    ASSERT_EQ(f.Call(&COMP_bfTailleDecompacte), 1);
    EXPECT_EQ(f.Long(), size_);
  }
  {
    CallFrame f(1, TV_R_SHORT);
    f.Str(P("src.tvc")).Str(P("back.txt"));
    ASSERT_EQ(f.Call(&COMP_bfDecompacte), 1);
    EXPECT_EQ(f.Short(), 0);
  }
  {
    CallFrame f(0, TV_R_SHORT);
    f.Str(P("src.txt")).Str(P("back.txt"));
    ASSERT_EQ(f.Call(&COMP_bfCompare), 1);
    EXPECT_EQ(f.Short(), 0);
  }
  {
    // The offset overload, pointing past the marker: not a compacted file at
    // that place, so a stored copy of the whole source.
    CallFrame f(2, TV_R_SHORT);
    f.Str(P("missing.tvc")).Str(P("x")).Int(0);
    ASSERT_EQ(f.Call(&COMP_bfDecompacte), 1);
    EXPECT_EQ(f.Short(), kCompactSourceOpen);
  }
  {
    CallFrame f(3, TV_R_SHORT);
    EXPECT_EQ(f.Call(&COMP_bfDecompacte), 0);  // no such overload
    CallFrame g(0, TV_R_NONE);
    EXPECT_EQ(g.Call(&COMP_bfStopCompacte), 1);
  }
  // Exports: a host word of 0 takes its own reference; the size queries take
  // none, the layer being started by an instance.
  EXPECT_EQ(nfDecompacte(0, 0, P("src.tvc").c_str(), P("back.txt").c_str()), 0);
  EXPECT_EQ(nfCompacte(0, P("missing").c_str(), P("x.tvc").c_str()), kCompactSourceOpen);
  ASSERT_TRUE(FileLayerInit());
  EXPECT_EQ(lfTailleCompacte(0, P("src.tvc").c_str()), packed);
  EXPECT_EQ(lfTailleDecompacte(0, P("src.tvc").c_str()), size_);
  EXPECT_EQ(lfTailleDecompacte(0, P("src.txt").c_str()), -2);
  FileLayerTerm();
}

// The program's window answers the progress message by calling fStopCompacte.
TvLResult TVSTD_CALL StoppingProc(tv_addr_t w, uint32_t message, TvWParam wp, TvLParam lp) {
  if (message == kWmProgress) {
    CallFrame f(0, TV_R_NONE);
    COMP_bfStopCompacte(f.Context());
    return 0;
  }
  return DeskDefWindowProc(w, message, wp, lp);
}

TEST_F(RoutinesTest, StopFromTheProgressHandler) {
  DeskCreateParams p;
  p.title = "compaction test";
  p.proc = &StoppingProc;
  p.style = kWsOverlapped;  // hidden
  DeskWnd w = DeskCreateWindow(p);
  ASSERT_NE(w, 0u);
  DeskSetActiveWindow(w);
  if (DeskGetActiveWindow() != w) {
    DeskDestroyWindow(w);
    GTEST_SKIP() << "a hidden window cannot be made active here";
  }
  CallFrame f(0, TV_R_SHORT);
  f.Str(P("src.txt")).Str(P("stop.tvc"));
  ASSERT_EQ(f.Call(&COMP_bfCompacte), 1);
  EXPECT_EQ(f.Short(), kCompactStopped);
  DeskDestroyWindow(w);
  ASSERT_TRUE(FileLayerInit());
  EXPECT_LT(FileRegularSize(P("stop.tvc").c_str()), 0);
  FileLayerTerm();
}

}  // namespace
}  // namespace tvstd::compact
