// The waveaudio device through SDL2's audio, captured by SDL's disk driver:
// what is written must be the WAV's samples (the device opened in the file's
// own format, so SDL converts nothing), the position moves while playing and
// stop stops, and MciVolume scales the component's own output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "frame/routines.h"
#include "support/call_frame.h"
#include "support/scratch.h"
#include "system/services.h"
#include "system/sound_posix.h"

namespace tvstd {
namespace {

using testing::CallFrame;
using testing::kWideResult;

// Builds a mono 16-bit PCM file in memory. The numbers are copied byte for byte from the host's
// memory, which gives RIFF's little-endian order on a little-endian machine. For 2000 samples the
// data size is 4000 and the RIFF size 4036: 36 bytes of form type, chunk headers and format
// fields, then the data.
std::string Wav(const std::vector<int16_t>& samples, uint32_t rate) {
  std::string data(samples.size() * 2, '\0');
  std::memcpy(data.data(), samples.data(), data.size());
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  const std::string fmt = u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16);
  const std::string body =
      "WAVEfmt " + u32(16) + fmt + "data" + u32(static_cast<uint32_t>(data.size())) + data;
  return "RIFF" + u32(static_cast<uint32_t>(body.size())) + body;
}

// The values run from 1000 to 1499 and start over, so no sample is 0. Captured() and AllSilent()
// depend on that to tell the tone from silence.
std::vector<int16_t> Tone(size_t n) {
  std::vector<int16_t> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(1000 + i % 500);
  return s;
}

class DiskSound : public ::testing::Test {
 protected:
  void SetUp() override {
#if !TVSTD_HAVE_SDL2
    GTEST_SKIP() << "built without the SDL2 headers";
#endif
    // SDL reads its variables while audio starts and the device opens, so they must be set before
    // DesktopSound() is called. TearDown() ends the sound before it clears them.
    unsetenv("TVSTD_SOUND");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    capture_ = (scratch_.path() / "captured.raw").string();
    setenv("SDL_DISKAUDIOFILE", capture_.c_str(), 1);
    if (!sys::DesktopSound()) GTEST_SKIP() << "SDL2 cannot be loaded";
  }
  void TearDown() override {
    sys::EndDesktopSound();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
  // Returns the command's code, 0 for success. The result text is handed over whatever the code
  // is, up to the first NUL in the buffer.
  uint32_t Mci(const std::string& command, std::string* result = nullptr) {
    char buffer[256] = {};
    const uint32_t code = sys::MciSendString(command.c_str(), buffer, sizeof buffer, 0);
    if (result) *result = buffer;
    return code;
  }
  std::string Status(const std::string& item) {
    std::string r;
    EXPECT_EQ(Mci("status snd " + item, &r), 0u);
    return r;
  }
  std::string Open(const std::vector<int16_t>& samples, uint32_t rate) {
    const std::string wav = (scratch_.path() / "tone.wav").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the open command reads it.
    std::ofstream(wav, std::ios::binary) << Wav(samples, rate);
    std::string id;
    EXPECT_EQ(Mci("open \"" + wav + "\" type waveaudio alias snd", &id), 0u);
    return id;
  }
  // The captured samples after the silence the device played before the
  // first command.
  std::vector<int16_t> Captured() {
    std::ifstream in(capture_, std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> s(raw.size() / 2);
    std::memcpy(s.data(), raw.data(), s.size() * 2);
    // If the capture holds nothing but zeros, the loop stops at the end and the answer is empty,
    // so the size checks of the callers fail.
    size_t first = 0;
    while (first < s.size() && s[first] == 0) ++first;
    return std::vector<int16_t>(s.begin() + static_cast<long>(first), s.end());
  }
  static bool AllSilent(const std::vector<int16_t>& s, size_t from) {
    for (size_t i = from; i < s.size(); ++i)
      if (s[i] != 0) return false;
    return true;
  }

  testing::ScratchDir scratch_;
  std::string capture_;
};

TEST_F(DiskSound, PlayWaitWritesExactlyTheFilesSamples) {
  const std::vector<int16_t> tone = Tone(2000);  // a quarter second
  EXPECT_FALSE(Open(tone, 8000).empty());
  ASSERT_EQ(Mci("play snd wait"), 0u);
  EXPECT_EQ(Status("mode"), "stopped");
  // 2000 samples at 8000 a second last 250 ms; the position is in milliseconds until another time
  // format is set.
  EXPECT_EQ(Status("position"), "250");
  ASSERT_EQ(Mci("close snd"), 0u);
  const std::vector<int16_t> got = Captured();
  ASSERT_GE(got.size(), tone.size());
  EXPECT_TRUE(std::equal(tone.begin(), tone.end(), got.begin()));
  EXPECT_TRUE(AllSilent(got, tone.size()));
  // Other device types answer as before.
  EXPECT_EQ(Mci("open cdaudio alias cd"), 263u);
}

TEST_F(DiskSound, ThePositionMovesWhilePlayingAndStopStops) {
  const std::vector<int16_t> tone = Tone(16000);  // two seconds
  Open(tone, 8000);
  // With positions counted in samples, the stop position below serves directly as an index into
  // the tone and the capture.
  ASSERT_EQ(Mci("set snd time format samples"), 0u);
  ASSERT_EQ(Mci("play snd"), 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Status("mode"), "playing");
  ASSERT_EQ(Mci("stop snd"), 0u);
  const size_t stopped = std::stoul(Status("position"));
  EXPECT_GT(stopped, 0u);
  EXPECT_LT(stopped, tone.size());
  EXPECT_EQ(Status("mode"), "stopped");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(std::stoul(Status("position")), stopped);
  ASSERT_EQ(Mci("close snd"), 0u);
  // What was handed over before the stop, then only silence.
  const std::vector<int16_t> got = Captured();
  // The size is checked first because std::equal reads that many captured samples without looking
  // for the end.
  ASSERT_GE(got.size(), stopped);
  EXPECT_TRUE(std::equal(tone.begin(), tone.begin() + static_cast<long>(stopped), got.begin()));
  EXPECT_TRUE(AllSilent(got, stopped));
}

TEST_F(DiskSound, MciVolumeScalesTheOwnOutput) {
  CallFrame set(1, TV_R_ANY, kWideResult);
  // Each 16-bit half is one channel's volume, here 0x8000 of 0xFFFF. The call answers the former
  // value and comes before a device is open, so the setting does not belong to the alias.
  ASSERT_EQ(set.Str("wav").Int(0x80008000).Call(MCI_bMciVolume), 1);
  EXPECT_EQ(static_cast<uint32_t>(set.Long()), 0xFFFFFFFFu);  // full before
  const std::vector<int16_t> tone = Tone(800);
  Open(tone, 8000);
  ASSERT_EQ(Mci("play snd wait"), 0u);
  ASSERT_EQ(Mci("close snd"), 0u);
  CallFrame get(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(get.Str("wav").Call(MCI_bMciVolume), 1);
  EXPECT_EQ(static_cast<uint32_t>(get.Long()), 0x80008000u);
  CallFrame midi(0, TV_R_ANY, kWideResult);
  ASSERT_EQ(midi.Str("MID").Call(MCI_bMciVolume), 1);
  EXPECT_EQ(midi.Long(), 0);  // no MIDI output
  // The volume outlives the closed device. It is put back before the samples are compared, so a
  // mismatch there does not leave half volume for a later test.
  CallFrame restore(1, TV_R_ANY, kWideResult);
  restore.Str("wav").Int(static_cast<int32_t>(0xFFFFFFFFu)).Call(MCI_bMciVolume);

  const std::vector<int16_t> got = Captured();
  ASSERT_GE(got.size(), tone.size());
  // The product is cut, not rounded: 1001 * 32768 / 65535 is a little over 500.5 and must arrive
  // as 500.
  for (size_t i = 0; i < tone.size(); ++i)
    ASSERT_EQ(got[i], static_cast<int16_t>(tone[i] * (0x8000 / 65535.0))) << i;
}

}  // namespace
}  // namespace tvstd
