/*
 * Turns colours and shapes into command text: a colour value becomes a short code or an RVB(...)
 * triple, and the drawing routines write strings led by the escape character into a frame's result
 * buffer. The tables run one path: build a CallFrame with an overload and a result type, push the
 * arguments in order, call the routine, then read back its answer and the result. The colour codes
 * tested first reappear inside the expected command strings. The last tests shrink the result
 * capacity or pass overload numbers that the routines refuse.
 */
#include "drawing/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/routines.h"
#include "support/call_frame.h"

namespace {

using tvstd::testing::Arg;
using tvstd::testing::CallFrame;
namespace dr = tvstd::drawing;

TEST(Colours, Codes) {
  // Red is the low byte, so 0x030201 gives RVB(1,2,3). A standard colour needs an exact match:
  // 0x000080 is "r", while 0x000081 is spelled out as 129,0,0. Components keep only their low
  // eight bits: 0x1000000 / 65536 is 256, which becomes 0, and -3 leaves 253 in red while its
  // divisions by 256 and 65536 truncate to 0.
  const struct {
    int32_t value;
    const char* code;
  } cases[] = {
      {-1, "T"},
      {-2, "S"},
      {0x000000, "N"},
      {0x000080, "r"},
      {0x0000FF, "R"},
      {0x008000, "v"},
      {0x008080, "j"},
      {0x00FF00, "V"},
      {0x00FFFF, "J"},
      {0x800000, "b"},
      {0x800080, "m"},
      {0x808000, "c"},
      {0x808080, "g"},
      {0xC0C0C0, "G"},
      {0xFF0000, "B"},
      {0xFF00FF, "M"},
      {0xFFFF00, "C"},
      {0xFFFFFF, "W"},
      {0x030201, "RVB(1,2,3)"},
      {0x000081, "RVB(129,0,0)"},  // next to a standard value
      {0x1000000, "RVB(0,0,0)"},   // above the largest standard value
      {0x7FFFFFFF, "RVB(255,255,255)"},
      {-3, "RVB(253,0,0)"},  // truncating divisions of a negative value
  };
  for (const auto& c : cases) EXPECT_EQ(dr::ColourCode(c.value), c.code) << c.value;
}

// The sum is red + 256 * green + 65536 * blue, so a component outside 0 to 255 spills into its
// neighbour: a red of 256 equals a green of 1. A red of -1 yields -1, which ColourCode writes as
// "T".
TEST(Colours, RgbAddsWithoutMasking) {
  EXPECT_EQ(dr::Rgb(255, 255, 255), 16777215);
  EXPECT_EQ(dr::Rgb(1, 2, 3), 0x030201);
  EXPECT_EQ(dr::Rgb(256, 0, 0), 0x000100);
  EXPECT_EQ(dr::Rgb(0, 0, 256), 0x1000000);
  EXPECT_EQ(dr::Rgb(-1, 0, 0), -1);
}

// The overload selects the argument list, so args must hold what that overload reads, in the same
// order and of the same kind.
struct RoutineCase {
  const char* name;
  TvRoutine routine;
  int overload;
  std::vector<Arg> args;
  std::string expected;
};

TEST(DrawingRoutines, CommandStrings) {
  // These stay separate strings because a hex escape takes in any hex digit after it: "\x1BF"
  // would be read as one escape, not as escape and F.
  const std::string E = "\x1B", RS = "\x1E";
  // Missing coordinates leave their commas in place. Coordinates are 16 bits wide, so 70000 comes
  // out as 70000 - 65536 = 4464. In gCoord an x given together with y is not padded (X5), but
  // alone it is padded to four places (X0005); the sign takes one of the four, as in Y-007.
  // Overload 2 of gCadrage leaves an empty field between its two numbers.
  const RoutineCase cases[] = {
      {"gFond red", DESSIN_bgFond, 0, {255}, E + "FR"},
      {"gFond rgb", DESSIN_bgFond, 0, {0x030201}, E + "FRVB(1,2,3)"},
      {"gFond T", DESSIN_bgFond, 0, {-1}, E + "FT"},
      {"gFond text", DESSIN_bgFond, 1, {std::string("xyz")}, E + "Fxyz"},
      {"gStylo S", DESSIN_bgStylo, 0, {-2}, E + "TS"},
      {"gStylo text", DESSIN_bgStylo, 1, {std::string("W")}, E + "TW"},
      {"gRectangle 0", DESSIN_bgRectangle, 0, {}, E + "R(,,,)"},
      {"gRectangle 1", DESSIN_bgRectangle, 1, {1}, E + "R(1,,,)"},
      {"gRectangle 3", DESSIN_bgRectangle, 3, {1, 2, 3}, E + "R(1,2,3,)"},
      {"gRectangle 4", DESSIN_bgRectangle, 4, {1, -2, 3, 4}, E + "R(1,-2,3,4)"},
      {"gRectangle 5", DESSIN_bgRectangle, 5, {1, 2, 3, 4, 0xFF0000}, E + "R(1,2,3,4,B)"},
      {"gRectangle 6",
       DESSIN_bgRectangle,
       6,
       {1, 2, 3, 4, -1, 0x010101},
       E + "R(1,2,3,4,T,RVB(1,1,1))"},
      {"gCercle 6", DESSIN_bgCercle, 6, {1, 2, 3, 4, 0, 16777215}, E + "E(1,2,3,4,N,W)"},
      {"gCercle 2", DESSIN_bgCercle, 2, {1, 2}, E + "E(1,2,,)"},
      {"gLigne 0", DESSIN_bgLigne, 0, {}, E + "D(,,,)"},
      {"gLigne 2", DESSIN_bgLigne, 2, {10, 20}, E + "D(10,20,,)"},
      {"gLigne 5", DESSIN_bgLigne, 5, {1, 2, 3, 4, 0x0000FF}, E + "D(1,2,3,4,R)"},
      {"gLigne 16-bit", DESSIN_bgLigne, 1, {70000}, E + "D(4464,,,)"},
      {"gImage name", DESSIN_bgImage, 0, {std::string("logo")}, E + "BNlogo[]"},
      {"gImage numbers", DESSIN_bgImage, 1, {3, 4}, E + "B3[4]"},
      {"gCoord", DESSIN_bgCoord, 0, {5, 7}, E + "X5" + E + "Y0007"},
      {"gCoord negative", DESSIN_bgCoord, 0, {-5, -7}, E + "X-5" + E + "Y-007"},
      {"gCoord y only", DESSIN_bgCoord, 1, {std::string(), 7}, E + "Y0007"},
      {"gCoord x only", DESSIN_bgCoord, 2, {5, std::string()}, E + "X0005"},
      {"gCoord none", DESSIN_bgCoord, 3, {std::string(), std::string()}, ""},
      {"gCadrage 0",
       DESSIN_bgCadrage,
       0,
       {std::string("x"), std::string("abc")},
       E + "CxV(" + RS + "abc" + RS + ")"},
      {"gCadrage 1",
       DESSIN_bgCadrage,
       1,
       {std::string("x"), std::string("abc"), 2},
       E + "CxV(" + RS + "abc" + RS + ",2)"},
      {"gCadrage 2",
       DESSIN_bgCadrage,
       2,
       {std::string("x"), std::string("abc"), 2, 5},
       E + "CxV(" + RS + "abc" + RS + ",2,,5)"},
      {"gARecuperer", DESSIN_bgARecuperer, 0, {std::string("v1")}, E + "Vv1" + E + "V"},
      {"gLien", DESSIN_bgLien, 0, {std::string("abc")}, E + "Kabc" + E + "K"},
  };
  for (const auto& c : cases) {
    CallFrame f(c.overload, TV_R_STRING);
    f.Args(c.args);
    EXPECT_EQ(f.Call(c.routine), 1) << c.name;
    EXPECT_EQ(f.ResultType(), TV_R_STRING) << c.name;
    EXPECT_EQ(f.String(), c.expected) << c.name;
    EXPECT_TRUE(f.Terminated()) << c.name;
  }
}

TEST(DrawingRoutines, Rgb) {
  CallFrame f(0, TV_R_LONG);
  f.Int(255).Int(255).Int(255);
  ASSERT_EQ(f.Call(DESSIN_bRVB), 1);
  EXPECT_EQ(f.ResultType(), TV_R_LONG);
  EXPECT_EQ(f.Long(), 16777215);
}

// The link wraps its text in two two-character marks and needs room for a terminator: 3 + 4 + 1 =
// 8. With 7 the routine still answers 1, but the result is empty instead of a link without its
// closing mark.
TEST(DrawingRoutines, LinkNeedsFiveCharactersToSpare) {
  for (uint32_t capacity : {7u, 8u, 20u}) {
    CallFrame f(0, TV_R_STRING, capacity);
    f.Str("abc");
    ASSERT_EQ(f.Call(DESSIN_bgLien), 1);
    EXPECT_EQ(f.ResultType(), TV_R_STRING);
    EXPECT_EQ(f.String(), capacity >= 8 ? std::string("\x1B"
                                                      "Kabc\x1B"
                                                      "K")
                                        : std::string())
        << capacity;
    EXPECT_TRUE(f.Terminated());
  }
}

// The whole text would be the X command followed by the one for Y. Only escape, X, 1 and 0 fit,
// and none of the four places goes to a terminator.
TEST(DrawingRoutines, OtherStringsAreCutToTheCapacity) {
  CallFrame f(0, TV_R_STRING, 4);
  f.Int(10).Int(20);
  ASSERT_EQ(f.Call(DESSIN_bgCoord), 1);
  EXPECT_EQ(f.String(), "\x1BX10");
}

TEST(DrawingRoutines, UnknownOverloadsAnswerZero) {
  const struct {
    TvRoutine routine;
    int overload;
  } cases[] = {{DESSIN_bgLien, 1},       {DESSIN_bgFond, 2},   {DESSIN_bgStylo, -1},
               {DESSIN_bgRectangle, 7},  {DESSIN_bgCercle, 7}, {DESSIN_bgLigne, 6},
               {DESSIN_bgImage, 2},      {DESSIN_bgCoord, 4},  {DESSIN_bgCadrage, 3},
               {DESSIN_bgARecuperer, 1}, {DESSIN_bRVB, 1}};
  for (const auto& c : cases) {
    CallFrame f(c.overload, TV_R_STRING);
    // Seven integers are more than the longest argument list in the command table, so the 0 comes
    // from the overload number and not from a lack of arguments.
    f.Int(1).Int(2).Int(3).Int(4).Int(5).Int(6).Int(7);
    EXPECT_EQ(f.Call(c.routine), 0);
    EXPECT_EQ(f.ResultLength(), 0u);
  }
}

}  // namespace
