// System services on Linux: the headless desktop's screen, metrics, colours,
// menus, device contexts and drops, and Linux itself for processes, memory,
// the user and the fonts.
#include <pwd.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

#include "system/font_metrics_posix.h"
#include "system/fontconfig_posix.h"
#include "system/headless.h"
#include "system/services.h"

namespace tvstd {
namespace {

// Red goes in the low byte: Rgb(58, 110, 165) is 0x00A56E3A. Pixels on the screen and in bitmaps
// use the same layout, with the top byte zero.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// The classic scheme.
constexpr std::array<uint32_t, 31> kDefaultColours = {
    Rgb(212, 208, 200), Rgb(58, 110, 165),  Rgb(10, 36, 106),   Rgb(128, 128, 128),
    Rgb(212, 208, 200), Rgb(255, 255, 255), Rgb(0, 0, 0),       Rgb(0, 0, 0),
    Rgb(0, 0, 0),       Rgb(255, 255, 255), Rgb(212, 208, 200), Rgb(212, 208, 200),
    Rgb(128, 128, 128), Rgb(10, 36, 106),   Rgb(255, 255, 255), Rgb(212, 208, 200),
    Rgb(128, 128, 128), Rgb(128, 128, 128), Rgb(0, 0, 0),       Rgb(212, 208, 200),
    Rgb(255, 255, 255), Rgb(64, 64, 64),    Rgb(212, 208, 200), Rgb(0, 0, 0),
    Rgb(255, 255, 225), Rgb(181, 181, 181), Rgb(0, 0, 128),     Rgb(166, 202, 240),
    Rgb(192, 192, 192), Rgb(10, 36, 106),   Rgb(212, 208, 200),
};

// Metrics that do not follow the screen size, by system index.
const std::map<int, int32_t>& DefaultMetrics() {
  // Built on first use and constant afterwards. GetMetric looks here last, after the host's own
  // values and the indices tied to the screen size, and an index missing here answers 0.
  static const std::map<int, int32_t> m = {
      {2, 16},  {3, 16},  {4, 18},   {5, 1},   {6, 1},    {7, 3},   {8, 3},   {9, 16},
      {10, 16}, {11, 32}, {12, 32},  {13, 32}, {14, 32},  {15, 19}, {18, 0},  {19, 1},
      {20, 16}, {21, 16}, {22, 0},   {23, 0},  {28, 112}, {29, 27}, {30, 18}, {31, 18},
      {32, 4},  {33, 4},  {34, 112}, {35, 27}, {36, 4},   {37, 4},  {38, 75}, {39, 75},
      {40, 0},  {41, 0},  {42, 0},   {43, 3},  {76, 0},   {77, 0},  {80, 1},
  };
  return m;
}

// Pixels lie row by row from the top with no padding, so the stride equals the width and the
// vector holds width times height entries.
struct Bitmap {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

// The kind decides which field counts: window for kWindow, bitmap for kMemory, neither for
// kScreen. A memory context starts with bitmap 0 and has nothing to draw on until SelectBitmap
// gives it one.
struct Dc {
  enum Kind { kMemory, kWindow, kScreen } kind = kMemory;
  DeskWnd window = 0;
  tv_addr_t bitmap = 0;
};

// Items name their drop-down menus by handle, not by pointer. A handle may outlive its menu, so
// DestroyMenu looks it up again before following it. A plain entry has sub 0.
struct Menu {
  struct Item {
    uint32_t id = 0;
    std::string text;
    tv_addr_t sub = 0;
  };
  bool popup = false;
  std::vector<Item> items;
};

// A nonzero systemId marks a shared cursor: LoadSystemCursor finds it by that id, DestroyCursor
// leaves it in place and CursorImageOf refuses it because it has no masks.
struct Cursor {
  int systemId = 0;  // 0 for one made from masks
  headless::CursorImage image;
};

// Holds either a volume or a failure code. With a volume, reads and writes succeed with 0; without
// one, both return the code.
struct OutDevice {
  std::optional<uint32_t> volume;
  uint32_t code = 2;  // when there is no volume
};

// The state behind the sys and headless functions, reached through S(). The lock is not recursive:
// code that holds it must not call a function that takes it, such as KeyState or CreateDrop, or
// the thread blocks on itself.
struct State {
  std::mutex lock;
  headless::MciHandler mci;
  std::map<std::pair<bool, unsigned>, OutDevice> outDevices;
  std::map<tv_addr_t, Cursor> cursors;
  tv_addr_t currentCursor = 0;
  int cursorCount = 0;
  DeskPoint cursorPos{512, 384};
  int32_t screenWidth = 1024;
  int32_t screenHeight = 768;
  int screenBits = 32;
  std::vector<uint32_t> screen;  // filled with the background colour on first use
  std::map<int, int32_t> metrics;
  std::array<uint32_t, 31> colours = kDefaultColours;
  std::array<bool, 256> keys{};
  std::optional<sys::VersionInfo> version;
  std::string windowsDir = "/usr";
  std::string systemDir = "/usr/lib";
  headless::ColourChooser chooser;
  uint32_t errorMode = 0;
  // One counter serves modules, menus, contexts, bitmaps, drops and cursors, so a handle of one
  // kind is not found when passed as another.
  uint32_t nextHandle = 0x00100000;
  std::map<tv_addr_t, Bitmap> bitmaps;
  std::map<tv_addr_t, Dc> dcs;
  std::map<tv_addr_t, Menu> menus;
  std::map<DeskWnd, tv_addr_t> windowMenus;
  std::map<tv_addr_t, std::vector<std::string>> drops;
  std::map<tv_addr_t, std::string> modules;
};

// The screen a setting asks for, TVSTD_SCREEN="800x600" or "800x600x16";
// anything unreadable leaves the default.
void ApplyScreenSetting(State& s) {
  // The defaults are written first so that each early return leaves a complete setting. Reset
  // calls this too, which undoes an earlier SetScreen.
  s.screenWidth = 1024;
  s.screenHeight = 768;
  s.screenBits = 32;
  const char* setting = std::getenv("TVSTD_SCREEN");
  if (!setting) return;
  int w = 0, h = 0, bits = 32;
  // sscanf returns the number of fields read: "800x600" gives 2 and bits keeps its 32,
  // "800x600x16" gives 3, and "800" gives 1 and is refused. One value out of range rejects the
  // whole setting, so width and height are not applied without valid bits.
  int n = std::sscanf(setting, "%dx%dx%d", &w, &h, &bits);
  if (n < 2 || w <= 0 || h <= 0 || w > 16384 || h > 16384 || bits <= 0 || bits > 32) return;
  s.screenWidth = w;
  s.screenHeight = h;
  s.screenBits = bits;
}

// The static is initialised once even when several threads arrive together. The object is
// allocated and not freed, so it can still be used by code that runs while the program exits.
State& S() {
  static State* state = [] {
    auto* s = new State;
    ApplyScreenSetting(*s);
    return s;
  }();
  return *state;
}

// The caller must hold the lock. Handles go up in steps of 4, the first being 0x00100004. When the
// 32-bit counter wraps past zero it restarts at 0x00100000, so 0 stays free to mean "none".
tv_addr_t NewHandle(State& s) {
  s.nextHandle += 4;
  if (s.nextHandle < 0x00100000) s.nextHandle = 0x00100000;
  return s.nextHandle;
}

// The caller must hold the lock. The screen is refilled when its pixel count is wrong, with the
// background colour at that time. A change from 800x600 to 600x800 keeps the count, which is why
// SetScreen also clears the vector.
void EnsureScreen(State& s) {
  size_t n = static_cast<size_t>(s.screenWidth) * static_cast<size_t>(s.screenHeight);
  if (s.screen.size() != n) s.screen.assign(n, s.colours[1]);
}

// A context's pixels: an origin on its surface and the visible size.
struct Surface {
  // Points into a vector owned by State, so it is valid while the lock is held and that vector is
  // not resized. The stride counts pixels, not bytes.
  uint32_t* pixels = nullptr;
  int32_t stride = 0;
  int32_t surfaceWidth = 0;
  int32_t surfaceHeight = 0;
  int32_t originX = 0;
  int32_t originY = 0;
  int32_t width = 0;
  int32_t height = 0;

  // Two tests are needed because a window may reach beyond the screen. With the client origin at x
  // 1000 on a screen 1024 wide, x 30 can lie inside the window but lands on 1030, so the answer is
  // null. Callers treat null as a pixel that is not there.
  uint32_t* At(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
    int32_t sx = originX + x;
    int32_t sy = originY + y;
    if (sx < 0 || sy < 0 || sx >= surfaceWidth || sy >= surfaceHeight) return nullptr;
    return pixels + static_cast<size_t>(sy) * static_cast<size_t>(stride) + sx;
  }
};

// Turns a context handle into pixels; the caller must hold the lock. An unknown handle or a window
// whose client area cannot be found gives false and leaves out untouched. A memory context without
// a bitmap succeeds with a 0 x 0 surface, on which At finds no pixel.
bool SurfaceOf(State& s, tv_addr_t dc, Surface* out) {
  auto it = s.dcs.find(dc);
  if (it == s.dcs.end()) return false;
  const Dc& d = it->second;
  Surface f;
  switch (d.kind) {
    case Dc::kMemory: {
      auto b = s.bitmaps.find(d.bitmap);
      if (b != s.bitmaps.end()) {
        f.pixels = b->second.pixels.data();
        f.stride = f.surfaceWidth = f.width = b->second.width;
        f.surfaceHeight = f.height = b->second.height;
      }
      break;
    }
    case Dc::kScreen:
      // The screen must exist before its data pointer is taken, since filling it may reallocate
      // the vector.
      EnsureScreen(s);
      f.pixels = s.screen.data();
      f.stride = f.surfaceWidth = f.width = s.screenWidth;
      f.surfaceHeight = f.height = s.screenHeight;
      break;
    // A window has no pixels of its own. Its context is a view onto the screen, shifted by the
    // client origin, so drawing through it changes what a screen context reads.
    case Dc::kWindow: {
      DeskRect client;
      DeskPoint origin;
      if (!DeskGetClientRect(d.window, &client) || !DeskClientToScreen(d.window, &origin))
        return false;
      EnsureScreen(s);
      f.pixels = s.screen.data();
      f.stride = f.surfaceWidth = s.screenWidth;
      f.surfaceHeight = s.screenHeight;
      f.originX = origin.x;
      f.originY = origin.y;
      f.width = client.Width();
      f.height = client.Height();
      break;
    }
  }
  *out = f;
  return true;
}

// One raster operation on one pixel: bit i of the operation's index byte is the
// result for pattern, source and destination bits (P << 2 | S << 1 | D) = i.
uint32_t Rop3(uint8_t op, uint32_t p, uint32_t src, uint32_t d) {
  // Each term marks the bit positions where the three inputs form the combination i, and the set
  // bits of op choose which terms join the result. For op 0xCC, bits 2, 3, 6 and 7 are set, the
  // four cases with S = 1, so the result is the source. The final mask clears the top byte that
  // the inversions fill.
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(op & (1u << i))) continue;
    uint32_t term = ((i & 4) ? p : ~p) & ((i & 2) ? src : ~src) & ((i & 1) ? d : ~d);
    r |= term;
  }
  return r & 0x00FFFFFF;
}

// Shifting by 2 lines up the results for S = 1 with those for S = 0, and 0x33 keeps the four
// pairs; a difference means the source matters. For 0xCC, 0x33 ^ 0xCC is 0xFF, so the source is
// used. For 0xF0, 0x3C ^ 0xF0 is 0xCC, which the mask turns into 0.
bool UsesSource(uint8_t op) { return (((op >> 2) ^ op) & 0x33) != 0; }

// The cast to unsigned char is required: tolower is undefined for negative values other than EOF,
// which a plain char above 127 may become.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Both separators count. A path without one is returned whole, and a path that ends in one gives
// an empty name.
std::string BaseName(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

namespace sys {

// ---------------------------------------------------------------------------

int32_t GetMetric(int index) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  // A value set by the host wins over everything below, including the indices that follow the
  // screen size.
  if (auto it = s.metrics.find(index); it != s.metrics.end()) return it->second;
  switch (index) {
    case 0:
    case 16:
    case 78: return s.screenWidth;
    case 1:
    case 79: return s.screenHeight;
    case 17:  // less the caption and a task bar
      return s.screenHeight - 48;
    default: {
      auto it = DefaultMetrics().find(index);
      return it == DefaultMetrics().end() ? 0 : it->second;
    }
  }
}

int ScreenColourBits() {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  return s.screenBits;
}

uint32_t GetSysColour(int index) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  // Valid indices are 0 to 30. Outside them the answer is 0, which cannot be told from black.
  if (index < 0 || index >= static_cast<int>(s.colours.size())) return 0;
  return s.colours[static_cast<size_t>(index)];
}

bool SetSysColour(int index, uint32_t rgb) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (index < 0 || index >= static_cast<int>(s.colours.size())) return false;
  // The top byte is dropped so that a colour fits the pixel format. Changing index 1 does not
  // repaint the screen; EnsureScreen uses the new value at the next fill.
  s.colours[static_cast<size_t>(index)] = rgb & 0x00FFFFFF;
  return true;
}

std::string WindowsDirectory() {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  return s.windowsDir;
}

std::string SystemDirectory() {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  return s.systemDir;
}

bool QueryVersion(VersionInfo* info) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  // Linux is no version of Windows: the query fails unless a host sets one.
  if (!s.version) return false;
  *info = *s.version;
  return true;
}

uint32_t SetErrorMode(uint32_t mode) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  uint32_t old = s.errorMode;
  s.errorMode = mode;
  return old;
}

uint64_t PhysicalMemory() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long size = sysconf(_SC_PAGESIZE);
  // sysconf gives -1 for a value it cannot tell, and 0 is then returned for "unknown". Both
  // factors are widened before multiplying, so a 32-bit long does not overflow.
  if (pages <= 0 || size <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(size);
}

std::string UserName() {
  // getpwuid_r keeps its strings in this buffer, and pw_name points into it. Returning a
  // std::string copies the name before the buffer goes away.
  std::vector<char> buffer(16384);
  passwd pw;
  passwd* found = nullptr;
  // A return of 0 alone is not enough: for a user without an entry the call can succeed and leave
  // found null. The environment is then tried, USER before LOGNAME.
  if (getpwuid_r(geteuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_name)
    return found->pw_name;
  for (const char* var : {"USER", "LOGNAME"})
    if (const char* v = std::getenv(var)) return v;
  return {};
}

// ---------------------------------------------------------------------------
// Modules: the files mapped into this process, each given a 32-bit handle the
// first time it is asked for.

tv_addr_t ModuleHandle(const char* name) {
  if (!name || !*name) return 0;
  std::string wanted = name;
  // A name with a separator must equal the whole mapped path, case included. A bare name is
  // compared with the file name alone, ignoring case, so "LIBM.SO.6" finds "/usr/lib/libm.so.6".
  bool byPath = wanted.find_first_of("/\\") != std::string::npos;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  std::string match;
  while (std::getline(maps, line)) {
    // The path is the last column of a maps line and starts at its first slash. Lines without a
    // slash, such as anonymous memory or the stack, name no file.
    size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    std::string path = line.substr(slash);
    bool same = byPath ? path == wanted : Lower(BaseName(path)) == Lower(wanted);
    if (same) {
      match = path;
      break;
    }
  }
  if (match.empty()) return 0;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  // Looking for the path before making a handle keeps one handle per file, however often it is
  // asked for.
  for (const auto& [handle, path] : s.modules)
    if (path == match) return handle;
  tv_addr_t h = NewHandle(s);
  s.modules[h] = match;
  return h;
}

std::string ModuleFileName(tv_addr_t module) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.modules.find(module);
  return it == s.modules.end() ? std::string{} : it->second;
}

std::string HostProgramPath() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string{} : exe.string();
}

// ---------------------------------------------------------------------------
// Processes, from /proc.

bool ProcessList(std::vector<ProcessEntry>* out) {
  // Reads the numbered directories of /proc, one for each process. If /proc cannot be opened, the
  // loop has nothing to visit, ec is set, and the result is false with an empty list.
  out->clear();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    // This error is kept apart from ec so that one unreadable process is skipped without failing
    // the whole list.
    std::error_code linkError;
    auto exe = std::filesystem::read_symlink(entry.path() / "exe", linkError);
    if (linkError) continue;  // gone, a kernel thread, or not ours to look at
    out->push_back({exe.string(), static_cast<uint32_t>(std::stoul(name))});
  }
  return !ec;
}

// Both lists come from the same source here, so the snapshot also carries full paths.
bool ProcessSnapshot(std::vector<ProcessEntry>* out) { return ProcessList(out); }

namespace {

// Parent of a process, 0 when unknown.
pid_t ParentOf(uint32_t id) {
  // For "123 (my prog) S 45 ..." the text after the last bracket starts with the state S and the
  // parent 45. A process that is gone gives an empty text, so no bracket is found and the answer
  // is 0.
  std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');  // the command name may hold spaces and brackets
  if (close == std::string::npos) return 0;
  std::istringstream rest(text.substr(close + 1));
  std::string state;
  long parent = 0;
  rest >> state >> parent;
  return static_cast<pid_t>(parent);
}

}  // namespace

// Id 0 is refused before kill sees it, because kill with 0 signals the caller's whole process
// group. An unknown parent comes back as 0, which does not equal getpid, so that case is refused
// as well.
bool TerminateProcessById(uint32_t id) {
  // Only a process this one started is ended; anything else on the machine is
  // not the component's to kill.
  if (id == 0 || ParentOf(id) != getpid()) return false;
  // Success means that the signal was sent. The child may still be listed in /proc until it has
  // been waited for.
  return kill(static_cast<pid_t>(id), SIGKILL) == 0;
}

// ---------------------------------------------------------------------------
// Network drives: Linux has no such connections. The calls answer as a
// system without the service would, with "not supported".

constexpr uint32_t kErrorNotSupported = 50;

uint32_t NetConnect(const char*, const char*, const char*) { return kErrorNotSupported; }
uint32_t NetDisconnect(const char*) { return kErrorNotSupported; }
bool NetRemoteName(const char*, std::string*) { return false; }

// ---------------------------------------------------------------------------

int16_t KeyState(int virtualKey, bool) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (virtualKey < 0 || virtualKey > 255) return 0;
  return s.keys[static_cast<size_t>(virtualKey)] ? static_cast<int16_t>(0x8000) : 0;
}

// ---------------------------------------------------------------------------
// Menus.

namespace {

tv_addr_t NewMenu(bool popup) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  tv_addr_t h = NewHandle(s);
  s.menus[h].popup = popup;
  return h;
}

}  // namespace

tv_addr_t CreateMenuBar() { return NewMenu(false); }
tv_addr_t CreatePopupMenu() { return NewMenu(true); }

bool AppendMenuItem(tv_addr_t menu, uint32_t id, const char* text) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.menus.find(menu);
  if (it == s.menus.end()) return false;
  it->second.items.push_back({id, text ? text : "", 0});
  return true;
}

// The sub-menu must already exist, so menus are built from the inside out. Its handle goes into
// the item and id stays 0; GetSubMenu later returns that handle by position.
bool AppendSubMenu(tv_addr_t menu, tv_addr_t sub, const char* text) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.menus.find(menu);
  if (it == s.menus.end() || !s.menus.count(sub)) return false;
  it->second.items.push_back({0, text ? text : "", sub});
  return true;
}

bool DestroyMenu(tv_addr_t menu) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.menus.find(menu);
  if (it == s.menus.end()) return false;
  // The sub-menu handles are copied out first because erasing the menu destroys its items.
  std::vector<tv_addr_t> subs;
  for (const auto& item : it->second.items)
    if (item.sub) subs.push_back(item.sub);
  s.menus.erase(it);
  for (auto w = s.windowMenus.begin(); w != s.windowMenus.end();)
    w = w->second == menu ? s.windowMenus.erase(w) : std::next(w);
  // Drop-down menus go with the menu that holds them.
  while (!subs.empty()) {
    // A menu is erased as soon as its own sub-menus are queued. One that is reached a second time
    // is no longer found and is skipped, so the loop ends even if menus contain each other.
    tv_addr_t sub = subs.back();
    subs.pop_back();
    auto m = s.menus.find(sub);
    if (m == s.menus.end()) continue;
    for (const auto& item : m->second.items)
      if (item.sub) subs.push_back(item.sub);
    s.menus.erase(m);
  }
  return true;
}

bool SetWindowMenu(DeskWnd window, tv_addr_t menu) {
  // A child window cannot have a menu bar. For other windows, menu 0 removes the entry, and a new
  // menu replaces the old one without destroying it.
  if (!DeskIsWindow(window) || (DeskGetStyle(window) & kWsChild)) return false;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (menu && !s.menus.count(menu)) return false;
  if (menu)
    s.windowMenus[window] = menu;
  else
    s.windowMenus.erase(window);
  return true;
}

tv_addr_t GetWindowMenu(DeskWnd window) {
  if (!DeskIsWindow(window)) return 0;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.windowMenus.find(window);
  return it == s.windowMenus.end() ? 0 : it->second;
}

tv_addr_t GetSubMenu(tv_addr_t menu, int position) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.menus.find(menu);
  // The result 0 covers an unknown menu, a position out of range and a plain item alike.
  if (it == s.menus.end() || position < 0 || position >= static_cast<int>(it->second.items.size()))
    return 0;
  return it->second.items[static_cast<size_t>(position)].sub;
}

// ---------------------------------------------------------------------------

bool ShowScrollBar(DeskWnd window, int bar, bool show) {
  if (!DeskIsWindow(window)) return false;
  // Scroll bars exist here as style bits alone. For bar 3 both bits change together, and an
  // unknown bar number fails before the style is touched.
  uint32_t bits = bar == 0   ? kWsHScroll
                  : bar == 1 ? kWsVScroll
                  : bar == 3 ? kWsHScroll | kWsVScroll
                             : 0;
  if (!bits) return false;
  uint32_t style = DeskGetStyle(window);
  DeskSetStyle(window, show ? style | bits : style & ~bits);
  return true;
}

// ---------------------------------------------------------------------------
// Device contexts and bitmaps.

tv_addr_t GetDC(DeskWnd window) {
  // Each call makes a new context, even for the same window, and each one needs its own ReleaseDC
  // with that window.
  if (window && !DeskIsWindow(window)) return 0;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  tv_addr_t h = NewHandle(s);
  Dc& dc = s.dcs[h];
  dc.kind = window ? Dc::kWindow : Dc::kScreen;
  dc.window = window;
  return h;
}

bool ReleaseDC(DeskWnd window, tv_addr_t dc) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.dcs.find(dc);
  // The window must be the one given to GetDC, which is 0 for a screen context. Memory contexts
  // are refused here and go through DeleteDC.
  if (it == s.dcs.end() || it->second.kind == Dc::kMemory || it->second.window != window)
    return false;
  s.dcs.erase(it);
  return true;
}

tv_addr_t CreateCompatibleDC(tv_addr_t dc) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  // The given context is checked but nothing is taken from it, since all surfaces share one pixel
  // format.
  if (dc && !s.dcs.count(dc)) return 0;
  tv_addr_t h = NewHandle(s);
  s.dcs[h].kind = Dc::kMemory;
  return h;
}

bool DeleteDC(tv_addr_t dc) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.dcs.find(dc);
  if (it == s.dcs.end() || it->second.kind != Dc::kMemory) return false;
  s.dcs.erase(it);
  return true;
}

tv_addr_t CreateCompatibleBitmap(tv_addr_t dc, int32_t width, int32_t height) {
  // The limit is 67,108,864 pixels, or 256 MiB at 4 bytes each. The product is formed in 64 bits,
  // so 65536 x 65536 is refused and does not wrap to 0. A zero width or height is accepted and
  // gives an empty bitmap.
  if (width < 0 || height < 0 || static_cast<int64_t>(width) * height > (1 << 26)) return 0;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (dc && !s.dcs.count(dc)) return 0;
  tv_addr_t h = NewHandle(s);
  Bitmap& b = s.bitmaps[h];
  b.width = width;
  b.height = height;
  b.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  return h;
}

tv_addr_t SelectBitmap(tv_addr_t dc, tv_addr_t bitmap) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.dcs.find(dc);
  // The result 0 means failure, but also that no bitmap was selected before. Passing the returned
  // handle back later restores the earlier state, and passing 0 leaves the context without a
  // bitmap.
  if (it == s.dcs.end() || it->second.kind != Dc::kMemory) return 0;
  if (bitmap && !s.bitmaps.count(bitmap)) return 0;
  tv_addr_t old = it->second.bitmap;
  it->second.bitmap = bitmap;
  return old;
}

bool DeleteBitmap(tv_addr_t bitmap) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.bitmaps.count(bitmap)) return false;
  // Erasing a selected bitmap would leave a context with a dead handle. Callers first select
  // another bitmap or delete the context, then delete the bitmap.
  for (const auto& [h, dc] : s.dcs)
    if (dc.bitmap == bitmap) return false;  // still selected somewhere
  s.bitmaps.erase(bitmap);
  return true;
}

bool SurfaceSize(tv_addr_t dc, int32_t* width, int32_t* height) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  Surface f;
  if (!SurfaceOf(s, dc, &f)) return false;
  *width = f.width;
  *height = f.height;
  return true;
}

uint32_t GetPixel(tv_addr_t dc, int32_t x, int32_t y) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  Surface f;
  if (!SurfaceOf(s, dc, &f)) return kInvalidColour;
  uint32_t* p = f.At(x, y);
  // Stored colours have a zero top byte, so kInvalidColour cannot be mistaken for a real pixel.
  return p ? *p : kInvalidColour;
}

bool SetPixel(tv_addr_t dc, int32_t x, int32_t y, uint32_t rgb) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  Surface f;
  if (!SurfaceOf(s, dc, &f)) return false;
  uint32_t* p = f.At(x, y);
  if (!p) return false;
  *p = rgb & 0x00FFFFFF;
  return true;
}

// Works in two passes: the source is sampled into a buffer of the destination's size, then each
// destination pixel is combined with its sample by Rop3. BitBlt uses the same path with equal
// sizes.
bool StretchBlt(tv_addr_t dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, tv_addr_t src,
                int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  // The operation's index byte is bits 16 to 23: kRopSrcCopy, 0x00CC0020, gives 0xCC.
  const uint8_t op = static_cast<uint8_t>(rop >> 16);
  Surface d;
  if (!SurfaceOf(s, dst, &d)) return false;
  Surface from;
  const bool withSource = UsesSource(op);
  // The source context is looked up only if the operation depends on it, so src may be 0 for a
  // pattern fill such as kRopPatCopy.
  if (withSource && (!SurfaceOf(s, src, &from) || sw == 0 || sh == 0)) return false;
  // The sizes are widened before the sign is changed, because the most negative 32-bit value has
  // no positive counterpart in 32 bits.
  const int64_t adw = dw < 0 ? -int64_t{dw} : dw;
  const int64_t adh = dh < 0 ? -int64_t{dh} : dh;
  const int64_t asw = sw < 0 ? -int64_t{sw} : sw;
  const int64_t ash = sh < 0 ? -int64_t{sh} : sh;
  if (adw * adh > (int64_t{1} << 26)) return false;
  // The source is read in full first, so a copy within one surface is sound.
  std::vector<uint32_t> source;
  // Marks the samples that came from inside the source. Without it, places beyond the source edge
  // would be drawn as black; with it, the destination keeps its pixels there.
  std::vector<bool> present;
  if (withSource) {
    // A negative size counts from the other edge; opposite signs mirror.
    const bool flipX = (dw < 0) != (sw < 0);
    const bool flipY = (dh < 0) != (sh < 0);
    // With sx 10 and sw -4 the left edge is 6, and columns 6 to 9 are read.
    const int64_t srcLeft = sw < 0 ? int64_t{sx} + sw : sx;
    const int64_t srcTop = sh < 0 ? int64_t{sy} + sh : sy;
    source.resize(static_cast<size_t>(adw * adh));
    present.resize(source.size());
    for (int64_t j = 0; j < adh; ++j) {
      // Picks the nearest earlier source row by integer division. Stretching 2 rows to 4 reads
      // rows 0, 0, 1, 1, and shrinking 4 rows to 2 reads rows 0 and 2. A height of 0 does not
      // enter the loop, so there is no division by zero.
      int64_t oy = j * ash / adh;
      auto py = static_cast<int32_t>(flipY ? srcTop + ash - 1 - oy : srcTop + oy);
      for (int64_t i = 0; i < adw; ++i) {
        int64_t ox = i * asw / adw;
        // Mirroring counts back from the last column: with srcLeft 0 and asw 4, the first sample
        // comes from column 3.
        auto px = static_cast<int32_t>(flipX ? srcLeft + asw - 1 - ox : srcLeft + ox);
        if (uint32_t* p = from.At(px, py)) {
          source[static_cast<size_t>(j * adw + i)] = *p;
          present[static_cast<size_t>(j * adw + i)] = true;
        }
      }
    }
  }
  const uint32_t pattern = 0x00FFFFFF;  // the default white brush
  // The destination is walked from its upper left corner whatever the signs, since mirroring was
  // settled while sampling. With dx 10 and dw -4 it covers columns 6 to 9.
  const int32_t left = dw < 0 ? dx + dw : dx;
  const int32_t top = dh < 0 ? dy + dh : dy;
  for (int64_t j = 0; j < adh; ++j) {
    for (int64_t i = 0; i < adw; ++i) {
      uint32_t* p = d.At(static_cast<int32_t>(left + i), static_cast<int32_t>(top + j));
      if (!p) continue;
      size_t k = static_cast<size_t>(j * adw + i);
      if (withSource && !present[k]) continue;
      *p = Rop3(op, pattern, withSource ? source[k] : 0, *p);
    }
  }
  return true;
}

bool BitBlt(tv_addr_t dst, int32_t dx, int32_t dy, int32_t w, int32_t h, tv_addr_t src, int32_t sx,
            int32_t sy, uint32_t rop) {
  // With equal sizes the scaling maps each column and row to itself, and equal signs mean that
  // nothing is mirrored.
  return StretchBlt(dst, dx, dy, w, h, src, sx, sy, w, h, rop);
}

// Controls of the headless desktop have no font of their own, so every text
// measures in the system font: the machine's sans-serif face, or a fixed cell
// of 8 x 16 pixels when it has none.
bool TextExtent(DeskWnd control, const std::string& text, int32_t* width, int32_t* height) {
  // The control's answer is not used. The message is sent without holding the lock, so its handler
  // may call functions that take it.
  DeskSendMessage(control, kWmGetFont, 0, 0);
  SystemFont().Measure(text, width, height);
  return true;
}

// ---------------------------------------------------------------------------
// Fonts, from fontconfig when the machine has it (loaded when first needed,
// so the component does not depend on it).

bool FontFaces(std::vector<std::string>* out) {
  out->clear();
  const Fontconfig* fc = LoadFontconfig();
  if (!fc) return false;
  // This configuration is the function's own, so it is destroyed at the end. The pattern, object
  // set and font set are freed before it, each if it was made.
  void* config = fc->initLoadConfigAndFonts();
  if (!config) return false;
  void* pattern = fc->patternCreate();
  // The null ends a variable argument list and must have pointer type; a plain 0 would be passed
  // as an int.
  void* objects = fc->objectSetBuild("family", static_cast<char*>(nullptr));
  FcFontSet* set = pattern && objects ? fc->fontList(config, pattern, objects) : nullptr;
  bool ok = set != nullptr;
  if (set) {
    std::set<std::string> seen;
    for (int i = 0; i < set->nfont; ++i) {
      unsigned char* family = nullptr;
      // A result of 0 means that the name was found. The string belongs to the font set, so it is
      // copied before fontSetDestroy.
      if (fc->patternGetString(set->fonts[i], "family", 0, &family) != 0 || !family) continue;
      std::string name(reinterpret_cast<const char*>(family));
      // Several fonts can share a family name. The set filters repeats while the output keeps the
      // order in which names first appear.
      if (seen.insert(name).second) out->push_back(name);
    }
    fc->fontSetDestroy(set);
  }
  if (objects) fc->objectSetDestroy(objects);
  if (pattern) fc->patternDestroy(pattern);
  fc->configDestroy(config);
  return ok;
}

// ---------------------------------------------------------------------------
// Drops.

void AcceptFiles(DeskWnd window, bool accept) {
  // Acceptance is a bit of the extended style, which headless::DropFiles checks before it posts a
  // drop.
  uint32_t ex = DeskGetExStyle(window);
  DeskSetExStyle(window, accept ? ex | kWsExAcceptFiles : ex & ~kWsExAcceptFiles);
}

int DropCount(tv_addr_t drop) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.drops.find(drop);
  return it == s.drops.end() ? -1 : static_cast<int>(it->second.size());
}

bool DropFile(tv_addr_t drop, int index, std::string* name) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.drops.find(drop);
  if (it == s.drops.end() || index < 0 || index >= static_cast<int>(it->second.size()))
    return false;
  *name = it->second[static_cast<size_t>(index)];
  return true;
}

tv_addr_t CreateDrop(const std::vector<std::string>& files) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  tv_addr_t h = NewHandle(s);
  // The names are copied, so the caller's vector may go. The drop lasts until ReleaseDrop or
  // Reset.
  s.drops[h] = files;
  return h;
}

void ReleaseDrop(tv_addr_t drop) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  s.drops.erase(drop);
}

// ---------------------------------------------------------------------------
// Keystrokes on the headless desktop's keyboard, a US layout.

namespace {

// One key with the characters it gives without and with Shift. The table is read both ways:
// CharToKey goes from character to key, KeyCharacter from key to character. Letters are left out
// because both functions compute them.
struct LayoutKey {
  unsigned char plain;
  unsigned char shifted;
  uint8_t vk;
};

constexpr LayoutKey kLayout[] = {
    {'`', '~', 0xC0},   {'1', '!', '1'},    {'2', '@', '2'},    {'3', '#', '3'},
    {'4', '$', '4'},    {'5', '%', '5'},    {'6', '^', '6'},    {'7', '&', '7'},
    {'8', '*', '8'},    {'9', '(', '9'},    {'0', ')', '0'},    {'-', '_', 0xBD},
    {'=', '+', 0xBB},   {'[', '{', 0xDB},   {']', '}', 0xDD},   {'\\', '|', 0xDC},
    {';', ':', 0xBA},   {'\'', '"', 0xDE},  {',', '<', 0xBC},   {'.', '>', 0xBE},
    {'/', '?', 0xBF},   {' ', ' ', 0x20},   {'\r', '\r', 0x0D}, {'\t', '\t', 0x09},
    {'\b', '\b', 0x08}, {0x1B, 0x1B, 0x1B},
};

}  // namespace

// The shift state 1 goes in the high byte: 'a' gives 0x41, 'A' gives 0x141 and '!' gives 0x131.
// The plain character is tested before the shifted one, so keys that give the same in both states,
// such as space, need no Shift.
int16_t CharToKey(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<int16_t>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<int16_t>(0x100 | c);
  for (const LayoutKey& k : kLayout) {
    if (k.plain == c) return k.vk;
    if (k.shifted == c) return static_cast<int16_t>(0x100 | k.vk);
  }
  return -1;
}

// Activation goes to the outermost parent. The focus is set last so that it ends on the window
// asked for, whatever activation did to it.
void BringToFront(DeskWnd window) {
  DeskWnd top = window;
  while (DeskWnd parent = DeskGetParent(top)) top = parent;
  DeskSetActiveWindow(top);
  DeskSetFocus(window);
}

bool PlayKeys(const std::vector<keys::KeyEvent>& events, tv_addr_t) {
  keys::Playback& playback = keys::CurrentPlayback();
  playback.hook = 1;
  playback.queue = &events;
  // The position lives in the shared playback record, not in a local, so code that runs during the
  // dispatch below can see which event is being played.
  for (playback.cursor = 0; playback.cursor < events.size(); ++playback.cursor) {
    const keys::KeyEvent& e = events[playback.cursor];
    // The target is looked up again for each event because handling the previous key may have
    // moved the focus.
    DeskWnd target = DeskGetFocus();
    if (!target) target = DeskGetActiveWindow();
    const bool down = e.message == keys::kKeyDown || e.message == keys::kSysKeyDown;
    const bool up = e.message == keys::kKeyUp || e.message == keys::kSysKeyUp;
    // The key table is updated before the message is posted, so a handler that asks KeyState sees
    // this key's new state. This happens even when no window receives the message.
    if (down || up) headless::SetKeyDown(static_cast<int>(e.param & 0xFF), down);
    if (target) {
      // Repeat count 1, the key in place of a scan code, the previous state
      // and transition bits of a release, the context bit of Alt.
      uint32_t l = 1 | ((e.param & 0xFF) << 16);
      // Releasing key 0x41 gives 0xC0410001: count 1, the key in bits 16 to 23, and both top bits
      // set.
      if (up) l |= 0xC0000000u;
      // 18 is the Alt key. Its own release has already cleared the table above, so that message
      // goes out without the context bit.
      if ((e.message == keys::kSysKeyDown || e.message == keys::kSysKeyUp) &&
          KeyState(18, true) < 0)
        l |= 1u << 29;
      DeskPostMessage(target, e.message, e.param, static_cast<TvLParam>(l));
    }
    // Dispatching after each event lets its effects, such as a focus change, happen before the
    // next one is aimed.
    DeskDispatchPending();
  }
  // The record points at the caller's events, so it is cleared before they can go away.
  playback = keys::Playback{};
  return true;
}

// PlayKeys posts the messages itself on this platform, so there is no work for a playback hook.
TvLResult JournalHook(int, TvWParam, TvLParam) { return 0; }

// ---------------------------------------------------------------------------
// Multimedia. Linux has no MCI: without a host to answer, every command names
// a device MCI does not know, as on a system without multimedia drivers.

constexpr uint32_t kMciInvalidDeviceName = 263;

uint32_t MciSendString(const char* command, char* result, size_t resultSize, DeskWnd) {
  // The handler is copied under the lock and called after it is released. It may then call back
  // into these functions without blocking on itself.
  headless::MciHandler handler;
  {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    handler = s.mci;
  }
  std::string text;
  uint32_t code = handler ? handler(command ? command : "", &text) : kMciInvalidDeviceName;
  if (result && resultSize) {
    // One byte is kept for the terminator: "ready" in a buffer of 4 arrives as "rea". The text is
    // handed over whatever the code, and a null or zero-sized result is skipped.
    size_t n = std::min(text.size(), resultSize - 1);
    std::memcpy(result, text.data(), n);
    result[n] = '\0';
  }
  return code;
}

bool MciErrorText(uint32_t code, std::string* text) {
  static const std::map<uint32_t, const char*> kTexts = {
      {0, "The specified command was carried out."},
      {257, "Invalid device ID. Use the ID given to the device when the device was opened."},
      {259, "The driver cannot recognize the specified command parameter."},
      {261, "The driver cannot recognize the specified command."},
      {263, "The specified device is not open or is not recognized by MCI."},
      {274, "The MCI device the system is using does not support the specified command."},
      {275, "Cannot find the specified file. Make sure the path and filename are correct."},
  };
  auto it = kTexts.find(code);
  if (it == kTexts.end()) return false;
  *text = it->second;
  return true;
}

uint32_t GetOutVolume(bool midi, unsigned device, uint32_t* volume) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.outDevices.find({midi, device});
  if (it == s.outDevices.end()) return 2;
  if (!it->second.volume) return it->second.code;
  *volume = *it->second.volume;
  return 0;
}

uint32_t SetOutVolume(bool midi, unsigned device, uint32_t volume) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.outDevices.find({midi, device});
  if (it == s.outDevices.end()) return 2;
  // A device set up with a failure code keeps it; writing does not give it a volume. SetOutDevice
  // is the way to change that.
  if (!it->second.volume) return it->second.code;
  it->second.volume = volume;
  return 0;
}

// ---------------------------------------------------------------------------
// Cursors.

tv_addr_t LoadSystemCursor(int id) {
  static const std::set<int> kKnown = {kIdcArrow,   kIdcIBeam,    kIdcWait,     kIdcCross,
                                       kIdcUpArrow, kIdcSizeNwse, kIdcSizeNesw, kIdcSizeWe,
                                       kIdcSizeNs,  kIdcSizeAll};
  if (!kKnown.count(id)) return 0;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  // Searching by id first is what makes a system cursor shared. Cursors made from masks have id 0,
  // which is not in the known set, so they cannot match.
  for (const auto& [h, c] : s.cursors)
    if (c.systemId == id) return h;
  tv_addr_t h = NewHandle(s);
  s.cursors[h].systemId = id;
  return h;
}

tv_addr_t CreateMonoCursor(tv_addr_t, int hotX, int hotY, const uint8_t* andMask,
                           const uint8_t* xorMask) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  tv_addr_t h = NewHandle(s);
  Cursor& c = s.cursors[h];
  c.image.hotX = hotX;
  c.image.hotY = hotY;
  // Each mask is 32 rows of 4 bytes, 128 in all, and the caller must supply that many. The bytes
  // are copied, so the masks need not outlive the call.
  c.image.andMask.assign(andMask, andMask + 128);
  c.image.xorMask.assign(xorMask, xorMask + 128);
  return h;
}

bool DestroyCursor(tv_addr_t cursor) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.cursors.find(cursor);
  if (it == s.cursors.end()) return false;
  if (it->second.systemId) return true;  // shared: stays
  s.cursors.erase(it);
  // Clearing the current cursor keeps GetCursor from returning a handle that no longer exists.
  if (s.currentCursor == cursor) s.currentCursor = 0;
  return true;
}

tv_addr_t SetCursor(tv_addr_t cursor) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  tv_addr_t old = s.currentCursor;
  // An unknown handle counts as 0, so the call leaves no cursor in use and still returns the
  // previous one.
  s.currentCursor = cursor && s.cursors.count(cursor) ? cursor : 0;
  return old;
}

tv_addr_t GetCursor() {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  return s.currentCursor;
}

int ShowCursor(bool show) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  // The count starts at 0 and has no limits here, so hiding twice gives -2 and takes two shows to
  // undo.
  return show ? ++s.cursorCount : --s.cursorCount;
}

bool GetCursorPos(DeskPoint* point) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  *point = s.cursorPos;
  return true;
}

bool SetCursorPos(int32_t x, int32_t y) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  // The mouse stays on the screen.
  s.cursorPos.x = std::clamp(x, 0, std::max(0, s.screenWidth - 1));
  // The inner max matters when SetScreen made a side 0: clamp needs an upper bound that is not
  // below the lower one.
  s.cursorPos.y = std::clamp(y, 0, std::max(0, s.screenHeight - 1));
  return true;
}

// Windows of the headless desktop have no frame: client and window
// rectangles are the same.
bool AdjustWindowRect(DeskRect*, uint32_t, bool) { return true; }

// ---------------------------------------------------------------------------

bool ChooseColour(DeskWnd owner, uint32_t* colour, uint32_t flags, uint32_t* custom16) {
  // Copied and called outside the lock, as in MciSendString, so the chooser can use the other
  // functions while it runs.
  headless::ColourChooser chooser;
  {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    chooser = s.chooser;
  }
  // Nobody to show the dialog to: it is cancelled.
  if (!chooser) return false;
  return chooser(owner, colour, flags, custom16);
}

}  // namespace sys

// ---------------------------------------------------------------------------

namespace headless {

void SetScreen(int32_t width, int32_t height, int bitsPerPixel) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  s.screenWidth = std::max(0, width);
  s.screenHeight = std::max(0, height);
  s.screenBits = bitsPerPixel;
  // Emptying the pixels makes EnsureScreen fill the new screen at its next use, even when the
  // pixel count is unchanged.
  s.screen.clear();
}

void SetMetric(int systemIndex, int32_t value) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  // This changes what GetMetric reports and nothing else: a value for index 0 does not resize the
  // screen. It lasts until Reset.
  s.metrics[systemIndex] = value;
}

void SetKeyDown(int virtualKey, bool down) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (virtualKey >= 0 && virtualKey <= 255) s.keys[static_cast<size_t>(virtualKey)] = down;
}

void SetVersion(std::optional<sys::VersionInfo> version) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  // An empty value makes QueryVersion fail again, which is the default.
  s.version = std::move(version);
}

void SetDirectories(const std::string& windows, const std::string& system) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  s.windowsDir = windows;
  s.systemDir = system;
}

void SetColourChooser(ColourChooser chooser) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  s.chooser = std::move(chooser);
}

tv_addr_t DropFiles(DeskWnd window, const std::vector<std::string>& files) {
  // A window that has not accepted files gets no message, and the result is 0. Otherwise the
  // handle travels in the message's first parameter, and the drop stays until someone calls
  // ReleaseDrop.
  if (!DeskIsWindow(window) || !(DeskGetExStyle(window) & kWsExAcceptFiles)) return 0;
  tv_addr_t drop = sys::CreateDrop(files);
  DeskPostMessage(window, kWmDropFiles, drop, 0);
  return drop;
}

bool CursorImageOf(tv_addr_t cursor, CursorImage* image) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.cursors.find(cursor);
  if (it == s.cursors.end() || it->second.systemId) return false;
  *image = it->second.image;
  return true;
}

void SetMciHandler(MciHandler handler) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  s.mci = std::move(handler);
}

void SetOutDevice(bool midi, unsigned device, std::optional<uint32_t> volume, uint32_t code) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  // Replaces an earlier entry for the same device. The code matters only when volume is empty.
  s.outDevices[{midi, device}] = {volume, code};
}

// The reverse of CharToKey: 0x41 gives 'a', or 'A' with shift, and the key '1' with shift gives
// '!'. A key that produces no character gives 0.
char KeyCharacter(uint32_t virtualKey, bool shift) {
  if (virtualKey >= 'A' && virtualKey <= 'Z')
    return static_cast<char>(shift ? virtualKey : virtualKey - 'A' + 'a');
  for (const sys::LayoutKey& k : sys::kLayout)
    if (k.vk == virtualKey) return static_cast<char>(shift ? k.shifted : k.plain);
  return 0;
}

int CursorShowCount() {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  return s.cursorCount;
}

// Returns to the starting state, reading TVSTD_SCREEN again. DeskReset runs before the lock is
// taken, so it does not run under it. The modules and the handle counter are left alone: module
// handles stay valid, and new objects get fresh handles, not ones handed out shortly before.
void Reset() {
  DeskReset();
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  s.mci = nullptr;
  s.outDevices.clear();
  s.cursors.clear();
  s.currentCursor = 0;
  s.cursorCount = 0;
  s.cursorPos = {512, 384};
  ApplyScreenSetting(s);
  s.screen.clear();
  s.metrics.clear();
  s.colours = kDefaultColours;
  s.keys = {};
  s.version.reset();
  s.windowsDir = "/usr";
  s.systemDir = "/usr/lib";
  s.chooser = nullptr;
  s.errorMode = 0;
  s.bitmaps.clear();
  s.dcs.clear();
  s.menus.clear();
  s.windowMenus.clear();
  s.drops.clear();
}

}  // namespace headless
}  // namespace tvstd
