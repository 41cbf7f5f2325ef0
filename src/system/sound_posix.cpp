// SDL2 audio under the waveaudio device; see sound_posix.h.
#include "system/sound_posix.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "system/desktop.h"

#if TVSTD_HAVE_SDL2
#include <SDL.h>
#include <dlfcn.h>
#endif

namespace tvstd::sys {

namespace {

// Decides whether sound should really be played on this desktop and, if so, hands out one
// process-wide device that plays through SDL2. DesktopSound probes the environment, binds the
// library's functions, then builds the audio system and the device over it, all under g_lock. When
// that device opens a file it asks SdlAudio for an SdlOutput, whose callback runs on SDL's audio
// thread and pulls samples from the device. Notifications travel the other way, posted to the
// desktop as window messages.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool Exists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

// Whether there is a desktop or a sound server to play to.
bool SoundWanted() {
  const std::string setting = Env("TVSTD_SOUND");
  if (setting == "headless") return false;
  if (setting == "sdl") return true;
  if (!Env("DISPLAY").empty() || !Env("SDL_AUDIODRIVER").empty() || !Env("PULSE_SERVER").empty())
    return true;
  const std::string run = Env("XDG_RUNTIME_DIR");
  // With no runtime directory the socket paths would start at the root, so an empty value ends the
  // probing.
  return !run.empty() && (Exists(run + "/pulse/native") || Exists(run + "/pipewire-0"));
}

constexpr uint32_t kMmMciNotify = 0x3B9;

// Runs with one of WaveMci's locks held, at times on the audio thread, so a call back into WaveMci
// from here could deadlock.
void PostNotify(uint32_t window, uint32_t result, uint32_t device) {
  DeskPostMessage(window, kMmMciNotify, result, static_cast<TvLParam>(device));
}

}  // namespace

#if TVSTD_HAVE_SDL2
namespace {

struct Sdl {
  int (*initSubSystem)(Uint32);
  void (*quitSubSystem)(Uint32);
  SDL_AudioDeviceID (*openAudioDevice)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);
  void (*closeAudioDevice)(SDL_AudioDeviceID);
  void (*pauseAudioDevice)(SDL_AudioDeviceID, int);
};

const Sdl* LoadSdl() {
  // Initialised once, even with several callers, and a failed load is remembered as nullptr for
  // the rest of the process.
  static const Sdl* loaded = []() -> const Sdl* {
    void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static Sdl s;
    auto bind = [&](const char* name, auto& out) {
      out = reinterpret_cast<std::remove_reference_t<decltype(out)>>(dlsym(lib, name));
      return out != nullptr;
    };
    const bool ok = bind("SDL_InitSubSystem", s.initSubSystem) &&
                    bind("SDL_QuitSubSystem", s.quitSubSystem) &&
                    bind("SDL_OpenAudioDevice", s.openAudioDevice) &&
                    bind("SDL_CloseAudioDevice", s.closeAudioDevice) &&
                    bind("SDL_PauseAudioDevice", s.pauseAudioDevice);
    return ok ? &s : nullptr;
  }();
  return loaded;
}

class SdlOutput : public mci::AudioOutput {
 public:
  SdlOutput(const Sdl* sdl, mci::Pull pull) : sdl_(sdl), pull_(std::move(pull)) {}
  ~SdlOutput() override {
    if (id_) sdl_->closeAudioDevice(id_);  // waits for the callback to return
    sdl_->quitSubSystem(SDL_INIT_AUDIO);
  }
  bool Open(const mci::PcmFormat& f) {
    // The audio subsystem is counted: one reference per open device, so the
    // driver is chosen again (SDL_AUDIODRIVER) once all are closed.
    if (sdl_->initSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(f.rate);
    // Encoding is tested before width because 32 bits fits both kinds: encoding 3 gives F32,
    // encoding 1 with 32 bits gives S32.
    want.format = f.encoding == 3 ? AUDIO_F32LSB
                  : f.bits == 8   ? AUDIO_U8
                  : f.bits == 16  ? AUDIO_S16LSB
                                  : AUDIO_S32LSB;
    want.channels = static_cast<Uint8>(f.channels);
    // Counted in frames, so at 44100 Hz one callback covers about 23 ms, which is also the step in
    // which the reported position moves.
    want.samples = 1024;
    want.callback = &SdlOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec got{};
    // No changes allowed: SDL converts the file's samples to the device's.
    id_ = sdl_->openAudioDevice(nullptr, 0, &want, &got, 0);
    return id_ != 0;
  }
  void Run(bool running) override { sdl_->pauseAudioDevice(id_, running ? 0 : 1); }

 private:
  static void SDLCALL Callback(void* self, Uint8* buffer, int bytes) {
    static_cast<SdlOutput*>(self)->pull_(buffer, static_cast<size_t>(bytes));
  }
  const Sdl* sdl_;
  mci::Pull pull_;
  SDL_AudioDeviceID id_ = 0;
};

class SdlAudio : public mci::AudioSystem {
 public:
  explicit SdlAudio(const Sdl* sdl) : sdl_(sdl) {}
  std::unique_ptr<mci::AudioOutput> Open(const mci::PcmFormat& format, mci::Pull pull) override {
    auto out = std::make_unique<SdlOutput>(sdl_, std::move(pull));
    if (!out->Open(format)) return nullptr;
    return out;
  }

 private:
  const Sdl* sdl_;
};

std::mutex g_lock;
// Declared before g_device so that it is destroyed after it: the device keeps a raw pointer to
// this object.
std::unique_ptr<SdlAudio> g_audio;
std::unique_ptr<mci::WaveMci> g_device;

}  // namespace

mci::WaveMci* DesktopSound() {
  std::lock_guard<std::mutex> g(g_lock);
  if (!g_device) {
    // Devices already open stay playable even if the setting changes.
    if (!SoundWanted()) return nullptr;
    const Sdl* sdl = LoadSdl();
    if (!sdl) return nullptr;
    g_audio = std::make_unique<SdlAudio>(sdl);
    g_device = std::make_unique<mci::WaveMci>(g_audio.get(), PostNotify);
  } else if (!SoundWanted() && !g_device->AnyOpen()) {
    return nullptr;
  }
  return g_device.get();
}

// The device object itself is kept, so pointers handed out by DesktopSound stay valid and a later
// open works again.
void EndDesktopSound() {
  std::lock_guard<std::mutex> g(g_lock);
  if (g_device) g_device->CloseAll();
}

#else  // built without the SDL2 headers: the headless desktop's MCI answers

mci::WaveMci* DesktopSound() {
  (void)SoundWanted;
  (void)PostNotify;
  return nullptr;
}
void EndDesktopSound() {}

#endif

}  // namespace tvstd::sys
