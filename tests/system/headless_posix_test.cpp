// What only the headless desktop lets a test set up: the virtual screen, key
// states, the reported version, the colour chooser's answer, drops performed
// by the "user", and real processes on Linux.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "frame/hooks.h"
#include "frame/routines.h"
#include "support/call_frame.h"
#include "system/desktop.h"
#include "system/headless.h"
#include "system/services.h"

// POSIX leaves this declaration to the program; Spawn passes it on so that children inherit the
// environment.
extern char** environ;

using namespace tvstd;
using tvstd::testing::CallFrame;
using tvstd::testing::kWideResult;

namespace {

// The headless desktop is state shared by the whole process, so it is reset on both sides of a
// test: a screen size, a held key or a handler set here must not reach the next one.
class Headless : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
  void TearDown() override { headless::Reset(); }

  static DeskWnd Make(DeskRect rect = {0, 0, 100, 50}) {
    DeskCreateParams p;
    p.rect = rect;
    p.style = kWsPopup | kWsVisible;
    return DeskCreateWindow(p);
  }
};

TEST_F(Headless, TheVirtualScreenDrivesResolutionMetricsAndColourCount) {
  // The colour count is 2 to the power of the depth: 8 bits give 256 and 16 give 65536. For 32
  // bits the count would not fit the signed result, and the largest positive value is answered.
  struct {
    int32_t w, h;
    int bits;
    int32_t colours;
  } screens[] = {{1024, 768, 32, 0x7FFFFFFF}, {800, 600, 16, 65536}, {640, 480, 8, 256}};
  for (auto s : screens) {
    headless::SetScreen(s.w, s.h, s.bits);
    CallFrame x(0, TV_R_ANY, kWideResult), y(0), m24(0), n(0);
    ASSERT_EQ(x.Call(API_bSysXRes), 1);
    ASSERT_EQ(y.Call(API_bSysYRes), 1);
    // Metric argument 24 is expected to give the screen height, the same number as API_bSysYRes.
    ASSERT_EQ(m24.Int(24).Call(API_bSysMetrics), 1);
    ASSERT_EQ(n.Call(API_bSysNbCouleur), 1);
    EXPECT_EQ(x.Short(), s.w);
    EXPECT_EQ(y.Short(), s.h);
    EXPECT_EQ(m24.Short(), s.h);
    EXPECT_EQ(n.Long(), s.colours);
  }
  headless::SetMetric(5, 7);  // border width, argument 2
  CallFrame border(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(border.Int(2).Call(API_bSysMetrics), 1);
  EXPECT_EQ(border.Short(), 7);
}

TEST_F(Headless, TheScreenSettingIsReadAndBadOnesIgnored) {
  // A setting without a depth keeps the 32-bit colour count. A zero width or plain text is dropped
  // as a whole, which leaves the default width of 1024.
  struct {
    const char* setting;
    int16_t width;
    int32_t colours;
  } cases[] = {{"640x480x8", 640, 256},
               {"800x600", 800, 0x7FFFFFFF},
               {"0x600", 1024, 0x7FFFFFFF},
               {"wide", 1024, 0x7FFFFFFF}};
  for (auto c : cases) {
    // The variable has to be set before Reset, which is where the desktop picks it up.
    setenv("TVSTD_SCREEN", c.setting, 1);
    headless::Reset();
    CallFrame x(0, TV_R_ANY, kWideResult), n(0);
    ASSERT_EQ(x.Call(API_bSysXRes), 1);
    ASSERT_EQ(n.Call(API_bSysNbCouleur), 1);
    EXPECT_EQ(x.Short(), c.width) << c.setting;
    EXPECT_EQ(n.Long(), c.colours) << c.setting;
  }
  // Removed before TearDown resets the desktop, so later tests start from the default screen.
  unsetenv("TVSTD_SCREEN");
}

TEST_F(Headless, VersionTextsFollowTheReportedVersion) {
  CallFrame none(1, TV_R_ANY, kWideResult);
  ASSERT_EQ(none.Int(1).Call(SYS_bSysVersionWindows), 1);
  EXPECT_EQ(none.String(), "");  // Linux is no version of Windows
  sys::VersionInfo v;
  v.platform = sys::VersionInfo::kWindows;
  v.major = 4;
  v.minor = 10;
  v.build = 0x040A08AE;
  headless::SetVersion(v);
  // Overload 1 with argument 1 asks for the number, overload 0 for the name. Version 4 with minor
  // 10 gives "4.10" and "98".
  CallFrame number(1, TV_R_ANY, kWideResult), name(0);
  ASSERT_EQ(number.Int(1).Call(SYS_bSysVersionWindows), 1);
  ASSERT_EQ(name.Call(SYS_bSysVersionWindows), 1);
  EXPECT_EQ(number.String(), "4.10");
  EXPECT_EQ(name.String(), "98");
}

TEST_F(Headless, KeysDownAsTheHostSetsThem) {
  headless::SetKeyDown(16, true);
  // Both overloads must agree; the second one takes an extra argument, added below as 0.
  for (int overload : {0, 1}) {
    CallFrame shift(overload, TV_R_ANY, kWideResult), control(overload, TV_R_ANY, kWideResult);
    shift.Int(16);
    control.Int(17);
    if (overload) {
      shift.Int(0);
      control.Int(0);
    }
    ASSERT_EQ(shift.Call(API_bEtatTouche), 1);
    ASSERT_EQ(control.Call(API_bEtatTouche), 1);
    EXPECT_EQ(shift.Short(), 1);
    // Key 17 was never pressed, which shows that the answer belongs to the key asked for.
    EXPECT_EQ(control.Short(), 0);
  }
}

TEST_F(Headless, TheColourChooserGetsTheFlagsAndGreysAndItsChoiceIsWrittenBack) {
  // With no chooser set the dialog counts as cancelled: the answer is 0, the colour argument keeps
  // its value and is not marked as output.
  CallFrame cancelled(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(cancelled.Int(0x123456).Call(API_bSelectCouleur), 1);
  EXPECT_EQ(cancelled.Short(), 0);
  EXPECT_EQ(cancelled.IntArg(1), 0x123456);
  EXPECT_NE(cancelled.Flag(1), TV_FLAG_OUTPUT);

  uint32_t seenFlags = 0, seenColour = 0;
  std::vector<uint32_t> seenCustom;
  headless::SetColourChooser(
      [&](DeskWnd, uint32_t* colour, uint32_t flags, const uint32_t* custom) {
        // The values are copied out during the call, because the pointers belong to the routine
        // and need not outlive it.
        seenFlags = flags;
        seenColour = *colour;
        seenCustom.assign(custom, custom + 16);
        *colour = 0x00ABCDEF;
        // True stands for a confirmed choice, so the colour stored above must reach the caller's
        // argument.
        return true;
      });
  // Without an options argument the flags are 1. Given options are cut to their low four bits:
  // 0x1FF becomes 0x0F, while 2 passes unchanged.
  struct {
    int overload;
    int options;
    uint32_t flags;
  } cases[] = {{0, 0, 1}, {1, 0x1FF, 0x0F}, {1, 2, 2}};
  for (auto c : cases) {
    CallFrame f(c.overload, TV_R_ANY, kWideResult);
    f.Int(0x00102030);
    if (c.overload) f.Int(c.options);
    ASSERT_EQ(f.Call(API_bSelectCouleur), 1);
    EXPECT_EQ(f.Short(), 1);
    EXPECT_EQ(seenFlags, c.flags) << c.options;
    EXPECT_EQ(seenColour, 0x00102030u);
    EXPECT_EQ(f.IntArg(1), 0x00ABCDEF);
    EXPECT_EQ(f.Flag(1), TV_FLAG_OUTPUT);
  }
  ASSERT_EQ(seenCustom.size(), 16u);
  // The custom colours are a ramp of greys rising by 0x10 per channel: entry 1 is 0x101010 and
  // entry 15 is 15 x 0x10 = 0xF0 in each channel.
  EXPECT_EQ(seenCustom[0], 0u);
  EXPECT_EQ(seenCustom[1], 0x00101010u);
  EXPECT_EQ(seenCustom[15], 0x00F0F0F0u);
}

TEST_F(Headless, NetworkCallsAnswerNotSupported) {
  CallFrame connect(0, TV_R_ANY, kWideResult), disconnect(0), name(0);
  ASSERT_EQ(connect.Str("Z:").Str("\\\\serveur\\partage").Call(API_bReseauConnexion), 1);
  ASSERT_EQ(disconnect.Str("Z:").Call(API_bReseauDeconnexion), 1);
  ASSERT_EQ(name.Str("Z:").Call(API_bReseauNomRep), 1);
  // 50 is the Windows code for a request that is not supported. The name query has no code to
  // return and answers an empty string.
  EXPECT_EQ(connect.Long(), 50);
  EXPECT_EQ(disconnect.Long(), 50);
  EXPECT_EQ(name.String(), "");
}

TEST_F(Headless, FilesDroppedOnAnAcceptingWindowArriveAsAMessage) {
  DeskWnd w = Make();
  EXPECT_EQ(headless::DropFiles(w, {"/tmp/x"}), 0u);  // not accepting yet
  CallFrame accept(2, TV_R_ANY, kWideResult);
  ASSERT_EQ(accept.Int(1).Handle(w).Call(API_bExplorerAccepte), 1);
  tv_addr_t drop = headless::DropFiles(w, {"/tmp/un.txt", "/tmp/deux.txt", "/tmp/trois.txt"});
  ASSERT_NE(drop, 0u);
  DeskMsg m;
  // The same message as lower and upper bound lets nothing else through, and true takes it off the
  // queue.
  ASSERT_TRUE(DeskPeekMessage(&m, w, kWmDropFiles, kWmDropFiles, true));
  EXPECT_EQ(m.w, drop);
  // Overload 0 counts the files, overload 1 fetches one by a number starting at 1, so 3 is the
  // last of the three.
  CallFrame count(0, TV_R_ANY, kWideResult), third(1);
  ASSERT_EQ(count.Int(static_cast<int64_t>(m.w)).Call(API_bExplorerRecupere), 1);
  ASSERT_EQ(third.Int(static_cast<int64_t>(m.w)).Int(3).Call(API_bExplorerRecupere), 1);
  EXPECT_EQ(count.Short(), 3);
  EXPECT_EQ(third.String(), "/tmp/trois.txt");
}

TEST_F(Headless, WindowContextsDrawOnTheScreenWhereTheWindowIs) {
  headless::SetScreen(64, 48, 32);
  // The rectangle gives left, top, right and bottom: a window 20 wide and 10 high at (10, 20).
  DeskWnd w = Make({10, 20, 30, 30});
  tv_addr_t wdc = sys::GetDC(w);
  tv_addr_t screen = sys::GetDC(0);
  ASSERT_TRUE(sys::SetPixel(wdc, 1, 2, 0x00112233));
  // Window point (1, 2) plus the corner (10, 20) is screen point (11, 22).
  EXPECT_EQ(sys::GetPixel(screen, 11, 22), 0x00112233u);
  // Columns run from 0 to 19, so 20 is the first one outside.
  EXPECT_FALSE(sys::SetPixel(wdc, 20, 0, 1));  // outside the client area
  CallFrame outside(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(outside.Handle(wdc).Int(25).Int(0).Call(API_bPixelCouleur), 1);
  EXPECT_EQ(outside.Long(), -1);
  int32_t width = 0, height = 0;
  ASSERT_TRUE(sys::SurfaceSize(wdc, &width, &height));
  EXPECT_EQ(width, 20);
  EXPECT_EQ(height, 10);
  sys::ReleaseDC(w, wdc);
  sys::ReleaseDC(0, screen);
}

TEST_F(Headless, CopyingTheScreenTakesItWholeAndInvalidatesTheActiveWindow) {
  headless::SetScreen(16, 8, 32);
  DeskWnd active = Make();
  DeskSetActiveWindow(active);
  tv_addr_t screen = sys::GetDC(0);
  // Marks two opposite corners of the 16 x 8 screen, so a copy that is shifted or cut short loses
  // at least one of them.
  sys::SetPixel(screen, 15, 7, 0x00FEDCBA);
  sys::SetPixel(screen, 0, 0, 0x00000001);
  sys::ReleaseDC(0, screen);

  tv_addr_t dc = sys::CreateCompatibleDC(0);
  tv_addr_t bitmap = sys::CreateCompatibleBitmap(0, 16, 8);
  // A memory context draws into the bitmap selected in it, so the copy needs one of the full
  // screen size.
  sys::SelectBitmap(dc, bitmap);
  // Counted just before the call, since creating and activating the window may have invalidated it
  // already.
  const int before = headless::Invalidations(active);
  CallFrame f(9, TV_R_ANY, kWideResult);  // integer first argument: the whole screen
  ASSERT_EQ(f.Int(1).Handle(dc).Call(API_bCopieImage), 1);
  EXPECT_EQ(f.Short(), 1);
  EXPECT_EQ(sys::GetPixel(dc, 0, 0), 0x00000001u);
  EXPECT_EQ(sys::GetPixel(dc, 15, 7), 0x00FEDCBAu);
  bool erase = false;
  EXPECT_EQ(headless::Invalidations(active, &erase), before + 1);
  EXPECT_TRUE(erase);
  // The bitmap is taken out of the context first, because GDI does not delete a bitmap that is
  // still selected.
  sys::SelectBitmap(dc, 0);
  sys::DeleteBitmap(bitmap);
  sys::DeleteDC(dc);
}

// ---------------------------------------------------------------------------
// Multimedia as a host answers it.

TEST_F(Headless, ASuccessfulCommandSetsTheCodeBackAndKeepsItsResult) {
  // Fails everything but one command, and answers that one with 300 characters, more than the 255
  // the result can carry.
  headless::SetMciHandler([](const std::string& command, std::string* result) -> uint32_t {
    if (command != "sysinfo all quantity") return 259;
    *result = std::string(300, '7');
    return 0;
  });
  // One instance serves all four calls, because the last error and the last result are kept on it
  // between calls.
  TvInstanceRecord inst{};
  ASSERT_TRUE(MciModuleCreate(&inst));
  CallFrame bad(0, TV_R_ANY, kWideResult), good(0), err(0), result(0);
  // The failure comes first, so the 0 read later shows that success cleared the code and not that
  // none was ever set.
  ASSERT_EQ(bad.On(&inst).Str("sysinfo nonsense").Call(MCI_bMciExecute), 1);
  EXPECT_EQ(bad.Short(), 0);
  ASSERT_EQ(good.On(&inst).Str("sysinfo all quantity").Call(MCI_bMciExecute), 1);
  EXPECT_EQ(good.Short(), 1);
  ASSERT_EQ(err.On(&inst).Call(MCI_bMciErr), 1);
  EXPECT_EQ(err.Long(), 0);
  ASSERT_EQ(result.On(&inst).Call(MCI_bMciResult), 1);
  EXPECT_EQ(result.String(), std::string(255, '7'));  // the 255 characters that fit
}

TEST_F(Headless, VolumeReadsDeviceZeroOrOneAndSetsTheOneThatAnswered) {
  // The first argument picks MIDI (true) or wave (false), the second the device number. Wave
  // device 0 answers error 5, so the routine has to go on to device 1.
  headless::SetOutDevice(false, 0, std::nullopt, 5);  // wave 0: not supported
  headless::SetOutDevice(false, 1, 0x80008000u);
  headless::SetOutDevice(true, 0, 0x00001234u);
  CallFrame wave(1, TV_R_ANY, kWideResult);
  // Overload 1 sets a new volume but answers the old one.
  ASSERT_EQ(wave.Str("wav").Int(0x10002000).Call(MCI_bMciVolume), 1);
  EXPECT_EQ(static_cast<uint32_t>(wave.Long()), 0x80008000u);  // before the change
  CallFrame again(0, TV_R_ANY, kWideResult), midi(0);
  ASSERT_EQ(again.Str("wave").Call(MCI_bMciVolume), 1);
  ASSERT_EQ(midi.Str("MID").Call(MCI_bMciVolume), 1);
  // Device 0 still fails, so reading back the new value shows that device 1 was the one set.
  EXPECT_EQ(again.Long(), 0x10002000);
  EXPECT_EQ(midi.Long(), 0x1234);
  headless::SetOutDevice(true, 0, std::nullopt, 2);  // any other error: 0
  CallFrame none(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(none.Str("mid").Call(MCI_bMciVolume), 1);
  EXPECT_EQ(none.Long(), 0);
}

// ---------------------------------------------------------------------------
// Keystroke playback: the keys go to the focus window as typed input.

std::string g_typed;
// Filled by Typist, which as a plain window procedure has no access to the test's locals.
std::vector<uint32_t> g_keys;

// Records characters and key presses separately, since one typed character can take several keys,
// then leaves normal handling to the desktop.
TvLResult TVSTD_CALL Typist(tv_addr_t w, uint32_t m, TvWParam wp, TvLParam lp) {
  if (m == kWmChar) g_typed += static_cast<char>(wp);
  // Keys pressed while Alt is held arrive as the system variant of the message.
  if (m == kWmKeyDown || m == kWmSysKeyDown) g_keys.push_back(static_cast<uint32_t>(wp));
  return DeskDefWindowProc(w, m, wp, lp);
}

TEST_F(Headless, PlayedKeysReachTheTargetWindowAsTypedInput) {
  g_typed.clear();
  g_keys.clear();
  DeskWnd other = Make();
  DeskCreateParams p;
  p.style = kWsPopup | kWsVisible;
  p.proc = Typist;
  DeskWnd editor = DeskCreateWindow(p);
  // Focus starts elsewhere, so the routine must move it to the editor for the keys to arrive
  // there.
  DeskSetFocus(other);
  CallFrame f(2, TV_R_ANY, kWideResult);
  // The plus holds Shift for the group in brackets, so "cd" arrives as "CD"; {ENTER} arrives as a
  // carriage return, and the byte 0xE9 comes through unchanged.
  ASSERT_EQ(f.Str("Ab+(cd)!{ENTER}\xE9").Handle(editor).Call(TCH_bEnvoieTouche), 1);
  EXPECT_EQ(f.Short(), 1);
  EXPECT_EQ(DeskGetFocus(), editor);
  EXPECT_EQ(g_typed, "AbCD!\r\xE9");
  // Key 16 is Shift, which has to go down before the capital A.
  EXPECT_EQ(g_keys.front(), 16u);
  EXPECT_EQ(sys::KeyState(16, true), 0);  // every key let go again
}

// ---------------------------------------------------------------------------
// Processes: a program of a name nobody else uses, started by the test.

class Processes : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    // The process id in both names keeps parallel runs apart and makes a search by name find only
    // this test's program.
    dir_ = std::filesystem::temp_directory_path() / ("tvstd-proc-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    program_ = (dir_ / ("tvstd-sleeper-" + std::to_string(getpid()))).string();
    std::filesystem::copy_file("/bin/sleep", program_,
                               std::filesystem::copy_options::overwrite_existing);
    // The copy must be executable by its owner whatever mode the source had.
    std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
  }
  void TearDown() override {
    // Each child is killed and then waited for, so none stays behind as a zombie. The list must
    // hold only children not yet waited for.
    for (pid_t p : started_) {
      kill(p, SIGKILL);
      waitpid(p, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    Headless::TearDown();
  }
  pid_t Spawn(std::vector<std::string> args) {
    // The pointers lead into args, which is taken by value and lives until posix_spawn returns.
    // The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first argument must be a full path.
    EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    started_.push_back(pid);
    return pid;
  }
  bool Running(const std::string& name) {
    CallFrame f(1, TV_R_ANY, kWideResult);
    EXPECT_EQ(f.Str(name).Call(API_bModuleUsage), 1);
    return f.Short() == 1;
  }
  static bool WaitFor(const std::function<bool()>& ready) {
    // At most 200 rounds of 10 ms, about two seconds, before giving up.
    for (int i = 0; i < 200; ++i) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::filesystem::path dir_;
  std::string program_;
  std::vector<pid_t> started_;
};

TEST_F(Processes, AProgramThisProcessStartedIsFoundAndEnded) {
  const std::string base = std::filesystem::path(program_).filename().string();
  EXPECT_FALSE(Running(base));
  pid_t pid = Spawn({program_, "30"});
  // The program is found by bare file name, by full path and, below, in upper case.
  EXPECT_TRUE(Running(base));
  EXPECT_TRUE(Running(program_));
  std::string upper = base;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(Running(upper));

  CallFrame end(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(end.Str(program_).Call(API_bTermineApp), 1);
  EXPECT_EQ(end.Short(), 1);
  int status = 0;
  // Waiting also reaps the child, which would otherwise remain in the process table.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The id is free for reuse once reaped, so TearDown must not signal it.
  started_.clear();
  // The program was ended by a signal; it did not finish its 30 seconds.
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_FALSE(Running(base));

  CallFrame again(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(again.Str(program_).Call(API_bTermineApp), 1);
  EXPECT_EQ(again.Short(), 0);
}

TEST_F(Processes, AProgramStartedByAnotherProcessIsNeverEnded) {
  // The shell starts the program, so the program is not this process's child.
  Spawn({"/bin/sh", "-c", program_ + " 30 & wait"});
  // The shell needs a moment to start the program. Its own wait keeps it alive, so it remains the
  // program's parent.
  ASSERT_TRUE(WaitFor([&] { return Running(program_); }));
  CallFrame end(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(end.Str(program_).Call(API_bTermineApp), 1);
  EXPECT_EQ(end.Short(), 0);
  EXPECT_TRUE(Running(program_));
  // TearDown kills only the shell, which would leave the program running, so it is looked up by
  // its path and ended here.
  std::vector<sys::ProcessEntry> list;
  ASSERT_TRUE(sys::ProcessList(&list));
  for (const auto& p : list)
    if (p.path == program_) kill(static_cast<pid_t>(p.id), SIGKILL);
}

}  // namespace
