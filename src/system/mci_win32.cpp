/*
 * Passes MCI command strings, error texts and output volumes straight to the Windows multimedia
 * library. Its handles and fixed buffers stay inside these calls; callers see integers and
 * std::string.
 */
#include <windows.h>

#include <mmsystem.h>

#include "system/mci.h"

namespace tvstd::mci {

uint32_t SendString(const std::string& command, std::string* result, DeskWnd notify) {
  char buffer[kResultChars + 1] = {};
  MCIERROR code = mciSendStringA(command.c_str(), buffer, static_cast<UINT>(kResultChars),
                                 reinterpret_cast<HWND>(notify));
  // The buffer is one character longer than the size passed, so this terminator fits whatever the
  // call wrote.
  buffer[kResultChars] = '\0';
  *result = buffer;
  return static_cast<uint32_t>(code);
}

bool ErrorText(uint32_t code, std::string* text) {
  char buffer[kResultChars + 1] = {};
  bool ok = mciGetErrorStringA(code, buffer, static_cast<UINT>(sizeof buffer)) != FALSE;
  buffer[kResultChars] = '\0';
  *text = ok ? buffer : "";
  return ok;
}

uint32_t GetVolume(bool midi, unsigned device, uint32_t* volume) {
  DWORD v = 0;
  MMRESULT r =
      midi ? midiOutGetVolume(reinterpret_cast<HMIDIOUT>(static_cast<UINT_PTR>(device)), &v)
           : waveOutGetVolume(reinterpret_cast<HWAVEOUT>(static_cast<UINT_PTR>(device)), &v);
  // On failure the caller's value is left as it was.
  if (r == MMSYSERR_NOERROR) *volume = v;
  return r;
}

uint32_t SetVolume(bool midi, unsigned device, uint32_t volume) {
  return midi ? midiOutSetVolume(reinterpret_cast<HMIDIOUT>(static_cast<UINT_PTR>(device)), volume)
              : waveOutSetVolume(reinterpret_cast<HWAVEOUT>(static_cast<UINT_PTR>(device)), volume);
}

}  // namespace tvstd::mci
