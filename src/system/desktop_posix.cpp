// The headless desktop: an in-process window system with the behaviour the
// component relies on from Windows, and no display.
//
// Windows have no non-client area here: the client rectangle covers the whole
// window. Activation, focus and capture are desktop-wide. Window procedures
// are always called without the desktop's lock held, so they may call back in.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "system/desktop.h"
#include "system/headless.h"

namespace tvstd {

namespace {

// Keeps every window in one table keyed by handle, beside the per-thread message queues and the
// active, focus and capture handles, all under a single lock. Public functions take that lock,
// read or change the table, and release it before any window procedure runs. Sent messages go
// straight to the procedure on the calling thread, while posted ones wait in the queue of the
// window's owner thread until that thread peeks and dispatches them. Destroying a window marks its
// whole subtree, runs the final messages, and only then removes the entries and whatever still
// refers to them.
struct Window {
  std::string className;
  std::string title;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  DeskRect rect;  // the parent's client coordinates (screen ones for top-level)
  // 0 for a top-level window. A window is listed either in its parent's children or in the
  // desktop's topLevel, so creation and destruction must keep both sides in step.
  DeskWnd parent = 0;
  std::vector<DeskWnd> children;
  // nullptr means the default procedure; DeskCallWindowProc makes that substitution.
  DeskWndProc proc = nullptr;
  std::map<std::string, uintptr_t> props;
  // The creating thread. It decides which queue receives messages posted to this window.
  std::thread::id owner;
  // Set for a whole subtree before its first kWmDestroy. From then on DeskIsWindow says no and
  // posting is refused, but the entry stays so that sent messages and property lookups still work
  // inside the final procedures.
  bool destroying = false;
  // Counts repaint requests. They are only recorded here, and no paint message is queued for them.
  int invalidations = 0;
  bool eraseRequested = false;
};

// The lock guards every other field. It is not recursive, so the helpers below that take a Desktop
// expect the caller to hold it already, and a public function must never be called while it is
// held.
struct Desktop {
  std::mutex lock;
  std::map<DeskWnd, Window> windows;
  std::vector<DeskWnd> topLevel;
  struct Queue {
    std::deque<DeskMsg> posted;
    // A quit request is not a queued message: it comes out once nothing
    // else is waiting, as it does on Windows.
    bool quit = false;
    // Meaningful only while quit is set; a later quit request overwrites it.
    int quitCode = 0;
  };
  // An entry appears when something is first posted for a thread, so a thread without one simply
  // has nothing waiting.
  std::map<std::thread::id, Queue> queues;
  uint32_t nextHandle = 0x00010010;
  DeskWnd active = 0;
  DeskWnd focus = 0;
  DeskWnd capture = 0;
  DeskMessageBoxAnswerer answerer;
};

// The one shared state, built on first use; C++ makes that initialisation safe between threads.
Desktop& Desk() {
  static Desktop* desktop = new Desktop;  // outlives every static destructor
  return *desktop;
}

// Milliseconds of a steady clock cut to 32 bits, so the value wraps after about 49.7 days. Compare
// two of them by unsigned subtraction, not by size.
uint32_t TickNow() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The pointer stays valid only until the window is erased, so it must not be kept once the lock is
// released. Handle 0 is never in the table and gives nullptr, which is what ends the walks up the
// parent chain.
Window* Find(Desktop& d, DeskWnd w) {
  auto it = d.windows.find(w);
  return it == d.windows.end() ? nullptr : &it->second;
}

// Climbs until a window has no parent. A top-level window, an unknown handle and 0 all come back
// unchanged, so callers check the handle first.
DeskWnd TopLevelOf(Desktop& d, DeskWnd w) {
  for (Window* win = Find(d, w); win && win->parent; win = Find(d, w)) w = win->parent;
  return w;
}

// Adds up the offsets from the window to its top-level ancestor, since each rectangle is relative
// to the parent. A child at 10,20 in a top-level window at 100,50 gives 110,70.
DeskPoint ScreenOrigin(Desktop& d, DeskWnd w) {
  DeskPoint p;
  for (Window* win = Find(d, w); win; win = Find(d, win->parent)) {
    p.x += win->rect.left;
    p.y += win->rect.top;
  }
  return p;
}

// Hands out 0x00010010, 0x00010014 and so on in steps of 4. After a wrap, numbers still held by
// living windows are skipped.
DeskWnd AllocateHandle(Desktop& d) {
  for (;;) {
    DeskWnd h = d.nextHandle;
    d.nextHandle += 4;
    if (d.nextHandle < 0x10) d.nextHandle = 0x00010010;  // wrapped: never 0
    if (!d.windows.count(h)) return h;
  }
}

// Removes the handle and keeps the order of the rest, which DeskChildren reports as creation
// order.
void Unlink(std::vector<DeskWnd>& list, DeskWnd w) {
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

// Collects window and its descendants, parents before children.
void CollectTree(Desktop& d, DeskWnd w, std::vector<DeskWnd>& out) {
  Window* win = Find(d, w);
  if (!win) return;
  out.push_back(w);
  for (DeskWnd c : win->children) CollectTree(d, c, out);
}

}  // namespace

// ---------------------------------------------------------------------------
// Windows.

DeskWnd DeskCreateWindow(const DeskCreateParams& params) {
  // No message is sent on creation, and kWsVisible only sets the style bit: nothing is activated
  // and no kWmShowWindow goes out.
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  // Checked before a handle is allocated, so a failed call leaves nothing behind.
  if (params.parent && !Find(d, params.parent)) return 0;
  DeskWnd h = AllocateHandle(d);
  Window& win = d.windows[h];
  win.className = params.className;
  win.title = params.title;
  win.style = params.parent ? params.style | kWsChild : params.style;
  win.exStyle = params.exStyle;
  win.rect = params.rect;
  win.parent = params.parent;
  win.proc = params.proc;
  win.owner = std::this_thread::get_id();
  if (params.parent)
    Find(d, params.parent)->children.push_back(h);
  else
    d.topLevel.push_back(h);
  return h;
}

bool DeskIsWindow(DeskWnd window) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  Window* win = Find(d, window);
  return win && !win->destroying;
}

// Works in three stages: mark the subtree under the lock, run the procedures without it, then lock
// again to remove everything. The entries must outlive the second stage because the procedures may
// still query their windows.
bool DeskDestroyWindow(DeskWnd window) {
  Desktop& d = Desk();
  std::vector<DeskWnd> tree;
  {
    std::lock_guard<std::mutex> g(d.lock);
    Window* win = Find(d, window);
    // A procedure that destroys its own window again while handling kWmDestroy gets false here
    // instead of starting a second round.
    if (!win || win->destroying) return false;
    CollectTree(d, window, tree);
    for (DeskWnd w : tree) Find(d, w)->destroying = true;
  }
  // The window hears of its end first, then its children; the final message
  // goes children first, as the system does it.
  for (DeskWnd w : tree) {
    // The procedure is looked up afresh for each message, since an earlier one may have replaced
    // it, for instance when a subclass takes itself off.
    DeskWndProc proc = nullptr;
    {
      std::lock_guard<std::mutex> g(d.lock);
      if (Window* win = Find(d, w)) proc = win->proc;
    }
    if (proc)
      proc(w, kWmDestroy, 0, 0);
    else
      DeskDefWindowProc(w, kWmDestroy, 0, 0);
  }
  // Parents come before children in tree, so walking it backwards reaches every child before its
  // parent.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    DeskWndProc proc = nullptr;
    {
      std::lock_guard<std::mutex> g(d.lock);
      if (Window* win = Find(d, *it)) proc = win->proc;
    }
    if (proc) proc(*it, kWmNcDestroy, 0, 0);
  }
  std::lock_guard<std::mutex> g(d.lock);
  // These are cleared silently: no kWmActivate or kWmKillFocus is sent to windows that have
  // already had their last message.
  for (DeskWnd w : tree) {
    if (d.active == w) d.active = 0;
    if (d.focus == w) d.focus = 0;
    if (d.capture == w) d.capture = 0;
  }
  // Only the root needs unlinking, because the other windows are listed solely in parents that
  // vanish with them. This must come before the erase, which would lose the parent handle.
  if (Window* win = Find(d, window)) {
    if (Window* parent = Find(d, win->parent))
      Unlink(parent->children, window);
    else
      Unlink(d.topLevel, window);
  }
  for (DeskWnd w : tree) d.windows.erase(w);
  // Posted messages for a destroyed window are never delivered.
  for (auto& [id, queue] : d.queues) {
    std::erase_if(queue.posted, [&](const DeskMsg& m) {
      return std::find(tree.begin(), tree.end(), m.window) != tree.end();
    });
  }
  return true;
}

// Each case that touches the window takes the lock for itself. The closing and cursor cases must
// run without it, as they call public functions that lock again.
TvLResult DeskDefWindowProc(DeskWnd window, uint32_t message, TvWParam w, TvLParam l) {
  Desktop& d = Desk();
  switch (message) {
    case kWmSetText: {
      std::lock_guard<std::mutex> g(d.lock);
      Window* win = Find(d, window);
      if (!win) return 0;
      const char* text = reinterpret_cast<const char*>(l);
      win->title = text ? text : "";
      return 1;
    }
    case kWmGetText: {
      std::lock_guard<std::mutex> g(d.lock);
      Window* win = Find(d, window);
      char* buffer = reinterpret_cast<char*>(l);
      if (!win || !buffer || w == 0) return 0;
      // w is the buffer size including the terminator. With the title "Hello" and w of 4, n is
      // min(5, 3) = 3, the buffer gets "Hel" plus the zero, and 3 is returned.
      size_t n = std::min<size_t>(win->title.size(), w - 1);
      std::memcpy(buffer, win->title.data(), n);
      buffer[n] = '\0';
      return static_cast<TvLResult>(n);
    }
    case kWmGetTextLength: {
      std::lock_guard<std::mutex> g(d.lock);
      Window* win = Find(d, window);
      return win ? static_cast<TvLResult>(win->title.size()) : 0;
    }
    case kWmClose: DeskDestroyWindow(window); return 0;
    case kWmSetCursor: {
      // A child lets its parent decide first.
      DeskWnd parent = DeskGetParent(window);
      // The parent's procedure may pass the message to this default again, so it climbs one level
      // at a time until a procedure answers itself or the top-level window yields 0.
      return parent ? DeskSendMessage(parent, message, w, l) : 0;
    }
    case kWmEraseBkgnd: return 1;
    default: return 0;
  }
}

// Accepting nullptr lets a subclassing procedure forward to whatever DeskSetWindowProc gave it,
// even when the window had been using the default.
TvLResult DeskCallWindowProc(DeskWndProc proc, DeskWnd window, uint32_t message, TvWParam w,
                             TvLParam l) {
  if (!proc) return DeskDefWindowProc(window, message, w, l);
  return proc(window, message, w, l);
}

DeskWndProc DeskGetWindowProc(DeskWnd window) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  Window* win = Find(d, window);
  return win ? win->proc : nullptr;
}

// nullptr also comes back when the window had been using the default procedure, so that answer
// alone does not prove failure.
DeskWndProc DeskSetWindowProc(DeskWnd window, DeskWndProc proc) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  Window* win = Find(d, window);
  if (!win) return nullptr;
  DeskWndProc old = win->proc;
  win->proc = proc;
  return old;
}

// Setting a name again overwrites its value. A stored 0 reads back the same as an absent property.
bool DeskSetProp(DeskWnd window, const char* name, uintptr_t value) {
  if (!name) return false;
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  Window* win = Find(d, window);
  if (!win) return false;
  win->props[name] = value;
  return true;
}

uintptr_t DeskGetProp(DeskWnd window, const char* name) {
  if (!name) return 0;
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  Window* win = Find(d, window);
  if (!win) return 0;
  auto it = win->props.find(name);
  return it == win->props.end() ? 0 : it->second;
}

uintptr_t DeskRemoveProp(DeskWnd window, const char* name) {
  if (!name) return 0;
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  Window* win = Find(d, window);
  if (!win) return 0;
  auto it = win->props.find(name);
  if (it == win->props.end()) return 0;
  uintptr_t value = it->second;
  win->props.erase(it);
  return value;
}

DeskWnd DeskGetParent(DeskWnd window) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  Window* win = Find(d, window);
  return win ? win->parent : 0;
}

// Returns a copy, so callers can create or destroy windows while going through it.
std::vector<DeskWnd> DeskChildren(DeskWnd window) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  if (!window) return d.topLevel;
  Window* win = Find(d, window);
  return win ? win->children : std::vector<DeskWnd>{};
}

// Works on a snapshot and locks anew for each question, because reading a title may run a window
// procedure. A null title matches any window, and windows being destroyed are passed over.
DeskWnd DeskFindWindow(const char* className, const char* title) {
  for (DeskWnd w : DeskChildren(0)) {
    if (!DeskIsWindow(w)) continue;
    if (className && DeskGetClassName(w) != className) continue;
    if (title && DeskGetWindowText(w) != title) continue;
    return w;
  }
  return 0;
}

// Asks through messages rather than reading the stored title, so a procedure that supplies its own
// text is respected.
std::string DeskGetWindowText(DeskWnd window) {
  if (!DeskIsWindow(window)) return {};
  TvLResult length = DeskSendMessage(window, kWmGetTextLength, 0, 0);
  if (length <= 0) return {};
  // One extra byte for the terminator kWmGetText writes: a length of 5 gives a 6-byte buffer, and
  // the resize below trims it back to 5.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  TvLResult got =
      DeskSendMessage(window, kWmGetText, text.size(), reinterpret_cast<TvLParam>(text.data()));
  // A procedure may answer anything, so its count is held between 0 and the announced length.
  text.resize(static_cast<size_t>(std::clamp<TvLResult>(got, 0, length)));
  return text;
}

// Success is the procedure's answer: the default returns 1, but a procedure that swallows
// kWmSetText with 0 makes this false.
bool DeskSetWindowText(DeskWnd window, const std::string& text) {
  if (!DeskIsWindow(window)) return false;
  return DeskSendMessage(window, kWmSetText, 0, reinterpret_cast<TvLParam>(text.c_str())) != 0;
}

std::string DeskGetClassName(DeskWnd window) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  Window* win = Find(d, window);
  return win ? win->className : std::string{};
}

uint32_t DeskGetStyle(DeskWnd window) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  Window* win = Find(d, window);
  return win ? win->style : 0;
}

uint32_t DeskSetStyle(DeskWnd window, uint32_t style) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  Window* win = Find(d, window);
  if (!win) return 0;
  uint32_t old = win->style;
  win->style = style;
  return old;
}

uint32_t DeskGetExStyle(DeskWnd window) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  Window* win = Find(d, window);
  return win ? win->exStyle : 0;
}

uint32_t DeskSetExStyle(DeskWnd window, uint32_t exStyle) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  Window* win = Find(d, window);
  if (!win) return 0;
  uint32_t old = win->exStyle;
  win->exStyle = exStyle;
  return old;
}

// Decides the new style and any activation change under the lock, then sends messages and
// activates after releasing it, since both run procedures that may call back in.
bool DeskShowWindow(DeskWnd window, int showCommand) {
  Desktop& d = Desk();
  bool wasVisible = false;
  bool activate = false;
  bool deactivate = false;
  bool nowVisible = false;
  {
    std::lock_guard<std::mutex> g(d.lock);
    Window* win = Find(d, window);
    if (!win) return false;
    wasVisible = (win->style & kWsVisible) != 0;
    uint32_t s = win->style;
    switch (showCommand) {
      case kSwHide: s &= ~kWsVisible; break;
      case kSwShowNormal:
      case kSwRestore:
      case kSwShowDefault:
        // Showing normally clears both size states, while plain kSwShow further down keeps a
        // minimised or maximised window as it is.
        s = (s | kWsVisible) & ~(kWsMinimize | kWsMaximize);
        activate = true;
        break;
      case kSwShowNoActivate: s = (s | kWsVisible) & ~(kWsMinimize | kWsMaximize); break;
      case kSwShowMinimized:
        s = (s | kWsVisible | kWsMinimize) & ~kWsMaximize;
        activate = true;
        break;
      case kSwShowMaximized:
        s = (s | kWsVisible | kWsMaximize) & ~kWsMinimize;
        activate = true;
        break;
      case kSwShow:
        s |= kWsVisible;
        activate = true;
        break;
      case kSwMinimize:
        s = (s | kWsVisible | kWsMinimize) & ~kWsMaximize;
        deactivate = true;
        break;
      case kSwShowMinNoActive: s = (s | kWsVisible | kWsMinimize) & ~kWsMaximize; break;
      case kSwShowNa: s |= kWsVisible; break;
      // An unknown command leaves the style alone and sends nothing.
      default: return wasVisible;
    }
    win->style = s;
    nowVisible = (s & kWsVisible) != 0;
    if (win->parent) activate = deactivate = false;  // only top-level windows activate
    // Minimising a window that is not active must not take activation away from another one.
    if (deactivate && d.active != window) deactivate = false;
  }
  // Sent only on a real change, so showing an already visible window does not repeat it.
  if (nowVisible != wasVisible) DeskSendMessage(window, kWmShowWindow, nowVisible ? 1 : 0, 0);
  if (activate) DeskSetActiveWindow(window);
  if (deactivate) DeskSetActiveWindow(0);
  return wasVisible;
}

// One hidden ancestor is enough to make the answer false, even when the window's own style has
// kWsVisible.
bool DeskIsVisible(DeskWnd window) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  Window* win = Find(d, window);
  if (!win) return false;
  for (; win; win = Find(d, win->parent))
    if (!(win->style & kWsVisible)) return false;
  return true;
}

bool DeskIsIconic(DeskWnd window) { return (DeskGetStyle(window) & kWsMinimize) != 0; }
bool DeskIsZoomed(DeskWnd window) { return (DeskGetStyle(window) & kWsMaximize) != 0; }

// The position comes from the whole parent chain, the size from the window's own rectangle. A 30
// by 40 child whose origin works out at 110,70 gives 110,70,140,110.
bool DeskGetWindowRect(DeskWnd window, DeskRect* rect) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  Window* win = Find(d, window);
  if (!win || !rect) return false;
  DeskPoint origin = ScreenOrigin(d, window);
  *rect = {origin.x, origin.y, origin.x + win->rect.Width(), origin.y + win->rect.Height()};
  return true;
}

// A negative size can be stored by DeskMoveWindow, so width and height are held at 0 or above
// here.
bool DeskGetClientRect(DeskWnd window, DeskRect* rect) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  Window* win = Find(d, window);
  if (!win || !rect) return false;
  *rect = {0, 0, std::max(0, win->rect.Width()), std::max(0, win->rect.Height())};
  return true;
}

bool DeskMoveWindow(DeskWnd window, int32_t x, int32_t y, int32_t width, int32_t height,
                    bool repaint) {
  Desktop& d = Desk();
  {
    std::lock_guard<std::mutex> g(d.lock);
    Window* win = Find(d, window);
    if (!win) return false;
    win->rect = {x, y, x + width, y + height};
    if (repaint) {
      ++win->invalidations;
      win->eraseRequested = true;
    }
  }
  // Packs y into the high and x into the low 16 bits: x 10, y 20 gives 0x0014000A. The masks keep
  // a negative x from spilling into the y half, so -1 becomes 0xFFFF. Both messages go out even if
  // nothing changed.
  DeskSendMessage(window, kWmMove, 0,
                  static_cast<TvLParam>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                                        static_cast<uint32_t>(x & 0xFFFF)));
  DeskSendMessage(window, kWmSize, 0,
                  static_cast<TvLParam>((static_cast<uint32_t>(height & 0xFFFF) << 16) |
                                        static_cast<uint32_t>(width & 0xFFFF)));
  return true;
}

bool DeskScreenToClient(DeskWnd window, DeskPoint* point) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  if (!Find(d, window) || !point) return false;
  DeskPoint origin = ScreenOrigin(d, window);
  point->x -= origin.x;
  point->y -= origin.y;
  return true;
}

bool DeskClientToScreen(DeskWnd window, DeskPoint* point) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  if (!Find(d, window) || !point) return false;
  DeskPoint origin = ScreenOrigin(d, window);
  point->x += origin.x;
  point->y += origin.y;
  return true;
}

bool DeskInvalidate(DeskWnd window, bool erase) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  Window* win = Find(d, window);
  if (!win) return false;
  ++win->invalidations;
  // Once an erase has been asked for, a later request without one does not cancel it.
  win->eraseRequested = win->eraseRequested || erase;
  return true;
}

// ---------------------------------------------------------------------------
// Activation, focus and capture.

DeskWnd DeskGetActiveWindow() {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  return d.active;
}

// Switches the state first and notifies afterwards, so a procedure that asks during kWmActivate
// already sees the new active window. Passing 0 deactivates without a successor.
DeskWnd DeskSetActiveWindow(DeskWnd window) {
  Desktop& d = Desk();
  DeskWnd old;
  {
    std::lock_guard<std::mutex> g(d.lock);
    if (window && !Find(d, window)) return 0;
    // Only top-level windows can be active, so naming a child activates the window that contains
    // it.
    window = TopLevelOf(d, window);
    old = d.active;
    // Already active: no messages are sent and the focus stays where it is.
    if (old == window) return old;
    d.active = window;
    // Focus stays only inside the active window.
    if (d.focus && TopLevelOf(d, d.focus) != window) d.focus = 0;
  }
  if (old) DeskSendMessage(old, kWmActivate, kWaInactive, static_cast<TvLParam>(window));
  if (window) DeskSendMessage(window, kWmActivate, kWaActive, static_cast<TvLParam>(old));
  // An activated window takes the focus unless it is minimised or already
  // holds it in one of its children.
  if (window && !DeskIsIconic(window)) {
    bool focusInside;
    {
      std::lock_guard<std::mutex> g(d.lock);
      focusInside = d.focus && TopLevelOf(d, d.focus) == window;
    }
    // The activation messages above may have led a procedure to activate another window; the focus
    // must then not be pulled back to this one.
    if (!focusInside && DeskGetActiveWindow() == window) DeskSetFocus(window);
  }
  return old;
}

DeskWnd DeskGetFocus() {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  return d.focus;
}

// Passing 0 just drops the focus. Take a child C of an inactive, unminimised T: activation first
// gives T the focus, then C takes it, T gets kWmKillFocus, C gets kWmSetFocus, and T is returned.
// The nested call for T does not recurse further because T is active by then.
DeskWnd DeskSetFocus(DeskWnd window) {
  Desktop& d = Desk();
  DeskWnd top = 0;
  {
    std::lock_guard<std::mutex> g(d.lock);
    if (window && !Find(d, window)) return 0;
    if (window) top = TopLevelOf(d, window);
  }
  // Activating the window's top-level window moves the focus first; the
  // previous focus is the one after that.
  if (top && DeskGetActiveWindow() != top) DeskSetActiveWindow(top);
  DeskWnd old;
  {
    std::lock_guard<std::mutex> g(d.lock);
    if (window && !Find(d, window)) return 0;  // destroyed while activating
    old = d.focus;
    d.focus = window;
  }
  if (old && old != window) DeskSendMessage(old, kWmKillFocus, window, 0);
  if (window && old != window) DeskSendMessage(window, kWmSetFocus, old, 0);
  return old;
}

DeskWnd DeskGetCapture() {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  return d.capture;
}

// 0 is not a window, so it leaves the capture untouched; DeskReleaseCapture is the way to give it
// up.
DeskWnd DeskSetCapture(DeskWnd window) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  if (!Find(d, window)) return 0;
  DeskWnd old = d.capture;
  d.capture = window;
  return old;
}

bool DeskReleaseCapture() {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  d.capture = 0;
  return true;
}

// ---------------------------------------------------------------------------
// Messages.

TvLResult DeskSendMessage(DeskWnd window, uint32_t message, TvWParam w, TvLParam l) {
  DeskWndProc proc;
  {
    Desktop& d = Desk();
    std::lock_guard<std::mutex> g(d.lock);
    Window* win = Find(d, window);
    if (!win) return 0;
    proc = win->proc;
  }
  return DeskCallWindowProc(proc, window, message, w, l);
}

bool DeskPostMessage(DeskWnd window, uint32_t message, TvWParam w, TvLParam l) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  std::thread::id target = std::this_thread::get_id();
  if (window) {
    Window* win = Find(d, window);
    // Refused during destruction, as the message would be dropped with the window anyway.
    if (!win || win->destroying) return false;
    target = win->owner;
  }
  DeskMsg m;
  m.window = window;
  m.message = message;
  m.w = w;
  m.l = l;
  m.time = TickNow();
  d.queues[target].posted.push_back(m);
  return true;
}

// Only raises a flag on the calling thread's queue, so messages posted earlier or later are still
// delivered ahead of it.
void DeskPostQuitMessage(int exitCode) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  auto& queue = d.queues[std::this_thread::get_id()];
  queue.quit = true;
  queue.quitCode = exitCode;
}

bool DeskPeekMessage(DeskMsg* msg, DeskWnd window, uint32_t first, uint32_t last, bool remove) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  auto it = d.queues.find(std::this_thread::get_id());
  if (it == d.queues.end()) return false;
  auto& queue = it->second;
  bool anyNumber = first == 0 && last == 0;
  for (auto m = queue.posted.begin(); m != queue.posted.end(); ++m) {
    // A message posted with window 0 is seen only when no particular window is asked for.
    if (window && m->window != window) continue;
    if (!anyNumber && (m->message < first || m->message > last)) continue;
    if (msg) *msg = *m;
    // Erasing invalidates the iterator, which is harmless only because the function returns right
    // after.
    if (remove) queue.posted.erase(m);
    return true;
  }
  // Reached when no posted message matched. The window filter is not applied to a quit request,
  // only the number range is.
  if (queue.quit && (anyNumber || (kWmQuit >= first && kWmQuit <= last))) {
    if (msg) {
      *msg = DeskMsg{};
      msg->message = kWmQuit;
      msg->w = static_cast<TvWParam>(static_cast<intptr_t>(queue.quitCode));
      msg->time = TickNow();
    }
    if (remove) queue.quit = false;
    return true;
  }
  return false;
}

bool DeskTranslateMessage(const DeskMsg& msg) {
  if (msg.message != kWmKeyDown && msg.message != kWmSysKeyDown) return false;
  // Control and Alt combinations give no character here.
  if (sys::KeyState(17, true) < 0) return false;
  char c = headless::KeyCharacter(static_cast<uint32_t>(msg.w), sys::KeyState(16, true) < 0);
  if (!c) return false;
  uint32_t charMessage = msg.message == kWmKeyDown ? kWmChar : kWmSysChar;
  // The cast keeps characters above 127 positive: 0xE9 arrives as 233 rather than a sign-extended
  // value. The message joins the end of the queue, behind whatever was already waiting.
  return DeskPostMessage(msg.window, charMessage, static_cast<unsigned char>(c), msg.l);
}

TvLResult DeskDispatchMessage(const DeskMsg& msg) {
  // A message for the thread itself has no procedure to go to.
  if (!msg.window) return 0;
  return DeskSendMessage(msg.window, msg.message, msg.w, msg.l);
}

// Messages posted by the procedures during the loop, and the characters queued by translation, are
// handled in the same call and counted too.
int DeskDispatchPending() {
  int count = 0;
  DeskMsg m;
  while (DeskPeekMessage(&m, 0, 0, 0, true)) {
    if (m.message == kWmQuit) {
      // Peeking removed the request, so it is raised again with the same exit code.
      DeskPostQuitMessage(static_cast<int>(m.w));  // left for the program's own loop
      break;
    }
    DeskTranslateMessage(m);
    DeskDispatchMessage(m);
    ++count;
  }
  return count;
}

// ---------------------------------------------------------------------------
// Message boxes.

void DeskSetMessageBoxAnswerer(DeskMessageBoxAnswerer answerer) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  d.answerer = std::move(answerer);
}

int DeskMessageBox(DeskWnd owner, const std::string& text, const std::string& caption,
                   uint32_t type) {
  DeskMessageBoxAnswerer answerer;
  {
    Desktop& d = Desk();
    std::lock_guard<std::mutex> g(d.lock);
    // Called from a copy outside the lock, so the answerer may use the desktop or even replace
    // itself.
    answerer = d.answerer;
  }
  // Nobody to ask: the box is dismissed, which is a cancel.
  if (!answerer) return kIdCancel;
  return answerer(owner, text, caption, type);
}

// ---------------------------------------------------------------------------

void DeskReset() {
  // The list is a copy, so destroying its windows does not disturb the loop, and children go with
  // their top-level windows. It runs before the lock is taken because destruction locks for
  // itself.
  for (DeskWnd w : DeskChildren(0)) DeskDestroyWindow(w);
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  // Other threads keep their queues, apart from the messages that were addressed to destroyed
  // windows.
  d.queues.erase(std::this_thread::get_id());
  d.answerer = nullptr;
  d.active = d.focus = d.capture = 0;
}

namespace headless {

// Reports the repaint requests recorded by DeskMoveWindow and DeskInvalidate, without resetting
// them. For an unknown window the count is 0 and erase, if given, is still written as false.
int Invalidations(DeskWnd window, bool* erase) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> g(d.lock);
  Window* win = Find(d, window);
  if (erase) *erase = win && win->eraseRequested;
  return win ? win->invalidations : 0;
}

}  // namespace headless
}  // namespace tvstd
