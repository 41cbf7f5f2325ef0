// The desktop: windows, their procedures and properties, messages and the
// thread's message queue, activation and focus, and message boxes.
//
// Every subsystem that touches a window goes through this interface. On
// Windows it is a thin layer over user32; elsewhere it is a small in-process
// window system of our own (no display is ever opened), so the same code paths
// run on both. Message numbers, show codes, styles and message-box answers keep
// their Windows values on every platform.
//
// Handles are 32-bit values, never 0, carried in a tv_addr_t like every other
// handle of the component. A call naming a handle that is not a window fails
// quietly (0, false or empty), as the system calls do.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/exports.h"
#include "tvstd/abi.h"

namespace tvstd {

using DeskWnd = tv_addr_t;
// Same shape as the system's window procedure, so exported procedures such as
// lWndProc can be installed directly.
using DeskWndProc = TvLResult(TVSTD_CALL*)(tv_addr_t window, uint32_t message, TvWParam w,
                                           TvLParam l);

// ---------------------------------------------------------------------------
// Message numbers.
constexpr uint32_t kWmNull = 0x0000;
constexpr uint32_t kWmCreate = 0x0001;
constexpr uint32_t kWmDestroy = 0x0002;
constexpr uint32_t kWmMove = 0x0003;
constexpr uint32_t kWmSize = 0x0005;
constexpr uint32_t kWmActivate = 0x0006;
constexpr uint32_t kWmSetFocus = 0x0007;
constexpr uint32_t kWmKillFocus = 0x0008;
constexpr uint32_t kWmSetText = 0x000C;
constexpr uint32_t kWmGetText = 0x000D;
constexpr uint32_t kWmGetTextLength = 0x000E;
constexpr uint32_t kWmPaint = 0x000F;
constexpr uint32_t kWmClose = 0x0010;
constexpr uint32_t kWmQuit = 0x0012;
constexpr uint32_t kWmEraseBkgnd = 0x0014;
constexpr uint32_t kWmShowWindow = 0x0018;
constexpr uint32_t kWmSetCursor = 0x0020;
constexpr uint32_t kWmSetFont = 0x0030;
constexpr uint32_t kWmGetFont = 0x0031;
constexpr uint32_t kWmNcDestroy = 0x0082;
constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uint32_t kWmKeyUp = 0x0101;
constexpr uint32_t kWmChar = 0x0102;
constexpr uint32_t kWmSysKeyDown = 0x0104;
constexpr uint32_t kWmSysKeyUp = 0x0105;
constexpr uint32_t kWmSysChar = 0x0106;
constexpr uint32_t kWmCommand = 0x0111;
constexpr uint32_t kWmTimer = 0x0113;
constexpr uint32_t kWmMouseMove = 0x0200;
constexpr uint32_t kWmLButtonDown = 0x0201;
constexpr uint32_t kWmLButtonUp = 0x0202;
constexpr uint32_t kWmRButtonDown = 0x0204;
constexpr uint32_t kWmRButtonUp = 0x0205;
constexpr uint32_t kWmMdiActivate = 0x0222;
constexpr uint32_t kWmDropFiles = 0x0233;
constexpr uint32_t kWmUser = 0x0400;
// The component's progress report: wParam is the percentage done.
constexpr uint32_t kWmProgress = 1174;

// wParam of kWmActivate.
constexpr uint32_t kWaInactive = 0;
constexpr uint32_t kWaActive = 1;
// lParam of kWmSetCursor, low word: hit-test code of the client area.
constexpr uint32_t kHtClient = 1;

// ---------------------------------------------------------------------------
// Window styles.
constexpr uint32_t kWsOverlapped = 0x00000000;
constexpr uint32_t kWsMaximizeBox = 0x00010000;
constexpr uint32_t kWsMinimizeBox = 0x00020000;
constexpr uint32_t kWsThickFrame = 0x00040000;
constexpr uint32_t kWsSysMenu = 0x00080000;
constexpr uint32_t kWsHScroll = 0x00100000;
constexpr uint32_t kWsVScroll = 0x00200000;
constexpr uint32_t kWsDlgFrame = 0x00400000;
constexpr uint32_t kWsBorder = 0x00800000;
constexpr uint32_t kWsCaption = 0x00C00000;
constexpr uint32_t kWsMaximize = 0x01000000;
constexpr uint32_t kWsDisabled = 0x08000000;
constexpr uint32_t kWsVisible = 0x10000000;
constexpr uint32_t kWsMinimize = 0x20000000;
constexpr uint32_t kWsChild = 0x40000000;
constexpr uint32_t kWsPopup = 0x80000000;
constexpr uint32_t kWsOverlappedWindow =
    kWsCaption | kWsSysMenu | kWsThickFrame | kWsMinimizeBox | kWsMaximizeBox;
constexpr uint32_t kWsExAcceptFiles = 0x00000010;

// ---------------------------------------------------------------------------
// Show commands.
constexpr int kSwHide = 0;
constexpr int kSwShowNormal = 1;
constexpr int kSwShowMinimized = 2;
constexpr int kSwShowMaximized = 3;
constexpr int kSwShowNoActivate = 4;
constexpr int kSwShow = 5;
constexpr int kSwMinimize = 6;
constexpr int kSwShowMinNoActive = 7;
constexpr int kSwShowNa = 8;
constexpr int kSwRestore = 9;
constexpr int kSwShowDefault = 10;

// ---------------------------------------------------------------------------
// Message boxes: button sets, icons and answers.
constexpr uint32_t kMbOk = 0x00;
constexpr uint32_t kMbOkCancel = 0x01;
constexpr uint32_t kMbAbortRetryIgnore = 0x02;
constexpr uint32_t kMbYesNoCancel = 0x03;
constexpr uint32_t kMbYesNo = 0x04;
constexpr uint32_t kMbRetryCancel = 0x05;
constexpr uint32_t kMbIconError = 0x10;
constexpr uint32_t kMbIconQuestion = 0x20;
constexpr uint32_t kMbIconWarning = 0x30;
constexpr uint32_t kMbIconInformation = 0x40;
constexpr uint32_t kMbTaskModal = 0x2000;

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdAbort = 3;
constexpr int kIdRetry = 4;
constexpr int kIdIgnore = 5;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// ---------------------------------------------------------------------------
// Geometry.
struct DeskRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const DeskRect&) const = default;
};

struct DeskPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const DeskPoint&) const = default;
};

// ---------------------------------------------------------------------------
// Windows.
struct DeskCreateParams {
  std::string className = "TvstdWindow";
  std::string title;
  uint32_t style = kWsOverlappedWindow;  // kWsVisible makes it shown at once
  uint32_t exStyle = 0;
  DeskRect rect{0, 0, 320, 200};  // screen coordinates, or the parent's client ones
  DeskWnd parent = 0;
  DeskWndProc proc = nullptr;  // nullptr: the default procedure
};

// Creates a window owned by the calling thread; one with a parent is a child
// window (kWsChild is added). 0 on failure.
DeskWnd DeskCreateWindow(const DeskCreateParams& params);
// Sends kWmDestroy to the window and then to its children, takes them off the
// desktop, and moves activation, focus and capture away from them.
bool DeskDestroyWindow(DeskWnd window);
bool DeskIsWindow(DeskWnd window);

// The default processing of a message (text storage, kWmClose destroying...).
TvLResult DeskDefWindowProc(DeskWnd window, uint32_t message, TvWParam w, TvLParam l);
// Calls a procedure obtained from DeskGetWindowProc/DeskSetWindowProc, the
// way a subclassing procedure hands a message on to the one it replaced.
TvLResult DeskCallWindowProc(DeskWndProc proc, DeskWnd window, uint32_t message, TvWParam w,
                             TvLParam l);
DeskWndProc DeskGetWindowProc(DeskWnd window);
// Replaces the window's procedure; returns the previous one (nullptr on failure).
DeskWndProc DeskSetWindowProc(DeskWnd window, DeskWndProc proc);

// Properties by name, one value each.
bool DeskSetProp(DeskWnd window, const char* name, uintptr_t value);
uintptr_t DeskGetProp(DeskWnd window, const char* name);     // 0 when absent
uintptr_t DeskRemoveProp(DeskWnd window, const char* name);  // the value it had

DeskWnd DeskGetParent(DeskWnd window);
// Direct children; top-level windows when window is 0 (the headless desktop
// lists them in creation order, Windows in its own order).
std::vector<DeskWnd> DeskChildren(DeskWnd window);
// First top-level window whose title is exactly title (and whose class is
// className when that is not null); 0 if none.
DeskWnd DeskFindWindow(const char* className, const char* title);

std::string DeskGetWindowText(DeskWnd window);
bool DeskSetWindowText(DeskWnd window, const std::string& text);
std::string DeskGetClassName(DeskWnd window);

uint32_t DeskGetStyle(DeskWnd window);
// Replaces the style; returns the previous one (0 on failure).
uint32_t DeskSetStyle(DeskWnd window, uint32_t style);
uint32_t DeskGetExStyle(DeskWnd window);
uint32_t DeskSetExStyle(DeskWnd window, uint32_t exStyle);

// Shows with a show command; returns whether the window was visible before.
bool DeskShowWindow(DeskWnd window, int showCommand);
bool DeskIsVisible(DeskWnd window);  // itself and all its ancestors
bool DeskIsIconic(DeskWnd window);
bool DeskIsZoomed(DeskWnd window);

// Rectangle in screen coordinates; client rectangle with its origin at 0,0.
bool DeskGetWindowRect(DeskWnd window, DeskRect* rect);
bool DeskGetClientRect(DeskWnd window, DeskRect* rect);
// Moves to x, y (the parent's client coordinates for a child) with that size.
bool DeskMoveWindow(DeskWnd window, int32_t x, int32_t y, int32_t width, int32_t height,
                    bool repaint);
bool DeskScreenToClient(DeskWnd window, DeskPoint* point);
bool DeskClientToScreen(DeskWnd window, DeskPoint* point);
bool DeskInvalidate(DeskWnd window, bool erase);

// ---------------------------------------------------------------------------
// Activation, focus and capture. The setters return the previous window.
DeskWnd DeskGetActiveWindow();
DeskWnd DeskSetActiveWindow(DeskWnd window);
DeskWnd DeskGetFocus();
DeskWnd DeskSetFocus(DeskWnd window);
DeskWnd DeskGetCapture();
DeskWnd DeskSetCapture(DeskWnd window);
bool DeskReleaseCapture();

// ---------------------------------------------------------------------------
// Messages.
struct DeskMsg {
  DeskWnd window = 0;
  uint32_t message = 0;
  TvWParam w = 0;
  TvLParam l = 0;
  uint32_t time = 0;
  DeskPoint point;
};

// Calls the window's procedure now and returns its answer (0 for a handle that
// is not a window). The headless desktop runs the procedure on the calling
// thread; Windows on the thread that owns the window.
TvLResult DeskSendMessage(DeskWnd window, uint32_t message, TvWParam w, TvLParam l);
// Queues the message for the thread that owns the window; window 0 queues it
// for the calling thread itself.
bool DeskPostMessage(DeskWnd window, uint32_t message, TvWParam w, TvLParam l);
void DeskPostQuitMessage(int exitCode);
// Looks at the calling thread's queue: the oldest message for window (any
// window when 0) whose number lies in [first, last] (all when both are 0).
bool DeskPeekMessage(DeskMsg* msg, DeskWnd window, uint32_t first, uint32_t last, bool remove);
// Queues the character message of a key-down message that produces one.
bool DeskTranslateMessage(const DeskMsg& msg);
// Hands a queued message to its window's procedure.
TvLResult DeskDispatchMessage(const DeskMsg& msg);
// Translates and dispatches everything pending in the calling thread's queue,
// the way a long operation keeps the program responsive. A quit message stops
// the loop and stays queued. Returns how many messages were dispatched.
int DeskDispatchPending();

// ---------------------------------------------------------------------------
// Message boxes. A host (or a test) can answer them; without an answerer the
// headless desktop answers kIdCancel, and Windows shows the real box.
using DeskMessageBoxAnswerer = std::function<int(DeskWnd owner, const std::string& text,
                                                 const std::string& caption, uint32_t type)>;
void DeskSetMessageBoxAnswerer(DeskMessageBoxAnswerer answerer);  // empty to remove
int DeskMessageBox(DeskWnd owner, const std::string& text, const std::string& caption,
                   uint32_t type);

// ---------------------------------------------------------------------------
// Back to the initial state: destroys every window created through this
// interface, empties the calling thread's queue and removes the answerer.
void DeskReset();

}  // namespace tvstd
