// The installation background: the window on the headless desktop, and its
// picture drawn without a display. TVSTD_SAVE_BACKGROUND=<dir> keeps the two
// pictures (French and English) there for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "compact/background_image.h"
#include "compact/ui.h"
#include "fileio/fileio.h"
#include "system/desktop.h"

namespace tvstd::compact {
namespace {

TEST(Background, PictureHasTheBandsAndTheTwoToneCaption) {
  for (int language : {0, 1}) {
    RgbImage im = RenderBackground(800, 600, language);
    // Top and bottom bands in the left margin, below the caption.
    const uint8_t* top = im.At(0, 100);
    EXPECT_EQ(top[0], 0);
    EXPECT_EQ(top[2], 253 - 4 * (100 * 62 / 600));
    const uint8_t* bottom = im.At(0, 599);
    EXPECT_EQ(bottom[2], 253 - 4 * 61);
    int white = 0, black = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < im.width; ++x) {
        const uint8_t* p = im.At(x, y);
        white += p[0] == 255 && p[1] == 255 && p[2] == 255;
        black += p[0] == 0 && p[1] == 0 && p[2] == 0;
      }
    EXPECT_GT(white, 1000);
    EXPECT_GT(black, 100);  // the shadow shows below and right of the letters
    // Without the palette: 64 plain bands.
    EXPECT_EQ(RenderBackground(64, 64, language, false).At(0, 63)[2], 253 - 4 * 63);

    std::vector<uint8_t> png = EncodePng(im);
    ASSERT_GT(png.size(), 800u * 600u * 3u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1A\n", 8), 0);
    EXPECT_EQ(std::memcmp(png.data() + 12, "IHDR", 4), 0);
    EXPECT_EQ(png[18], 0x03);  // width 800, big-endian
    EXPECT_EQ(png[19], 0x20);
    EXPECT_EQ(std::memcmp(png.data() + png.size() - 8, "IEND", 4), 0);
    if (const char* dir = std::getenv("TVSTD_SAVE_BACKGROUND")) {
      std::string path =
          std::string(dir) + (language == 1 ? "/background_en.png" : "/background_fr.png");
      EXPECT_TRUE(SaveBackgroundPng(path.c_str(), 800, 600, language));
    }
  }
}

#ifndef _WIN32
// On Windows the real window covers the screen; only the headless one is
// looked at here.
TEST(Background, WindowOnTheHeadlessDesktop) {
  tv_addr_t w = ShowBackgroundWindow(1);
  ASSERT_NE(w, 0u);
  EXPECT_EQ(DeskGetClassName(w), "INSTALLE");
  EXPECT_EQ(DeskGetWindowText(w), "Installation");
  EXPECT_EQ(DeskGetProp(w, "LANGUE"), 1u);
  EXPECT_TRUE(DeskIsVisible(w));
  HideBackgroundWindow(w);
  EXPECT_FALSE(DeskIsWindow(w));
}
#endif

}  // namespace
}  // namespace tvstd::compact
