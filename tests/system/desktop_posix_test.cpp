// The headless desktop's own rule for message boxes: with nobody to show the
// box to, it is cancelled.
#include <gtest/gtest.h>

#include "system/desktop.h"

using namespace tvstd;

namespace {

TEST(HeadlessMessageBox, WithoutAnAnswererTheBoxIsCancelled) {
  DeskReset();
  EXPECT_EQ(DeskMessageBox(0, "?", "", kMbYesNoCancel), kIdCancel);
  DeskSetMessageBoxAnswerer(
      [](DeskWnd, const std::string&, const std::string&, uint32_t) { return kIdYes; });
  EXPECT_EQ(DeskMessageBox(0, "?", "", kMbYesNoCancel), kIdYes);
  DeskSetMessageBoxAnswerer(nullptr);
  EXPECT_EQ(DeskMessageBox(0, "?", "", kMbOk), kIdCancel);
}

}  // namespace
