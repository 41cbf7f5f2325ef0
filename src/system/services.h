// The rest of the system the window and system functions reach: metrics and
// colours, directories and version, processes, network drives, key state,
// menus, device contexts and bitmaps, dropped files and fonts.
//
// On Windows each call is the system call of the same purpose. Elsewhere the
// window-system parts belong to the headless desktop (see headless.h for what a
// host or a test can set), and the rest uses Linux where it has the real thing:
// /proc for processes, the password database for the user, sysconf for the
// memory, fontconfig for the fonts. What Linux lacks answers as a system
// without that service would.
//
// Each area has its own pair of implementations, `<area>_posix.cpp` and
// `<area>_win32.cpp`: screen, environment, processes, network, menus,
// device_contexts, fonts, drops, keyboard, multimedia and mouse.
//
// Handles (menus, device contexts, bitmaps, drops, modules) are 32-bit values
// carried in a tv_addr_t, 0 for none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "system/desktop.h"
#include "system/keystrokes.h"

namespace tvstd::sys {

// ---------------------------------------------------------------------------
// Screen, metrics and colours.
constexpr int kSmCxScreen = 0;
constexpr int kSmCyScreen = 1;

int32_t GetMetric(int systemIndex);
// Bits per pixel times planes of the screen.
int ScreenColourBits();
uint32_t GetSysColour(int index);
// Changes one system colour for the whole system.
bool SetSysColour(int index, uint32_t rgb);

// ---------------------------------------------------------------------------
// Directories, version, error mode, memory, user.
std::string WindowsDirectory();
std::string SystemDirectory();

struct VersionInfo {
  enum Platform : uint32_t { kWin32s = 0, kWindows = 1, kNt = 2 };
  uint32_t platform = 0;
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  std::string servicePack;
};
// False when the system has no Windows version to report.
bool QueryVersion(VersionInfo* info);

// Sets the process error mode; returns the previous one.
uint32_t SetErrorMode(uint32_t mode);
uint64_t PhysicalMemory();
// The current user's name ("" when unknown).
std::string UserName();

// ---------------------------------------------------------------------------
// Modules and processes.
// A loaded module by file name (0 if none is loaded), and a module's file.
tv_addr_t ModuleHandle(const char* name);
std::string ModuleFileName(tv_addr_t module);
// The full path of the running program's file.
std::string HostProgramPath();
// The file of the instance handle the host gave at creation: the module's file
// on Windows; the running program on Linux, where that handle is no module
// handle of the system's.
std::string HostInstanceFileName(tv_addr_t hostInstance);

struct ProcessEntry {
  std::string path;
  uint32_t id = 0;
};
// The processes as the system's process snapshot names their programs. False
// when the system offers no snapshot.
bool ProcessSnapshot(std::vector<ProcessEntry>* out);
// The processes with the full path of their program file, built the way the
// platform allows. False when no list can be built.
bool ProcessList(std::vector<ProcessEntry>* out);
// Ends the process with its still-active exit code.
bool TerminateProcessById(uint32_t id);

// ---------------------------------------------------------------------------
// Network drives: raw system error codes (0 success).
uint32_t NetConnect(const char* local, const char* remote, const char* password);
uint32_t NetDisconnect(const char* name);
bool NetRemoteName(const char* local, std::string* remote);

// ---------------------------------------------------------------------------
// Keyboard: the key state as a 16-bit value, down when bit 15 is set; queued
// false asks for the physical state at the time of the call.
int16_t KeyState(int virtualKey, bool queued);

// ---------------------------------------------------------------------------
// Menus.
tv_addr_t CreateMenuBar();
tv_addr_t CreatePopupMenu();
bool AppendMenuItem(tv_addr_t menu, uint32_t id, const char* text);
bool AppendSubMenu(tv_addr_t menu, tv_addr_t sub, const char* text);
bool DestroyMenu(tv_addr_t menu);
bool SetWindowMenu(DeskWnd window, tv_addr_t menu);
tv_addr_t GetWindowMenu(DeskWnd window);
// The drop-down menu at a zero-based position, 0 when that item has none.
tv_addr_t GetSubMenu(tv_addr_t menu, int position);

// ---------------------------------------------------------------------------
// Scroll bars: bar 0 horizontal, 1 vertical, 3 both.
bool ShowScrollBar(DeskWnd window, int bar, bool show);

// ---------------------------------------------------------------------------
// Device contexts and bitmaps. Colours are RGB values, red in the low byte.
constexpr uint32_t kRopBlackness = 0x00000042;
constexpr uint32_t kRopDstInvert = 0x00550009;
constexpr uint32_t kRopMergeCopy = 0x00C000CA;
constexpr uint32_t kRopMergePaint = 0x00BB0226;
constexpr uint32_t kRopNotSrcCopy = 0x00330008;
constexpr uint32_t kRopNotSrcErase = 0x001100A6;
constexpr uint32_t kRopPatCopy = 0x00F00021;
constexpr uint32_t kRopPatInvert = 0x005A0049;
constexpr uint32_t kRopPatPaint = 0x00FB0A09;
constexpr uint32_t kRopSrcAnd = 0x008800C6;
constexpr uint32_t kRopSrcCopy = 0x00CC0020;
constexpr uint32_t kRopSrcErase = 0x00440328;
constexpr uint32_t kRopSrcInvert = 0x00660046;
constexpr uint32_t kRopSrcPaint = 0x00EE0086;
constexpr uint32_t kRopWhiteness = 0x00FF0062;
constexpr uint32_t kInvalidColour = 0xFFFFFFFF;

// The device context of a window's client area, or of the screen for window 0.
tv_addr_t GetDC(DeskWnd window);
bool ReleaseDC(DeskWnd window, tv_addr_t dc);
tv_addr_t CreateCompatibleDC(tv_addr_t dc);  // dc 0: compatible with the screen
bool DeleteDC(tv_addr_t dc);
tv_addr_t CreateCompatibleBitmap(tv_addr_t dc, int32_t width, int32_t height);
// Selects a bitmap into a memory context; returns the one it replaces.
tv_addr_t SelectBitmap(tv_addr_t dc, tv_addr_t bitmap);
bool DeleteBitmap(tv_addr_t bitmap);
// Size of what the context draws on: its bitmap, its window's client area or
// the screen; 0 x 0 when none.
bool SurfaceSize(tv_addr_t dc, int32_t* width, int32_t* height);
uint32_t GetPixel(tv_addr_t dc, int32_t x, int32_t y);  // kInvalidColour outside
bool SetPixel(tv_addr_t dc, int32_t x, int32_t y, uint32_t rgb);
bool StretchBlt(tv_addr_t dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, tv_addr_t src,
                int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop);
bool BitBlt(tv_addr_t dst, int32_t dx, int32_t dy, int32_t w, int32_t h, tv_addr_t src, int32_t sx,
            int32_t sy, uint32_t rop);

// Width and height of a text in the font the control answers to kWmGetFont
// (the system font when none).
bool TextExtent(DeskWnd control, const std::string& text, int32_t* width, int32_t* height);

// The face names of the screen's fonts in enumeration order; false on failure.
bool FontFaces(std::vector<std::string>* out);

// ---------------------------------------------------------------------------
// Dropped files.
void AcceptFiles(DeskWnd window, bool accept);
// Number of files of a drop, -1 when the handle is not a drop.
int DropCount(tv_addr_t drop);
bool DropFile(tv_addr_t drop, int index, std::string* name);  // index from 0
// A drop of these files, as the shell hands it over (for hosts and tests).
tv_addr_t CreateDrop(const std::vector<std::string>& files);
void ReleaseDrop(tv_addr_t drop);

// ---------------------------------------------------------------------------
// Mouse cursors. System cursors are shared: loading one twice gives the same
// handle, and destroying one leaves it in place.
constexpr int kIdcArrow = 32512;
constexpr int kIdcIBeam = 32513;
constexpr int kIdcWait = 32514;
constexpr int kIdcCross = 32515;
constexpr int kIdcUpArrow = 32516;
constexpr int kIdcSizeNwse = 32642;
constexpr int kIdcSizeNesw = 32643;
constexpr int kIdcSizeWe = 32644;
constexpr int kIdcSizeNs = 32645;
constexpr int kIdcSizeAll = 32646;

tv_addr_t LoadSystemCursor(int id);
// A 32 x 32 monochrome cursor from its masks (rows top-down, 4 bytes each).
tv_addr_t CreateMonoCursor(tv_addr_t module, int hotX, int hotY, const uint8_t* andMask,
                           const uint8_t* xorMask);
bool DestroyCursor(tv_addr_t cursor);
// Sets the cursor in use; returns the previous one.
tv_addr_t SetCursor(tv_addr_t cursor);
tv_addr_t GetCursor();
// Changes the cursor's display count; returns the new count.
int ShowCursor(bool show);
bool GetCursorPos(DeskPoint* point);
bool SetCursorPos(int32_t x, int32_t y);
// The window rectangle that holds a client rectangle for this style.
bool AdjustWindowRect(DeskRect* rect, uint32_t style, bool menu);

// ---------------------------------------------------------------------------
// Keystroke playback.
// The current layout's key for a character: virtual key in the low byte,
// shift state in the high byte; -1 when no key produces it.
int16_t CharToKey(unsigned char c);
// Brings a window to the foreground and gives it the focus.
void BringToFront(DeskWnd window);
// Feeds the events to the system as typed input while the calling thread
// keeps dispatching its messages; false when the input cannot be fed.
bool PlayKeys(const std::vector<keys::KeyEvent>& events, tv_addr_t hostInstance);
// The journal-playback hook's work (the export lJournalPlaybackProc).
TvLResult JournalHook(int code, TvWParam w, TvLParam l);

// ---------------------------------------------------------------------------
// Multimedia: MCI command strings and output volumes.
// Sends a command; the result text goes to result (resultSize bytes with the
// terminator). Returns the MCI error code, 0 on success.
uint32_t MciSendString(const char* command, char* result, size_t resultSize, DeskWnd notify);
// The system's text for an MCI error code; false when it has none.
bool MciErrorText(uint32_t code, std::string* text);
// Volume of an output device (low word left, high word right). The result is
// the multimedia system's code: 0 success, 2 no such device, 5 not supported.
uint32_t GetOutVolume(bool midi, unsigned device, uint32_t* volume);
uint32_t SetOutVolume(bool midi, unsigned device, uint32_t volume);

// ---------------------------------------------------------------------------
// The colour chooser: true when the user confirmed; colour receives the choice.
bool ChooseColour(DeskWnd owner, uint32_t* colour, uint32_t flags, uint32_t* custom16);

}  // namespace tvstd::sys
