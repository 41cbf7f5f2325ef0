// The desktop interface, run against the headless desktop natively and the
// real one under Wine. Windows are pop-ups without a frame, so window and
// client rectangles agree on both, and they stay hidden unless a test is about
// showing them.
#include "system/desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace tvstd;

namespace {

// The defaulted comparison lets a test check a whole message, or a whole list of them, in one go.
struct Seen {
  DeskWnd window;
  uint32_t message;
  TvWParam w;
  TvLParam l;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> g_seen;
std::vector<Seen> g_subclassSeen;
// Set by the test that subclasses a window, before it sends that window anything; Subclass calls
// through it without a check.
DeskWndProc g_previous = nullptr;

// A real desktop sends windows many messages of its own accord. Recording just these keeps the
// counts and orders in the tests the same on both desktops. The private range ends at kWmUser +
// 0xFF.
bool Interesting(uint32_t m) {
  return m == kWmDestroy || m == kWmSetText || m == kWmChar || m == kWmActivate ||
         m == kWmSetFocus || m == kWmKillFocus || (m >= kWmUser && m < kWmUser + 0x100);
}

// Records before processing, so messages caused by the default processing come later in g_seen.
// Doubling w for kWmUser + 1 gives the tests an answer that depends on what was sent.
TvLResult TVSTD_CALL Recorder(tv_addr_t window, uint32_t message, TvWParam w, TvLParam l) {
  if (Interesting(message)) g_seen.push_back({window, message, w, l});
  if (message == kWmUser + 1) return static_cast<TvLResult>(w * 2);
  return DeskDefWindowProc(window, message, w, l);
}

// Replaces Recorder: answers kWmUser + 1 itself with 1000 added, hands on the rest.
TvLResult TVSTD_CALL Subclass(tv_addr_t window, uint32_t message, TvWParam w, TvLParam l) {
  if (Interesting(message)) g_subclassSeen.push_back({window, message, w, l});
  // The previous procedure runs for each message, including the one whose answer is changed
  // afterwards: with w = 5 it gives 10, and 1010 is returned.
  TvLResult r = DeskCallWindowProc(g_previous, window, message, w, l);
  return message == kWmUser + 1 ? r + 1000 : r;
}

class Desktop : public ::testing::Test {
 protected:
  // The lists are cleared after the reset, so anything recorded while it runs is dropped too.
  void SetUp() override {
    DeskReset();
    g_seen.clear();
    g_subclassSeen.clear();
  }
  void TearDown() override { DeskReset(); }

  // A pop-up is 300 by 200 with its corner at (30, 40). A child is 100 by 50 at (10, 20) within
  // its parent's client area, so under such a pop-up it starts at (40, 60) on the screen. Windows
  // are hidden unless kWsVisible is passed.
  static DeskWnd Make(DeskWnd parent = 0, const char* title = "", uint32_t extraStyle = 0) {
    DeskCreateParams p;
    p.className = "TvstdTestWindow";
    p.title = title;
    p.style = (parent ? kWsChild : kWsPopup) | extraStyle;
    p.rect = parent ? DeskRect{10, 20, 110, 70} : DeskRect{30, 40, 330, 240};
    p.parent = parent;
    p.proc = Recorder;
    DeskWnd w = DeskCreateWindow(p);
    EXPECT_NE(w, 0u);
    return w;
  }

  // Keeps the order of arrival, which the tests of destruction and activation rely on.
  static std::vector<Seen> SeenOf(uint32_t message) {
    std::vector<Seen> out;
    for (const Seen& s : g_seen)
      if (s.message == message) out.push_back(s);
    return out;
  }
};

TEST_F(Desktop, HandlesAreDistinctNonZero32BitValuesUntilDestroyed) {
  DeskWnd a = Make();
  DeskWnd b = Make();
  EXPECT_NE(a, b);
  // A handle has to fit in 32 bits whatever the width of DeskWnd.
  EXPECT_LE(a, 0xFFFFFFFFu);
  EXPECT_LE(b, 0xFFFFFFFFu);
  EXPECT_TRUE(DeskIsWindow(a));
  EXPECT_FALSE(DeskIsWindow(0));
  EXPECT_TRUE(DeskDestroyWindow(a));
  EXPECT_FALSE(DeskIsWindow(a));
  // Destroying a window a second time reports failure and does not touch b.
  EXPECT_FALSE(DeskDestroyWindow(a));
  EXPECT_TRUE(DeskIsWindow(b));
  // Calls on a stale handle fail quietly.
  EXPECT_EQ(DeskSendMessage(a, kWmUser + 1, 4, 0), 0);
  // The post is refused at once and not queued for a window that no longer exists.
  EXPECT_FALSE(DeskPostMessage(a, kWmUser, 0, 0));
  EXPECT_FALSE(DeskSetProp(a, "x", 1));
  EXPECT_EQ(DeskGetWindowText(a), "");
}

TEST_F(Desktop, SendCallsTheProcedureAtOnceAndSubclassingChainsToThePreviousOne) {
  DeskWnd w = Make();
  EXPECT_EQ(DeskSendMessage(w, kWmUser + 1, 21, 0), 42);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0], (Seen{w, kWmUser + 1, 21, 0}));

  // No message is sent between replacing the procedure and storing the old one, so Subclass never
  // finds g_previous null.
  g_previous = DeskSetWindowProc(w, Subclass);
  ASSERT_NE(g_previous, nullptr);
  EXPECT_EQ(DeskGetWindowProc(w), Subclass);
  // Recorder answers 2 * 5 = 10 and Subclass adds 1000. Both lists end with the same message, so
  // it was handed on unchanged.
  EXPECT_EQ(DeskSendMessage(w, kWmUser + 1, 5, 7), 1010);
  EXPECT_EQ(g_subclassSeen.back(), (Seen{w, kWmUser + 1, 5, 7}));
  EXPECT_EQ(g_seen.back(), (Seen{w, kWmUser + 1, 5, 7}));

  // Putting the old procedure back undoes the subclassing.
  EXPECT_EQ(DeskSetWindowProc(w, g_previous), Subclass);
  // Emptied so that the check below proves Subclass is no longer called; the plain answer of 10
  // says the same.
  g_subclassSeen.clear();
  EXPECT_EQ(DeskSendMessage(w, kWmUser + 1, 5, 0), 10);
  EXPECT_TRUE(g_subclassSeen.empty());
}

TEST_F(Desktop, DestroyTellsTheWindowThenItsChildrenAndTakesThemAllAway) {
  DeskWnd parent = Make();
  DeskWnd child = Make(parent);
  DeskWnd grandchild = Make(child);
  DeskWnd other = Make();
  EXPECT_TRUE(DeskDestroyWindow(parent));
  auto destroyed = SeenOf(kWmDestroy);
  // Exactly three: the unrelated window is not told. A parent hears of it before its child, and
  // the child before the grandchild.
  ASSERT_EQ(destroyed.size(), 3u);
  EXPECT_EQ(destroyed[0].window, parent);
  EXPECT_EQ(destroyed[1].window, child);
  EXPECT_EQ(destroyed[2].window, grandchild);
  EXPECT_FALSE(DeskIsWindow(child));
  EXPECT_FALSE(DeskIsWindow(grandchild));
  EXPECT_TRUE(DeskIsWindow(other));
}

TEST_F(Desktop, PropertiesAreNamedPerWindowAndRemoveGivesBackTheValue) {
  DeskWnd a = Make();
  DeskWnd b = Make();
  EXPECT_TRUE(DeskSetProp(a, "TvCursor", 0x1234));
  EXPECT_TRUE(DeskSetProp(b, "TvCursor", 0x5678));
  EXPECT_TRUE(DeskSetProp(a, "Other", 9));
  EXPECT_EQ(DeskGetProp(a, "TvCursor"), 0x1234u);
  EXPECT_EQ(DeskGetProp(b, "TvCursor"), 0x5678u);
  EXPECT_TRUE(DeskSetProp(a, "TvCursor", 0x4321));  // replaces
  // Removing gives the value set last. After that the property reads as 0, just like one that
  // never existed, so a stored 0 could not be told from a missing property.
  EXPECT_EQ(DeskRemoveProp(a, "TvCursor"), 0x4321u);
  EXPECT_EQ(DeskGetProp(a, "TvCursor"), 0u);
  EXPECT_EQ(DeskRemoveProp(a, "TvCursor"), 0u);
  EXPECT_EQ(DeskGetProp(a, "Other"), 9u);
  EXPECT_EQ(DeskGetProp(a, "Missing"), 0u);
}

TEST_F(Desktop, PostedMessagesWaitInTheQueueUntilPeekedAndDispatched) {
  DeskWnd a = Make();
  DeskWnd b = Make();
  ASSERT_TRUE(DeskPostMessage(a, kWmUser + 10, 1, 0));
  ASSERT_TRUE(DeskPostMessage(b, kWmUser + 20, 2, 0));
  ASSERT_TRUE(DeskPostMessage(a, kWmUser + 30, 3, 0));
  // Posting alone does not call the procedure.
  EXPECT_TRUE(g_seen.empty());

  DeskMsg m;
  // Window 0 accepts messages for any window, and the oldest match comes first. With false as the
  // last argument the message stays in the queue.
  ASSERT_TRUE(DeskPeekMessage(&m, 0, kWmUser, kWmUser + 0xFF, false));
  EXPECT_EQ(m.window, a);
  EXPECT_EQ(m.message, kWmUser + 10u);
  // A window filter and a number range each skip what they exclude.
  ASSERT_TRUE(DeskPeekMessage(&m, b, kWmUser, kWmUser + 0xFF, false));
  EXPECT_EQ(m.message, kWmUser + 20u);
  // Only kWmUser + 30 falls between + 25 and + 35. Passing true takes it out, so the same search
  // then finds nothing and the message is never dispatched.
  ASSERT_TRUE(DeskPeekMessage(&m, 0, kWmUser + 25, kWmUser + 35, true));
  EXPECT_EQ(m.message, kWmUser + 30u);
  EXPECT_FALSE(DeskPeekMessage(&m, 0, kWmUser + 25, kWmUser + 35, false));

  // At least two, because a real desktop may have messages of its own waiting. The two left from
  // this test arrive in the order they were posted.
  EXPECT_GE(DeskDispatchPending(), 2);
  std::vector<Seen> expect{{a, kWmUser + 10, 1, 0}, {b, kWmUser + 20, 2, 0}};
  EXPECT_EQ(g_seen, expect);
  EXPECT_FALSE(DeskPeekMessage(&m, 0, kWmUser, kWmUser + 0xFF, false));
}

TEST_F(Desktop, QuitComesOutLastAndDispatchingPendingMessagesLeavesItQueued) {
  DeskWnd w = Make();
  DeskPostMessage(w, kWmUser + 1, 1, 0);
  // Posted between two ordinary messages on purpose: the second must still be delivered ahead of
  // it.
  DeskPostQuitMessage(3);
  DeskPostMessage(w, kWmUser + 2, 2, 0);
  DeskDispatchPending();
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].message, kWmUser + 1u);
  EXPECT_EQ(g_seen[1].message, kWmUser + 2u);
  DeskMsg m;
  // Quit is still there after the dispatch, so an outer message loop can find it. The exit code,
  // 3, travels in w.
  ASSERT_TRUE(DeskPeekMessage(&m, 0, kWmQuit, kWmQuit, true));
  EXPECT_EQ(m.message, kWmQuit);
  EXPECT_EQ(m.w, 3u);
}

TEST_F(Desktop, MessagesPostedToADestroyedWindowAreNeverDelivered) {
  DeskWnd w = Make();
  DeskPostMessage(w, kWmUser + 5, 0, 0);
  DeskDestroyWindow(w);
  // Drops the kWmDestroy recorded by the line above, so that an empty list speaks for the posted
  // message alone.
  g_seen.clear();
  DeskDispatchPending();
  EXPECT_TRUE(g_seen.empty());
}

TEST_F(Desktop, TranslateTurnsAKeyDownIntoACharacterMessage) {
  DeskWnd w = Make();
  DeskMsg key;
  key.window = w;
  key.message = kWmKeyDown;
  key.w = 'A';
  // The repeat count is in the low 16 bits and the scan code starts at bit 16.
  key.l = 1 | (0x1E << 16);  // repeat count and scan code of the A key
  EXPECT_TRUE(DeskTranslateMessage(key));
  DeskMsg m;
  // The character is posted to the queue and not sent, so it has to be peeked. It is a small 'a'
  // because w names the key, and Shift is not held down.
  ASSERT_TRUE(DeskPeekMessage(&m, w, kWmChar, kWmChar, true));
  EXPECT_EQ(m.w, static_cast<TvWParam>('a'));

  DeskMsg notKey = key;
  notKey.message = kWmUser;
  EXPECT_FALSE(DeskTranslateMessage(notKey));
}

TEST_F(Desktop, APostFromAnotherThreadReachesTheOwnersQueue) {
  DeskWnd w = Make();
  // Joining at once means that the post is finished before the peek. The window belongs to the
  // test's own thread, which is the one that reads its queue.
  std::thread([w] { EXPECT_TRUE(DeskPostMessage(w, kWmUser + 7, 77, 0)); }).join();
  DeskMsg m;
  ASSERT_TRUE(DeskPeekMessage(&m, w, kWmUser + 7, kWmUser + 7, true));
  EXPECT_EQ(m.w, 77u);
}

TEST_F(Desktop, WindowTextGoesThroughTheProcedure) {
  DeskWnd w = Make(0, "Avant");
  EXPECT_EQ(DeskGetWindowText(w), "Avant");
  // Text is made of code page bytes; \xE8 has to come back as the same single byte.
  EXPECT_TRUE(DeskSetWindowText(w, "Apr\xE8s"));
  EXPECT_EQ(DeskGetWindowText(w), "Apr\xE8s");
  // One message for the one change: the title given at creation does not count as a kWmSetText.
  EXPECT_EQ(SeenOf(kWmSetText).size(), 1u);
  EXPECT_TRUE(DeskSetWindowText(w, ""));
  EXPECT_EQ(DeskGetWindowText(w), "");
  // A search goes by the present title, so the old one finds nothing. A null class name matches
  // any class.
  EXPECT_EQ(DeskFindWindow(nullptr, "Avant"), 0u);
  DeskSetWindowText(w, "TvstdFindMe");
  EXPECT_EQ(DeskFindWindow(nullptr, "TvstdFindMe"), w);
  EXPECT_EQ(DeskFindWindow("TvstdTestWindow", "TvstdFindMe"), w);
  EXPECT_EQ(DeskGetClassName(w), "TvstdTestWindow");
}

TEST_F(Desktop, ShowCommandsSetVisibilityAndMinimisedState) {
  DeskWnd w = Make();
  DeskMoveWindow(w, -3000, -3000, 50, 50, false);  // off screen even when shown
  EXPECT_FALSE(DeskIsVisible(w));
  // Each step starts from the state the one before it left, so the order of the rows matters:
  // wasVisible repeats the visible of the previous row. A minimised window still counts as
  // visible.
  struct Step {
    int command;
    bool wasVisible, visible, iconic, zoomed;
  } steps[] = {
      {kSwShowNoActivate, false, true, false, false}, {kSwShowMinNoActive, true, true, true, false},
      {kSwShowNormal, true, true, false, false},      {kSwShowMaximized, true, true, false, true},
      {kSwRestore, true, true, false, false},         {kSwHide, true, false, false, false},
      {kSwHide, false, false, false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.command);
    // The answer is whether the window was visible before the command, not whether the command
    // worked.
    EXPECT_EQ(DeskShowWindow(w, s.command), s.wasVisible);
    EXPECT_EQ(DeskIsVisible(w), s.visible);
    EXPECT_EQ(DeskIsIconic(w), s.iconic);
    EXPECT_EQ(DeskIsZoomed(w), s.zoomed);
  }
  // A child is visible only with its parent.
  DeskWnd child = Make(w, "", kWsVisible);
  // The child has kWsVisible of its own, but the last step hid its parent. Showing the parent
  // alone is then enough.
  EXPECT_FALSE(DeskIsVisible(child));
  DeskShowWindow(w, kSwShowNoActivate);
  EXPECT_TRUE(DeskIsVisible(child));
}

TEST_F(Desktop, ActivationAndFocusAnswerThePreviousWindowAndNotifyBoth) {
  DeskWnd a = Make();
  DeskWnd b = Make();
  DeskWnd child = Make(b);
  DeskSetActiveWindow(a);
  EXPECT_EQ(DeskGetActiveWindow(), a);
  EXPECT_EQ(DeskSetActiveWindow(b), a);
  EXPECT_EQ(DeskGetActiveWindow(), b);
  auto activations = SeenOf(kWmActivate);
  // A real desktop may send more activations, so only the last two are examined: a loses the
  // activation before b gains it.
  ASSERT_GE(activations.size(), 2u);
  EXPECT_EQ(activations[activations.size() - 2].window, a);
  // The state is in the low word; the high word is masked off because it can carry something else,
  // such as the minimised flag.
  EXPECT_EQ(activations[activations.size() - 2].w & 0xFFFF, kWaInactive);
  EXPECT_EQ(activations.back().window, b);
  EXPECT_NE(activations.back().w & 0xFFFF, kWaInactive);

  g_seen.clear();
  DeskSetFocus(b);
  EXPECT_EQ(DeskGetFocus(), b);
  EXPECT_EQ(DeskSetFocus(child), b);
  EXPECT_EQ(DeskGetFocus(), child);
  // Moving the focus within b's windows takes it from b exactly once.
  ASSERT_EQ(SeenOf(kWmKillFocus).size(), 1u);
  EXPECT_EQ(SeenOf(kWmKillFocus)[0].window, b);
  EXPECT_EQ(SeenOf(kWmSetFocus).back().window, child);

  // Focus does not survive its window.
  DeskDestroyWindow(child);
  // Where the focus goes next is left open; it just must not stay with a window that is gone.
  EXPECT_NE(DeskGetFocus(), child);
  EXPECT_EQ(DeskSetActiveWindow(987654), 0u);  // not a window: nothing changes
  EXPECT_EQ(DeskGetActiveWindow(), b);
}

TEST_F(Desktop, FocusInAnInactiveWindowActivatesItAndItsFocusComesFirst) {
  DeskWnd a = Make();
  DeskWnd b = Make();
  DeskWnd field = Make(b);
  DeskSetActiveWindow(a);
  EXPECT_EQ(DeskGetFocus(), a);  // an activated window takes the focus
  // Activating b hands it the focus before the field gets it.
  EXPECT_EQ(DeskSetFocus(field), b);
  // The top-level window becomes the active one, while the field inside it holds only the focus.
  EXPECT_EQ(DeskGetActiveWindow(), b);
  EXPECT_EQ(DeskGetFocus(), field);
}

TEST_F(Desktop, ChildrenAndCoordinatesFollowTheParent) {
  DeskWnd parent = Make();
  DeskWnd c1 = Make(parent);
  DeskWnd c2 = Make(parent);
  EXPECT_EQ(DeskGetParent(c1), parent);
  EXPECT_EQ(DeskGetParent(parent), 0u);
  EXPECT_NE(DeskGetStyle(c1) & kWsChild, 0u);
  auto kids = DeskChildren(parent);
  ASSERT_EQ(kids.size(), 2u);
  // Either order of the two children is accepted.
  EXPECT_TRUE((kids[0] == c1 && kids[1] == c2) || (kids[0] == c2 && kids[1] == c1));

  DeskRect r;
  ASSERT_TRUE(DeskGetWindowRect(c1, &r));
  // The parent's corner (30, 40) plus the child's (10, 20) gives (40, 60); width and height stay
  // 100 and 50.
  EXPECT_EQ(r, (DeskRect{40, 60, 140, 110}));
  ASSERT_TRUE(DeskGetClientRect(c1, &r));
  EXPECT_EQ(r, (DeskRect{0, 0, 100, 50}));
  DeskPoint p{45, 65};
  ASSERT_TRUE(DeskScreenToClient(c1, &p));
  // 45 - 40 and 65 - 60. Converting back must give the starting point again.
  EXPECT_EQ(p, (DeskPoint{5, 5}));
  ASSERT_TRUE(DeskClientToScreen(c1, &p));
  EXPECT_EQ(p, (DeskPoint{45, 65}));

  // With the parent at the screen's origin, the child's screen rectangle equals its place within
  // the parent, which shows that it moved along.
  ASSERT_TRUE(DeskMoveWindow(parent, 0, 0, 200, 100, false));
  ASSERT_TRUE(DeskGetWindowRect(c1, &r));
  EXPECT_EQ(r, (DeskRect{10, 20, 110, 70}));

  // The old style is returned, so the caption bit is still missing there and shows up only when
  // the style is read again.
  uint32_t old = DeskSetStyle(parent, DeskGetStyle(parent) | kWsCaption);
  EXPECT_EQ(old & kWsCaption, 0u);
  EXPECT_EQ(DeskGetStyle(parent) & kWsCaption, kWsCaption);
}

TEST_F(Desktop, MessageBoxAsksTheAnswererWithTheBoxItWouldShow) {
  // Holds copies of the texts, because the answerer gets them by reference for the length of its
  // call only.
  struct Asked {
    DeskWnd owner;
    std::string text, caption;
    uint32_t type;
  };
  std::vector<Asked> asked;
  DeskWnd w = Make();
  DeskSetMessageBoxAnswerer(
      [&](DeskWnd owner, const std::string& text, const std::string& caption, uint32_t type) {
        asked.push_back({owner, text, caption, type});
        return kIdRetry;
      });
  // The answerer's value comes back as the box's result, and the byte \xE9 reaches it unconverted.
  EXPECT_EQ(DeskMessageBox(w, "Ins\xE9rez le disque 2", "Archive", kMbRetryCancel), kIdRetry);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].owner, w);
  EXPECT_EQ(asked[0].text, "Ins\xE9rez le disque 2");
  EXPECT_EQ(asked[0].caption, "Archive");
  EXPECT_EQ(asked[0].type, kMbRetryCancel);
}

}  // namespace
