// The sound of the real desktop on Linux: the waveaudio device of the MCI
// strings played through SDL2's audio (libSDL2 loaded at run time).
//
// Used when a display or an audio server is there (DISPLAY, an SDL audio
// driver asked for with SDL_AUDIODRIVER, a PulseAudio or PipeWire socket) and
// SDL2 can be loaded; TVSTD_SOUND=headless keeps the headless desktop's MCI,
// TVSTD_SOUND=sdl asks for SDL2 whatever is present.
#pragma once

#include "system/wave_mci.h"

namespace tvstd::sys {

// The device, or nullptr when the real sound is not to be used.
mci::WaveMci* DesktopSound();
// Closes every device and the audio library (at the last instance's release).
void EndDesktopSound();

}  // namespace tvstd::sys
