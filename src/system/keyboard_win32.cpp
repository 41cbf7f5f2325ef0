// The keyboard on Windows: key states, and keystroke playback through a
// journal-playback hook (the exported lJournalPlaybackProc).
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

bool PlayKeys(const std::vector<keys::KeyEvent>& events, tv_addr_t hostInstance) {
  keys::Playback& playback = keys::CurrentPlayback();
  playback.queue = &events;
  playback.cursor = 0;
  auto proc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(&lJournalPlaybackProc));
  HHOOK hook =
      SetWindowsHookExA(WH_JOURNALPLAYBACK, proc, reinterpret_cast<HINSTANCE>(hostInstance), 0);
  if (!hook) {
    playback = keys::Playback{};
    return false;
  }
  playback.hook = reinterpret_cast<uintptr_t>(hook);
  // The hook takes itself off after the last event. A system that never
  // calls it (or cancels it) would keep this loop spinning: five seconds
  // without an event played end the playback as failed.
  bool ok = true;
  size_t seen = playback.cursor;
  DWORD since = GetTickCount();
  MSG m;
  while (playback.hook) {
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    if (playback.cursor != seen) {
      seen = playback.cursor;
      since = GetTickCount();
    } else if (GetTickCount() - since > 5000) {
      UnhookWindowsHookEx(reinterpret_cast<HHOOK>(playback.hook));
      ok = false;
      break;
    }
  }
  playback = keys::Playback{};
  return ok;
}

TvLResult JournalHook(int code, TvWParam w, TvLParam l) {
  keys::Playback& playback = keys::CurrentPlayback();
  HHOOK hook = reinterpret_cast<HHOOK>(playback.hook);
  if (!playback.queue || !hook) return CallNextHookEx(nullptr, code, w, l);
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
