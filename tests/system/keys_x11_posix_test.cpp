// Keys typed on the display: an X client of the test's own takes the focus of
// an Xvfb and records the key events it receives, which must be exactly the
// parser's events, as the headless desktop receives them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frame/routines.h"
#include "support/call_frame.h"
#include "system/desktop.h"
#include "system/headless.h"
#include "system/keys_x11_posix.h"
#include "system/keystrokes.h"
#include "system/services.h"
#include "xvfb_posix.h"
#if TVSTD_HAVE_X11 && TVSTD_HAVE_XTEST
#include <poll.h>

#include <X11/keysym.h>

#include "system/x11_posix.h"
#endif

namespace tvstd {
namespace {

using testing::CallFrame;
using testing::kWideResult;

#if TVSTD_HAVE_X11 && TVSTD_HAVE_XTEST

struct Stroke {
  bool down;
  unsigned long symbol;
  bool operator==(const Stroke&) const = default;
};

// What the display must receive for a key string: each key event as its
// symbol, each character event as a press and release of its character.
std::vector<Stroke> Expected(const std::string& text) {
  std::vector<keys::KeyEvent> events;
  EXPECT_TRUE(keys::ParseKeys(text, sys::CharToKey, &events));
  std::vector<Stroke> out;
  for (const keys::KeyEvent& e : events) {
    if (e.message == keys::kChar) {
      const unsigned long s = keys::x11::SymbolOfCharacter(static_cast<unsigned char>(e.param));
      out.push_back({true, s});
      out.push_back({false, s});
    } else {
      out.push_back({e.message == keys::kKeyDown || e.message == keys::kSysKeyDown,
                     keys::x11::SymbolOfKey(e.param)});
    }
  }
  return out;
}

std::vector<keys::KeyEvent> g_headless;

TvLResult TVSTD_CALL Recorder(tv_addr_t w, uint32_t m, TvWParam wp, TvLParam lp) {
  if (m == kWmKeyDown || m == kWmKeyUp || m == kWmSysKeyDown || m == kWmSysKeyUp)
    g_headless.push_back({m, static_cast<uint32_t>(wp)});
  return DeskDefWindowProc(w, m, wp, lp);
}

bool Send(const std::string& text) {
  CallFrame f(1, TV_R_ANY, kWideResult);
  f.Str(text);
  return f.Call(TCH_bEnvoieTouche) == 1 && f.Short() == 1;
}

// A window of its own on the display, holding the input focus, and a thread
// reading its events as they come, as a client of a desktop does (a key lent
// for a character changes the mapping only while it is typed).
class XRecorder {
 public:
  explicit XRecorder(const sys::Xlib* x) : x_(x) {
    d_ = x_->openDisplay(nullptr);
    if (!d_) return;
    w_ = x_->createSimpleWindow(d_, x_->defaultRootWindow(d_), 0, 0, 100, 100, 0, 0, 0);
    x_->selectInput(d_, w_, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    x_->mapRaised(d_, w_);
    XEvent e;
    for (int i = 0; i < 200 && !x_->checkTypedWindowEvent(d_, w_, MapNotify, &e); ++i) Wait(10);
    x_->setInputFocus(d_, w_, RevertToParent, CurrentTime);
    x_->keysymToKeycode(d_, XK_a);  // the keyboard map is read and followed from now on
    x_->sync(d_, False);
    thread_ = std::thread([this] { Read(); });
  }
  ~XRecorder() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (d_) x_->closeDisplay(d_);
  }
  bool Ok() const { return d_ != nullptr; }

  // The key events received until `count` came or a second passed.
  std::vector<Stroke> Take(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::unique_lock<std::mutex> g(lock_);
    while (got_.size() < count && std::chrono::steady_clock::now() < deadline) {
      g.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      g.lock();
    }
    std::vector<Stroke> out;
    out.swap(got_);
    return out;
  }

 private:
  void Read() {
    while (!stop_) {
      Wait(5);
      while (x_->pending(d_)) {
        XEvent e;
        x_->nextEvent(d_, &e);
        if (e.type == MappingNotify) x_->refreshKeyboardMapping(&e.xmapping);
        if (e.type != KeyPress && e.type != KeyRelease) continue;
        const Stroke s{e.type == KeyPress, x_->lookupKeysym(&e.xkey, 0)};
        std::lock_guard<std::mutex> g(lock_);
        got_.push_back(s);
      }
    }
  }
  void Wait(int ms) {
    pollfd p{x_->connectionNumber(d_), POLLIN, 0};
    poll(&p, 1, ms);
  }
  const sys::Xlib* x_;
  Display* d_ = nullptr;
  Window w_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::vector<Stroke> got_;
};

TEST(DesktopKeys, TheDisplayReceivesExactlyTheParsedEvents) {
  if (!testing::HaveProgram("Xvfb")) GTEST_SKIP() << "no Xvfb";
  headless::Reset();
  // Modifiers around a group, Control and Alt, named keys with a count, a
  // braced character, characters no key of the layout gives (each lent a key).
  const std::string text = "+(ab)^c%x{F10}{ENTER 2}{+}\xE9{TAB}z\xFC\x80\xE9";
  const std::vector<Stroke> expected = Expected(text);
  ASSERT_GT(expected.size(), 20u);

  // The headless desktop's record of the same string.
  g_headless.clear();
  DeskCreateParams p;
  p.style = kWsPopup | kWsVisible;
  p.proc = Recorder;
  const DeskWnd w = DeskCreateWindow(p);
  {
    CallFrame f(2, TV_R_ANY, kWideResult);
    ASSERT_EQ(f.Str(text).Handle(w).Call(TCH_bEnvoieTouche), 1);
  }
  std::vector<keys::KeyEvent> parsed;
  keys::ParseKeys(text, sys::CharToKey, &parsed);
  std::erase_if(parsed, [](const keys::KeyEvent& e) { return e.message == keys::kChar; });
  EXPECT_EQ(g_headless, parsed);

  testing::Xvfb xvfb;
  ASSERT_FALSE(xvfb.Display().empty());
  const sys::Xlib* x = sys::LoadXlib();
  ASSERT_NE(x, nullptr);
  XRecorder recorder(x);
  ASSERT_TRUE(recorder.Ok());
  // A headless window with the focus still takes the keys.
  g_headless.clear();
  ASSERT_TRUE(Send("q"));
  EXPECT_EQ(g_headless.size(), 2u);
  EXPECT_TRUE(recorder.Take(1).empty());
  DeskDestroyWindow(w);
  headless::Reset();
  ASSERT_EQ(DeskGetFocus(), 0u);
  ASSERT_TRUE(keys::x11::Available());

  ASSERT_TRUE(Send(text));
  const std::vector<Stroke> got = recorder.Take(expected.size());
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(got[i].down, expected[i].down) << "event " << i;
    EXPECT_EQ(got[i].symbol, expected[i].symbol) << "event " << i;
  }
  EXPECT_TRUE(recorder.Take(1).empty());  // nothing more
  // A malformed string types nothing and answers false, as before.
  EXPECT_FALSE(Send("{TAB"));
  EXPECT_TRUE(recorder.Take(1).empty());
  keys::x11::Close();
}

#else

TEST(DesktopKeys, TheDisplayReceivesExactlyTheParsedEvents) {
  GTEST_SKIP() << "built without the X11 or XTest headers";
}

#endif

}  // namespace
}  // namespace tvstd
