// The host's windows on the component's desktop: what reaches the host's
// procedure, what the desktop keeps for itself, and which handles the host may
// destroy.
#include <gtest/gtest.h>

#include <string>

#include <utility>
#include <vector>

#include "system/desktop.h"
#include "tvstd/host_desktop.h"

using namespace tvstd;

namespace {

std::vector<std::pair<uint32_t, uintptr_t>> g_seen;

intptr_t Record(tv_addr_t, uint32_t message, uintptr_t w, intptr_t) {
  g_seen.emplace_back(message, w);
  return 7;
}

class HostDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    DeskReset();
    g_seen.clear();
  }
  void TearDown() override { DeskReset(); }
};

int TVSTD_CALL AnswerRetry(const char* text, const char* caption, uint32_t type) {
  // The component's texts reach the host as they are, with the box's type.
  return std::string(text) == "Veuillez" && std::string(caption) == "Titre" && type == 5 ? 4 : 0;
}

TEST_F(HostDesktop, HostAnswersMessageBoxes) {
  EXPECT_EQ(DeskMessageBox(0, "Veuillez", "Titre", 5), kIdCancel);  // nobody answers
  TvHostSetMessageBoxAnswerer(AnswerRetry);
  EXPECT_EQ(DeskMessageBox(0, "Veuillez", "Titre", 5), 4);
  TvHostSetMessageBoxAnswerer(nullptr);
  EXPECT_EQ(DeskMessageBox(0, "Veuillez", "Titre", 5), kIdCancel);
}

}  // namespace

TEST_F(HostDesktop, HostProcedureGetsTheComponentsMessagesOnly) {
  const tv_addr_t w = TvHostCreateWindow("progress", Record);
  ASSERT_NE(w, 0u);
  EXPECT_FALSE(DeskIsVisible(w));
  EXPECT_EQ(DeskGetWindowText(w), "progress");

  // System messages get the desktop's default processing.
  EXPECT_TRUE(DeskSetWindowText(w, "renamed"));
  EXPECT_EQ(DeskGetWindowText(w), "renamed");
  EXPECT_TRUE(g_seen.empty());

  // Sent at once, with the procedure's answer; posted on the next dispatch.
  EXPECT_EQ(DeskSendMessage(w, kWmProgress, 40, 0), 7);
  EXPECT_TRUE(DeskPostMessage(w, kWmProgress, 100, 0));
  EXPECT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(TvHostDispatchPending(), 1);
  EXPECT_EQ(g_seen,
            (std::vector<std::pair<uint32_t, uintptr_t>>{{kWmProgress, 40}, {kWmProgress, 100}}));
  EXPECT_EQ(TvHostDispatchPending(), 0);

  EXPECT_EQ(TvHostDestroyWindow(w), 1);
  EXPECT_FALSE(DeskIsWindow(w));
  EXPECT_EQ(DeskSendMessage(w, kWmProgress, 50, 0), 0);
  EXPECT_EQ(g_seen.size(), 2u);
}

TEST_F(HostDesktop, RefusesWhatIsNotAHostWindow) {
  EXPECT_EQ(TvHostCreateWindow("none", nullptr), 0u);
  EXPECT_EQ(TvHostDestroyWindow(0), 0);

  // The component's own windows stay out of the host's reach.
  DeskCreateParams params;
  const DeskWnd own = DeskCreateWindow(params);
  ASSERT_NE(own, 0u);
  EXPECT_EQ(TvHostDestroyWindow(own), 0);
  EXPECT_TRUE(DeskIsWindow(own));

  const tv_addr_t w = TvHostCreateWindow(nullptr, Record);
  ASSERT_NE(w, 0u);
  EXPECT_EQ(TvHostDestroyWindow(w), 1);
  EXPECT_EQ(TvHostDestroyWindow(w), 0);
}
