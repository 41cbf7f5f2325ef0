// The desktop's clipboard on Linux: the CLIPBOARD selection of the X display
// (X11 or XWayland), used by the clipboard routines when a display is there.
//
// While the component owns the selection, a thread of its own answers the
// other programs' requests (TARGETS, the text as UTF8_STRING, STRING and TEXT,
// images as image/bmp, large data through INCR). Reading asks the owner for
// UTF8_STRING first, and for image/bmp, else image/png.
//
// TVSTD_CLIPBOARD=headless keeps the in-process clipboard even with a
// display; TVSTD_CLIPBOARD=x11 asks for the display's, and the routines then
// fail when it cannot be reached. Unset, the display's is used when DISPLAY is
// set and libX11 can be loaded and connect, the in-process one otherwise.
#pragma once

#include <optional>
#include <string>

namespace tvstd::clip::x11 {

enum class Backend {
  kHeadless,     // the in-process clipboard
  kDesktop,      // the display's CLIPBOARD selection
  kUnavailable,  // the display's was asked for and cannot be had
};
// Decided at each call (the environment may change, for tests).
Backend Choose();

// Takes the selection offering what is given: text in the ANSI code page, and
// an image as a packed device-independent bitmap. Neither leaves the
// selection owned with nothing to give, as an emptied clipboard.
bool Own(std::optional<std::string> text, std::optional<std::string> dib);
// Whether the component still owns the selection it took last.
bool Owns();
// The owner's text in the ANSI code page (characters the code page cannot
// hold become '?'); false when there is none.
bool FetchText(std::string* text);
// The owner's image as a packed device-independent bitmap.
bool FetchDib(std::string* dib);
// Hands the selection to a clipboard manager when one runs, gives it up and
// closes the connection (at the last instance's release, and for tests).
void Shutdown();

}  // namespace tvstd::clip::x11
