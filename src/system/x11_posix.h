// libX11 and the XTest extension, loaded when first needed so that the
// component runs on a machine without them: the few calls the clipboard
// selection and typed keys use. Only files built with the X11 headers
// (TVSTD_HAVE_X11) include this.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace tvstd::sys {

struct Xlib {
  Display* (*openDisplay)(const char*);
  int (*closeDisplay)(Display*);
  int (*connectionNumber)(Display*);
  Window (*defaultRootWindow)(Display*);
  Window (*createSimpleWindow)(Display*, Window, int, int, unsigned, unsigned, unsigned,
                               unsigned long, unsigned long);
  int (*destroyWindow)(Display*, Window);
  int (*selectInput)(Display*, Window, long);
  Atom (*internAtom)(Display*, const char*, Bool);
  int (*setSelectionOwner)(Display*, Atom, Window, Time);
  Window (*getSelectionOwner)(Display*, Atom);
  int (*convertSelection)(Display*, Atom, Atom, Atom, Window, Time);
  int (*changeProperty)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
  int (*getWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                           unsigned long*, unsigned long*, unsigned char**);
  int (*deleteProperty)(Display*, Window, Atom);
  int (*free)(void*);
  Status (*sendEvent)(Display*, Window, Bool, long, XEvent*);
  int (*pending)(Display*);
  int (*nextEvent)(Display*, XEvent*);
  Bool (*checkTypedWindowEvent)(Display*, Window, int, XEvent*);
  int (*flush)(Display*);
  int (*sync)(Display*, Bool);
  long (*maxRequestSize)(Display*);
  long (*extendedMaxRequestSize)(Display*);
  XErrorHandler (*setErrorHandler)(XErrorHandler);
  int (*getInputFocus)(Display*, Window*, int*);
  KeyCode (*keysymToKeycode)(Display*, KeySym);
  KeySym (*lookupKeysym)(XKeyEvent*, int);
  int (*refreshKeyboardMapping)(XMappingEvent*);
  int (*mapRaised)(Display*, Window);
  int (*setInputFocus)(Display*, Window, int, Time);
  int (*displayKeycodes)(Display*, int*, int*);
  KeySym* (*getKeyboardMapping)(Display*, KeyCode, int, int*);
  int (*changeKeyboardMapping)(Display*, int, int, KeySym*, int);
  // The XTest extension; null when libXtst is missing.
  Bool (*testQueryExtension)(Display*, int*, int*, int*, int*);
  int (*testFakeKeyEvent)(Display*, unsigned, Bool, unsigned long);
};

// The library's calls, or nullptr when it or any of them is missing.
const Xlib* LoadXlib();

// Errors on the component's own connections (a requestor's window gone
// mid-transfer) are expected and ignored; those of a host's own connections
// still go to its handler.
void AdoptDisplay(const Xlib* x, Display* display);
void ForgetDisplay(Display* display);

// The display the desktop-facing routines should use: DISPLAY when it is set
// and not empty, else "".
std::string DisplayName();

}  // namespace tvstd::sys
