// The logic of the system and window functions, in plain types: argument
// tables, result encodings and the few multi-step operations. The routines in
// functions.cpp only read their arguments and store what these return.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "system/services.h"

namespace tvstd::winsvc {

// System-metric index of a SysMetrique argument (0 to 38), -1 outside.
int MetricIndex(int argument);
// The colour count of a screen with bits per pixel times planes.
int32_t ColourCount(int bits);
// The function's code for a network error of the system.
int32_t MapNetworkCode(uint32_t systemError);
// The SysVersionWindows text of an item; version null when the query failed.
std::string VersionText(const sys::VersionInfo* version, int item);

// ExeLancé's rule: a name with a path separator is compared with the whole
// program file, any other with its last part; case is ignored.
bool ProgramRunning(const std::string& name, const std::vector<sys::ProcessEntry>& processes);
// TermineApp: ends the first listed process whose program is path.
bool TerminateProgram(const std::string& path);

// Window-style bits of FenAspectChange flags.
uint32_t AspectStyleBits(int flags);
// Adds or removes the bits, then hides, moves in place and shows the window so
// the frame is rebuilt. True when the window had a style before.
bool ChangeAspect(DeskWnd window, int flags, bool add);

// The raster operation of a dCopieImage mode (0 to 14); 0 outside.
uint32_t RasterOperation(int mode);

struct CopyImageArgs {
  tv_addr_t source = 0;  // ignored when the screen is the source
  bool screenSource = false;
  tv_addr_t destination = 0;
  // Given arguments after source and destination: mode, source x, y, height,
  // width, destination x, y, height, width.
  std::vector<int32_t> extra;
};
bool CopyImage(const CopyImageArgs& args);

// Text extent in the control's font, as a 16-bit value widened.
int32_t TextWidth(DeskWnd control, const std::string& text);
int32_t TextHeight(DeskWnd control, const std::string& text);
// The screen's font names separated by CR LF ("" on failure).
std::string FontList();

}  // namespace tvstd::winsvc
