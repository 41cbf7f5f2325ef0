// The desktop on Windows: the user32 calls themselves.
#include <windows.h>

#include <mutex>
#include <set>

#include "system/desktop.h"

namespace tvstd {

namespace {

// The functions below take DeskWnd at their edges and use HWND inside. This pair only reinterprets
// the value: nothing is looked up or checked, and 0 becomes a null HWND with whatever meaning the
// particular user32 call gives to null.
HWND H(DeskWnd w) { return reinterpret_cast<HWND>(w); }
DeskWnd D(HWND h) { return reinterpret_cast<DeskWnd>(h); }

// The two procedure types have the same calling shape on this target; the
// detour through a plain function pointer keeps the compiler from objecting
// to int against long in the result.
WNDPROC ToSystem(DeskWndProc p) {
  return reinterpret_cast<WNDPROC>(reinterpret_cast<void (*)()>(p));
}
DeskWndProc FromSystem(WNDPROC p) {
  return reinterpret_cast<DeskWndProc>(reinterpret_cast<void (*)()>(p));
}

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  // The function's own address names the module that contains it, so inside a DLL this answers the
  // DLL and not the host program. No reference is taken, so none has to be given back.
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(&ThisModule), &module);
  return module;
}

// The lock guards both fields. The set may hold handles of windows that have since died, until
// DeskDestroyWindow sweeps it or DeskReset empties it.
struct State {
  std::mutex lock;
  std::set<DeskWnd> created;
  DeskMessageBoxAnswerer answerer;
};

State& S() {
  // Allocated once and never deleted, so the state stays usable while static destructors run at
  // exit.
  static State* state = new State;
  return *state;
}

// Makes any class name usable by registering unknown ones on demand with the default procedure;
// DeskCreateWindow then puts the caller's procedure on the single window.
bool EnsureClass(const std::string& name) {
  WNDCLASSA info;
  if (GetClassInfoA(nullptr, name.c_str(), &info)) return true;  // a system class
  if (GetClassInfoA(ThisModule(), name.c_str(), &info)) return true;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = ThisModule();
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
  // A system colour index plus one stands in for a brush handle; the plus one keeps index 0 apart
  // from a null brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = name.c_str();
  // Another thread may register the name after the two lookups above; the class then exists, which
  // is all the caller needs.
  return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

DeskMsg FromMsg(const MSG& m) {
  DeskMsg out;
  out.window = D(m.hwnd);
  out.message = m.message;
  out.w = m.wParam;
  out.l = m.lParam;
  out.time = m.time;
  out.point = {m.pt.x, m.pt.y};
  return out;
}

// Rebuilds what FromMsg took apart, time and point included, so a message from DeskPeekMessage can
// go back to the system for translation and dispatch.
MSG ToMsg(const DeskMsg& m) {
  MSG out = {};
  out.hwnd = H(m.window);
  out.message = m.message;
  out.wParam = m.w;
  out.lParam = m.l;
  out.time = m.time;
  out.pt = {m.point.x, m.point.y};
  return out;
}

}  // namespace

DeskWnd DeskCreateWindow(const DeskCreateParams& params) {
  if (!EnsureClass(params.className)) return 0;
  uint32_t style = params.style;
  if (params.parent) style |= kWsChild;
  HWND h = CreateWindowExA(params.exStyle, params.className.c_str(), params.title.c_str(), style,
                           params.rect.left, params.rect.top, params.rect.Width(),
                           params.rect.Height(), H(params.parent), nullptr, ThisModule(), nullptr);
  if (!h) return 0;
  // The procedure goes in once CreateWindowExA has returned, so it does not see the messages sent
  // during creation, such as WM_CREATE; the class's procedure gets those.
  if (params.proc) SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(params.proc));
  State& s = S();
  // Locked only now, because creating a window runs window procedures, and one that called back
  // into this file would block on the lock.
  std::lock_guard<std::mutex> g(s.lock);
  s.created.insert(D(h));
  return D(h);
}

bool DeskDestroyWindow(DeskWnd window) {
  // Runs before the lock is taken, since destruction also sends messages to window procedures.
  bool ok = DestroyWindow(H(window)) != 0;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  // Sweeps the whole set because children and owned windows die with their window: if A and its
  // child B are both recorded, destroying A erases both.
  for (auto it = s.created.begin(); it != s.created.end();)
    it = IsWindow(H(*it)) ? std::next(it) : s.created.erase(it);
  return ok;
}

bool DeskIsWindow(DeskWnd window) { return window && IsWindow(H(window)); }

TvLResult DeskDefWindowProc(DeskWnd window, uint32_t message, TvWParam w, TvLParam l) {
  return DefWindowProcA(H(window), message, w, l);
}

TvLResult DeskCallWindowProc(DeskWndProc proc, DeskWnd window, uint32_t message, TvWParam w,
                             TvLParam l) {
  if (!proc) return DefWindowProcA(H(window), message, w, l);
  // Goes through CallWindowProcA because a value read from a window may be a special handle rather
  // than a code address, when ANSI and Unicode procedures are mixed.
  return CallWindowProcA(ToSystem(proc), H(window), message, w, l);
}

DeskWndProc DeskGetWindowProc(DeskWnd window) {
  return FromSystem(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(H(window), GWLP_WNDPROC)));
}

DeskWndProc DeskSetWindowProc(DeskWnd window, DeskWndProc proc) {
  // Answers the procedure that was in place before, which a subclassing caller keeps for
  // DeskCallWindowProc and for restoring later.
  return FromSystem(reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(H(window), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ToSystem(proc)))));
}

bool DeskSetProp(DeskWnd window, const char* name, uintptr_t value) {
  return name && SetPropA(H(window), name, reinterpret_cast<HANDLE>(value));
}

uintptr_t DeskGetProp(DeskWnd window, const char* name) {
  // A property that holds 0 cannot be told from a missing one.
  return name ? reinterpret_cast<uintptr_t>(GetPropA(H(window), name)) : 0;
}

uintptr_t DeskRemoveProp(DeskWnd window, const char* name) {
  return name ? reinterpret_cast<uintptr_t>(RemovePropA(H(window), name)) : 0;
}

DeskWnd DeskGetParent(DeskWnd window) {
  // An invalid window reads as style 0 and so also answers 0.
  if (!(GetWindowLongA(H(window), GWL_STYLE) & WS_CHILD)) return 0;  // owners are not parents
  return D(GetParent(H(window)));
}

namespace {

// EnumChildWindows passes one value to its callback, so the filter and the target list travel
// together. The struct can live on the caller's stack because the enumeration ends before the call
// returns.
struct ChildWalk {
  HWND parent;
  std::vector<DeskWnd>* out;
};

BOOL CALLBACK CollectChild(HWND h, LPARAM data) {
  auto* walk = reinterpret_cast<ChildWalk*>(data);
  // The enumeration visits all descendants, and this test keeps the direct children: with B inside
  // A and C inside B, asking for A yields B but not C.
  if (GetParent(h) == walk->parent) walk->out->push_back(D(h));
  return TRUE;
}

BOOL CALLBACK CollectTop(HWND h, LPARAM data) {
  reinterpret_cast<std::vector<DeskWnd>*>(data)->push_back(D(h));
  return TRUE;
}

}  // namespace

// Window 0 stands for the desktop and lists the top-level windows; a handle that is no longer
// valid gives an empty list.
std::vector<DeskWnd> DeskChildren(DeskWnd window) {
  std::vector<DeskWnd> out;
  if (!window) {
    EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&out));
  } else if (IsWindow(H(window))) {
    ChildWalk walk{H(window), &out};
    EnumChildWindows(H(window), CollectChild, reinterpret_cast<LPARAM>(&walk));
  }
  return out;
}

DeskWnd DeskFindWindow(const char* className, const char* title) {
  // A null argument matches any class or any title.
  return D(FindWindowA(className, title));
}

std::string DeskGetWindowText(DeskWnd window) {
  int length = GetWindowTextLengthA(H(window));
  if (length <= 0) return {};
  // One byte more than the length for the NUL. The reported length can exceed what is copied, so
  // the string is then cut to the count received: for "Test" the buffer is 5 bytes and the result
  // 4.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int got = GetWindowTextA(H(window), text.data(), length + 1);
  text.resize(static_cast<size_t>(got < 0 ? 0 : got));
  return text;
}

bool DeskSetWindowText(DeskWnd window, const std::string& text) {
  return SetWindowTextA(H(window), text.c_str()) != 0;
}

std::string DeskGetClassName(DeskWnd window) {
  // Class names have at most 256 characters, plus the NUL.
  char name[257] = {};
  int n = GetClassNameA(H(window), name, sizeof name);
  return std::string(name, n > 0 ? static_cast<size_t>(n) : 0);
}

uint32_t DeskGetStyle(DeskWnd window) {
  return static_cast<uint32_t>(GetWindowLongA(H(window), GWL_STYLE));
}

uint32_t DeskSetStyle(DeskWnd window, uint32_t style) {
  return static_cast<uint32_t>(SetWindowLongA(H(window), GWL_STYLE, static_cast<LONG>(style)));
}

uint32_t DeskGetExStyle(DeskWnd window) {
  return static_cast<uint32_t>(GetWindowLongA(H(window), GWL_EXSTYLE));
}

uint32_t DeskSetExStyle(DeskWnd window, uint32_t exStyle) {
  return static_cast<uint32_t>(SetWindowLongA(H(window), GWL_EXSTYLE, static_cast<LONG>(exStyle)));
}

bool DeskShowWindow(DeskWnd window, int showCommand) {
  // Tells whether the window was visible before the call, not whether the call worked.
  return ShowWindow(H(window), showCommand) != 0;
}

bool DeskIsVisible(DeskWnd window) { return IsWindowVisible(H(window)) != 0; }
bool DeskIsIconic(DeskWnd window) { return IsIconic(H(window)) != 0; }
bool DeskIsZoomed(DeskWnd window) { return IsZoomed(H(window)) != 0; }

bool DeskGetWindowRect(DeskWnd window, DeskRect* rect) {
  RECT r;
  // On failure the caller's rectangle is left untouched.
  if (!rect || !GetWindowRect(H(window), &r)) return false;
  *rect = {r.left, r.top, r.right, r.bottom};
  return true;
}

bool DeskGetClientRect(DeskWnd window, DeskRect* rect) {
  RECT r;
  if (!rect || !GetClientRect(H(window), &r)) return false;
  *rect = {r.left, r.top, r.right, r.bottom};
  return true;
}

bool DeskMoveWindow(DeskWnd window, int32_t x, int32_t y, int32_t width, int32_t height,
                    bool repaint) {
  return MoveWindow(H(window), x, y, width, height, repaint) != 0;
}

bool DeskScreenToClient(DeskWnd window, DeskPoint* point) {
  if (!point) return false;
  POINT p{point->x, point->y};
  if (!ScreenToClient(H(window), &p)) return false;
  *point = {p.x, p.y};
  return true;
}

bool DeskClientToScreen(DeskWnd window, DeskPoint* point) {
  if (!point) return false;
  POINT p{point->x, point->y};
  if (!ClientToScreen(H(window), &p)) return false;
  *point = {p.x, p.y};
  return true;
}

bool DeskInvalidate(DeskWnd window, bool erase) {
  return InvalidateRect(H(window), nullptr, erase) != 0;
}

// Activation, focus and capture belong to the calling thread's input queue, so the getters answer
// 0 for a window of another thread. The setters answer the previous holder.
DeskWnd DeskGetActiveWindow() { return D(GetActiveWindow()); }
DeskWnd DeskSetActiveWindow(DeskWnd window) { return D(SetActiveWindow(H(window))); }
DeskWnd DeskGetFocus() { return D(GetFocus()); }
DeskWnd DeskSetFocus(DeskWnd window) { return D(SetFocus(H(window))); }
DeskWnd DeskGetCapture() { return D(GetCapture()); }
DeskWnd DeskSetCapture(DeskWnd window) { return D(SetCapture(H(window))); }
bool DeskReleaseCapture() { return ReleaseCapture() != 0; }

TvLResult DeskSendMessage(DeskWnd window, uint32_t message, TvWParam w, TvLParam l) {
  return SendMessageA(H(window), message, w, l);
}

bool DeskPostMessage(DeskWnd window, uint32_t message, TvWParam w, TvLParam l) {
  return PostMessageA(H(window), message, w, l) != 0;
}

void DeskPostQuitMessage(int exitCode) { PostQuitMessage(exitCode); }

bool DeskPeekMessage(DeskMsg* msg, DeskWnd window, uint32_t first, uint32_t last, bool remove) {
  MSG m;
  // WM_QUIT counts as a message here and gives true, so the caller has to look for it.
  if (!PeekMessageA(&m, H(window), first, last, remove ? PM_REMOVE : PM_NOREMOVE)) return false;
  if (msg) *msg = FromMsg(m);
  return true;
}

bool DeskTranslateMessage(const DeskMsg& msg) {
  MSG m = ToMsg(msg);
  return TranslateMessage(&m) != 0;
}

TvLResult DeskDispatchMessage(const DeskMsg& msg) {
  MSG m = ToMsg(msg);
  return DispatchMessageA(&m);
}

int DeskDispatchPending() {
  int count = 0;
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      // Peeking has already removed the quit message, hence the new post. Without the break the
      // loop would fetch it again at once and never end.
      PostQuitMessage(static_cast<int>(m.wParam));  // left for the program's own loop
      break;
    }
    // A key press may post a character message here, which this same loop then fetches and counts.
    TranslateMessage(&m);
    DispatchMessageA(&m);
    ++count;
  }
  return count;
}

void DeskSetMessageBoxAnswerer(DeskMessageBoxAnswerer answerer) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  s.answerer = std::move(answerer);
}

int DeskMessageBox(DeskWnd owner, const std::string& text, const std::string& caption,
                   uint32_t type) {
  // Copied under the lock and called outside it, so the answerer may itself open a box or install
  // another answerer without a deadlock.
  DeskMessageBoxAnswerer answerer;
  {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    answerer = s.answerer;
  }
  if (answerer) return answerer(owner, text, caption, type);
  int answer = MessageBoxA(H(owner), text.c_str(), caption.c_str(), type);
  // MessageBoxA answers 0 when it could not show the box; callers see that as a cancel.
  return answer == 0 ? kIdCancel : answer;
}

void DeskReset() {
  std::set<DeskWnd> created;
  {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    // Taking the whole set out first lets the windows be destroyed without holding the lock.
    created.swap(s.created);
    s.answerer = nullptr;
  }
  // Each handle is tested again, because destroying an earlier window may have taken later ones
  // with it.
  for (DeskWnd w : created)
    if (IsWindow(H(w))) DestroyWindow(H(w));
  MSG m;
  // Messages are removed without being dispatched, a pending WM_QUIT included; only the calling
  // thread's queue is reached.
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
}

}  // namespace tvstd
