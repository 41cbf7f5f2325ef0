// The state behind the headless desktop's system services, shared by the
// files that implement them on POSIX systems (screen, menus, device
// contexts, drops, keyboard, multimedia, mouse) and by what a host or a test
// sets on it (headless.h). One lock guards all of it; handles of every kind
// come from one counter, so no two objects share a value.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "system/desktop.h"
#include "system/headless.h"
#include "system/services.h"

namespace tvstd::sys::internal {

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

struct Bitmap {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

struct Dc {
  enum Kind { kMemory, kWindow, kScreen } kind = kMemory;
  DeskWnd window = 0;
  tv_addr_t bitmap = 0;
};

struct Menu {
  struct Item {
    uint32_t id = 0;
    std::string text;
    tv_addr_t sub = 0;
  };
  bool popup = false;
  std::vector<Item> items;
};

struct Cursor {
  int systemId = 0;  // 0 for one made from masks
  headless::CursorImage image;
};

struct OutDevice {
  std::optional<uint32_t> volume;
  uint32_t code = 2;  // when there is no volume
};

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
  std::optional<VersionInfo> version;
  std::string windowsDir = "/usr";
  std::string systemDir = "/usr/lib";
  headless::ColourChooser chooser;
  uint32_t errorMode = 0;
  uint32_t nextHandle = 0x00100000;
  std::map<tv_addr_t, Bitmap> bitmaps;
  std::map<tv_addr_t, Dc> dcs;
  std::map<tv_addr_t, Menu> menus;
  std::map<DeskWnd, tv_addr_t> windowMenus;
  std::map<tv_addr_t, std::vector<std::string>> drops;
  std::map<tv_addr_t, std::string> modules;
};

// The state, made on first use with the screen TVSTD_SCREEN asks for.
State& S();
// A new handle value (callers hold the lock).
tv_addr_t NewHandle(State& s);

}  // namespace tvstd::sys::internal
