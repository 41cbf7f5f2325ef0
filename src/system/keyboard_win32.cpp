// The keyboard on Windows: key states, and keystroke playback through a
// journal-playback hook (the exported lJournalPlaybackProc), or through
// SendInput where the hook is not available or never called.
#include <windows.h>

#include <vector>

#include "frame/exports.h"
#include "system/handles_win32.h"
#include "system/services.h"

namespace tvstd::sys {

int16_t KeyState(int virtualKey, bool queued) {
  return queued ? GetKeyState(virtualKey) : GetAsyncKeyState(virtualKey);
}

// ---------------------------------------------------------------------------
// Keystroke playback.

int16_t CharToKey(unsigned char c) { return VkKeyScanA(static_cast<char>(c)); }

void BringToFront(DeskWnd window) {
  DWORD self = GetCurrentThreadId();
  DWORD owner = GetWindowThreadProcessId(H(window), nullptr);
  bool attached = owner && owner != self && AttachThreadInput(self, owner, TRUE);
  SetForegroundWindow(H(window));
  SetFocus(H(window));
  if (attached) AttachThreadInput(self, owner, FALSE);
}

namespace {

// Whether the journal hook was called for the playback in progress.
bool g_hookCalled = false;

// Keys of the extended part of the keyboard (arrows and the block above
// them, the right-hand Control and Alt, the numeric pad's divide key).
bool Extended(UINT vk) {
  return (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE ||
         vk == VK_SNAPSHOT || vk == VK_DIVIDE || vk == VK_NUMLOCK || vk == VK_RCONTROL ||
         vk == VK_RMENU || vk == VK_LWIN || vk == VK_RWIN || vk == VK_APPS;
}

// Dispatches the calling thread's messages until none came for a while
// (the system delivers typed input on its own time), at most five seconds.
void PumpUntilQuiet() {
  DWORD quietSince = GetTickCount();
  const DWORD start = quietSince;
  MSG m;
  while (GetTickCount() - quietSince < 100 && GetTickCount() - start < 5000) {
    bool any = false;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
      any = true;
    }
    if (any)
      quietSince = GetTickCount();
    else
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// The same events as typed input, for a system that refuses the journal
// hook or never calls it: key events with their scan codes, character
// events as the character itself.
bool SendAsInput(const std::vector<keys::KeyEvent>& events) {
  std::vector<INPUT> inputs;
  inputs.reserve(events.size() * 2);
  for (const keys::KeyEvent& e : events) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    if (e.message == keys::kChar) {
      wchar_t c = 0;
      const char ch = static_cast<char>(e.param);
      MultiByteToWideChar(CP_ACP, 0, &ch, 1, &c, 1);
      in.ki.wScan = c;
      in.ki.dwFlags = KEYEVENTF_UNICODE;
      inputs.push_back(in);
      in.ki.dwFlags |= KEYEVENTF_KEYUP;
      inputs.push_back(in);
      continue;
    }
    const UINT vk = e.param & 0xFF;
    in.ki.wVk = static_cast<WORD>(vk);
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, 0));
    if (e.message == keys::kKeyUp || e.message == keys::kSysKeyUp) in.ki.dwFlags |= KEYEVENTF_KEYUP;
    if (Extended(vk)) in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    inputs.push_back(in);
  }
  // One call keeps the user's own typing from mixing into the sequence. The
  // playback counts as running while its input is dispatched, so that a
  // handler cannot start another (the hook handle is then only a mark).
  keys::Playback& playback = keys::CurrentPlayback();
  playback.hook = 1;
  playback.queue = nullptr;
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  PumpUntilQuiet();
  playback = keys::Playback{};
  return sent == inputs.size();
}

}  // namespace

bool PlayKeys(const std::vector<keys::KeyEvent>& events, tv_addr_t hostInstance) {
  keys::Playback& playback = keys::CurrentPlayback();
  playback.queue = &events;
  playback.cursor = 0;
  g_hookCalled = false;
  auto proc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(&lJournalPlaybackProc));
  HHOOK hook =
      SetWindowsHookExA(WH_JOURNALPLAYBACK, proc, reinterpret_cast<HINSTANCE>(hostInstance), 0);
  if (!hook) {
    // Current systems have no journal hooks any more.
    playback = keys::Playback{};
    return SendAsInput(events);
  }
  playback.hook = reinterpret_cast<uintptr_t>(hook);
  // The hook takes itself off after the last event. A system that never
  // calls it within 200 ms has installed it for nothing (as some do): the
  // events then go as typed input. One that stops calling it (or cancels it)
  // would keep this loop spinning: five seconds without an event played end
  // the playback as failed.
  bool ok = true;
  bool fallBack = false;
  size_t seen = playback.cursor;
  const DWORD start = GetTickCount();
  DWORD since = start;
  MSG m;
  while (playback.hook) {
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    if (playback.cursor != seen) {
      seen = playback.cursor;
      since = GetTickCount();
    } else if (!g_hookCalled && GetTickCount() - start > 200) {
      UnhookWindowsHookEx(reinterpret_cast<HHOOK>(playback.hook));
      fallBack = true;
      break;
    } else if (GetTickCount() - since > 5000) {
      UnhookWindowsHookEx(reinterpret_cast<HHOOK>(playback.hook));
      ok = false;
      break;
    }
  }
  playback = keys::Playback{};
  return fallBack ? SendAsInput(events) : ok;
}

TvLResult JournalHook(int code, TvWParam w, TvLParam l) {
  keys::Playback& playback = keys::CurrentPlayback();
  HHOOK hook = reinterpret_cast<HHOOK>(playback.hook);
  if (!playback.queue || !hook) return CallNextHookEx(nullptr, code, w, l);
  g_hookCalled = true;
  if (code == HC_GETNEXT && playback.cursor < playback.queue->size()) {
    const keys::KeyEvent& e = (*playback.queue)[playback.cursor];
    auto* event = reinterpret_cast<EVENTMSG*>(l);
    event->message = e.message;
    UINT vk = e.param & 0xFF;
    event->paramL = vk | (MapVirtualKeyA(vk, 0) << 8);
    event->paramH = 1;
    event->time = GetTickCount();
    event->hwnd = nullptr;
    return 0;
  }
  if (code == HC_SKIP) {
    if (++playback.cursor >= playback.queue->size()) {
      UnhookWindowsHookEx(hook);
      playback.hook = 0;
    }
    return 0;
  }
  return CallNextHookEx(hook, code, w, l);
}

}  // namespace tvstd::sys
