// Playback through a journal-playback hook. The hook hands the system one
// event at a time while the calling thread keeps dispatching its messages.
// Some systems refuse the hook (then the answer is false); others accept it
// and never call it, so the wait is bounded: when the hook has not moved on
// for a while, it is removed and the rest of the events are injected.
#include <windows.h>

#include "system/keys.h"

namespace tvstd::keys {

namespace {

// Process-wide: one playback at a time, run by the thread that installed it.
struct Playback {
  HHOOK hook = nullptr;
  const std::vector<KeyEvent>* queue = nullptr;
  size_t cursor = 0;
};
Playback g_play;

constexpr DWORD kStallMs = 2000;

HINSTANCE ThisModule() {
  HMODULE m = nullptr;
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(&g_play), &m);
  return m;
}

void Unhook() {
  if (g_play.hook) UnhookWindowsHookEx(g_play.hook);
  g_play.hook = nullptr;
}

// Injects the events from `from` on; true when the system took them all.
bool Inject(const std::vector<KeyEvent>& events, size_t from) {
  std::vector<INPUT> inputs;
  for (size_t i = from; i < events.size(); ++i) {
    const KeyEvent& e = events[i];
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    if (e.message == kChar) {
      char c = static_cast<char>(e.param);
      wchar_t wc = 0;
      if (MultiByteToWideChar(CP_ACP, 0, &c, 1, &wc, 1) != 1) continue;
      in.ki.wScan = wc;
      in.ki.dwFlags = KEYEVENTF_UNICODE;
      inputs.push_back(in);
      in.ki.dwFlags |= KEYEVENTF_KEYUP;
      inputs.push_back(in);
      continue;
    }
    in.ki.wVk = static_cast<WORD>(e.param);
    in.ki.wScan = ScanCode(e.param);
    if (e.message == kKeyUp || e.message == kSysKeyUp) in.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(in);
  }
  if (inputs.empty()) return true;
  UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  return sent == inputs.size();
}

void DispatchPending() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // left for the program's own loop
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace

int16_t CharToKey(unsigned char c) { return VkKeyScanA(static_cast<CHAR>(c)); }

uint8_t ScanCode(uint32_t virtualKey) {
  return static_cast<uint8_t>(MapVirtualKeyA(virtualKey, 0 /* virtual key to scan code */));
}

bool SetLayout(const std::string&) { return false; }  // the system's layout is used

void FocusTarget(DeskWnd handle) {
  HWND window = reinterpret_cast<HWND>(handle);
  if (!IsWindow(window)) return;
  const DWORD self = GetCurrentThreadId();
  const DWORD owner = GetWindowThreadProcessId(window, nullptr);
  const bool attached = owner != self && AttachThreadInput(self, owner, TRUE);
  SetForegroundWindow(window);
  SetFocus(window);
  if (attached) AttachThreadInput(self, owner, FALSE);
}

bool Play(const std::vector<KeyEvent>& events, tv_addr_t hostInstance) {
  if (g_play.hook) return false;  // one playback at a time
  g_play.queue = &events;
  g_play.cursor = 0;
  HINSTANCE instance = hostInstance ? reinterpret_cast<HINSTANCE>(hostInstance) : ThisModule();
  auto proc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(&lJournalPlaybackProc));
  g_play.hook = SetWindowsHookExA(WH_JOURNALPLAYBACK, proc, instance, 0);
  if (!g_play.hook) {
    g_play.queue = nullptr;
    return false;
  }
  bool ok = true;
  size_t seen = 0;
  DWORD since = GetTickCount();
  while (g_play.hook) {
    DispatchPending();
    if (g_play.cursor != seen) {
      seen = g_play.cursor;
      since = GetTickCount();
    } else if (GetTickCount() - since > kStallMs) {
      // The system holds the hook without calling it on: play the rest
      // another way rather than wait for ever.
      Unhook();
      ok = Inject(events, g_play.cursor);
      DispatchPending();
    }
  }
  g_play.queue = nullptr;
  return ok;
}

TvLResult JournalHook(int code, TvWParam w, TvLParam l) {
  const std::vector<KeyEvent>* queue = g_play.queue;
  if (code == HC_GETNEXT && queue && g_play.cursor < queue->size()) {
    const KeyEvent& e = (*queue)[g_play.cursor];
    auto* m = reinterpret_cast<EVENTMSG*>(l);
    m->message = e.message;
    m->paramL = (e.param & 0xFF) | static_cast<UINT>(ScanCode(e.param)) << 8;
    m->paramH = 1;
    m->time = GetTickCount();
    m->hwnd = nullptr;
    return 0;  // no delay
  }
  if (code == HC_SKIP && queue) {
    if (++g_play.cursor >= queue->size()) Unhook();
    return 0;
  }
  return CallNextHookEx(g_play.hook, code, w, l);
}

}  // namespace tvstd::keys
