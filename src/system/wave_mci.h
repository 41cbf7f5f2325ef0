// The waveaudio device of the MCI command strings, carried out by the
// component itself over a sound output of the system (see AudioSystem): WAV
// files opened under an alias, played (from, to, wait), stopped, paused,
// resumed, sought, closed, and their mode, length and position reported in
// milliseconds, samples or bytes. What the device does not support answers
// with the MCI error numbers of the system.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tvstd::mci {

// MCI error numbers.
constexpr uint32_t kErrInvalidDeviceId = 257;
constexpr uint32_t kErrUnrecognizedKeyword = 259;
constexpr uint32_t kErrUnrecognizedCommand = 261;
constexpr uint32_t kErrInvalidDeviceName = 263;
constexpr uint32_t kErrMissingCommandString = 267;
constexpr uint32_t kErrBadInteger = 270;
constexpr uint32_t kErrMissingParameter = 273;
constexpr uint32_t kErrUnsupportedFunction = 274;
constexpr uint32_t kErrFileNotFound = 275;
constexpr uint32_t kErrCannotUseAll = 279;
constexpr uint32_t kErrOutOfRange = 282;
constexpr uint32_t kErrDuplicateAlias = 289;
constexpr uint32_t kErrBadConstant = 290;
constexpr uint32_t kErrMissingDeviceName = 292;
constexpr uint32_t kErrBadTimeFormat = 293;
constexpr uint32_t kErrNoClosingQuote = 294;
constexpr uint32_t kErrInvalidFile = 296;
constexpr uint32_t kErrWaveOutputsUnsuitable = 326;

// The English text of an MCI error number; nullptr for one the system has
// no text for.
const char* ErrorText(uint32_t code);

struct PcmFormat {
  uint16_t encoding = 1;  // 1 integer PCM, 3 floating point
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
  uint16_t blockAlign = 0;  // bytes per frame
};

// The format and the sample bytes of a WAV file (integer PCM of 8, 16 or 32
// bits, or 32-bit floating point, any number of channels); false otherwise.
bool ParseWav(const std::string& file, PcmFormat* format, size_t* dataOffset, size_t* dataSize);

// One open output of the system's sound, in the format it was opened with.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Starts or stops asking for buffers.
  virtual void Run(bool running) = 0;
};

// Fills a buffer of the output from the output's own thread.
using Pull = std::function<void(uint8_t* buffer, size_t bytes)>;

class AudioSystem {
 public:
  virtual ~AudioSystem() = default;
  // nullptr when no output takes this format.
  virtual std::unique_ptr<AudioOutput> Open(const PcmFormat& format, Pull pull) = 0;
};

// MM_MCINOTIFY to the window of a command given with "notify": the result
// (1 successful, 2 superseded, 4 aborted) and the device id.
using Notify = std::function<void(uint32_t window, uint32_t result, uint32_t device)>;

class WaveMci {
 public:
  // Returned by Execute for a command that is not for a waveaudio device (an
  // other device type, a name not opened here): the caller answers it.
  static constexpr uint32_t kNotMine = 0xFFFFFFFF;

  WaveMci(AudioSystem* audio, Notify notify);
  ~WaveMci();
  WaveMci(const WaveMci&) = delete;
  WaveMci& operator=(const WaveMci&) = delete;

  // Carries out one command string; the result text goes to *result.
  uint32_t Execute(const std::string& command, std::string* result, uint32_t notifyWindow);

  // The volume of the output (low word left, high word right, 0xFFFF full).
  uint32_t Volume() const { return volume_; }
  void SetVolume(uint32_t volume) { volume_ = volume; }

  bool AnyOpen();
  void CloseAll();

 private:
  struct Device;
  uint32_t Open(const std::vector<std::string>& words, std::string* result, uint32_t window);
  uint32_t Command(const std::shared_ptr<Device>& d, const std::string& verb,
                   const std::vector<std::string>& words, std::string* result, uint32_t window,
                   std::unique_lock<std::mutex>& table);
  void Fill(Device* d, uint8_t* buffer, size_t bytes);

  AudioSystem* audio_;
  Notify notify_;
  std::atomic<uint32_t> volume_{0xFFFFFFFFu};
  std::mutex lock_;                                         // the device table
  std::map<std::string, std::shared_ptr<Device>> devices_;  // by lower-case name
  uint32_t nextId_ = 1;
};

}  // namespace tvstd::mci
