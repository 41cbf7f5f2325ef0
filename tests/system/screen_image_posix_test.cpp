// The headless screen's read-out that tvhost saves as a screenshot: what was
// drawn, a frame outside each visible window, the cursor unless hidden, and
// nothing of it written back to the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "system/desktop.h"
#include "system/headless.h"
#include "system/services.h"
#include "tvstd/host_desktop.h"

using namespace tvstd;

namespace {

constexpr uint32_t kBackground = 58 | (110 << 8) | (165 << 16);  // the desktop colour
constexpr uint32_t kBlack = 0;
constexpr uint32_t kWhite = 0xFFFFFF;

class ScreenImage : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    headless::SetScreen(40, 30, 32);
  }
  void TearDown() override {
    for (DeskWnd w : windows_) DeskDestroyWindow(w);
    headless::Reset();
  }
  static uint32_t At(const headless::ScreenImage& image, int x, int y) {
    return image.pixels[static_cast<size_t>(y * image.width + x)];
  }
  std::vector<DeskWnd> windows_;
};

TEST_F(ScreenImage, ScreenWindowsAndCursor) {
  ASSERT_TRUE(sys::SetCursorPos(2, 3));
  DeskCreateParams p;
  p.style = kWsPopup | kWsVisible;
  p.rect = {20, 10, 30, 20};
  windows_.push_back(DeskCreateWindow(p));
  p.style = kWsPopup;  // hidden: no frame
  p.rect = {5, 22, 10, 27};
  windows_.push_back(DeskCreateWindow(p));

  const headless::ScreenImage image = headless::ReadScreen();
  ASSERT_EQ(image.width, 40);
  ASSERT_EQ(image.height, 30);
  ASSERT_EQ(image.pixels.size(), 40u * 30u);
  struct Row {
    int x, y;
    uint32_t colour;
  } rows[] = {
      {0, 0, kBackground},
      // The arrow: its tip at the cursor, black outline, white inside.
      {2, 3, kBlack},
      {2, 5, kBlack},
      {3, 5, kWhite},
      {4, 5, kBlack},
      // The frame lies just outside the window; its inside is the screen's.
      {19, 9, kBlack},
      {30, 20, kBlack},
      {19, 15, kBlack},
      {25, 15, kBackground},
      {20, 10, kBackground},
      {4, 21, kBackground},
  };
  for (const Row& r : rows) EXPECT_EQ(At(image, r.x, r.y), r.colour) << r.x << "," << r.y;

  // A hidden cursor is not drawn, and the first read left nothing behind.
  sys::ShowCursor(false);
  EXPECT_EQ(At(headless::ReadScreen(), 2, 3), kBackground);
  sys::ShowCursor(true);
}

TEST_F(ScreenImage, MaskCursorAtItsHotSpot) {
  // AND 0 and XOR 1 everywhere: a white square; the top-left quarter keeps
  // the screen (AND 1, XOR 0).
  std::vector<uint8_t> andMask(128, 0), xorMask(128, 0xFF);
  for (int y = 0; y < 16; ++y) {
    andMask[static_cast<size_t>(y * 4)] = andMask[static_cast<size_t>(y * 4 + 1)] = 0xFF;
    xorMask[static_cast<size_t>(y * 4)] = xorMask[static_cast<size_t>(y * 4 + 1)] = 0;
  }
  const tv_addr_t cursor = sys::CreateMonoCursor(0, 16, 16, andMask.data(), xorMask.data());
  ASSERT_NE(cursor, 0u);
  sys::SetCursor(cursor);
  ASSERT_TRUE(sys::SetCursorPos(20, 15));
  const headless::ScreenImage image = headless::ReadScreen();
  EXPECT_EQ(At(image, 20, 15), kWhite);  // the hot spot
  // The mask starts at (4, -1): its kept quarter covers x 4 to 19 of row 0.
  EXPECT_EQ(At(image, 19, 0), kBackground);
  EXPECT_EQ(At(image, 20, 0), kWhite);
  EXPECT_EQ(At(image, 3, 0), kBackground);
  EXPECT_EQ(At(image, 35, 29), kWhite);
  sys::SetCursor(0);
  sys::DestroyCursor(cursor);
}

TEST_F(ScreenImage, ExportTellsTheSizeThenCopies) {
  int32_t width = 0, height = 0;
  EXPECT_EQ(TvHostReadScreen(nullptr, 0, &width, &height), 1200u);
  EXPECT_EQ(width, 40);
  EXPECT_EQ(height, 30);
  std::vector<uint32_t> small(10, 7u);
  EXPECT_EQ(TvHostReadScreen(small.data(), 10, nullptr, nullptr), 1200u);
  EXPECT_EQ(small[0], 7u);  // too small: untouched
  std::vector<uint32_t> pixels(1200, 7u);
  EXPECT_EQ(TvHostReadScreen(pixels.data(), 1200, nullptr, nullptr), 1200u);
  EXPECT_EQ(pixels[0], kBackground);
}

}  // namespace
