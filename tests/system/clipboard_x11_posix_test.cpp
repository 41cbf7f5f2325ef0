// The display's clipboard, under an Xvfb of the test's own, against another
// X program (xclip): text both ways in the code page's characters, a large
// text in chunks, images as BMP and PNG, and the hand-over to another owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/scratch.h"
#include "system/clipboard.h"
#include "system/clipboard_x11_posix.h"
#include "system/services.h"
#include "xvfb_posix.h"
#if TVSTD_HAVE_X11
#include <poll.h>

#include "system/x11_posix.h"
#endif

namespace tvstd {
namespace {

using testing::Capture;

class DesktopClipboard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!testing::HaveProgram("Xvfb") || !testing::HaveProgram("xclip")) return;
    unsetenv("TVSTD_CLIPBOARD");
    xvfb_ = new testing::Xvfb;
  }
  static void TearDownTestSuite() {
    clip::x11::Shutdown();
    delete xvfb_;
    xvfb_ = nullptr;
    clip::Empty();
  }
  void SetUp() override {
#if !TVSTD_HAVE_X11
    GTEST_SKIP() << "built without the X11 headers";
#endif
    if (!xvfb_ || xvfb_->Display().empty()) GTEST_SKIP() << "no Xvfb or xclip";
    ASSERT_EQ(clip::x11::Choose(), clip::x11::Backend::kDesktop);
  }

  // xclip takes the selection in the background and keeps it until another
  // owner comes; its output goes nowhere so that it holds no pipe of ours.
  static void XclipIn(const std::string& file, const std::string& type = "") {
    const std::string t = type.empty() ? "" : " -t " + type;
    ASSERT_EQ(std::system(("xclip -selection clipboard" + t + " -i '" + file +
                           "' </dev/null >/dev/null 2>&1")
                              .c_str()),
              0);
    // It owns the selection once it answers with the file.
    std::ifstream in(file, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), {});
    for (int i = 0; i < 100 && XclipOut(type) != data; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  static std::string XclipOut(const std::string& type = "", int* status = nullptr) {
    const std::string t = type.empty() ? "" : " -t " + type;
    return Capture("timeout 10 xclip -selection clipboard -o" + t + " 2>/dev/null", status);
  }
  std::string Write(const std::string& name, const std::string& data) {
    const std::string path = (scratch_.path() / name).string();
    std::ofstream(path, std::ios::binary) << data;
    return path;
  }

  static testing::Xvfb* xvfb_;
  testing::ScratchDir scratch_;
};

testing::Xvfb* DesktopClipboard::xvfb_ = nullptr;

TEST_F(DesktopClipboard, TextGoesOutInEveryTextTypeAndComesBackFromAnotherOwner) {
  // é is in both code pages; the euro sign only in the ANSI one.
  ASSERT_TRUE(clip::PutText("h\xE9llo \x80", 8));
  EXPECT_EQ(XclipOut(), "h\xC3\xA9llo \xE2\x82\xAC");
  EXPECT_EQ(XclipOut("STRING"), "h\xE9llo ?");
  const std::string targets = XclipOut("TARGETS");
  for (const char* t : {"TARGETS", "UTF8_STRING", "STRING", "TEXT"})
    EXPECT_NE(targets.find(t), std::string::npos) << t << " in " << targets;
  EXPECT_EQ(targets.find("image/bmp"), std::string::npos);
  std::string text;
  ASSERT_TRUE(clip::GetText(&text));  // still ours
  EXPECT_EQ(text, "h\xE9llo \x80");

  // Another owner takes it: what we held is gone, its text is read as
  // UTF-8, with what the code page cannot hold as '?'.
  XclipIn(Write("in.txt", "abc \xC3\xA9\xE2\x82\xAC \xE3\x82\xA2"));
  EXPECT_FALSE(clip::x11::Owns());
  ASSERT_TRUE(clip::GetText(&text));
  EXPECT_EQ(text, "abc \xE9\x80 ?");
  // Text read as STRING when that is all the owner offers.
  XclipIn(Write("latin.txt", "caf\xE9"), "STRING");
  ASSERT_TRUE(clip::GetText(&text));
  EXPECT_EQ(text, "caf\xE9");
}

TEST_F(DesktopClipboard, LargeTextGoesInChunksBothWays) {
  std::string big(2 << 20, 'x');
  for (size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + i % 26);
  ASSERT_TRUE(clip::PutText(big.data(), big.size()));
  const std::string out = XclipOut();
  EXPECT_EQ(out.size(), big.size());
  EXPECT_TRUE(out == big);

  std::reverse(big.begin(), big.end());
  XclipIn(Write("big.txt", big));
  std::string text;
  ASSERT_TRUE(clip::GetText(&text));
  EXPECT_EQ(text.size(), big.size());
  EXPECT_TRUE(text == big);
}

// A 2 x 2 image drawn from the clipboard: top row red, green; bottom row
// blue, white (colours red in the low byte).
void ExpectQuad(const char* what) {
  tv_addr_t dc = sys::CreateCompatibleDC(0);
  tv_addr_t bitmap = sys::CreateCompatibleBitmap(0, 2, 2);
  tv_addr_t old = sys::SelectBitmap(dc, bitmap);
  ASSERT_TRUE(clip::DrawImage(dc, 0)) << what;
  EXPECT_EQ(sys::GetPixel(dc, 0, 0), 0x0000FFu) << what;
  EXPECT_EQ(sys::GetPixel(dc, 1, 0), 0x00FF00u) << what;
  EXPECT_EQ(sys::GetPixel(dc, 0, 1), 0xFF0000u) << what;
  EXPECT_EQ(sys::GetPixel(dc, 1, 1), 0xFFFFFFu) << what;
  sys::SelectBitmap(dc, old);
  sys::DeleteBitmap(bitmap);
  sys::DeleteDC(dc);
}

TEST_F(DesktopClipboard, ImagesGoOutAsBmpAndComeInAsBmpOrPng) {
  // 24 bits, bottom-up, rows padded to 4 bytes: blue, white / red, green.
  std::string dib(40, '\0');
  const uint32_t header[] = {40, 2, 2, 1 | (24u << 16), 0, 16};
  std::memcpy(dib.data(), header, sizeof header);
  dib += std::string("\xFF\x00\x00\xFF\xFF\xFF\x00\x00", 8);
  dib += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
  ASSERT_TRUE(clip::PutData(clip::kCfDib, dib.data(), dib.size()));
  EXPECT_NE(XclipOut("TARGETS").find("image/bmp"), std::string::npos);
  const std::string bmp = XclipOut("image/bmp");
  ASSERT_EQ(bmp.size(), 14 + dib.size());
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(static_cast<uint8_t>(bmp[10]), 54);  // bits right after the header
  EXPECT_TRUE(bmp.substr(14) == dib);
  int status = 0;
  XclipOut("UTF8_STRING", &status);
  EXPECT_NE(status, 0);  // no text offered

  XclipIn(Write("quad.bmp", bmp), "image/bmp");
  ExpectQuad("bmp");
  std::string png;
  {
    std::ifstream in(std::string(TVSTD_FIXTURES) + "/clipboard/quad.png", std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_FALSE(png.empty());
  XclipIn(Write("quad.png", png), "image/png");
#if TVSTD_HAVE_PNG
  ExpectQuad("png");
#endif
  std::string text;
  EXPECT_FALSE(clip::GetText(&text));  // an image, no text
}

TEST_F(DesktopClipboard, SettingChoosesTheClipboard) {
  ASSERT_TRUE(clip::PutText("mine", 4));
  setenv("TVSTD_CLIPBOARD", "headless", 1);
  EXPECT_EQ(clip::x11::Choose(), clip::x11::Backend::kHeadless);
  ASSERT_TRUE(clip::PutText("local", 5));
  unsetenv("TVSTD_CLIPBOARD");
  EXPECT_EQ(XclipOut(), "mine");  // the display's kept what it had

  // Asked for without a display to reach, the routines fail.
  const std::string display = xvfb_->Display();
  unsetenv("DISPLAY");
  setenv("TVSTD_CLIPBOARD", "x11", 1);
  EXPECT_EQ(clip::x11::Choose(), clip::x11::Backend::kUnavailable);
  EXPECT_FALSE(clip::PutText("x", 1));
  std::string text;
  EXPECT_FALSE(clip::GetText(&text));
  unsetenv("TVSTD_CLIPBOARD");
  EXPECT_EQ(clip::x11::Choose(), clip::x11::Backend::kHeadless);
  setenv("DISPLAY", display.c_str(), 1);
}

#if TVSTD_HAVE_X11
// A clipboard manager of the test's own: asked to save the targets at the
// release, it takes the text in one MULTIPLE request, then answers.
class Manager {
 public:
  explicit Manager(const sys::Xlib* x) : x_(x), d_(x->openDisplay(nullptr)) {
    w_ = x_->createSimpleWindow(d_, x_->defaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
    x_->setSelectionOwner(d_, Intern("CLIPBOARD_MANAGER"), w_, CurrentTime);
    x_->sync(d_, False);
    thread_ = std::thread([this] { Run(); });
  }
  ~Manager() {
    Join();
    x_->closeDisplay(d_);
  }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  std::string utf8, latin1;
  bool refusedImage = false;

 private:
  Atom Intern(const char* name) { return x_->internAtom(d_, name, False); }
  bool Next(int type, XEvent* e) {
    for (int i = 0; i < 300; ++i) {
      if (x_->checkTypedWindowEvent(d_, w_, type, e)) return true;
      pollfd p{x_->connectionNumber(d_), POLLIN, 0};
      poll(&p, 1, 10);
    }
    return false;
  }
  std::string Read(Atom property, size_t* count = nullptr, long** longs = nullptr) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* bytes = nullptr;
    x_->getWindowProperty(d_, w_, property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                          &items, &after, &bytes);
    std::string out;
    if (bytes && format == 8) out.assign(reinterpret_cast<const char*>(bytes), items);
    if (bytes && format == 32 && longs && items == *count)
      std::memcpy(*longs, bytes, items * sizeof(long));
    if (count) *count = bytes ? items : 0;
    if (bytes) x_->free(bytes);
    return out;
  }
  void Run() {
    XEvent e;
    if (!Next(SelectionRequest, &e)) return;
    const XSelectionRequestEvent r = e.xselectionrequest;
    const Atom a = Intern("A"), b = Intern("B"), c = Intern("C"), pairs = Intern("PAIRS");
    long list[] = {static_cast<long>(Intern("UTF8_STRING")),
                   static_cast<long>(a),
                   static_cast<long>(XA_STRING),
                   static_cast<long>(b),
                   static_cast<long>(Intern("image/bmp")),
                   static_cast<long>(c)};
    x_->changeProperty(d_, w_, pairs, Intern("ATOM_PAIR"), 32, PropModeReplace,
                       reinterpret_cast<unsigned char*>(list), 6);
    x_->convertSelection(d_, Intern("CLIPBOARD"), Intern("MULTIPLE"), pairs, w_, CurrentTime);
    x_->flush(d_);
    if (!Next(SelectionNotify, &e) || e.xselection.property != pairs) return;
    size_t count = 6;
    long* out = list;
    Read(pairs, &count, &out);
    refusedImage = count == 6 && list[5] == static_cast<long>(None);
    utf8 = Read(a);
    latin1 = Read(b);
    XEvent reply;
    std::memset(&reply, 0, sizeof reply);
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.property = r.property;
    reply.xselection.time = r.time;
    x_->sendEvent(d_, r.requestor, False, 0, &reply);
    x_->flush(d_);
  }
  const sys::Xlib* x_;
  Display* d_;
  Window w_ = 0;
  std::thread thread_;
};

TEST_F(DesktopClipboard, TheLastReleaseHandsTheTextToAClipboardManager) {
  ASSERT_TRUE(clip::PutText("d\xE9j\xE0", 4));
  Manager manager(sys::LoadXlib());
  const auto start = std::chrono::steady_clock::now();
  clip::x11::Shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  manager.Join();
  EXPECT_EQ(manager.utf8, "d\xC3\xA9j\xC3\xA0");
  EXPECT_EQ(manager.latin1, "d\xE9j\xE0");
  EXPECT_TRUE(manager.refusedImage);  // no image was on it
  // Given up: no owner any more; the next routine takes it again.
  int status = 0;
  XclipOut("", &status);
  EXPECT_NE(status, 0);
  ASSERT_TRUE(clip::PutText("again", 5));
  EXPECT_EQ(XclipOut(), "again");
}
#endif

}  // namespace
}  // namespace tvstd
