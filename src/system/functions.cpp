// Exported routines of the system and window functions, and the font
// enumeration callback that gathers the font list.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "frame/context.h"
#include "frame/exports.h"
#include "frame/message_ids.h"
#include "frame/messages.h"
#include "frame/routine.h"
#include "system/desktop.h"
#include "system/services.h"
#include "system/window_services.h"

using namespace tvstd;

namespace {

// Text results are built in a buffer of this many characters, NUL included.
constexpr size_t kTextBuffer = 255;

// Window arguments declared as integers carry the handle's 32 bits.
DeskWnd IntWindow(const TvCallContext* ctx, int i) {
  // The step through an unsigned type prevents sign extension: 0x80001234 arrives as a negative
  // integer and would otherwise become 0xFFFFFFFF80001234 in a 64-bit handle.
  return static_cast<DeskWnd>(static_cast<uint32_t>(CtxArgInt(ctx, i)));
}

// Cuts the text to one character less than the buffer, leaving room for the NUL: the default of
// 255 lets 254 through. Routines with longer results pass their own size.
int SetText(TvCallContext* ctx, const std::string& text, size_t buffer = kTextBuffer) {
  return CtxSetString(ctx, text.data(), static_cast<int32_t>(std::min(text.size(), buffer - 1)));
}

int SetWindow(TvCallContext* ctx, DeskWnd w) { return CtxSetHandle(ctx, w); }

}  // namespace

// SysXRes / SysXRes
TVSTD_ROUTINE(API_bSysXRes) {
  return CtxSetShort(ctx, static_cast<int16_t>(sys::GetMetric(sys::kSmCxScreen)));
}

// SysYRes / SysYRes
TVSTD_ROUTINE(API_bSysYRes) {
  return CtxSetShort(ctx, static_cast<int16_t>(sys::GetMetric(sys::kSmCyScreen)));
}

// SysMetrique / SysMetric
TVSTD_ROUTINE(API_bSysMetrics) {
  int index = winsvc::MetricIndex(CtxArgInt(ctx, 1));
  if (index < 0) return 0;
  return CtxSetShort(ctx, static_cast<int16_t>(sys::GetMetric(index)));
}

// SysCouleurRes / SysColorRes
TVSTD_ROUTINE(API_bSysNbCouleur) {
  return CtxSetLong(ctx, winsvc::ColourCount(sys::ScreenColourBits()));
}

// SysInstance / SysInstance
TVSTD_ROUTINE(API_bModuleHandle) {
  if (CtxOverload(ctx) == 0) {
    TvInstanceRecord* inst = CtxInstance(ctx);
    return CtxSetHandle(ctx, inst ? inst->hostInstance : 0);
  }
  return CtxSetHandle(ctx, sys::ModuleHandle(CtxArgString(ctx, 1)));
}

// ExeLancé / ExeRunning
TVSTD_ROUTINE(API_bModuleUsage) {
  std::string name = CtxOverload(ctx) == 0 ? sys::HostProgramPath() : CtxArgString(ctx, 1);
  std::vector<sys::ProcessEntry> snapshot;
  bool running = sys::ProcessSnapshot(&snapshot) && winsvc::ProgramRunning(name, snapshot);
  return CtxSetShort(ctx, running ? 1 : 0);
}

// SysNomExe / SysNameExe
TVSTD_ROUTINE(API_bModuleNom) {
  tv_addr_t module = static_cast<uint32_t>(CtxArgInt(ctx, 1));
  if (!module) return SetText(ctx, std::string{});
  // SysInstance() answers the host's instance handle, which comes back here cut
  // to the 32 bits of the argument: it names the host's program.
  const TvInstanceRecord* inst = CtxInstance(ctx);
  if (inst && inst->hostInstance && module == static_cast<uint32_t>(inst->hostInstance))
    return SetText(ctx, sys::HostInstanceFileName(inst->hostInstance));
  return SetText(ctx, sys::ModuleFileName(module));
}

// SysFenTitre / SysWinTitle
TVSTD_ROUTINE(API_bFenTitre) {
  DeskWnd w = DeskGetActiveWindow();
  if (CtxOverload(ctx) == 1) {
    w = IntWindow(ctx, 1);
    if (!DeskIsWindow(w)) return ReportError(ctx, msg::kInvalidWindow);
  }
  return SetText(ctx, w ? DeskGetWindowText(w) : std::string{});
}

// SysCouleur / SysColor
TVSTD_ROUTINE(API_bSysCouleur) {
  int index = CtxArgInt(ctx, 1);
  if (CtxOverload(ctx) == 0) return CtxSetLong(ctx, static_cast<int32_t>(sys::GetSysColour(index)));
  bool ok = sys::SetSysColour(index, static_cast<uint32_t>(CtxArgInt(ctx, 2)));
  return CtxSetBool(ctx, ok ? 1 : 0);
}

// SysRep / SysDir
TVSTD_ROUTINE(API_bWinRep) {
  bool system = CtxOverload(ctx) == 1 && CtxArgInt(ctx, 1) == 0;
  return SetText(ctx, system ? sys::SystemDirectory() : sys::WindowsDirectory());
}

// TermineApp / TerminateApp
TVSTD_ROUTINE(API_bTermineApp) {
  return CtxSetBool(ctx, winsvc::TerminateProgram(CtxArgString(ctx, 1)) ? 1 : 0);
}

// ToucheEnfoncé / KeyPress
TVSTD_ROUTINE(API_bEtatTouche) {
  bool queued = CtxOverload(ctx) == 0 || CtxArgInt(ctx, 2) != 0;
  int16_t state = sys::KeyState(CtxArgInt(ctx, 1), queued);
  return CtxSetBool(ctx, (static_cast<uint16_t>(state) & 0x8000) ? 1 : 0);
}

// SysFenHandle / SysWinHandle
TVSTD_ROUTINE(API_bFenTrouve) {
  return SetWindow(ctx, DeskFindWindow(nullptr, CtxArgString(ctx, 1)));
}

// SysDonneFocus / SysSetFocus
TVSTD_ROUTINE(API_bDonneFocus) {
  DeskWnd w = IntWindow(ctx, 1);
  if (!DeskIsWindow(w)) return ReportError(ctx, msg::kInvalidWindow);
  if (CtxOverload(ctx) == 1 && CtxArgInt(ctx, 2) != 0) {
    TvLResult r = DeskSendMessage(DeskGetActiveWindow(), kWmMdiActivate, w, 0);
    return CtxSetHandle(ctx, static_cast<tv_addr_t>(r));
  }
  return SetWindow(ctx, DeskSetFocus(w));
}

// SysFenActive / SysWinActive
TVSTD_ROUTINE(API_bFenActive) {
  if (CtxOverload(ctx) == 0) return SetWindow(ctx, DeskGetActiveWindow());
  DeskWnd w = IntWindow(ctx, 1);
  if (!DeskIsWindow(w)) return ReportError(ctx, msg::kInvalidWindow);
  return SetWindow(ctx, DeskSetActiveWindow(w));
}

// SysFenAffiche / SysWinShow
TVSTD_ROUTINE(API_bFenAffiche) {
  DeskWnd w = IntWindow(ctx, 1);
  if (!DeskIsWindow(w)) return ReportError(ctx, msg::kInvalidWindow);
  int code = CtxOverload(ctx) == 1 ? CtxArgInt(ctx, 2) : kSwShowNormal;
  return CtxSetBool(ctx, DeskShowWindow(w, code) ? 1 : 0);
}

// SysIconisé / SysIconize
TVSTD_ROUTINE(API_bEstIconise) {
  DeskWnd w = IntWindow(ctx, 1);
  if (!DeskIsWindow(w)) return ReportError(ctx, msg::kInvalidWindow);
  return CtxSetBool(ctx, DeskIsIconic(w) ? 1 : 0);
}

// SysHandleValide / SysValidHandle
TVSTD_ROUTINE(API_bEstFenetre) { return CtxSetBool(ctx, DeskIsWindow(IntWindow(ctx, 1)) ? 1 : 0); }

// SelectCouleur / SelectColor
TVSTD_ROUTINE(API_bSelectCouleur) {
  void* colourSlot = CtxArgPtr(ctx, 1);
  uint32_t colour = static_cast<uint32_t>(CtxArgInt(ctx, 1));
  int options = CtxOverload(ctx) >= 1 ? CtxArgInt(ctx, 2) : 1;
  // Use the initial colour, open fully, prevent full opening, show help.
  uint32_t flags = static_cast<uint32_t>(options) & 0x0F;
  uint32_t greys[16];
  for (uint32_t i = 0; i < 16; ++i) {
    uint32_t level = (16 * i) & 0xFF;
    greys[i] = level | (level << 8) | (level << 16);
  }
  uint32_t* custom = greys;
  // The custom colours come as an address in a 32-bit integer, which can
  // only name memory where addresses are 32 bits wide.
  if constexpr (sizeof(void*) == 4) {
    if (CtxOverload(ctx) == 2 && CtxArgInt(ctx, 3) != 0)
      custom = reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(CtxArgInt(ctx, 3)));
  }
  bool chosen = sys::ChooseColour(DeskGetActiveWindow(), &colour, flags, custom);
  if (chosen && colourSlot) {
    std::memcpy(colourSlot, &colour, sizeof colour);
    CtxMarkOutput(ctx, 1);
  }
  return CtxSetBool(ctx, chosen ? 1 : 0);
}

// ReseauConnecte / NetworkConnect
TVSTD_ROUTINE(API_bReseauConnexion) {
  const char* password = CtxOverload(ctx) == 1 ? CtxArgString(ctx, 3) : "";
  uint32_t e = sys::NetConnect(CtxArgString(ctx, 1), CtxArgString(ctx, 2), password);
  return CtxSetLong(ctx, winsvc::MapNetworkCode(e));
}

// ReseauDéconnecte / NetworkDisconnect
TVSTD_ROUTINE(API_bReseauDeconnexion) {
  std::string name(CtxArgBytes(ctx, 1));
  name = name.substr(0, name.find('\0'));
  return CtxSetLong(ctx, winsvc::MapNetworkCode(sys::NetDisconnect(name.c_str())));
}

// ReseauNomRep / NetworkDirName
TVSTD_ROUTINE(API_bReseauNomRep) {
  std::string remote;
  if (!sys::NetRemoteName(CtxArgString(ctx, 1), &remote)) remote.clear();
  if (!remote.empty() && remote.back() == '\\') remote.pop_back();
  return SetText(ctx, remote);
}

// TexteLargeur / TextWidth
TVSTD_ROUTINE(API_bLargeurTexte) {
  return CtxSetLong(ctx, winsvc::TextWidth(CtxArgHandle(ctx, 1), CtxArgString(ctx, 2)));
}

// TexteHauteur / TextHeight
TVSTD_ROUTINE(API_bHauteurTexte) {
  return CtxSetLong(ctx, winsvc::TextHeight(CtxArgHandle(ctx, 1), CtxArgString(ctx, 2)));
}

// SysModeErreur / SysErrorMode
TVSTD_ROUTINE(API_bModeErreur) {
  uint32_t old = sys::SetErrorMode(static_cast<uint32_t>(CtxArgInt(ctx, 1)));
  return CtxSetLong(ctx, static_cast<int32_t>(old));
}

// SysRecupereMenu / SysGetMenu
TVSTD_ROUTINE(API_bDonneMenu) {
  DeskWnd w = DeskGetActiveWindow();
  if (CtxOverload(ctx) == 1) {
    w = IntWindow(ctx, 1);
    if (!DeskIsWindow(w)) return ReportError(ctx, msg::kInvalidWindow);
  }
  return CtxSetHandle(ctx, w ? sys::GetWindowMenu(w) : 0);
}

// SysRecupereSousMenu / SysGetSubMenu
TVSTD_ROUTINE(API_bDonneSousMenu) {
  tv_addr_t menu = static_cast<uint32_t>(CtxArgInt(ctx, 1));
  return CtxSetHandle(ctx, sys::GetSubMenu(menu, CtxArgInt(ctx, 2)));
}

// FenAspectChange / FenAspectChange
TVSTD_ROUTINE(API_bChangeTypeFen) {
  DeskWnd w = CtxArgHandle(ctx, 1);
  if (!DeskIsWindow(w)) return ReportError(ctx, msg::kInvalidWindow);
  bool add = CtxOverload(ctx) == 1 && CtxArgInt(ctx, 3) != 0;
  return CtxSetBool(ctx, winsvc::ChangeAspect(w, CtxArgInt(ctx, 2), add) ? 1 : 0);
}

// SysEspace / SysSpace
TVSTD_ROUTINE(API_bSysEspace) {
  // A long cannot hold more than 2 GB: larger memories answer the most it can.
  uint64_t bytes = std::min<uint64_t>(sys::PhysicalMemory(), 0x7FFFFFFF);
  return CtxSetLong(ctx, static_cast<int32_t>(bytes));
}

// ExplorerAccepte / ExplorerAccept
TVSTD_ROUTINE(API_bExplorerAccepte) {
  bool accept = CtxOverload(ctx) == 0 || CtxArgInt(ctx, 1) != 0;
  DeskWnd w = DeskGetActiveWindow();
  if (CtxOverload(ctx) == 2) {
    w = CtxArgHandle(ctx, 2);
    if (!DeskIsWindow(w)) return ReportError(ctx, msg::kInvalidWindow);
  }
  sys::AcceptFiles(w, accept);
  return 1;
}

// ExplorerRecupere / ExporerRetrieve
TVSTD_ROUTINE(API_bExplorerRecupere) {
  tv_addr_t drop = static_cast<uint32_t>(CtxArgInt(ctx, 1));
  int count = std::max(0, sys::DropCount(drop));
  if (CtxOverload(ctx) == 0) return CtxSetShort(ctx, static_cast<int16_t>(count));
  int n = CtxArgInt(ctx, 2);
  if (n <= 0) return ReportError(ctx, msg::kNegativeParameter);
  if (n > count) return ReportError(ctx, msg::kFileNumberTooHigh);
  std::string name;
  if (!sys::DropFile(drop, n - 1, &name)) name.clear();
  return SetText(ctx, name, 501);
}

// CurseurCapture / CursorCapture
TVSTD_ROUTINE(API_bCurseurCaptureEve) {
  bool capture = CtxOverload(ctx) == 0 || CtxArgInt(ctx, 1) != 0;
  if (!capture) {
    DeskReleaseCapture();
    return CtxSetLong(ctx, 0);
  }
  DeskWnd w = DeskGetActiveWindow();
  if (CtxOverload(ctx) == 2) {
    w = IntWindow(ctx, 2);
    if (!DeskIsWindow(w)) return ReportError(ctx, msg::kInvalidWindow);
  }
  return CtxSetLong(ctx, static_cast<int32_t>(DeskSetCapture(w)));
}

// PoliceListe / FontList
TVSTD_ROUTINE(API_bListePolice) { return CtxSetString(ctx, winsvc::FontList()); }

// ReseauUtilisateur / NetworkUser
TVSTD_ROUTINE(API_bReseauDonneUtilisateur) {
  std::string user = sys::UserName();
  for (char& c : user) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return SetText(ctx, user);
}

// dCopieImage / dCopyBlt
TVSTD_ROUTINE(API_bCopieImage) {
  winsvc::CopyImageArgs args;
  // The second nine overloads take an integer first: the screen is the source.
  args.screenSource = CtxOverload(ctx) >= 9;
  if (!args.screenSource) args.source = CtxArgHandle(ctx, 1);
  args.destination = CtxArgHandle(ctx, 2);
  for (int i = 3; i <= CtxArgCount(ctx) && i <= 11; ++i) args.extra.push_back(CtxArgInt(ctx, i));
  return CtxSetBool(ctx, winsvc::CopyImage(args) ? 1 : 0);
}

// dPixelCouleur / dPixelColor
TVSTD_ROUTINE(API_bPixelCouleur) {
  uint32_t c = sys::GetPixel(CtxArgHandle(ctx, 1), CtxArgInt(ctx, 2), CtxArgInt(ctx, 3));
  return CtxSetLong(ctx, static_cast<int32_t>(c));
}

// AscenseurAffiche / ScrollBarShow
TVSTD_ROUTINE(API_bAscenseurAffiche) {
  int bar = CtxOverload(ctx) >= 1 ? CtxArgInt(ctx, 2) : 0;
  bool show = CtxOverload(ctx) < 2 || CtxArgInt(ctx, 3) != 0;
  if (bar != 0 && bar != 1 && bar != 3) return 0;
  return sys::ShowScrollBar(CtxArgHandle(ctx, 1), bar, show) ? 1 : 0;
}

// SysRecupereDC / SysGetDC
TVSTD_ROUTINE(API_bSysRecupereDC) {
  DeskWnd w = IntWindow(ctx, 1);
  if (!DeskIsWindow(w)) return ReportError(ctx, msg::kInvalidWindow);
  TvInstanceRecord* inst = CtxInstance(ctx);
  if (!inst) return 0;
  if (inst->sysDC) sys::ReleaseDC(inst->sysDCWindow, inst->sysDC);
  inst->sysDC = sys::GetDC(w);
  inst->sysDCWindow = inst->sysDC ? w : 0;
  return CtxSetHandle(ctx, inst->sysDC);
}

// SysLibereDC / SysReleaseDC
TVSTD_ROUTINE(API_bSysLibereDC) {
  TvInstanceRecord* inst = CtxInstance(ctx);
  if (inst && inst->sysDC) {
    sys::ReleaseDC(inst->sysDCWindow, inst->sysDC);
    inst->sysDC = 0;
    inst->sysDCWindow = 0;
  }
  return 1;
}

// SysVersionWindows / SysWindowsVersion
TVSTD_ROUTINE(SYS_bSysVersionWindows) {
  int item = CtxOverload(ctx) == 1 ? CtxArgInt(ctx, 1) : 0;
  sys::VersionInfo version;
  bool known = sys::QueryVersion(&version);
  return SetText(ctx, winsvc::VersionText(known ? &version : nullptr, item), 1025);
}

// The font enumeration callback: data is the list the face names go to.
int TVSTD_CALL nEnumPolice(const void* logFont, const void*, uint32_t, TvLParam data) {
  auto* faces = reinterpret_cast<std::vector<std::string>*>(data);
  // Returning 0 ends the enumeration, and 1 asks for the next font.
  if (!logFont || !faces) return 0;
  // No exception may pass into the system code that calls this function, so running out of memory
  // just ends the enumeration with the names gathered so far.
  try {
    // The face name follows five 32-bit fields and eight bytes, 32 characters.
    const char* face = static_cast<const char*>(logFont) + 28;
    // The length is bounded because a name that fills all 32 characters would have no NUL within
    // the field.
    faces->emplace_back(face, strnlen(face, 32));
    return 1;
  } catch (...) {
    return 0;
  }
}
