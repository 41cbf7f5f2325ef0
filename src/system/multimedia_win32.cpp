// Multimedia on Windows: MCI command strings and wave and MIDI output volumes.
#include <windows.h>
// After windows.h:
#include <mmsystem.h>

#include <string>

#include "system/handles_win32.h"
#include "system/services.h"

namespace tvstd::sys {

uint32_t MciSendString(const char* command, char* result, size_t resultSize, DeskWnd notify) {
  return mciSendStringA(command, result, static_cast<UINT>(resultSize), H(notify));
}

bool MciErrorText(uint32_t code, std::string* text) {
  char buffer[256] = {};
  if (!mciGetErrorStringA(code, buffer, sizeof buffer)) return false;
  *text = buffer;
  return true;
}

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

}  // namespace tvstd::sys
