// What a host or a test can set on the headless desktop (not on Windows, where
// the real system answers): the virtual screen, metrics, colours, key states,
// the version and directories reported, the colour chooser's answer, and
// files dropped on a window. Also what they can observe: invalidations.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "system/desktop.h"
#include "system/services.h"

namespace tvstd::headless {

// The screen: 1024 x 768 with 32 bits per pixel unless set here or by the
// setting TVSTD_SCREEN ("800x600" or "800x600x16").
void SetScreen(int32_t width, int32_t height, int bitsPerPixel);
// Overrides one system metric (system index); the screen size follows SetScreen.
void SetMetric(int systemIndex, int32_t value);
void SetKeyDown(int virtualKey, bool down);
// The version the desktop reports; none (the default) makes the query fail.
void SetVersion(std::optional<sys::VersionInfo> version);
void SetDirectories(const std::string& windows, const std::string& system);

using ColourChooser =
    std::function<bool(DeskWnd owner, uint32_t* colour, uint32_t flags, const uint32_t* custom16)>;
// Without a chooser the dialog is cancelled.
void SetColourChooser(ColourChooser chooser);

// Drops files on a window: when it accepts files, posts kWmDropFiles with the
// drop handle to it and returns the handle; otherwise 0.
tv_addr_t DropFiles(DeskWnd window, const std::vector<std::string>& files);

// How many times the window was invalidated since it was created, and whether
// any of them asked for the background to be erased.
int Invalidations(DeskWnd window, bool* erase = nullptr);

// The MCI of the headless desktop: a host may answer command strings (result
// text and error code); without one every command answers that the device
// is not open or not recognised (263). Output devices have no volume unless one is set here.
using MciHandler = std::function<uint32_t(const std::string& command, std::string* result)>;
void SetMciHandler(MciHandler handler);
// Makes an output device exist with a volume, or answer code (2 none, 5 not
// supported) with std::nullopt.
void SetOutDevice(bool midi, unsigned device, std::optional<uint32_t> volume, uint32_t code = 2);

// The character a key gives on the desktop's keyboard (a US layout), with or
// without Shift; 0 when none.
char KeyCharacter(uint32_t virtualKey, bool shift);

// A cursor made from masks: its hot spot and masks as created; false for a
// system cursor or a handle that is no cursor.
struct CursorImage {
  int hotX = 0;
  int hotY = 0;
  std::vector<uint8_t> andMask;
  std::vector<uint8_t> xorMask;
};
bool CursorImageOf(tv_addr_t cursor, CursorImage* image);
// The display count of the cursor (0 shown, below 0 hidden).
int CursorShowCount();

// The screen as a user would see it: what was drawn on it, a frame just
// outside every visible window (they have no frame of their own here) and the
// mouse cursor where it stands unless hidden. Pixels row by row from the top,
// red in the low byte as the component's colours (0x00BBGGRR).
struct ScreenImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};
ScreenImage ReadScreen();

// Everything above, the system colours, the error mode, menus, contexts,
// bitmaps, cursors and drops back to their initial state.
void Reset();

}  // namespace tvstd::headless
