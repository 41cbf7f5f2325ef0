// The system and window routines against the desktop's own state, on the
// headless desktop natively and on the real one under Wine.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "frame/hooks.h"
#include "frame/routines.h"
#include "support/call_frame.h"
#include "system/desktop.h"
#include "system/services.h"
#include "system/window_services.h"

using namespace tvstd;
using tvstd::testing::CallFrame;
using tvstd::testing::kWideResult;

namespace {

// The cast to unsigned char matters for bytes above 0x7F: where char is signed they would reach
// tolower as negative values, which is undefined.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// ---------------------------------------------------------------------------
// Encodings and tables.

TEST(SystemEngine, MetricTableAndColourCount) {
  // The routine's own numbers 0 to 38 are translated to system metric indexes by table, not by
  // offset: 23 gives 0, the screen width, and 33 gives 42. A number outside the table on either
  // side gives -1.
  EXPECT_EQ(winsvc::MetricIndex(0), 21);
  EXPECT_EQ(winsvc::MetricIndex(23), 0);
  EXPECT_EQ(winsvc::MetricIndex(24), 1);
  EXPECT_EQ(winsvc::MetricIndex(33), 42);
  EXPECT_EQ(winsvc::MetricIndex(38), 76);
  EXPECT_EQ(winsvc::MetricIndex(39), -1);
  EXPECT_EQ(winsvc::MetricIndex(-1), -1);

  // The count is 2 to the power of the depth while that fits a signed 32-bit result. 30 bits still
  // give 1 << 30; 31 and 32 bits are held at 0x7FFFFFFF instead of overflowing.
  struct {
    int bits;
    int32_t count;
  } counts[] = {{1, 2},         {4, 16},       {8, 256},         {16, 65536},
                {24, 16777216}, {30, 1 << 30}, {31, 0x7FFFFFFF}, {32, 0x7FFFFFFF}};
  for (auto c : counts) EXPECT_EQ(winsvc::ColourCount(c.bits), c.count) << c.bits;
}

TEST(SystemEngine, NetworkCodesMapAndOthersPassThrough) {
  // The mapping is not one to one: 53 and 67 both give 11, 85 and 1202 both give 15. The last
  // three rows have no entry in the mapping and come back unchanged, among them 1201, which lies
  // between two mapped codes.
  struct {
    uint32_t system;
    int32_t mapped;
  } codes[] = {{0, 0},    {5, 14},    {53, 11},   {66, 4},    {67, 11},  {85, 15},  {86, 13},
               {87, 16},  {1200, 12}, {1202, 15}, {1203, 8},  {1205, 6}, {1206, 5}, {1208, 10},
               {1222, 9}, {2250, 19}, {2401, 18}, {2404, 17}, {50, 50},  {1, 1},    {1201, 1201}};
  for (auto c : codes) EXPECT_EQ(winsvc::MapNetworkCode(c.system), c.mapped) << c.system;
}

TEST(SystemEngine, VersionTexts) {
  using V = sys::VersionInfo;
  auto make = [](uint32_t platform, uint32_t major, uint32_t minor, uint32_t build,
                 const char* sp = "") {
    V v;
    v.platform = platform;
    v.major = major;
    v.minor = minor;
    v.build = build;
    v.servicePack = sp;
    return v;
  };
  // Items: 0 is the system's name, 1 major and minor, 2 the build, 3 the platform, 4 the service
  // pack; 5 is past the end and gives an empty text. A version with no known name, such as 4.3 or
  // NT 6.1, also gives an empty name. Windows builds keep their low 16 bits, so 0x040A08AE becomes
  // 0x08AE, 2222, while NT builds are printed whole.
  struct {
    V v;
    int item;
    const char* text;
  } cases[] = {
      {make(V::kWindows, 4, 10, 0x040A08AE), 1, "4.10"},
      {make(V::kWindows, 4, 10, 0x040A08AE), 0, "98"},
      {make(V::kWindows, 4, 0, 950), 0, "95"},
      {make(V::kWindows, 4, 90, 3000), 0, "ME"},
      {make(V::kWindows, 4, 3, 0), 0, ""},
      {make(V::kWindows, 4, 10, 0x040A08AE), 2, "2222"},  // low 16 bits only
      {make(V::kWindows, 4, 10, 0), 3, "Windows"},
      {make(V::kNt, 3, 51, 1057), 0, "NT 3.5"},
      {make(V::kNt, 4, 0, 1381), 0, "NT 4"},
      {make(V::kNt, 5, 1, 2600, "Service Pack 3"), 0, "NT 5"},
      {make(V::kNt, 6, 1, 7601), 0, ""},
      {make(V::kNt, 5, 1, 0x12345678), 2, "305419896"},
      {make(V::kNt, 5, 1, 2600), 3, "NT"},
      {make(V::kNt, 5, 1, 2600, "Service Pack 3"), 4, "Service Pack 3"},
      {make(V::kNt, 5, 1, 2600), 5, ""},
      {make(V::kWin32s, 1, 30, 0), 0, "32s"},
      {make(V::kWin32s, 1, 30, 0), 3, "Win32s"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(winsvc::VersionText(&c.v, c.item), c.text)
        << c.v.platform << " " << c.v.major << "." << c.v.minor << " item " << c.item;
  // A null record, meaning no version is known, must be answered with an empty text and not be
  // read.
  EXPECT_EQ(winsvc::VersionText(nullptr, 0), "");
  EXPECT_EQ(winsvc::VersionText(nullptr, 1), "");
}

TEST(SystemEngine, ProgramNamesMatchWholePathsOnlyWhenTheyHaveOne) {
  // The three entries cover a path with backslashes, a path with slashes and a bare name.
  // Comparison ignores case. A name given without a directory is compared with the last part of an
  // entry; one given with a directory must match the whole path if the entry has one, so the same
  // file name on drive d: does not count. The extension belongs to the name: "explorer" does not
  // match.
  std::vector<sys::ProcessEntry> ps = {
      {"C:\\WINDOWS\\EXPLORER.EXE", 4}, {"/usr/bin/tvstd-sleeper", 5}, {"notepad.exe", 6}};
  EXPECT_TRUE(winsvc::ProgramRunning("explorer.exe", ps));
  EXPECT_TRUE(winsvc::ProgramRunning("c:\\windows\\explorer.exe", ps));
  EXPECT_FALSE(winsvc::ProgramRunning("d:\\windows\\explorer.exe", ps));
  EXPECT_TRUE(winsvc::ProgramRunning("TVSTD-SLEEPER", ps));
  EXPECT_TRUE(winsvc::ProgramRunning("/usr/bin/tvstd-sleeper", ps));
  EXPECT_TRUE(winsvc::ProgramRunning("NOTEPAD.EXE", ps));
  // A snapshot that names programs without their path (as NT's does) is
  // matched on the last part of a name given with one.
  EXPECT_TRUE(winsvc::ProgramRunning("c:\\tools\\notepad.exe", ps));
  EXPECT_FALSE(winsvc::ProgramRunning("explorer", ps));
}

TEST(SystemEngine, AspectFlagsAndRasterModes) {
  // The flags are not independent: 40 is 32 + 8 and gives caption and system menu, 8 alone gives
  // the system menu, and 32 alone gives nothing. The caption therefore needs both flags.
  EXPECT_EQ(winsvc::AspectStyleBits(40), kWsCaption | kWsSysMenu);
  EXPECT_EQ(winsvc::AspectStyleBits(32), 0u);
  EXPECT_EQ(winsvc::AspectStyleBits(8), kWsSysMenu);
  EXPECT_EQ(winsvc::AspectStyleBits(1 | 2 | 4), kWsMaximizeBox | kWsMinimizeBox | kWsThickFrame);
  // Modes 0 to 14 index the raster operations. Outside that range the answer is 0, which differs
  // from the code of mode 0, blackness.
  EXPECT_EQ(winsvc::RasterOperation(10), sys::kRopSrcCopy);
  EXPECT_EQ(winsvc::RasterOperation(0), sys::kRopBlackness);
  EXPECT_EQ(winsvc::RasterOperation(14), sys::kRopWhiteness);
  EXPECT_EQ(winsvc::RasterOperation(15), 0u);
  EXPECT_EQ(winsvc::RasterOperation(-1), 0u);
}

// ---------------------------------------------------------------------------
// Routines.

class SystemRoutines : public ::testing::Test {
 protected:
  // The desktop's state is shared by the tests in this process, so it is reset on both sides: a
  // test neither inherits windows, focus or capture nor hands them on, even after a failed
  // assertion ended it early.
  void SetUp() override { DeskReset(); }
  void TearDown() override { DeskReset(); }

  // The rectangle is 200 by 100 and lies far off the screen, so on a real desktop the window does
  // not get in the way when shown. The default style lacks kWsVisible: the window starts hidden,
  // which the visibility tests rely on.
  static DeskWnd Make(const char* title = "", uint32_t style = kWsPopup) {
    DeskCreateParams p;
    p.className = "TvstdSystemTest";
    p.title = title;
    p.style = style;
    p.rect = {-3000, -3000, -2800, -2900};
    DeskWnd w = DeskCreateWindow(p);
    EXPECT_NE(w, 0u);
    return w;
  }
};

TEST_F(SystemRoutines, MetricsAbove38FailWithoutAResultAnd23IsTheScreenWidth) {
  CallFrame x(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(x.Call(API_bSysXRes), 1);
  EXPECT_GT(x.Short(), 0);
  CallFrame m23(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(m23.Int(23).Call(API_bSysMetrics), 1);
  EXPECT_EQ(m23.Short(), x.Short());
  // 39 is the first number past the table. The routine fails by its return value of 0 alone: no
  // result is set and no error number is reported, unlike the window routines below, which report
  // 87.
  CallFrame m39(0, TV_R_ANY, kWideResult);
  EXPECT_EQ(m39.Int(39).Call(API_bSysMetrics), 0);
  EXPECT_FALSE(m39.HasResult());
  EXPECT_EQ(m39.ErrorId(), 0u);
  CallFrame y(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(y.Call(API_bSysYRes), 1);
  EXPECT_EQ(y.Short(), sys::GetMetric(sys::kSmCyScreen));
  CallFrame bad(1, TV_R_ANY, kWideResult);
  EXPECT_EQ(bad.Call(API_bSysXRes), 0);  // an overload it does not have
}

TEST_F(SystemRoutines, AHandleThatIsNoWindowIsReportedAs87) {
  // Creating and destroying a window yields a handle that has the form of a real one but no longer
  // names a window, a stricter case than 0.
  DeskWnd gone = Make();
  DeskDestroyWindow(gone);
  // One row for each routine that takes the window first. The overload selects the argument list,
  // and "more" holds the integers that follow the window, so that the call fails for its handle
  // and not for a missing argument.
  struct Case {
    const char* name;
    TvRoutine routine;
    int overload;
    bool handleArg;  // declared as a window rather than an integer
    std::vector<int> more;
  } cases[] = {
      {"SysFenTitre", API_bFenTitre, 1, false, {}},
      {"SysDonneFocus", API_bDonneFocus, 0, false, {}},
      {"SysDonneFocus MDI", API_bDonneFocus, 1, false, {1}},
      {"SysFenActive", API_bFenActive, 1, false, {}},
      {"SysFenAffiche", API_bFenAffiche, 0, false, {}},
      {"SysIconise", API_bEstIconise, 0, false, {}},
      {"SysRecupereMenu", API_bDonneMenu, 1, false, {}},
      {"FenAspectChange", API_bChangeTypeFen, 0, true, {40}},
      {"SysRecupereDC", API_bSysRecupereDC, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallFrame f(c.overload, TV_R_ANY, kWideResult);
    // The argument has to be pushed with the type the routine declares, since some take a window
    // and others an integer.
    if (c.handleArg)
      f.Handle(gone);
    else
      f.Int(static_cast<int64_t>(gone));
    for (int v : c.more) f.Int(v);
    EXPECT_EQ(f.Call(c.routine), 0);
    EXPECT_EQ(f.ErrorId(), 87u);
  }
  // Window as the last argument.
  CallFrame capture(2, TV_R_ANY, kWideResult);
  EXPECT_EQ(capture.Int(1).Int(static_cast<int64_t>(gone)).Call(API_bCurseurCaptureEve), 0);
  EXPECT_EQ(capture.ErrorId(), 87u);
  CallFrame accept(2, TV_R_ANY, kWideResult);
  EXPECT_EQ(accept.Int(1).Handle(gone).Call(API_bExplorerAccepte), 0);
  EXPECT_EQ(accept.ErrorId(), 87u);
  // The validity test itself reports nothing.
  CallFrame valid(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(valid.Int(static_cast<int64_t>(gone)).Call(API_bEstFenetre), 1);
  EXPECT_EQ(valid.Short(), 0);
  EXPECT_EQ(valid.ErrorId(), 0u);
}

TEST_F(SystemRoutines, TitleValidityAndFindingByTitle) {
  // The accented letter is the single byte 0xEA, so the title also checks that text passes through
  // the desktop in a one-byte encoding.
  DeskWnd w = Make("Fen\xEAtre de test TvStd");
  CallFrame title(1, TV_R_ANY, kWideResult);
  ASSERT_EQ(title.Int(static_cast<int64_t>(w)).Call(API_bFenTitre), 1);
  EXPECT_EQ(title.String(), "Fen\xEAtre de test TvStd");
  CallFrame valid(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(valid.Int(static_cast<int64_t>(w)).Call(API_bEstFenetre), 1);
  EXPECT_EQ(valid.Short(), 1);
  CallFrame find(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(find.Str("Fen\xEAtre de test TvStd").Call(API_bFenTrouve), 1);
  EXPECT_EQ(find.HandleResult(), w);
  CallFrame none(0, TV_R_ANY, kWideResult);
  // A search that finds nothing still succeeds as a call; the answer is the handle 0.
  ASSERT_EQ(none.Str("Pas de fen\xEAtre TvStd ainsi").Call(API_bFenTrouve), 1);
  EXPECT_EQ(none.HandleResult(), 0u);

  // A long title is cut to the text buffer.
  DeskSetWindowText(w, std::string(400, 'T'));
  CallFrame longTitle(1, TV_R_ANY, kWideResult);
  ASSERT_EQ(longTitle.Int(static_cast<int64_t>(w)).Call(API_bFenTitre), 1);
  EXPECT_EQ(longTitle.String(), std::string(254, 'T'));
}

TEST_F(SystemRoutines, ActivationAndFocusReturnThePreviousWindow) {
  DeskWnd a = Make("TvStd A");
  DeskWnd b = Make("TvStd B");
  // Set directly through the desktop, so the window that the routine must name as the former one
  // is known.
  DeskSetActiveWindow(a);
  CallFrame activate(1, TV_R_ANY, kWideResult);
  ASSERT_EQ(activate.Int(static_cast<int64_t>(b)).Call(API_bFenActive), 1);
  EXPECT_EQ(activate.HandleResult(), a);
  CallFrame active(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(active.Call(API_bFenActive), 1);
  EXPECT_EQ(active.HandleResult(), b);
  CallFrame title(0, TV_R_ANY, kWideResult);  // without a window: the active one
  ASSERT_EQ(title.Call(API_bFenTitre), 1);
  EXPECT_EQ(title.String(), "TvStd B");

  DeskCreateParams p;
  p.className = "TvstdSystemTest";
  p.parent = b;
  p.style = kWsChild;
  DeskWnd field = DeskCreateWindow(p);
  // The parent gets the focus first: the routine has to answer the former focus, b, and move the
  // focus to the child.
  DeskSetFocus(b);
  CallFrame focus(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(focus.Int(static_cast<int64_t>(field)).Call(API_bDonneFocus), 1);
  EXPECT_EQ(focus.HandleResult(), b);
  EXPECT_EQ(DeskGetFocus(), field);
}

// Answers the MDI activation message with its first parameter plus one. The result matches no
// plain echo of the handle, so seeing it proves both that the child was passed as that parameter
// and that the window's answer was returned.
TvLResult TVSTD_CALL MdiAnswer(tv_addr_t w, uint32_t m, TvWParam wp, TvLParam lp) {
  if (m == kWmMdiActivate) return static_cast<TvLResult>(wp + 1);
  return DeskDefWindowProc(w, m, wp, lp);
}

TEST_F(SystemRoutines, FocusWithTheMdiFlagAsksTheActiveWindow) {
  DeskWnd frame = Make("TvStd MDI");
  DeskWnd child = Make();
  DeskSetWindowProc(frame, MdiAnswer);
  // The routine receives the child alone and sends the message to the active window, so the frame
  // has to be active before the call.
  DeskSetActiveWindow(frame);
  CallFrame f(1, TV_R_ANY, kWideResult);
  ASSERT_EQ(f.Int(static_cast<int64_t>(child)).Int(1).Call(API_bDonneFocus), 1);
  EXPECT_EQ(f.HandleResult(), child + 1);
}

TEST_F(SystemRoutines, ShowReturnsTheFormerVisibilityAndIconicFollows) {
  DeskWnd w = Make();
  // The rows build on one another and must stay in order. Without a code the hidden window is
  // shown (was 0); 6 minimises it; 9 restores it, and the former state is 1 because a minimised
  // window still counts as visible; 0 hides it (was 1); a second 0 finds it already hidden (was
  // 0).
  struct {
    int overload;
    int code;
    int wasVisible;
    int iconic;
  } steps[] = {{0, 0, 0, 0}, {1, 6, 1, 1}, {1, 9, 1, 0}, {1, 0, 1, 0}, {1, 0, 0, 0}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.code);
    CallFrame show(s.overload, TV_R_ANY, kWideResult);
    show.Int(static_cast<int64_t>(w));
    if (s.overload == 1) show.Int(s.code);
    ASSERT_EQ(show.Call(API_bFenAffiche), 1);
    EXPECT_EQ(show.Short(), s.wasVisible);
    CallFrame iconic(0, TV_R_ANY, kWideResult);
    ASSERT_EQ(iconic.Int(static_cast<int64_t>(w)).Call(API_bEstIconise), 1);
    EXPECT_EQ(iconic.Short(), s.iconic);
  }
}

TEST_F(SystemRoutines, AspectChangeRemovesThenAddsCaptionAndSystemMenu) {
  // The sizing border is there as a control: flag value 40 names caption and system menu, so
  // removing them must leave kWsThickFrame alone. The window is created hidden, which makes the
  // visibility check below meaningful.
  DeskWnd w = Make("", kWsPopup | kWsCaption | kWsSysMenu | kWsThickFrame);
  CallFrame remove(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(remove.Handle(w).Int(40).Call(API_bChangeTypeFen), 1);
  EXPECT_EQ(remove.Short(), 1);
  EXPECT_EQ(DeskGetStyle(w) & (kWsCaption | kWsSysMenu), 0u);
  EXPECT_NE(DeskGetStyle(w) & kWsThickFrame, 0u);
  EXPECT_TRUE(DeskIsVisible(w));  // shown again after the move

  // Overload 0 removes. Overload 1 takes a third argument that selects adding (1) or removing (0).
  CallFrame add(1, TV_R_ANY, kWideResult);
  ASSERT_EQ(add.Handle(w).Int(40).Int(1).Call(API_bChangeTypeFen), 1);
  EXPECT_EQ(DeskGetStyle(w) & (kWsCaption | kWsSysMenu), kWsCaption | kWsSysMenu);
  CallFrame zero(1, TV_R_ANY, kWideResult);  // a third argument of 0 removes
  // With 8 instead of 40 just the system menu goes; the caption added a moment ago has to survive.
  ASSERT_EQ(zero.Handle(w).Int(8).Int(0).Call(API_bChangeTypeFen), 1);
  EXPECT_EQ(DeskGetStyle(w) & kWsSysMenu, 0u);
  EXPECT_EQ(DeskGetStyle(w) & kWsCaption, kWsCaption);
}

// The rectangle is taken in screen coordinates and given back in the
// parent's client coordinates, so a child stays where it was.
TEST_F(SystemRoutines, AspectChangeOfAChildKeepsItInPlace) {
  DeskCreateParams p;
  p.className = "TvstdSystemTest";
  p.style = kWsOverlappedWindow;
  p.rect = {60, 70, 460, 370};
  DeskWnd parent = DeskCreateWindow(p);
  ASSERT_NE(parent, 0u);
  DeskCreateParams c;
  c.className = "TvstdSystemTest";
  c.style = kWsChild | kWsVisible | kWsCaption | kWsSysMenu;
  // These are client coordinates of the parent, while DeskGetWindowRect answers in screen
  // coordinates. If the routine passed the screen rectangle back unconverted, the child would move
  // by the parent's client origin, at least 60 to the right and 70 down.
  c.rect = {15, 25, 215, 125};
  c.parent = parent;
  DeskWnd child = DeskCreateWindow(c);
  ASSERT_NE(child, 0u);
  DeskRect before, after;
  ASSERT_TRUE(DeskGetWindowRect(child, &before));
  // The styles are first removed, then added again. Both rounds are compared with the same
  // starting rectangle, so a small shift cannot build up unnoticed.
  for (int add : {0, 1}) {
    SCOPED_TRACE(add);
    CallFrame f(1, TV_R_ANY, kWideResult);
    ASSERT_EQ(f.Handle(child).Int(40).Int(add).Call(API_bChangeTypeFen), 1);
    EXPECT_EQ(f.Short(), 1);
    ASSERT_TRUE(DeskGetWindowRect(child, &after));
    EXPECT_EQ(after, before);
  }
  DeskDestroyWindow(parent);
}

TEST_F(SystemRoutines, MenusAndDropDownsByPosition) {
  DeskWnd w = Make("", kWsOverlappedWindow);
  tv_addr_t bar = sys::CreateMenuBar();
  tv_addr_t file = sys::CreatePopupMenu();
  // A plain item stands at position 0 and the drop-down at 1, so the rows below can tell an item
  // without a submenu from one that has it.
  ASSERT_TRUE(sys::AppendMenuItem(bar, 100, "&Aide"));
  ASSERT_TRUE(sys::AppendSubMenu(bar, file, "&Fichier"));
  ASSERT_TRUE(sys::AppendMenuItem(file, 101, "&Ouvrir"));
  ASSERT_TRUE(sys::SetWindowMenu(w, bar));

  CallFrame menu(1, TV_R_ANY, kWideResult);
  ASSERT_EQ(menu.Int(static_cast<int64_t>(w)).Call(API_bDonneMenu), 1);
  EXPECT_EQ(menu.HandleResult(), bar);
  DeskSetActiveWindow(w);
  CallFrame activeMenu(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(activeMenu.Call(API_bDonneMenu), 1);
  EXPECT_EQ(activeMenu.HandleResult(), bar);
  // Positions count from 0. A plain item, a position past the end and a negative one give the
  // handle 0, and the call itself still succeeds.
  struct {
    int position;
    tv_addr_t sub;
  } subs[] = {{0, 0}, {1, file}, {2, 0}, {-1, 0}};
  for (auto s : subs) {
    CallFrame sub(0, TV_R_ANY, kWideResult);
    ASSERT_EQ(sub.Int(static_cast<int64_t>(bar)).Int(s.position).Call(API_bDonneSousMenu), 1);
    EXPECT_EQ(sub.HandleResult(), s.sub) << s.position;
  }
  // The menu is taken off the window before it is destroyed, so the window does not keep a handle
  // to a menu that is gone.
  sys::SetWindowMenu(w, 0);
  sys::DestroyMenu(bar);
}

TEST_F(SystemRoutines, DroppedFilesCountNameAndBounds) {
  tv_addr_t drop = sys::CreateDrop({"C:\\docs\\a.txt", "C:\\docs\\b.txt"});
  ASSERT_NE(drop, 0u);
  CallFrame count(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(count.Int(static_cast<int64_t>(drop)).Call(API_bExplorerRecupere), 1);
  EXPECT_EQ(count.ResultType(), TV_R_SHORT);
  EXPECT_EQ(count.Short(), 2);
  // Files are numbered from 1 here: 2 is the second and last of the two.
  CallFrame second(1, TV_R_ANY, kWideResult);
  ASSERT_EQ(second.Int(static_cast<int64_t>(drop)).Int(2).Call(API_bExplorerRecupere), 1);
  EXPECT_EQ(second.String(), "C:\\docs\\b.txt");
  // Numbers below 1 report 79, a number beyond the count reports 86. With two files, 3 is the
  // first that is too high.
  struct {
    int n;
    uint32_t message;
  } bounds[] = {{0, 79}, {-1, 79}, {3, 86}};
  for (auto b : bounds) {
    CallFrame f(1, TV_R_ANY, kWideResult);
    EXPECT_EQ(f.Int(static_cast<int64_t>(drop)).Int(b.n).Call(API_bExplorerRecupere), 0);
    EXPECT_EQ(f.ErrorId(), b.message) << b.n;
  }
  sys::ReleaseDrop(drop);
}

TEST_F(SystemRoutines, AcceptingDropsScrollBarsAndCapture) {
  DeskWnd w = Make();
  // Overload 0 of the accepting routine takes no window and works on the active one, so w must be
  // active first.
  DeskSetActiveWindow(w);
  CallFrame accept(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(accept.Call(API_bExplorerAccepte), 1);
  EXPECT_NE(DeskGetExStyle(w) & kWsExAcceptFiles, 0u);
  CallFrame refuse(2, TV_R_ANY, kWideResult);
  ASSERT_EQ(refuse.Int(0).Handle(w).Call(API_bExplorerAccepte), 1);
  EXPECT_EQ(DeskGetExStyle(w) & kWsExAcceptFiles, 0u);

  // The bar is given as 1 for vertical or 3 for both; 2 is refused. Overload 1 shows the bar, and
  // overload 2 adds a flag, where 0 hides it.
  CallFrame vertical(1, TV_R_ANY, kWideResult);
  ASSERT_EQ(vertical.Handle(w).Int(1).Call(API_bAscenseurAffiche), 1);
  EXPECT_NE(DeskGetStyle(w) & kWsVScroll, 0u);
  EXPECT_EQ(DeskGetStyle(w) & kWsHScroll, 0u);
  CallFrame hideBoth(2, TV_R_ANY, kWideResult);
  ASSERT_EQ(hideBoth.Handle(w).Int(3).Int(0).Call(API_bAscenseurAffiche), 1);
  EXPECT_EQ(DeskGetStyle(w) & (kWsVScroll | kWsHScroll), 0u);
  CallFrame badBar(1, TV_R_ANY, kWideResult);
  EXPECT_EQ(badBar.Handle(w).Int(2).Call(API_bAscenseurAffiche), 0);

  DeskWnd other = Make();
  CallFrame first(2, TV_R_ANY, kWideResult);
  ASSERT_EQ(first.Int(1).Int(static_cast<int64_t>(w)).Call(API_bCurseurCaptureEve), 1);
  CallFrame second(2, TV_R_ANY, kWideResult);
  ASSERT_EQ(second.Int(1).Int(static_cast<int64_t>(other)).Call(API_bCurseurCaptureEve), 1);
  // The former capture window comes back as a signed 32-bit result. Going through uint32_t keeps a
  // handle with the top bit set from being sign-extended when it is widened.
  EXPECT_EQ(static_cast<DeskWnd>(static_cast<uint32_t>(second.Long())), w);
  // Releasing answers 0, not the window that held the capture.
  CallFrame release(1, TV_R_ANY, kWideResult);
  ASSERT_EQ(release.Int(0).Call(API_bCurseurCaptureEve), 1);
  EXPECT_EQ(release.Long(), 0);
  EXPECT_EQ(DeskGetCapture(), 0u);
}

TEST_F(SystemRoutines, TheKeptDeviceContextIsReplacedAndReleased) {
  DeskWnd a = Make();
  DeskWnd b = Make();
  CallFrame first(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(first.Int(static_cast<int64_t>(a)).Call(API_bSysRecupereDC), 1);
  EXPECT_NE(first.HandleResult(), 0u);
  EXPECT_EQ(tv_addr_t{first.Instance().sysDC}, first.HandleResult());
  EXPECT_EQ(tv_addr_t{first.Instance().sysDCWindow}, a);

  CallFrame second(0, TV_R_ANY, kWideResult);
  // Each call frame has its own instance record, and the kept context lives in that record. It is
  // copied over so that the second call sees what the first one stored and can give it back.
  second.Instance() = first.Instance();
  ASSERT_EQ(second.Int(static_cast<int64_t>(b)).Call(API_bSysRecupereDC), 1);
  EXPECT_EQ(tv_addr_t{second.Instance().sysDCWindow}, b);
  // The first context went back to the system with the second call.
  EXPECT_FALSE(sys::ReleaseDC(a, first.HandleResult()));

  // Releasing needs no argument: context and window are taken from the record, and both fields are
  // cleared so that the context cannot be released twice.
  CallFrame release(0, TV_R_ANY, kWideResult);
  release.Instance() = second.Instance();
  ASSERT_EQ(release.Call(API_bSysLibereDC), 1);
  EXPECT_EQ(tv_addr_t{release.Instance().sysDC}, 0u);
  EXPECT_EQ(tv_addr_t{release.Instance().sysDCWindow}, 0u);
  EXPECT_FALSE(sys::ReleaseDC(b, second.HandleResult()));

  // The release hook gives back what an instance still holds.
  CallFrame kept(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(kept.Int(static_cast<int64_t>(a)).Call(API_bSysRecupereDC), 1);
  // The module's release hook does the same for a program that ends without giving the context
  // back. The failing ReleaseDC below shows that the context really went back to the system and
  // was not just forgotten.
  SystemModuleRelease(&kept.Instance());
  EXPECT_EQ(tv_addr_t{kept.Instance().sysDC}, 0u);
  EXPECT_FALSE(sys::ReleaseDC(a, kept.HandleResult()));
}

TEST_F(SystemRoutines, DirectoriesColoursErrorModeAndMemory) {
  CallFrame windows(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(windows.Call(API_bWinRep), 1);
  EXPECT_EQ(windows.String(), sys::WindowsDirectory());
  CallFrame system(1, TV_R_ANY, kWideResult);
  ASSERT_EQ(system.Int(0).Call(API_bWinRep), 1);
  EXPECT_EQ(system.String(), sys::SystemDirectory());
  // If both directories were the same, the checks for the arguments 0 and 1 would prove nothing.
  EXPECT_NE(system.String(), windows.String());
  CallFrame one(1, TV_R_ANY, kWideResult);
  ASSERT_EQ(one.Int(1).Call(API_bWinRep), 1);
  EXPECT_EQ(one.String(), windows.String());

  CallFrame get(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(get.Int(5).Call(API_bSysCouleur), 1);
  // System colours belong to the whole desktop, not to the instance, so the value is kept here and
  // written back after the check.
  const int32_t original = get.Long();
  CallFrame set(1, TV_R_ANY, kWideResult);
  ASSERT_EQ(set.Int(5).Int(0x00336699).Call(API_bSysCouleur), 1);
  EXPECT_EQ(set.ResultType(), TV_R_BOOL);
  EXPECT_EQ(set.Short(), 1);
  CallFrame again(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(again.Int(5).Call(API_bSysCouleur), 1);
  EXPECT_EQ(again.Long(), 0x00336699);
  sys::SetSysColour(5, static_cast<uint32_t>(original));

  // The routine sets a new mode and answers the former one. The second call therefore restores the
  // old mode and, in the same step, shows that bit 0 was set by the first.
  CallFrame mode(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(mode.Int(1).Call(API_bModeErreur), 1);
  const int32_t before = mode.Long();
  CallFrame back(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(back.Int(before).Call(API_bModeErreur), 1);
  EXPECT_EQ(back.Long() & 1, 1);

  CallFrame memory(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(memory.Call(API_bSysEspace), 1);
  // A positive value also rules out a large memory size that turned negative in the signed 32-bit
  // result.
  EXPECT_GT(memory.Long(), 0);

  CallFrame user(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(user.Call(API_bReseauDonneUtilisateur), 1);
  EXPECT_FALSE(user.String().empty());
  for (char c : user.String()) EXPECT_FALSE(std::islower(static_cast<unsigned char>(c)));
}

TEST_F(SystemRoutines, ModulesByNameAndTheirFiles) {
  const std::string self = sys::HostProgramPath();
  ASSERT_FALSE(self.empty());
  // If the path has no separator, find_last_of gives npos, and adding 1 wraps to 0, so the whole
  // path is taken as the name.
  const std::string base = self.substr(self.find_last_of("/\\") + 1);
  CallFrame handle(1, TV_R_ANY, kWideResult);
  ASSERT_EQ(handle.Str(base).Call(API_bModuleHandle), 1);
  ASSERT_NE(handle.HandleResult(), 0u);
  CallFrame name(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(name.Int(static_cast<int64_t>(handle.HandleResult())).Call(API_bModuleNom), 1);
  // Compared without case, because the system may spell the module's path differently from the
  // host's own record of it.
  EXPECT_EQ(Lower(name.String()), Lower(self));
  CallFrame none(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(none.Int(0).Call(API_bModuleNom), 1);
  EXPECT_EQ(none.String(), "");
  CallFrame missing(1, TV_R_ANY, kWideResult);
  ASSERT_EQ(missing.Str("tvstd-no-such-module.dll").Call(API_bModuleHandle), 1);
  EXPECT_EQ(missing.HandleResult(), 0u);
  CallFrame instance(0, TV_R_ANY, kWideResult);
  // The value is not looked up: without a name the routine hands back the instance field as it is,
  // so a number that names no module will do.
  instance.Instance().hostInstance = 0x00400000;
  ASSERT_EQ(instance.Call(API_bModuleHandle), 1);
  EXPECT_EQ(instance.HandleResult(), 0x00400000u);

  CallFrame running(0, TV_R_ANY, kWideResult);  // without a name: the host's own program
  ASSERT_EQ(running.Call(API_bModuleUsage), 1);
  EXPECT_EQ(running.Short(), 1);
  CallFrame notRunning(1, TV_R_ANY, kWideResult);
  ASSERT_EQ(notRunning.Str("tvstd-no-such-program.exe").Call(API_bModuleUsage), 1);
  EXPECT_EQ(notRunning.Short(), 0);
}

TEST_F(SystemRoutines, TextExtentGrowsWithTheText) {
  DeskWnd w = Make();
  CallFrame narrow(0, TV_R_ANY, kWideResult), wide(0), high(0);
  ASSERT_EQ(narrow.Handle(w).Str("W").Call(API_bLargeurTexte), 1);
  ASSERT_EQ(wide.Handle(w).Str("WWWW").Call(API_bLargeurTexte), 1);
  ASSERT_EQ(high.Handle(w).Str("W").Call(API_bHauteurTexte), 1);
  EXPECT_GT(narrow.Long(), 0);
  EXPECT_GT(wide.Long(), narrow.Long());
  EXPECT_GT(high.Long(), 0);
}

TEST_F(SystemRoutines, FontListHasNoEmptyNames) {
  CallFrame f(0, TV_R_ANY, 65000);
  ASSERT_EQ(f.Call(API_bListePolice), 1);
  const std::string list = f.String();
  // This has to come before the checks below: for an empty list size() - 1 wraps around and substr
  // would throw.
  if (list.empty()) GTEST_SKIP() << "no fonts on this machine";
  // Names are separated by CR LF. A doubled separator, one at the start or one at the end would
  // each mean an empty name.
  EXPECT_EQ(list.find("\r\n\r\n"), std::string::npos);
  EXPECT_NE(list.substr(list.size() - 1), "\n");
  EXPECT_NE(list.substr(0, 1), "\r");
}

// ---------------------------------------------------------------------------
// Image copies against hand-computed pixels.

class ImageCopy : public SystemRoutines {
 protected:
  // Plain handles, copied freely; the copy in canvases_ is the one TearDown() frees. "old" is the
  // bitmap the context held at first and must get back before its own is deleted.
  struct Canvas {
    tv_addr_t dc = 0, bitmap = 0, old = 0;
  };
  Canvas MakeCanvas(int32_t w, int32_t h, uint32_t fill) {
    Canvas c;
    c.dc = sys::CreateCompatibleDC(0);
    // Made compatible with the screen (0) and not with c.dc: on Windows a new memory context holds
    // a monochrome bitmap, and one made to match it would lose the colours.
    c.bitmap = sys::CreateCompatibleBitmap(0, w, h);
    c.old = sys::SelectBitmap(c.dc, c.bitmap);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) sys::SetPixel(c.dc, x, y, fill);
    canvases_.push_back(c);
    return c;
  }
  // The order matters: a bitmap still selected into a context cannot be deleted on Windows, so the
  // old one is selected back first, then the bitmap and the context are deleted, and the desktop
  // is reset last.
  void TearDown() override {
    for (Canvas& c : canvases_) {
      sys::SelectBitmap(c.dc, c.old);
      sys::DeleteBitmap(c.bitmap);
      sys::DeleteDC(c.dc);
    }
    SystemRoutines::TearDown();
  }
  std::vector<Canvas> canvases_;
};

TEST_F(ImageCopy, EachRasterModeCombinesSourceAndDestinationAsDefined) {
  // Between them the two colours contain all four pairs of source and destination bits, so two
  // different bitwise combinations cannot give the same pixel. For example S & D is 0x00A000, S ^
  // D is 0xFF505F and S & ~D is 0xF00050. Inverted values are masked to 24 bits because a pixel
  // has no fourth byte.
  const uint32_t S = 0x00F0A050, D = 0x000FF00F;
  const uint32_t expected[15] = {
      0x000000,             // blackness
      ~D & 0xFFFFFF,        // destination inverted
      S,                    // merge copy: white pattern and source
      (~S & 0xFFFFFF) | D,  // merge paint
      ~S & 0xFFFFFF,        // source inverted
      ~(S | D) & 0xFFFFFF,  // not source erase
      0xFFFFFF,             // pattern copy (white brush)
      ~D & 0xFFFFFF,        // pattern invert
      0xFFFFFF,             // pattern paint
      S & D,                // and
      S,                    // copy
      S & (~D & 0xFFFFFF),  // erase
      S ^ D,                // invert
      S | D,                // paint
      0xFFFFFF,             // whiteness
  };
  for (int mode = 0; mode < 15; ++mode) {
    SCOPED_TRACE(mode);
    // New canvases for every mode, since the copy overwrites the destination that the next mode
    // would combine with.
    Canvas src = MakeCanvas(2, 2, S);
    Canvas dst = MakeCanvas(2, 2, D);
    CallFrame f(1, TV_R_ANY, kWideResult);
    ASSERT_EQ(f.Handle(src.dc).Handle(dst.dc).Int(mode).Call(API_bCopieImage), 1);
    EXPECT_EQ(f.Short(), 1);
    // The far corner is read directly and the near one through the pixel routine, so a copy that
    // covers just part of the 2 x 2 area shows up, and the routine is checked as well.
    EXPECT_EQ(sys::GetPixel(dst.dc, 1, 1), expected[mode]);
    CallFrame pixel(0, TV_R_ANY, kWideResult);
    ASSERT_EQ(pixel.Handle(dst.dc).Int(0).Int(0).Call(API_bPixelCouleur), 1);
    EXPECT_EQ(static_cast<uint32_t>(pixel.Long()), expected[mode]);
  }
}

TEST_F(ImageCopy, FullArgumentsGiveHeightBeforeWidthAndStretch) {
  // A 2 x 1 source with two colours stretched to 4 x 2 at (1, 1).
  const uint32_t A = 0x000000FF, B = 0x0000FF00, Z = 0x00123456;
  // The rest of the source has the colour Z, so reading from a wrong place or too wide an area
  // brings Z into the destination. The two pixels used lie at (1, 2) and (2, 2).
  Canvas src = MakeCanvas(3, 3, Z);
  sys::SetPixel(src.dc, 1, 2, A);
  sys::SetPixel(src.dc, 2, 2, B);
  Canvas dst = MakeCanvas(6, 4, 0);
  CallFrame f(8, TV_R_ANY, kWideResult);
  f.Handle(src.dc).Handle(dst.dc).Int(10);
  // Traced: source at (1, 2), height 1, width 2; destination at (1, 1), height 2, width 4. Each
  // source pixel becomes 2 x 2, so A fills columns 1 and 2, B columns 3 and 4, both in rows 1 and
  // 2. Reading width before height would give a different shape, and the untouched border of zeros
  // shows it.
  for (int v : {1, 2, 1, 2, 1, 1, 2, 4}) f.Int(v);  // sx sy sh sw dx dy dh dw
  ASSERT_EQ(f.Call(API_bCopieImage), 1);
  EXPECT_EQ(f.Short(), 1);
  const uint32_t rows[4][6] = {
      {0, 0, 0, 0, 0, 0}, {0, A, A, B, B, 0}, {0, A, A, B, B, 0}, {0, 0, 0, 0, 0, 0}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(sys::GetPixel(dst.dc, x, y), rows[y][x]) << x << "," << y;
}

TEST_F(ImageCopy, MissingSizesComeFromTheSelectedBitmaps) {
  const uint32_t A = 0x00AA0000, Z = 0x00000011;
  Canvas src = MakeCanvas(1, 1, A);
  // The destination is larger than the source and filled with another colour, so a size taken from
  // the source for both sides would leave Z in five of the six pixels.
  Canvas dst = MakeCanvas(3, 2, Z);
  CallFrame f(
      0, TV_R_ANY,
      kWideResult);  // source copy of the whole 1 x 1 source onto the whole 3 x 2 destination
  ASSERT_EQ(f.Handle(src.dc).Handle(dst.dc).Call(API_bCopieImage), 1);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(sys::GetPixel(dst.dc, x, y), A) << x << "," << y;
}

}  // namespace
