/*
 * Turns numeric arguments into system indexes, style bits, raster operations and text, and carries
 * out window, process and image work through the sys and Desk calls. The lookups are pure
 * functions over constant tables or switches and answer out-of-range input with a fixed value or,
 * for network errors, the input itself. The image copy is the longest path: it resolves the mode
 * and default sizes, tries a direct stretch, then falls back to a copy through memory bitmaps. No
 * state is kept between calls; device contexts and bitmaps obtained here are given back before
 * returning.
 */
#include "system/window_services.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace tvstd::winsvc {
namespace {

// Compares byte by byte under the C locale's lower-casing. The casts matter because tolower is
// undefined for negative values, which a plain char above 0x7F can be.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Windows names separate with backslashes; native names on Linux with
// slashes. Both count.
constexpr const char* kSeparators = "\\/";

// "C:\a\b.exe" gives "b.exe"; a path ending in a separator gives an empty string.
std::string LastPart(const std::string& path) {
  size_t cut = path.find_last_of(kSeparators);
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

int MetricIndex(int argument) {
  static constexpr std::array<int, 39> kTable = {
      21, 3,  5,  6, 13, 14, 7,  8, 36, 37, 32, 33, 16, 17, 10, 11, 12, 38, 39, 28,
      29, 34, 35, 0, 1,  30, 31, 2, 20, 4,  18, 15, 9,  42, 40, 19, 41, 23, 76,
  };
  // -1 marks a bad argument because 0 is a real index: argument 23 gives 0.
  if (argument < 0 || argument >= static_cast<int>(kTable.size())) return -1;
  return kTable[static_cast<size_t>(argument)];
}

int32_t ColourCount(int bits) {
  // 2^31 does not fit in int32_t, so 31 bits and up are capped at the largest value; 24 bits give
  // 16777216.
  if (bits >= 31) return 0x7FFFFFFF;
  if (bits < 0) return 0;
  return static_cast<int32_t>(uint32_t{1} << bits);
}

// Several system errors share a code (53 and 67 both give 11), so the result cannot be turned back
// into the error. Unlisted errors pass through unchanged.
int32_t MapNetworkCode(uint32_t e) {
  switch (e) {
    case 0: return 0;
    case 5: return 14;
    case 53: return 11;
    case 66: return 4;
    case 67: return 11;
    case 85: return 15;
    case 86: return 13;
    case 87: return 16;
    case 1200: return 12;
    case 1202: return 15;
    case 1203: return 8;
    case 1205: return 6;
    case 1206: return 5;
    case 1208: return 10;
    case 1222: return 9;
    case 2250: return 19;
    case 2401: return 18;
    case 2404: return 17;
    default: return static_cast<int32_t>(e);
  }
}

// Item 0 is the product name, 1 "major.minor", 2 the build, 3 the platform family and 4 the
// service pack. Unknown items and unlisted versions give an empty string; for NT the name depends
// on the major number alone, so 5.1 is "NT 5".
std::string VersionText(const sys::VersionInfo* v, int item) {
  if (!v) return {};
  char text[1025] = {};
  switch (item) {
    case 0:
      switch (v->platform) {
        case sys::VersionInfo::kWin32s: return "32s";
        case sys::VersionInfo::kWindows:
          if (v->major != 4) return {};
          if (v->minor == 0) return "95";
          if (v->minor == 10) return "98";
          if (v->minor == 90) return "ME";
          return {};
        case sys::VersionInfo::kNt:
          if (v->major == 3) return "NT 3.5";
          if (v->major == 4) return "NT 4";
          if (v->major == 5) return "NT 5";
          return {};
        default: return {};
      }
    case 1:
      std::snprintf(text, sizeof text, "%lu.%lu", static_cast<unsigned long>(v->major),
                    static_cast<unsigned long>(v->minor));
      return text;
    case 2:
      // Outside NT the high word of the build repeats the version numbers, so only the low word is
      // printed: 0x040A08AE gives 2222.
      if (v->platform == sys::VersionInfo::kNt)
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(v->build));
      else
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(v->build & 0xFFFF));
      return text;
    case 3:
      switch (v->platform) {
        case sys::VersionInfo::kWin32s: return "Win32s";
        case sys::VersionInfo::kWindows: return "Windows";
        case sys::VersionInfo::kNt: return "NT";
        default: return {};
      }
    // Cut to 1024 characters, the most the text buffer could hold with its terminator.
    case 4: return v->servicePack.substr(0, sizeof text - 1);
    default: return {};
  }
}

bool ProgramRunning(const std::string& name, const std::vector<sys::ProcessEntry>& processes) {
  const bool byPath = name.find_first_of(kSeparators) != std::string::npos;
  for (const auto& p : processes) {
    // NT's snapshot gives the bare file name; a path could never equal it, so
    // the last parts are compared instead.
    const bool entryHasPath = p.path.find_first_of(kSeparators) != std::string::npos;
    // Whole paths are compared only when both sides have one, so the same file name in another
    // directory does not match. "x.exe" does match "D:\b\X.EXE".
    if (byPath && entryHasPath) {
      if (SameIgnoringCase(name, p.path)) return true;
    } else if (SameIgnoringCase(LastPart(name), LastPart(p.path))) {
      return true;
    }
  }
  return false;
}

// The whole listed string must match, with no fallback to the last part. The search stops at the
// first match and returns that attempt's result, even when it fails.
bool TerminateProgram(const std::string& path) {
  std::vector<sys::ProcessEntry> list;
  if (!sys::ProcessList(&list)) return false;
  for (const auto& p : list)
    if (SameIgnoringCase(p.path, path)) return sys::TerminateProcessById(p.id);
  return false;
}

uint32_t AspectStyleBits(int flags) {
  uint32_t bits = 0;
  if (flags & 1) bits |= kWsMaximizeBox;
  if (flags & 2) bits |= kWsMinimizeBox;
  if (flags & 8) bits |= kWsSysMenu;
  if (flags & 4) bits |= kWsThickFrame;
  // Flag 32 counts only together with 8: 40 gives the system menu and the caption, 32 alone gives
  // nothing.
  if ((flags & 8) && (flags & 32)) bits |= kWsCaption;
  return bits;
}

bool ChangeAspect(DeskWnd window, int flags, bool add) {
  const uint32_t bits = AspectStyleBits(flags);
  const uint32_t style = DeskGetStyle(window);
  const uint32_t previous = DeskSetStyle(window, add ? style | bits : style & ~bits);
  DeskRect r;
  DeskGetWindowRect(window, &r);
  DeskPoint topLeft{r.left, r.top};
  DeskPoint bottomRight{r.right, r.bottom};
  // A child is positioned in its parent's client coordinates, so both corners are converted. With
  // the client origin at (100, 50), a child at (110, 60)-(210, 90) moves to (10, 10), size 100 by
  // 30.
  if (DeskWnd parent = DeskGetParent(window)) {
    DeskScreenToClient(parent, &topLeft);
    DeskScreenToClient(parent, &bottomRight);
  }
  DeskShowWindow(window, kSwHide);
  DeskMoveWindow(window, topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y,
                 true);
  DeskShowWindow(window, kSwShow);
  return previous != 0;
}

uint32_t RasterOperation(int mode) {
  static constexpr std::array<uint32_t, 15> kModes = {
      sys::kRopBlackness,  sys::kRopDstInvert,   sys::kRopMergeCopy, sys::kRopMergePaint,
      sys::kRopNotSrcCopy, sys::kRopNotSrcErase, sys::kRopPatCopy,   sys::kRopPatInvert,
      sys::kRopPatPaint,   sys::kRopSrcAnd,      sys::kRopSrcCopy,   sys::kRopSrcErase,
      sys::kRopSrcInvert,  sys::kRopSrcPaint,    sys::kRopWhiteness,
  };
  // Mode 10, plain source copy, is the default CopyImage passes.
  if (mode < 0 || mode >= static_cast<int>(kModes.size())) return 0;
  return kModes[static_cast<size_t>(mode)];
}

namespace {

// The same copy through memory: the source rectangle into a bitmap of its
// size, stretched into one of the destination size, then onto the destination.
bool CopyThroughMemory(tv_addr_t src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, tv_addr_t dst,
                       int32_t dx, int32_t dy, int32_t dw, int32_t dh, uint32_t rop) {
  bool ok = false;
  tv_addr_t memSrc = sys::CreateCompatibleDC(src);
  tv_addr_t memDst = sys::CreateCompatibleDC(dst);
  tv_addr_t bmpSrc = sys::CreateCompatibleBitmap(src, sw, sh);
  tv_addr_t bmpDst = sys::CreateCompatibleBitmap(dst, dw, dh);
  if (memSrc && memDst && bmpSrc && bmpDst) {
    tv_addr_t oldSrc = sys::SelectBitmap(memSrc, bmpSrc);
    tv_addr_t oldDst = sys::SelectBitmap(memDst, bmpDst);
    // The first two steps copy plainly; rop applies only in the last, where the real destination
    // pixels are present to combine with. A failed step skips the rest.
    ok = sys::BitBlt(memSrc, 0, 0, sw, sh, src, sx, sy, sys::kRopSrcCopy) &&
         sys::StretchBlt(memDst, 0, 0, dw, dh, memSrc, 0, 0, sw, sh, sys::kRopSrcCopy) &&
         sys::BitBlt(dst, dx, dy, dw, dh, memDst, 0, 0, rop);
    // The original bitmaps go back first, since a bitmap must not be deleted while selected into a
    // device context.
    sys::SelectBitmap(memSrc, oldSrc);
    sys::SelectBitmap(memDst, oldDst);
  }
  if (bmpSrc) sys::DeleteBitmap(bmpSrc);
  if (bmpDst) sys::DeleteBitmap(bmpDst);
  if (memSrc) sys::DeleteDC(memSrc);
  if (memDst) sys::DeleteDC(memDst);
  return ok;
}

}  // namespace

bool CopyImage(const CopyImageArgs& args) {
  // Extra arguments are positional, and those left off the end take the fallback.
  auto arg = [&](size_t i, int32_t fallback) {
    return i < args.extra.size() ? args.extra[i] : fallback;
  };
  tv_addr_t src = args.source;
  int32_t srcWidth = 0, srcHeight = 0, dstWidth = 0, dstHeight = 0;
  if (args.screenSource) {
    src = sys::GetDC(0);
    srcWidth = sys::GetMetric(sys::kSmCxScreen);
    srcHeight = sys::GetMetric(sys::kSmCyScreen);
  } else if (!sys::SurfaceSize(src, &srcWidth, &srcHeight)) {
    srcWidth = srcHeight = 0;
  }
  if (!sys::SurfaceSize(args.destination, &dstWidth, &dstHeight)) dstWidth = dstHeight = 0;

  const uint32_t rop = RasterOperation(arg(0, 10));
  const int32_t sx = arg(1, 0), sy = arg(2, 0);
  // Height comes before width: extra {10, 0, 0, 50, 80} takes a source area 80 wide and 50 high
  // and stretches it over the whole destination.
  const int32_t sh = arg(3, srcHeight), sw = arg(4, srcWidth);
  const int32_t dx = arg(5, 0), dy = arg(6, 0);
  const int32_t dh = arg(7, dstHeight), dw = arg(8, dstWidth);

  bool ok = sys::StretchBlt(args.destination, dx, dy, dw, dh, src, sx, sy, sw, sh, rop);
  if (!ok) ok = CopyThroughMemory(src, sx, sy, sw, sh, args.destination, dx, dy, dw, dh, rop);
  // Released only now because the memory fallback still reads from it.
  if (args.screenSource) sys::ReleaseDC(0, src);
  DeskInvalidate(DeskGetActiveWindow(), true);
  return ok;
}

int32_t TextWidth(DeskWnd control, const std::string& text) {
  int32_t w = 0, h = 0;
  if (!sys::TextExtent(control, text, &w, &h)) return 0;
  // Keeps the low 16 bits with their sign, so an extent of 40000 comes back as -25536.
  return static_cast<int16_t>(w);
}

int32_t TextHeight(DeskWnd control, const std::string& text) {
  int32_t w = 0, h = 0;
  if (!sys::TextExtent(control, text, &w, &h)) return 0;
  return static_cast<int16_t>(h);
}

std::string FontList() {
  std::vector<std::string> faces;
  if (!sys::FontFaces(&faces)) return {};
  std::string out;
  for (size_t i = 0; i < faces.size(); ++i) {
    // The separator precedes every name but the first, so the list has no trailing CR LF.
    if (i) out += "\r\n";
    out += faces[i];
  }
  return out;
}

}  // namespace tvstd::winsvc
