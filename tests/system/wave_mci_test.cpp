// The waveaudio device over an output the test pulls by hand: what play,
// pause, seek and stop hand to the output, the position and mode reported in
// each time format, the volume applied, notifications, and the MCI errors of
// what is malformed or not supported.
#include "system/wave_mci.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "support/scratch.h"

namespace tvstd {
namespace {

using mci::WaveMci;

// A WAV file of 16-bit mono samples at 1000 frames a second.
std::string Wav(const std::vector<int16_t>& samples, uint16_t channels = 1) {
  // Samples are interleaved, so the vector's size counts values and not frames: four values with
  // two channels make two frames.
  std::string data(samples.size() * 2, '\0');
  std::memcpy(data.data(), samples.data(), data.size());
  // Both helpers copy the integer's bytes as they lie in memory, which gives the little-endian
  // fields WAV needs on a little-endian host.
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  // The fields add up to 2+2+4+4+2+2 = 16 bytes, the chunk size written below. The byte rate is
  // 1000 frames times 2 bytes times the channels.
  std::string fmt = u16(1) + u16(channels) + u32(1000) + u32(2000u * channels) +
                    u16(static_cast<uint16_t>(2 * channels)) + u16(16);
  std::string body =
      "WAVEfmt " + u32(16) + fmt + "data" + u32(static_cast<uint32_t>(data.size())) + data;
  // The RIFF size counts what follows it: for 100 mono samples, 36 bytes of tags and headers plus
  // 200 of data, so 236.
  return "RIFF" + u32(static_cast<uint32_t>(body.size())) + body;
}

// Plays nothing and has no thread of its own. It keeps the pull callback so that the test decides
// when a buffer is asked for, and records the last Run flag.
class FakeOutput : public mci::AudioOutput {
 public:
  explicit FakeOutput(mci::Pull p) : pull(std::move(p)) {}
  void Run(bool r) override { running = r; }
  mci::Pull pull;
  bool running = false;
};

class FakeAudio : public mci::AudioSystem {
 public:
  // The caller owns the output returned; last is only a borrowed pointer to it, so Take may be
  // used only while the device still holds that output.
  std::unique_ptr<mci::AudioOutput> Open(const mci::PcmFormat& f, mci::Pull pull) override {
    if (refuse) return nullptr;
    format = f;
    auto out = std::make_unique<FakeOutput>(std::move(pull));
    last = out.get();
    return out;
  }
  // Samples of the next buffer of n frames (mono 16-bit).
  std::vector<int16_t> Take(size_t n) {
    // Filled with 77 so that silence has to be written: a pull that left the buffer alone would
    // show 77 instead of 0.
    std::vector<int16_t> b(n * format.channels, 77);
    last->pull(reinterpret_cast<uint8_t*>(b.data()), b.size() * 2);
    return b;
  }
  mci::PcmFormat format;
  FakeOutput* last = nullptr;
  bool refuse = false;
};

struct Notice {
  uint32_t window, result, device;
  bool operator==(const Notice&) const = default;
};

// Sample i of tone.wav has the value i + 1, and at 1000 frames a second one frame lasts one
// millisecond. A buffer therefore shows where it was read: position 10 gives the value 11.
class WaveDevice : public ::testing::Test {
 protected:
  WaveDevice()
      : mci_(&audio_, [this](uint32_t w, uint32_t r, uint32_t d) {
          notices_.push_back({w, r, d});
        }) {
    std::vector<int16_t> samples(100);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i + 1);
    file_ = Write("tone.wav", Wav(samples));
  }
  std::string Write(const std::string& name, const std::string& data) {
    const std::string path = (scratch_.path() / name).string();
    std::ofstream(path, std::ios::binary) << data;
    return path;
  }
  uint32_t Run(const std::string& command, std::string* result = nullptr, uint32_t window = 0) {
    std::string r;
    const uint32_t code = mci_.Execute(command, &r, window);
    if (result) *result = r;
    return code;
  }
  // Needs a device open under the alias snd. A failing command is recorded as a test failure, yet
  // the text is still returned and the test goes on.
  std::string Status(const std::string& item) {
    std::string r;
    EXPECT_EQ(Run("status snd " + item, &r), 0u) << item;
    return r;
  }

  testing::ScratchDir scratch_;
  FakeAudio audio_;
  std::vector<Notice> notices_;
  // Declared after audio_ and notices_, which it reaches through a pointer and the callback:
  // members are destroyed in reverse order, so both outlive it.
  WaveMci mci_;
  std::string file_;
};

TEST_F(WaveDevice, PlayHandsTheSamplesFromToAndReportsModeAndPosition) {
  std::string r;
  ASSERT_EQ(Run("open \"" + file_ + "\" type waveaudio alias snd", &r), 0u);
  EXPECT_EQ(r, "1");
  EXPECT_EQ(audio_.format.rate, 1000u);
  // The output already runs once the device is open, so a stopped or paused device still gets
  // pulled and must answer with zeros.
  EXPECT_TRUE(audio_.last->running);
  EXPECT_EQ(Status("mode"), "stopped");
  EXPECT_EQ(Status("length"), "100");                     // milliseconds
  EXPECT_EQ(audio_.Take(3), std::vector<int16_t>(3, 0));  // silence while stopped

  // The end is exclusive: frames 10 to 19 are played, which hold the values 11 to 20.
  ASSERT_EQ(Run("play snd from 10 to 20"), 0u);
  EXPECT_EQ(Status("mode"), "playing");
  EXPECT_EQ(audio_.Take(4), (std::vector<int16_t>{11, 12, 13, 14}));
  EXPECT_EQ(Status("position"), "14");
  ASSERT_EQ(Run("pause snd"), 0u);
  EXPECT_EQ(Status("mode"), "paused");
  EXPECT_EQ(audio_.Take(2), std::vector<int16_t>(2, 0));
  ASSERT_EQ(Run("resume snd"), 0u);
  // The rest up to 20, then silence, and the device stops at its end.
  EXPECT_EQ(audio_.Take(8), (std::vector<int16_t>{15, 16, 17, 18, 19, 20, 0, 0}));
  EXPECT_EQ(Status("mode"), "stopped");
  EXPECT_EQ(Status("position"), "20");

  // Time formats.
  ASSERT_EQ(Run("set snd time format samples"), 0u);
  EXPECT_EQ(Status("time format"), "samples");
  ASSERT_EQ(Run("set snd time format bytes"), 0u);
  // 100 mono frames of 2 bytes each.
  EXPECT_EQ(Status("length"), "200");
  EXPECT_EQ(Run("set snd time format frames"), mci::kErrBadTimeFormat);
  ASSERT_EQ(Run("set snd time format ms"), 0u);

  // Seek stops, play goes on from the position reached.
  ASSERT_EQ(Run("seek snd to 95"), 0u);
  ASSERT_EQ(Run("play snd"), 0u);
  EXPECT_EQ(audio_.Take(6), (std::vector<int16_t>{96, 97, 98, 99, 100, 0}));
  ASSERT_EQ(Run("seek snd to start"), 0u);
  EXPECT_EQ(Status("position"), "0");
  ASSERT_EQ(Run("play snd"), 0u);
  audio_.Take(2);
  ASSERT_EQ(Run("stop snd"), 0u);
  EXPECT_EQ(Status("mode"), "stopped");
  EXPECT_EQ(Status("position"), "2");
  EXPECT_EQ(audio_.Take(2), std::vector<int16_t>(2, 0));
  ASSERT_EQ(Run("close snd"), 0u);
  // Closing frees the alias, so the command is no longer this device's to answer, which differs
  // from an MCI error.
  EXPECT_EQ(Run("status snd mode"), WaveMci::kNotMine);
}

TEST_F(WaveDevice, VolumeScalesEachSideAndNotificationsTellTheEnd) {
  std::vector<int16_t> stereo = {1000, 1000, -1000, -1000};
  ASSERT_EQ(Run("open \"" + Write("st.wav", Wav(stereo, 2)) + "\" alias snd"), 0u);
  // The low word is the left side and the high word the right: 0xFFFF keeps 1000, 0x8000 turns
  // 1000 into 500.
  mci_.SetVolume(0x8000FFFFu);  // right at half
  ASSERT_EQ(Run("play snd notify", nullptr, 42), 0u);
  EXPECT_TRUE(notices_.empty());
  const std::vector<int16_t> got = audio_.Take(2);
  EXPECT_EQ(got, (std::vector<int16_t>{1000, 500, -1000, -500}));
  // Two frames are the whole file, so the pull that hands out the last one also brings the notice;
  // no further pull is needed. Result 1 means success.
  EXPECT_EQ(notices_, (std::vector<Notice>{{42, 1, 1}}));
  // Stopped before its end: aborted; a play over a play: superseded.
  mci_.SetVolume(0xFFFFFFFFu);
  ASSERT_EQ(Run("play snd from 0 notify", nullptr, 42), 0u);
  ASSERT_EQ(Run("play snd from 0 notify", nullptr, 43), 0u);
  ASSERT_EQ(Run("stop snd"), 0u);
  // Result 2, superseded, goes to window 42 of the first play, and 4, aborted, to window 43 of the
  // play that was stopped.
  EXPECT_EQ(notices_, (std::vector<Notice>{{42, 1, 1}, {42, 2, 1}, {43, 4, 1}}));
  // "wait" returns when the output has played to the end.
  ASSERT_EQ(Run("seek snd to start"), 0u);
  // "wait" blocks the test's thread, so another one has to pull. It holds back until the mode is
  // playing, because an earlier pull would get silence and move nothing. Status must therefore be
  // answered while the waiting play is still blocked.
  std::thread pull([&] {
    while (Status("mode") != "playing") std::this_thread::yield();
    audio_.Take(2);
  });
  ASSERT_EQ(Run("play snd wait"), 0u);
  pull.join();
  EXPECT_EQ(Status("position"), "2");
  ASSERT_EQ(Run("close all"), 0u);
  EXPECT_FALSE(mci_.AnyOpen());
}

TEST_F(WaveDevice, ErrorsAreTheSystemsAndOtherDevicesAreNotMine) {
  const std::string open = "open \"" + file_ + "\" type waveaudio alias snd";
  // Run with no device open. An unknown alias, another device type or a command that can't be
  // parsed is left to others, while a waveaudio open that fails gets an error of its own.
  const std::vector<std::tuple<std::string, uint32_t>> before = {
      {"open \"" + file_ + "x\" type waveaudio alias a", mci::kErrFileNotFound},
      {"open \"" + Write("bad.wav", "RIFF....WAVEjunk") + "\" alias a", mci::kErrInvalidFile},
      {"open cdaudio alias cd", WaveMci::kNotMine},
      {"open x.mid type sequencer alias m", WaveMci::kNotMine},
      {"open new type waveaudio alias rec", mci::kErrUnsupportedFunction},
      {"play nothing", WaveMci::kNotMine},
      {"open \"unclosed", WaveMci::kNotMine},
      {"", WaveMci::kNotMine},
  };
  for (const auto& [command, code] : before) EXPECT_EQ(Run(command), code) << command;
  ASSERT_EQ(Run(open), 0u);
  // The rows share one open device 100 ms long, so none may close it. Position 101 lies past the
  // end, and the first row opens the alias snd a second time.
  const std::vector<std::tuple<std::string, uint32_t>> after = {
      {open, mci::kErrDuplicateAlias},
      {"play snd from x", mci::kErrBadInteger},
      {"play snd from", mci::kErrMissingParameter},
      {"play snd to 101", mci::kErrOutOfRange},
      {"play snd from 50 to 40", mci::kErrOutOfRange},
      {"play snd loudly", mci::kErrUnrecognizedKeyword},
      {"seek snd to 1000", mci::kErrOutOfRange},
      {"seek snd", mci::kErrMissingParameter},
      {"status snd", mci::kErrMissingParameter},
      {"status snd colour", mci::kErrUnrecognizedKeyword},
      {"record snd", mci::kErrUnsupportedFunction},
      {"dance snd", mci::kErrUnrecognizedCommand},
      {"set snd door open", mci::kErrUnrecognizedKeyword},
  };
  for (const auto& [command, code] : after) EXPECT_EQ(Run(command), code) << command;
  for (const auto& [command, code] : after) {
    EXPECT_NE(mci::ErrorText(code), nullptr) << code;
  }
  // The file is good and the alias new, so the refused output is the only thing left to fail.
  audio_.refuse = true;
  EXPECT_EQ(Run("open \"" + file_ + "\" alias other"), mci::kErrWaveOutputsUnsuitable);
}

}  // namespace
}  // namespace tvstd
