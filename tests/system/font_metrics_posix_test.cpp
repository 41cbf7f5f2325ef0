// Text measurement with a real face from the machine, and the fixed cell when
// no face loads.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "system/font_metrics_posix.h"

using namespace tvstd::sys;

namespace {

std::pair<int32_t, int32_t> Size(const FontMetrics& font, const std::string& text) {
  int32_t w = -1, h = -1;
  font.Measure(text, &w, &h);
  return {w, h};
}

}  // namespace

TEST(FontMetrics, WithoutAFaceTextsMeasureInTheFixedCell) {
  const std::filesystem::path notAFont =
      std::filesystem::temp_directory_path() / "tvstd_font_metrics_not_a_font.ttf";
  { std::ofstream(notAFont) << "plain text, not a font"; }
  for (const std::string& file :
       {std::string(), std::string("/no/such/dir/face.ttf"), notAFont.string()}) {
    SCOPED_TRACE(file);
    FontMetrics font(file, 16);
    EXPECT_FALSE(font.Loaded());
    EXPECT_EQ(Size(font, ""), std::make_pair(0, 16));
    EXPECT_EQ(Size(font, "iiWW"), std::make_pair(32, 16));
  }
  std::filesystem::remove(notAFont);
}

class RealFace : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = MatchFontFile("sans-serif");
    if (file_.empty()) GTEST_SKIP() << "no fontconfig or no font on this machine";
  }
  std::string file_;
};

TEST_F(RealFace, WidthsFollowTheGlyphs) {
  FontMetrics font(file_, 16);
  ASSERT_TRUE(font.Loaded()) << file_;
  const int32_t w1 = Size(font, "W").first, w4 = Size(font, "WWWW").first;
  EXPECT_GT(w1, 0);
  EXPECT_GT(w4, 3 * w1);
  EXPECT_LT(Size(font, "iiii").first, w4);  // proportional, not a fixed cell
  EXPECT_EQ(Size(font, "").first, 0);
  // A byte above 0x7F is a code page character with its own glyph, not nothing.
  EXPECT_GT(Size(font, "\x80\xE9").first, 0);
}

TEST_F(RealFace, HeightIsTheCellWhateverTheText) {
  FontMetrics font(file_, 16);
  ASSERT_TRUE(font.Loaded()) << file_;
  const int32_t h = Size(font, "W").second;
  EXPECT_EQ(h, 16);  // the cell asked for, not one pixel more
  for (const char* text : {"", "iiii", "gjpqy", "\xC9\xC0", "a\r\nb"})
    EXPECT_EQ(Size(font, text).second, h) << text;
  // A larger cell gives a taller and wider text.
  FontMetrics big(file_, 32);
  EXPECT_GT(Size(big, "W").second, h);
  EXPECT_GT(Size(big, "WWWW").first, Size(font, "WWWW").first);
}

TEST_F(RealFace, TheSystemFontIsTheMachinesSansSerif) {
  EXPECT_TRUE(SystemFont().Loaded());
  EXPECT_LT(Size(SystemFont(), "iiii").first, Size(SystemFont(), "WWWW").first);
}
