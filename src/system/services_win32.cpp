// System services on Windows: the system calls themselves.
#include <windows.h>
// After windows.h:
#include <commdlg.h>
#include <mmsystem.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>
#include <winnetwk.h>

#include <cstring>

#include "frame/exports.h"
#include "system/services.h"

namespace tvstd::sys {
namespace {

// Wraps Windows calls for windows, drawing, menus, processes, volume, cursors and dropped files,
// so that callers handle plain integers, strings and bools instead of Windows types. Handles cross
// this boundary as integers, which H, Dc and A convert, with zero standing for the null handle.
// Failure mostly comes back as false, zero or an empty string, while the network and multimedia
// calls return the system's own code. The process list picks its method from QueryVersion.
// Keystroke playback is the stateful part: PlayKeys fills a shared playback record and pumps
// messages, while JournalHook feeds out the events and ends the loop by clearing the hook handle.
HWND H(DeskWnd w) { return reinterpret_cast<HWND>(w); }
HDC Dc(tv_addr_t h) { return reinterpret_cast<HDC>(h); }
tv_addr_t A(const void* p) { return reinterpret_cast<tv_addr_t>(p); }

// Looks up an entry of a system library at run time.
template <typename Fn>
Fn Entry(HMODULE module, const char* name) {
  // A null module gives a null entry, so callers can look up several functions first and test the
  // results once, without checking the library handle separately.
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
                : nullptr;
}

}  // namespace

int32_t GetMetric(int index) { return GetSystemMetrics(index); }

int ScreenColourBits() {
  HDC screen = ::GetDC(nullptr);
  if (!screen) return 0;
  // Colour depth is the product of both values, since a display may spread a pixel over planes: 32
  // bits on 1 plane gives 32, and 1 bit on 4 planes gives 4.
  int bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
  ::ReleaseDC(nullptr, screen);
  return bits;
}

uint32_t GetSysColour(int index) { return GetSysColor(index); }

// The colour is a COLORREF, with red in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure
// blue.
bool SetSysColour(int index, uint32_t rgb) {
  INT element = index;
  COLORREF value = rgb;
  return SetSysColors(1, &element, &value) != 0;
}

std::string WindowsDirectory() {
  char path[MAX_PATH + 1] = {};
  UINT n = GetWindowsDirectoryA(path, sizeof path);
  // When the buffer is too small the call returns the size it needs, not a copied length, so a
  // value at or above the buffer size must not be used as a string length. That case and a failure
  // (0) both give an empty string.
  return n > 0 && n < sizeof path ? std::string(path, n) : std::string{};
}

std::string SystemDirectory() {
  char path[MAX_PATH + 1] = {};
  UINT n = GetSystemDirectoryA(path, sizeof path);
  return n > 0 && n < sizeof path ? std::string(path, n) : std::string{};
}

// Leaves info untouched when it returns false.
bool QueryVersion(VersionInfo* info) {
  OSVERSIONINFOEXA v = {};
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&v))) {
    // The extended structure begins with the fields of the plain one, so a system that refuses the
    // larger size can be asked again through the same buffer with the smaller size. The fields
    // read below exist in both forms.
    v.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&v))) return false;
  }
  info->platform = v.dwPlatformId;
  info->major = v.dwMajorVersion;
  info->minor = v.dwMinorVersion;
  info->build = v.dwBuildNumber;
  info->servicePack = std::string(v.szCSDVersion, strnlen(v.szCSDVersion, sizeof v.szCSDVersion));
  return true;
}

// Returns the previous mode, which a caller needs in order to restore it later.
uint32_t SetErrorMode(uint32_t mode) { return ::SetErrorMode(mode); }

uint64_t PhysicalMemory() {
  MEMORYSTATUS status = {};
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  return status.dwTotalPhys;
}

std::string UserName() {
  char name[257] = {};
  DWORD size = sizeof name;
  if (WNetGetUserA(nullptr, name, &size) == NO_ERROR) return name;
  // The size is both input and output, so the first call may have changed it; it has to be reset
  // before the buffer is offered again.
  size = sizeof name;
  if (GetUserNameA(name, &size)) return name;
  return {};
}

// The handle does not add a reference to the module, so it must not be passed to FreeLibrary on
// the strength of this call. A null name gives the program that started the process.
tv_addr_t ModuleHandle(const char* name) { return A(GetModuleHandleA(name)); }

std::string ModuleFileName(tv_addr_t module) {
  char path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameA(reinterpret_cast<HMODULE>(module), path, sizeof path);
  // A path that does not fit fills the buffer and returns its full size; this is turned into an
  // empty string rather than a cut-off path.
  return std::string(path, n < sizeof path ? n : 0);
}

std::string HostProgramPath() {
  char path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  return std::string(path, n < sizeof path ? n : 0);
}

// ---------------------------------------------------------------------------
// Processes.

namespace {

using SnapshotFn = HANDLE(WINAPI*)(DWORD, DWORD);
using ProcessWalkFn = BOOL(WINAPI*)(HANDLE, PROCESSENTRY32*);
using ModuleWalkFn = BOOL(WINAPI*)(HANDLE, MODULEENTRY32*);
using EnumProcessesFn = BOOL(WINAPI*)(DWORD*, DWORD, DWORD*);
using EnumModulesFn = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, DWORD*);
using ModuleNameFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPSTR, DWORD);

struct Toolhelp {
  SnapshotFn snapshot;
  ProcessWalkFn first;
  ProcessWalkFn next;
};

// KERNEL32 is loaded in every Windows process, so its handle can be taken without loading it and
// needs no release. The result is true only if all three entries were found, and callers may use
// the structure only then.
bool LoadToolhelp(Toolhelp* t) {
  HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
  t->snapshot = Entry<SnapshotFn>(kernel, "CreateToolhelp32Snapshot");
  t->first = Entry<ProcessWalkFn>(kernel, "Process32First");
  t->next = Entry<ProcessWalkFn>(kernel, "Process32Next");
  return t->snapshot && t->first && t->next;
}

// Lists full program paths through PSAPI. Processes that cannot be opened or whose modules cannot
// be read are left out without making the call fail, so the list may be shorter than the number of
// running processes.
bool ListNt(std::vector<ProcessEntry>* out) {
  HMODULE psapi = LoadLibraryA("PSAPI.DLL");
  auto enumProcesses = Entry<EnumProcessesFn>(psapi, "EnumProcesses");
  auto enumModules = Entry<EnumModulesFn>(psapi, "EnumProcessModules");
  auto moduleName = Entry<ModuleNameFn>(psapi, "GetModuleFileNameExA");
  if (!enumProcesses || !enumModules || !moduleName) {
    if (psapi) FreeLibrary(psapi);
    return false;
  }
  // Ask again with twice the room while the system fills the buffer.
  std::vector<DWORD> ids;
  DWORD bytes = 0;
  for (DWORD size = 1024;; size *= 2) {
    ids.assign(size / sizeof(DWORD), 0);
    if (!enumProcesses(ids.data(), size, &bytes)) {
      FreeLibrary(psapi);
      return false;
    }
    // A completely filled buffer may hide further ids, so only a partly filled one counts as
    // complete. The first round has room for 256 ids: 1020 bytes returned ends the loop, 1024
    // causes a retry with 2048. The 16 MB limit keeps the doubling from running on without end.
    if (bytes < size || size >= (1u << 24)) break;
  }
  ids.resize(bytes / sizeof(DWORD));
  for (DWORD id : ids) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
    if (!process) continue;
    HMODULE modules[100];
    DWORD needed = 0;
    // The first module of a process is its executable, so a list cut at 100 entries does no harm.
    // The size test makes sure modules[0] was really filled in before it is used.
    if (enumModules(process, modules, sizeof modules, &needed) && needed >= sizeof(HMODULE)) {
      char path[264] = {};
      if (moduleName(process, modules[0], path, 261)) out->push_back({path, id});
    }
    CloseHandle(process);
  }
  FreeLibrary(psapi);
  return true;
}

// Lists full program paths through the toolhelp functions, with a second snapshot per process for
// its modules. A process with no module ending in .EXE does not appear in the result.
bool List95(std::vector<ProcessEntry>* out) {
  Toolhelp t;
  HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
  auto moduleFirst = Entry<ModuleWalkFn>(kernel, "Module32First");
  auto moduleNext = Entry<ModuleWalkFn>(kernel, "Module32Next");
  if (!LoadToolhelp(&t) || !moduleFirst || !moduleNext) return false;
  HANDLE snap = t.snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32 pe = {};
  // The structure size must be set before the first walk call, which otherwise fails; the same
  // holds for the module entry below.
  pe.dwSize = sizeof pe;
  for (BOOL more = t.first(snap, &pe); more; more = t.next(snap, &pe)) {
    HANDLE mods = t.snapshot(TH32CS_SNAPMODULE, pe.th32ProcessID);
    // A process whose modules cannot be captured is skipped, and the loop still moves on to the
    // next one.
    if (mods == INVALID_HANDLE_VALUE) continue;
    MODULEENTRY32 me = {};
    me.dwSize = sizeof me;
    for (BOOL m = moduleFirst(mods, &me); m; m = moduleNext(mods, &me)) {
      size_t n = strnlen(me.szExePath, sizeof me.szExePath);
      // The length test keeps the pointer from starting before the string. For "C:\A.EXE", n is 8
      // and the comparison starts at offset 4, at ".EXE"; letter case is ignored.
      if (n >= 4 && lstrcmpiA(me.szExePath + n - 4, ".EXE") == 0) {
        out->push_back({std::string(me.szExePath, n), pe.th32ProcessID});
        break;
      }
    }
    CloseHandle(mods);
  }
  CloseHandle(snap);
  return true;
}

}  // namespace

// Unlike ProcessList, this takes the names straight from the process entries and opens no process
// or module list, so it can also report processes whose modules are unreadable. The output is
// cleared first, so it is empty after a failure.
bool ProcessSnapshot(std::vector<ProcessEntry>* out) {
  out->clear();
  Toolhelp t;
  if (!LoadToolhelp(&t)) return false;
  HANDLE snap = t.snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32 pe = {};
  pe.dwSize = sizeof pe;
  for (BOOL more = t.first(snap, &pe); more; more = t.next(snap, &pe))
    out->push_back(
        {std::string(pe.szExeFile, strnlen(pe.szExeFile, sizeof pe.szExeFile)), pe.th32ProcessID});
  CloseHandle(snap);
  return true;
}

// The two system families need different sources for full paths, so the platform number decides; a
// platform that is neither gives false and an empty list.
bool ProcessList(std::vector<ProcessEntry>* out) {
  out->clear();
  VersionInfo v;
  if (!QueryVersion(&v)) return false;
  if (v.platform == VersionInfo::kNt) return ListNt(out);
  if (v.platform == VersionInfo::kWindows) return List95(out);
  return false;
}

bool TerminateProcessById(uint32_t id) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, TRUE, id);
  if (!process) return false;
  DWORD code = 0;
  bool ok = GetExitCodeProcess(process, &code) && TerminateProcess(process, code);
  CloseHandle(process);
  return ok;
}

// ---------------------------------------------------------------------------

uint32_t NetConnect(const char* local, const char* remote, const char* password) {
  // The fields left at zero matter: no provider is named, so the system finds one itself. In the
  // call below the null after the password is the user name, which selects the current user, and
  // zero flags mean the connection is not stored for later logons.
  NETRESOURCEA r = {};
  r.dwType = RESOURCETYPE_DISK;
  r.lpLocalName = const_cast<char*>(local);
  r.lpRemoteName = const_cast<char*>(remote);
  return WNetAddConnection2A(&r, password, nullptr, 0);
}

// TRUE forces the disconnection even when files or jobs are still open on the connection; zero
// flags leave a remembered connection in the user's profile.
uint32_t NetDisconnect(const char* name) { return WNetCancelConnection2A(name, 0, TRUE); }

bool NetRemoteName(const char* local, std::string* remote) {
  char name[MAX_PATH + 1] = {};
  DWORD size = sizeof name;
  if (WNetGetConnectionA(local, name, &size) != NO_ERROR) return false;
  *remote = name;
  return true;
}

// The queued form reflects the keyboard messages this thread has already taken from its queue, the
// other form the state at the moment of the call. In both, the top bit means the key is down, so
// the signed result is then negative.
int16_t KeyState(int virtualKey, bool queued) {
  return queued ? GetKeyState(virtualKey) : GetAsyncKeyState(virtualKey);
}

// ---------------------------------------------------------------------------

tv_addr_t CreateMenuBar() { return A(::CreateMenu()); }
tv_addr_t CreatePopupMenu() { return A(::CreatePopupMenu()); }

bool AppendMenuItem(tv_addr_t menu, uint32_t id, const char* text) {
  return AppendMenuA(reinterpret_cast<HMENU>(menu), MF_STRING, id, text) != 0;
}

// With MF_POPUP the id argument carries the submenu's handle. The submenu then belongs to the
// parent menu and is destroyed with it.
bool AppendSubMenu(tv_addr_t menu, tv_addr_t sub, const char* text) {
  return AppendMenuA(reinterpret_cast<HMENU>(menu), MF_POPUP, static_cast<UINT_PTR>(sub), text) !=
         0;
}

bool DestroyMenu(tv_addr_t menu) { return ::DestroyMenu(reinterpret_cast<HMENU>(menu)) != 0; }

// A menu handle of 0 removes the window's menu. The replaced menu is not destroyed, so a caller
// that no longer needs it must fetch it with GetWindowMenu beforehand and destroy it.
bool SetWindowMenu(DeskWnd window, tv_addr_t menu) {
  return SetMenu(H(window), reinterpret_cast<HMENU>(menu)) != 0;
}

tv_addr_t GetWindowMenu(DeskWnd window) { return A(GetMenu(H(window))); }

tv_addr_t GetSubMenu(tv_addr_t menu, int position) {
  return A(::GetSubMenu(reinterpret_cast<HMENU>(menu), position));
}

bool ShowScrollBar(DeskWnd window, int bar, bool show) {
  return ::ShowScrollBar(H(window), bar, show) != 0;
}

// ---------------------------------------------------------------------------

tv_addr_t GetDC(DeskWnd window) { return A(::GetDC(H(window))); }
// For contexts obtained from GetDC, with the same window; those made by CreateCompatibleDC go to
// DeleteDC instead.
bool ReleaseDC(DeskWnd window, tv_addr_t dc) { return ::ReleaseDC(H(window), Dc(dc)) != 0; }
tv_addr_t CreateCompatibleDC(tv_addr_t dc) { return A(::CreateCompatibleDC(Dc(dc))); }
bool DeleteDC(tv_addr_t dc) { return ::DeleteDC(Dc(dc)) != 0; }

tv_addr_t CreateCompatibleBitmap(tv_addr_t dc, int32_t width, int32_t height) {
  HDC screen = nullptr;
  HDC base = Dc(dc);
  // Without a context the screen serves as the model, giving a bitmap in screen colours. Passing a
  // fresh memory context instead gives a monochrome bitmap, because it holds a one-bit bitmap
  // until another is selected.
  if (!base) base = screen = ::GetDC(nullptr);
  HBITMAP b = ::CreateCompatibleBitmap(base, width, height);
  if (screen) ::ReleaseDC(nullptr, screen);
  return A(b);
}

// Returns the bitmap that was selected before. The caller should select it back before deleting
// its own bitmap or the context.
tv_addr_t SelectBitmap(tv_addr_t dc, tv_addr_t bitmap) {
  return A(SelectObject(Dc(dc), reinterpret_cast<HGDIOBJ>(bitmap)));
}

bool DeleteBitmap(tv_addr_t bitmap) { return DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap)); }

// Decides by the kind of context: a memory context has the size of its selected bitmap, a window's
// context that of the client area, and another display or device context that of the whole device.
// The outputs are written only on success.
bool SurfaceSize(tv_addr_t dc, int32_t* width, int32_t* height) {
  HDC h = Dc(dc);
  if (GetObjectType(h) == OBJ_MEMDC) {
    BITMAP bm = {};
    HGDIOBJ b = GetCurrentObject(h, OBJ_BITMAP);
    if (!b || !GetObjectA(b, sizeof bm, &bm)) return false;
    *width = bm.bmWidth;
    *height = bm.bmHeight;
    return true;
  }
  // Contexts not tied to a window give null here and fall through to the device size.
  if (HWND w = WindowFromDC(h)) {
    RECT r;
    if (!GetClientRect(w, &r)) return false;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return true;
  }
  if (GetObjectType(h) != OBJ_DC) return false;
  *width = GetDeviceCaps(h, HORZRES);
  *height = GetDeviceCaps(h, VERTRES);
  return true;
}

uint32_t GetPixel(tv_addr_t dc, int32_t x, int32_t y) { return ::GetPixel(Dc(dc), x, y); }

// The call returns the colour actually set, which may differ from the one asked for on a limited
// palette, so success is tested against CLR_INVALID and not against rgb.
bool SetPixel(tv_addr_t dc, int32_t x, int32_t y, uint32_t rgb) {
  return ::SetPixel(Dc(dc), x, y, rgb) != CLR_INVALID;
}

bool StretchBlt(tv_addr_t dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, tv_addr_t src,
                int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop) {
  return ::StretchBlt(Dc(dst), dx, dy, dw, dh, Dc(src), sx, sy, sw, sh, rop) != 0;
}

bool BitBlt(tv_addr_t dst, int32_t dx, int32_t dy, int32_t w, int32_t h, tv_addr_t src, int32_t sx,
            int32_t sy, uint32_t rop) {
  return ::BitBlt(Dc(dst), dx, dy, w, h, Dc(src), sx, sy, rop) != 0;
}

bool TextExtent(DeskWnd control, const std::string& text, int32_t* width, int32_t* height) {
  HDC screen = ::GetDC(nullptr);
  if (!screen) return false;
  // A control that uses the system font answers 0; the text is then measured with the font already
  // in the screen context.
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(H(control), WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? SelectObject(screen, font) : nullptr;
  SIZE size = {};
  bool ok = GetTextExtentPoint32A(screen, text.c_str(), static_cast<int>(text.size()), &size);
  // The control's font must be taken out again before the shared screen context is given back.
  if (old) SelectObject(screen, old);
  ::ReleaseDC(nullptr, screen);
  *width = size.cx;
  *height = size.cy;
  return ok;
}

bool FontFaces(std::vector<std::string>* out) {
  out->clear();
  HDC screen = ::GetDC(nullptr);
  if (!screen) return false;
  auto callback = reinterpret_cast<FONTENUMPROCA>(reinterpret_cast<void (*)()>(&nEnumPolice));
  // A null family name asks for one font of each family. The vector's address travels as the
  // callback's last argument, so the callback must treat that value as a pointer to this same
  // type.
  EnumFontFamiliesA(screen, nullptr, callback, reinterpret_cast<LPARAM>(out));
  ::ReleaseDC(nullptr, screen);
  return true;
}

// ---------------------------------------------------------------------------
// Multimedia.

uint32_t MciSendString(const char* command, char* result, size_t resultSize, DeskWnd notify) {
  return mciSendStringA(command, result, static_cast<UINT>(resultSize), H(notify));
}

bool MciErrorText(uint32_t code, std::string* text) {
  char buffer[256] = {};
  if (!mciGetErrorStringA(code, buffer, sizeof buffer)) return false;
  *text = buffer;
  return true;
}

// The device number is passed in place of an open handle, which both volume functions accept. For
// stereo devices the low word is the left channel and the high word the right: 0x8000FFFF is full
// left and half right. On an error, volume keeps its old value.
uint32_t GetOutVolume(bool midi, unsigned device, uint32_t* volume) {
  DWORD v = 0;
  MMRESULT r =
      midi ? midiOutGetVolume(reinterpret_cast<HMIDIOUT>(static_cast<uintptr_t>(device)), &v)
           : waveOutGetVolume(reinterpret_cast<HWAVEOUT>(static_cast<uintptr_t>(device)), &v);
  if (r == MMSYSERR_NOERROR) *volume = v;
  return r;
}

uint32_t SetOutVolume(bool midi, unsigned device, uint32_t volume) {
  return midi
             ? midiOutSetVolume(reinterpret_cast<HMIDIOUT>(static_cast<uintptr_t>(device)), volume)
             : waveOutSetVolume(reinterpret_cast<HWAVEOUT>(static_cast<uintptr_t>(device)), volume);
}

// ---------------------------------------------------------------------------
// Keystroke playback through a journal-playback hook.

int16_t CharToKey(unsigned char c) { return VkKeyScanA(static_cast<char>(c)); }

void BringToFront(DeskWnd window) {
  DWORD self = GetCurrentThreadId();
  DWORD owner = GetWindowThreadProcessId(H(window), nullptr);
  // Focus can be set only within one input queue, so this thread joins that of the window's owner
  // for the duration. A window that no longer exists gives owner 0, and a window of this thread
  // needs no joining.
  bool attached = owner && owner != self && AttachThreadInput(self, owner, TRUE);
  SetForegroundWindow(H(window));
  SetFocus(H(window));
  if (attached) AttachThreadInput(self, owner, FALSE);
}

// Blocks until the events have been played, dispatching this thread's messages meanwhile, so other
// handlers of the program can run during the call. The vector is not copied: it must stay alive
// and unchanged until the return.
bool PlayKeys(const std::vector<keys::KeyEvent>& events, tv_addr_t hostInstance) {
  keys::Playback& playback = keys::CurrentPlayback();
  playback.queue = &events;
  // Queue and cursor are set before the hook is installed, so they are ready as soon as it can be
  // called.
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
    // The system calls a journal hook in the thread that installed it, while that thread handles
    // messages; without this pumping no event would be played.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    // Progress restarts the clock, so the limit applies to each pause and not to the whole
    // sequence. The unsigned subtraction also survives the tick counter's wrap: from 0xFFFFFF00 to
    // 0x100 is 512 milliseconds.
    if (playback.cursor != seen) {
      seen = playback.cursor;
      since = GetTickCount();
    } else if (GetTickCount() - since > 5000) {
      UnhookWindowsHookEx(reinterpret_cast<HHOOK>(playback.hook));
      ok = false;
      break;
    }
  }
  // Clears the pointer to the caller's vector, which may be gone after the return.
  playback = keys::Playback{};
  return ok;
}

// Answers the system's requests during playback. Without a queue or an installed hook the call is
// just passed on, which also covers the time before PlayKeys has stored the handle.
TvLResult JournalHook(int code, TvWParam w, TvLParam l) {
  keys::Playback& playback = keys::CurrentPlayback();
  HHOOK hook = reinterpret_cast<HHOOK>(playback.hook);
  if (!playback.queue || !hook) return CallNextHookEx(nullptr, code, w, l);
  // The system may ask for the same event several times before it skips ahead, so this branch must
  // not move the cursor.
  if (code == HC_GETNEXT && playback.cursor < playback.queue->size()) {
    const keys::KeyEvent& e = (*playback.queue)[playback.cursor];
    auto* event = reinterpret_cast<EVENTMSG*>(l);
    event->message = e.message;
    UINT vk = e.param & 0xFF;
    // The low byte is the virtual key and the next byte its scan code: the A key, 0x41 with scan
    // code 0x1E on a US keyboard, becomes 0x1E41.
    event->paramL = vk | (MapVirtualKeyA(vk, 0) << 8);
    event->paramH = 1;
    event->time = GetTickCount();
    event->hwnd = nullptr;
    // Zero means no waiting time before the event is processed.
    return 0;
  }
  if (code == HC_SKIP) {
    // Only a skip consumes an event. With three events the third skip brings the cursor to 3, so
    // the hook is removed, and the zeroed handle ends the loop in PlayKeys.
    if (++playback.cursor >= playback.queue->size()) {
      UnhookWindowsHookEx(hook);
      playback.hook = 0;
    }
    return 0;
  }
  return CallNextHookEx(hook, code, w, l);
}

// ---------------------------------------------------------------------------

tv_addr_t LoadSystemCursor(int id) { return A(LoadCursorA(nullptr, MAKEINTRESOURCEA(id))); }

// The size is fixed at 32 by 32 with one bit per pixel, so each mask must hold 128 bytes: 32 rows
// of 4.
tv_addr_t CreateMonoCursor(tv_addr_t module, int hotX, int hotY, const uint8_t* andMask,
                           const uint8_t* xorMask) {
  return A(
      ::CreateCursor(reinterpret_cast<HINSTANCE>(module), hotX, hotY, 32, 32, andMask, xorMask));
}

bool DestroyCursor(tv_addr_t cursor) {
  return ::DestroyCursor(reinterpret_cast<HCURSOR>(cursor)) != 0;
}

tv_addr_t SetCursor(tv_addr_t cursor) { return A(::SetCursor(reinterpret_cast<HCURSOR>(cursor))); }

tv_addr_t GetCursor() { return A(::GetCursor()); }
// Windows keeps a counter, not a switch: each call raises or lowers it and returns the new value,
// and the cursor is visible while it is 0 or more. Hiding twice therefore needs showing twice.
int ShowCursor(bool show) { return ::ShowCursor(show); }

bool GetCursorPos(DeskPoint* point) {
  POINT p;
  if (!::GetCursorPos(&p)) return false;
  *point = {p.x, p.y};
  return true;
}

bool SetCursorPos(int32_t x, int32_t y) { return ::SetCursorPos(x, y) != 0; }

// Takes the wanted client area and replaces it with the outer rectangle, including frame, caption
// and, if asked for, a one-line menu. On failure the rectangle is unchanged.
bool AdjustWindowRect(DeskRect* rect, uint32_t style, bool menu) {
  RECT r{rect->left, rect->top, rect->right, rect->bottom};
  if (!::AdjustWindowRect(&r, style, menu)) return false;
  *rect = {r.left, r.top, r.right, r.bottom};
  return true;
}

// ---------------------------------------------------------------------------

void AcceptFiles(DeskWnd window, bool accept) { DragAcceptFiles(H(window), accept); }

int DropCount(tv_addr_t drop) {
  // Returns -1 for a handle that cannot be a drop block, which a caller can tell apart from 0
  // files. The size check comes before the query, because the query reads the header.
  if (!drop || GlobalSize(reinterpret_cast<HGLOBAL>(drop)) < sizeof(DROPFILES)) return -1;
  return static_cast<int>(DragQueryFileA(reinterpret_cast<HDROP>(drop), 0xFFFFFFFF, nullptr, 0));
}

bool DropFile(tv_addr_t drop, int index, std::string* name) {
  char file[501] = {};
  UINT n =
      DragQueryFileA(reinterpret_cast<HDROP>(drop), static_cast<UINT>(index), file, sizeof file);
  if (!n) return false;
  *name = std::string(file, n < sizeof file ? n : sizeof file - 1);
  return true;
}

// Builds one movable block: the header, then each name with its closing zero, then one more zero
// that ends the list. The caller owns the handle. Zeroed memory supplies the final zero and leaves
// the header's wide flag off, marking the names as single-byte text.
tv_addr_t CreateDrop(const std::vector<std::string>& files) {
  // The extra byte is for the closing zero of the list. With a 20-byte header and the names "C:\A"
  // and "C:\BC", the block needs 20 + 1 + 5 + 6 = 32 bytes.
  size_t size = sizeof(DROPFILES) + 1;
  for (const auto& f : files) size += f.size() + 1;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!memory) return 0;
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  char* p = reinterpret_cast<char*>(header + 1);
  for (const auto& f : files) {
    std::memcpy(p, f.c_str(), f.size() + 1);
    p += f.size() + 1;
  }
  GlobalUnlock(memory);
  return A(memory);
}

// Frees the memory of the drop, so the handle must not be used afterwards.
void ReleaseDrop(tv_addr_t drop) { DragFinish(reinterpret_cast<HDROP>(drop)); }

// custom16 must point to 16 colours, which the dialog both shows and updates. The colour passed in
// is preselected only if flags contains CC_RGBINIT. Cancelling and an error both return false and
// leave colour as it was.
bool ChooseColour(DeskWnd owner, uint32_t* colour, uint32_t flags, uint32_t* custom16) {
  CHOOSECOLORA cc = {};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = H(owner);
  cc.rgbResult = *colour;
  cc.lpCustColors = reinterpret_cast<COLORREF*>(custom16);
  cc.Flags = flags;
  if (!ChooseColorA(&cc)) return false;
  *colour = cc.rgbResult;
  return true;
}

}  // namespace tvstd::sys
