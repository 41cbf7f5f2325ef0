// The MCI interpreter of our own: WAV devices, status items, silent play with
// a moving position, error codes and texts, notifications and volumes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "frame/routines.h"
#include "routine.h"
#include "system/desktop.h"
#include "system/mci.h"
#include "system/mci_headless.h"

namespace tvstd {
namespace {

using testing::CallFrame;
using testing::CallOn;
namespace fs = std::filesystem;

// A PCM WAV file: the header for these parameters and `dataBytes` of silence.
std::string Wave(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t dataBytes) {
  // Lowest byte first, as RIFF stores numbers: 1000 is 0x3E8 and becomes E8 03 00 00.
  auto u32 = [](uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  auto u16 = [](uint16_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
  };
  // Bytes for one sample of all channels together: 2 channels of 16 bits give 4.
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36, plus the data.
  std::string s = "RIFF" + u32(36 + dataBytes) + "WAVE" + "fmt " + u32(16) + u16(1) +
                  u16(channels) + u32(rate) + u32(rate * align) + u16(align) + u16(bits) + "data" +
                  u32(dataBytes);
  // 0x80 is the middle level of unsigned 8-bit samples.
  return s + std::string(dataBytes, '\x80');
}

// Tests leave devices open under the alias w and change the outputs, so the interpreter is reset
// on both sides of each test. Without that, a second open with the alias w would be refused.
class MciHeadless : public ::testing::Test {
 protected:
  void SetUp() override {
    mci::headless::Reset();
    dir_ = fs::temp_directory_path() / "tvstd_mci_test";
    fs::create_directories(dir_);
    // At 1000 bytes a second one byte lasts one millisecond, so positions in milliseconds and in
    // bytes are the same numbers for this file.
    wav_ = Write("ten.wav", Wave(1000, 1, 8, 10000));  // 10 seconds
  }
  void TearDown() override {
    mci::headless::Reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string p = (dir_ / name).string();
    FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return p;
  }
  // The command's code and result text.
  uint32_t Send(const std::string& command, std::string* result = nullptr, DeskWnd window = 0) {
    std::string r;
    uint32_t code = mci::SendString(command, &r, window);
    // Copied out whatever the code is, so a test can also check that a failed command left no
    // text.
    if (result) *result = r;
    return code;
  }
  // Needs a device already open under the alias w; an item that fails is reported by name.
  std::string Status(const std::string& item) {
    std::string r;
    EXPECT_EQ(Send("status w " + item, &r), 0u) << item;
    return r;
  }

  fs::path dir_;
  std::string wav_;
};

TEST_F(MciHeadless, StatusItemsComeFromTheHeader) {
  // 22050 samples a second at 4 bytes each make 88200 bytes, which is exactly one second.
  const std::string stereo = Write("s.wav", Wave(22050, 2, 16, 88200));  // 1 second
  std::string id;
  ASSERT_EQ(Send("open \"" + stereo + "\" type waveaudio alias w", &id), 0u);
  // The first device opened after a reset gets the number 1.
  EXPECT_EQ(id, "1");
  EXPECT_EQ(Status("length"), "1000");
  EXPECT_EQ(Status("mode"), "stopped");
  EXPECT_EQ(Status("format tag"), "pcm");
  EXPECT_EQ(Status("channels"), "2");
  EXPECT_EQ(Status("samples per second"), "22050");
  EXPECT_EQ(Status("bytes per second"), "88200");
  EXPECT_EQ(Status("block alignment"), "4");
  EXPECT_EQ(Status("bits per sample"), "16");
  // The time format changes the unit of the length, not the device: 1000 milliseconds become 22050
  // samples, then 88200 bytes.
  ASSERT_EQ(Send("set w time format samples"), 0u);
  EXPECT_EQ(Status("length"), "22050");
  ASSERT_EQ(Send("set w time format bytes"), 0u);
  EXPECT_EQ(Status("length"), "88200");
  std::string r;
  EXPECT_EQ(Send("capability w device type", &r), 0u);
  EXPECT_EQ(r, "waveaudio");
}

TEST_F(MciHeadless, PlayMovesThePositionSilently) {
  ASSERT_EQ(Send("open " + wav_ + " alias w"), 0u);  // the extension names the type
  ASSERT_EQ(Send("play w"), 0u);
  EXPECT_EQ(Status("mode"), "playing");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const uint64_t playing = std::stoull(Status("position"));
  // The sleep lasts at least 30 ms, so the lower bound holds on a slow machine too. The upper one
  // only says that the end is not yet reached.
  EXPECT_GE(playing, 30u);
  EXPECT_LT(playing, 10000u);
  ASSERT_EQ(Send("pause w"), 0u);
  EXPECT_EQ(Status("mode"), "paused");
  const std::string paused = Status("position");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Status("position"), paused);
  ASSERT_EQ(Send("seek w to 5000"), 0u);
  EXPECT_EQ(Status("position"), "5000");
  EXPECT_EQ(Status("mode"), "stopped");
  // With "wait" the command returns once the range has been played, so the position can be read at
  // once without a sleep.
  ASSERT_EQ(Send("play w from 100 to 200 wait"), 0u);
  EXPECT_EQ(Status("position"), "200");
  ASSERT_EQ(Send("seek w to end"), 0u);
  EXPECT_EQ(Status("position"), "10000");
  // A target past the end at 10000 is an error; it is not cut down to the length.
  EXPECT_NE(Send("seek w to 20000"), 0u);
  EXPECT_NE(Send("play w from 9000 to 20000"), 0u);
}

TEST_F(MciHeadless, ErrorsHaveCodesAndTexts) {
  const std::string text = Write("text.wav", "this is not a wave file");
  // The device w must be open first, so that the commands naming it fail on their item, format,
  // number or repeated alias and not on an unknown device.
  ASSERT_EQ(Send("open " + wav_ + " alias w"), 0u);
  const std::string cases[] = {
      "frobnicate w",
      "status nodev mode",
      "open " + (dir_ / "missing.wav").string() + " alias m",
      "open " + text + " alias t",
      "open song.mid",
      "open new type cdaudio alias c",
      "open " + wav_ + " alias w",
      "status w colour",
      "set w time format fortnights",
      "play w from abc",
      "status",
      "",
  };
  std::set<uint32_t> codes;
  for (const std::string& c : cases) {
    std::string result = "unchanged";
    const uint32_t code = Send(c, &result);
    EXPECT_NE(code, 0u) << c;
    EXPECT_EQ(result, "") << c;
    std::string message;
    EXPECT_TRUE(mci::ErrorText(code, &message)) << c;
    EXPECT_FALSE(message.empty()) << c;
    codes.insert(code);
  }
  // Twelve commands need only eight different codes, so some faults may share one.
  EXPECT_GE(codes.size(), 8u);  // distinct faults, distinct codes
  std::string none;
  EXPECT_FALSE(mci::ErrorText(12345, &none));
}

TEST_F(MciHeadless, NotificationReachesTheWindow) {
  DeskCreateParams p;
  DeskWnd w = DeskCreateWindow(p);
  // The "wait" in the command below means that the notification is already queued when the routine
  // returns, and one peek is enough to find it.
  ASSERT_EQ(Send("open new type waveaudio alias w"), 0u);
  TvInstanceRecord inst{};
  CallFrame f(1, TV_R_BOOL);
  f.Str("play w wait notify").Bytes(testing::Slot(w));
  ASSERT_EQ(CallOn(&inst, f, &MCI_bMciExecute), 1);
  EXPECT_EQ(f.Short(), 1);
  DeskMsg m;
  ASSERT_TRUE(DeskPeekMessage(&m, w, 0x3B9, 0x3B9, true));
  EXPECT_EQ(m.w, 1u);  // successful
  DeskDestroyWindow(w);
}

TEST_F(MciHeadless, VolumeFirstAnsweringOutput) {
  // Overload 0 reads the volume. Overload 1 sets it and answers the value it had before.
  auto volume = [](const std::string& kind) {
    CallFrame f(0, TV_R_LONG);
    f.Str(kind);
    EXPECT_EQ(f.Call(&MCI_bMciVolume), 1);
    return static_cast<uint32_t>(f.Long());
  };
  auto setVolume = [](const std::string& kind, uint32_t v) {
    CallFrame f(1, TV_R_LONG);
    f.Str(kind).Int(static_cast<int32_t>(v));
    EXPECT_EQ(f.Call(&MCI_bMciVolume), 1);
    return static_cast<uint32_t>(f.Long());
  };
  EXPECT_EQ(volume("wave"), 0xFFFFFFFFu);
  EXPECT_EQ(setVolume("wave", 0x12345678), 0xFFFFFFFFu);  // the value before
  EXPECT_EQ(volume("anything but mid"), 0x12345678u);
  // MIDI output 0 has no volume control: output 1 answers, whatever the case.
  EXPECT_EQ(volume("MID"), 0xC000C000u);
  EXPECT_EQ(volume("mid"), 0xC000C000u);
  // Only the exact word "mid", in either case, selects the MIDI outputs; "midi" falls to the wave
  // outputs like other words.
  EXPECT_EQ(volume("midi"), 0x12345678u);

  // The codes are what outputs 0 and 1 answer. Zero ends the search with that output's volume, 5
  // and kNotSupported pass on to the next output, and kBadDevice ends it with 0. So {5, 0} gives
  // the second volume, and {5, kBadDevice} gives 0.
  struct Case {
    uint32_t first, second, expect;
  };
  for (const Case& c :
       {Case{5, 0, 0x22222222}, Case{mci::kNotSupported, 0, 0x22222222},
        Case{mci::kBadDevice, 0, 0}, Case{5, mci::kBadDevice, 0}, Case{0, 5, 0x11111111}}) {
    mci::headless::SetOutput(false, 0, c.first, 0x11111111);
    mci::headless::SetOutput(false, 1, c.second, 0x22222222);
    EXPECT_EQ(volume("wave"), c.expect) << c.first << " " << c.second;
  }
}

}  // namespace
}  // namespace tvstd
