/* Windows of the component's own desktop, for the host that loads it.
 *
 * Where the component keeps its windows in a desktop of its own (the Linux
 * library: no display is involved), a host cannot make a window that the
 * component's messages reach with the system's calls. These exports give it
 * one: the host creates a window with its own procedure, puts the handle where
 * the component expects a window (the progress window of the call context,
 * which receives message 1174 with the percentage done in wParam), and
 * destroys it before releasing the component.
 *
 * The Windows library has no such exports: there a host makes a real window
 * with the system's calls. A host finds these by name (dlsym) and does
 * without a window when they are absent.
 */
#ifndef TVSTD_HOST_DESKTOP_H
#define TVSTD_HOST_DESKTOP_H

#include "tvstd/abi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The host's procedure. It receives the component's own messages, those
 * numbered from 0x0400 up (1174 among them); the desktop answers the others
 * itself. Its answer is the answer of the message. */
typedef intptr_t(TVSTD_CALL* TvHostWindowProc)(tv_addr_t window, uint32_t message, uintptr_t w,
                                               intptr_t l);

/* Creates a hidden top-level window for the calling thread. 0 on failure (no
 * procedure, out of memory). */
tv_addr_t TVSTD_CALL TvHostCreateWindow(const char* title, TvHostWindowProc proc);
typedef tv_addr_t(TVSTD_CALL* TvHostCreateWindowFn)(const char* title, TvHostWindowProc proc);
#define TVSTD_HOST_CREATE_WINDOW "TvHostCreateWindow"

/* Destroys a window made by TvHostCreateWindow; 0 for any other handle. */
int TVSTD_CALL TvHostDestroyWindow(tv_addr_t window);
typedef int(TVSTD_CALL* TvHostDestroyWindowFn)(tv_addr_t window);
#define TVSTD_HOST_DESTROY_WINDOW "TvHostDestroyWindow"

/* Dispatches the messages queued for the calling thread's windows (a posted
 * quit request stays queued); answers how many were dispatched. */
int TVSTD_CALL TvHostDispatchPending(void);
typedef int(TVSTD_CALL* TvHostDispatchPendingFn)(void);
#define TVSTD_HOST_DISPATCH_PENDING "TvHostDispatchPending"

/* Answers the component's message boxes: text and caption in the ANSI code
 * page, the box's type bits (buttons in the low four bits, as MB_OKCANCEL),
 * and the answer is the pressed button's id (1 OK, 2 Cancel, 3 Abort, 4 Retry,
 * 5 Ignore, 6 Yes, 7 No). Without an answerer (or after setting none) every
 * box answers Cancel. */
typedef int(TVSTD_CALL* TvHostMessageBoxProc)(const char* text, const char* caption, uint32_t type);
void TVSTD_CALL TvHostSetMessageBoxAnswerer(TvHostMessageBoxProc answerer);
typedef void(TVSTD_CALL* TvHostSetMessageBoxAnswererFn)(TvHostMessageBoxProc answerer);
#define TVSTD_HOST_SET_MESSAGE_BOX_ANSWERER "TvHostSetMessageBoxAnswerer"

/* Copies the screen as a user would see it: what was drawn on it, a frame
 * just outside every visible window and the mouse cursor unless it is hidden.
 * Pixels row by row from the top, red in the low byte (0x00BBGGRR, as the
 * component's colours). Sets *width and *height and answers width * height;
 * pixels receive them only when capacity (in pixels) holds them all, so a
 * first call with no buffer tells the size. */
uint32_t TVSTD_CALL TvHostReadScreen(uint32_t* pixels, uint32_t capacity, int32_t* width,
                                     int32_t* height);
typedef uint32_t(TVSTD_CALL* TvHostReadScreenFn)(uint32_t* pixels, uint32_t capacity,
                                                 int32_t* width, int32_t* height);
#define TVSTD_HOST_READ_SCREEN "TvHostReadScreen"

#ifdef __cplusplus
}
#endif

#endif /* TVSTD_HOST_DESKTOP_H */
