// The waveaudio device of MCI command strings; see wave_mci.h.
#include "system/wave_mci.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>

#include "frame/bytes.h"

namespace tvstd::mci {

// Carries out MCI command strings on WAV files held in memory, while an audio thread pulls their
// samples. Execute splits the string and sends open to Open, other verbs to Command with the named
// device. Open parses the file, starts an output and enters the device in the table; Fill then
// serves that output, sharing mode, position and end with the commands. The table lock is taken
// before a device's lock when both are needed, and an output is closed without its device's lock
// because Fill takes it.
const char* ErrorText(uint32_t code) {
  static const std::map<uint32_t, const char*> kTexts = {
      {0, "The specified command was carried out."},
      {257, "Invalid device ID. Use the ID given to the device when the device was opened."},
      {259, "The driver cannot recognize the specified command parameter."},
      {261, "The driver cannot recognize the specified command."},
      {263, "The specified device is not open or is not recognized by MCI."},
      {265,
       "The device name is already being used as an alias by this application. Use a unique "
       "alias."},
      {267, "No command was specified."},
      {270, "The specified integer is invalid for this command."},
      {273, "The specified command requires a parameter. Please supply one."},
      {274, "The MCI device the system is using does not support the specified command."},
      {275, "Cannot find the specified file. Make sure the path and filename are correct."},
      {279, "Cannot use 'all' as the device name with the specified command."},
      {282, "The specified parameter is out of range for the specified command."},
      {289, "The specified alias is already being used in this application. Use a unique alias."},
      {290, "The specified parameter is invalid for this command."},
      {292,
       "The specified command requires an alias, file, driver, or device name. Please supply "
       "one."},
      {293,
       "The specified value for the time format is invalid. Refer to the MCI documentation "
       "for valid formats."},
      {294,
       "A closing double-quotation mark is missing from the parameter value. Please supply "
       "one."},
      {296,
       "The specified file cannot be played on the specified MCI device. The file may be "
       "corrupt, or not in the correct format."},
      {326,
       "No wave device that can play files in the current format is installed. Use the "
       "Drivers option to install the wave device."},
  };
  auto it = kTexts.find(code);
  return it == kTexts.end() ? nullptr : it->second;
}

// Walks the chunks until a data chunk follows a format chunk. The out parameters are written only
// on success, and a partial last frame is cut off: 1001 bytes of 4-byte frames give 1000.
bool ParseWav(const std::string& file, PcmFormat* format, size_t* dataOffset, size_t* dataSize) {
  const auto* b = reinterpret_cast<const uint8_t*>(file.data());
  if (file.size() < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
    return false;
  bool haveFormat = false;
  PcmFormat f;
  for (size_t at = 12; at + 8 <= file.size();) {
    const uint32_t size = LoadLe32(b + at + 4);
    const size_t body = at + 8;
    // A chunk may claim more than the file holds; with 600 bytes left, a stated size of 1000 gives
    // 600, so reads stay inside the file.
    const size_t avail = std::min<size_t>(size, file.size() - body);
    if (std::memcmp(b + at, "fmt ", 4) == 0 && avail >= 16) {
      f.encoding = LoadLe16(b + body);
      f.channels = LoadLe16(b + body + 2);
      f.rate = LoadLe32(b + body + 4);
      f.blockAlign = LoadLe16(b + body + 12);
      f.bits = LoadLe16(b + body + 14);
      // The extensible form names its encoding in the first word of its
      // sub-format.
      if (f.encoding == 0xFFFE && avail >= 26) f.encoding = LoadLe16(b + body + 24);
      // A data chunk met before this point is passed over like an unknown chunk, as its frames
      // cannot be measured yet.
      haveFormat = true;
    } else if (std::memcmp(b + at, "data", 4) == 0 && haveFormat) {
      // The checks below also guarantee a nonzero blockAlign and rate, which later code divides
      // by. Stereo at 16 bits must state 2 * 16 / 8 = 4 bytes per frame.
      const bool integer = f.encoding == 1 && (f.bits == 8 || f.bits == 16 || f.bits == 32);
      const bool real = f.encoding == 3 && f.bits == 32;
      if ((!integer && !real) || f.channels == 0 || f.channels > 8 || f.rate == 0 ||
          f.blockAlign != f.channels * f.bits / 8)
        return false;
      *format = f;
      *dataOffset = body;
      *dataSize = avail - avail % f.blockAlign;
      return true;
    }
    // Chunks are padded to an even length, so one of 5 bytes takes up 6.
    at = body + size + (size & 1);
    if (at < body) break;  // a size that wraps
  }
  return false;
}

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Words of a command string; a word in double quotes may hold blanks.
bool Tokenize(const std::string& command, std::vector<std::string>* words) {
  size_t i = 0;
  while (i < command.size()) {
    if (std::isspace(static_cast<unsigned char>(command[i]))) {
      ++i;
      continue;
    }
    std::string w;
    // A quote opens a quoted word only at the start of a word; inside a plain word it is an
    // ordinary character. Without a closing quote the whole command is refused.
    if (command[i] == '"') {
      const size_t close = command.find('"', i + 1);
      if (close == std::string::npos) return false;
      w = command.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      while (i < command.size() && !std::isspace(static_cast<unsigned char>(command[i])))
        w += command[i++];
    }
    words->push_back(w);
  }
  return true;
}

// Takes digits alone, so a sign or a fraction fails. Eighteen digits stay below 10^18, which fits
// in 64 bits without an overflow check.
bool ParseNumber(const std::string& s, uint64_t* out) {
  if (s.empty() || s.size() > 18) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  *out = v;
  return true;
}

// The order of both enums must match the kFormats and kModes tables in the status command, which
// are indexed by their values.
enum class TimeFormat { kMilliseconds, kSamples, kBytes };
enum class Mode { kStopped, kPlaying, kPaused };

// Reaching the end of the range reports success, a new play over an unfinished one reports
// superseded, and stop, seek and close report aborted.
constexpr uint32_t kNotifySuccessful = 1;
constexpr uint32_t kNotifySuperseded = 2;
constexpr uint32_t kNotifyAborted = 4;

}  // namespace

// The format, samples and frame count stay fixed once the device is in the table; the playback
// fields change under the device's own lock.
struct WaveMci::Device {
  uint32_t id = 0;
  PcmFormat format;
  std::string data;
  size_t frames = 0;
  TimeFormat time = TimeFormat::kMilliseconds;
  std::mutex lock;  // what the output's thread reads
  std::condition_variable ended;
  Mode mode = Mode::kStopped;
  size_t position = 0;  // frames handed to the output
  // First frame not to be played. position never exceeds it, which Fill relies on when it
  // subtracts the two unsigned values.
  size_t end = 0;
  // Zero when nobody is to be told about the current play.
  uint32_t notifyWindow = 0;
  // Declared last so that it is destroyed first: the audio thread must be finished before the lock
  // and the samples it uses go away.
  std::unique_ptr<AudioOutput> output;

  // Widened to 64 bits before multiplying, and rounded down: 22050 frames at 44100 Hz are 500 ms.
  uint64_t ToUnits(size_t frame) const {
    switch (time) {
      case TimeFormat::kSamples: return frame;
      case TimeFormat::kBytes: return static_cast<uint64_t>(frame) * format.blockAlign;
      default: return static_cast<uint64_t>(frame) * 1000 / format.rate;
    }
  }
  // Rounds down to a whole frame, so a round trip can lose a unit: 1 ms at 44100 Hz is 44 frames,
  // which ToUnits reports as 0 ms.
  uint64_t ToFrames(uint64_t units) const {
    switch (time) {
      case TimeFormat::kSamples: return units;
      case TimeFormat::kBytes: return units / format.blockAlign;
      default: return units * format.rate / 1000;
    }
  }
};

// The audio system is borrowed and must outlive this object. It may be null, in which case Open
// answers kErrWaveOutputsUnsuitable.
WaveMci::WaveMci(AudioSystem* audio, Notify notify) : audio_(audio), notify_(std::move(notify)) {}

WaveMci::~WaveMci() { CloseAll(); }

bool WaveMci::AnyOpen() {
  std::lock_guard<std::mutex> g(lock_);
  return !devices_.empty();
}

void WaveMci::CloseAll() {
  std::map<std::string, std::shared_ptr<Device>> closing;
  {
    std::lock_guard<std::mutex> g(lock_);
    // Taking the devices out first lets the outputs shut down without the table lock, and commands
    // arriving meanwhile find no such name.
    closing.swap(devices_);
  }
  for (auto& [name, d] : closing) {
    // Must come before taking d->lock: closing waits for a running Fill, and Fill may be waiting
    // for that lock.
    d->output.reset();  // its thread ends before the device goes
    std::lock_guard<std::mutex> g(d->lock);
    if (d->mode != Mode::kStopped && d->notifyWindow && notify_)
      notify_(d->notifyWindow, kNotifyAborted, d->id);
    d->mode = Mode::kStopped;
    // Wakes a play that is waiting; its caller holds a shared_ptr of its own, so the device
    // outlives this loop for it.
    d->ended.notify_all();
  }
}

void WaveMci::Fill(Device* d, uint8_t* buffer, size_t bytes) {
  // Eight-bit WAV samples are unsigned with their middle at 0x80, while the other formats are
  // silent at zero.
  const uint8_t silence = d->format.bits == 8 ? 0x80 : 0;
  size_t done = 0;
  {
    std::lock_guard<std::mutex> g(d->lock);
    if (d->mode == Mode::kPlaying) {
      const size_t align = d->format.blockAlign;
      // Near the end the copy is shorter than the buffer: 4096 bytes hold 1024 frames of 4 bytes,
      // but with 300 left 1200 bytes are copied and 2896 become silence.
      const size_t frames = std::min(bytes / align, d->end - d->position);
      done = frames * align;
      const uint8_t* from = reinterpret_cast<const uint8_t*>(d->data.data()) + d->position * align;
      std::memcpy(buffer, from, done);
      // Read once so that a volume change during the copy does not split the buffer between two
      // levels.
      const uint32_t volume = volume_;
      if (volume != 0xFFFFFFFFu) {
        // Each channel scaled by its side's volume: even channels left.
        const double left = (volume & 0xFFFF) / 65535.0;
        // A volume of 0x0000FFFF gives left 1.0 and right 0.0.
        const double right = (volume >> 16) / 65535.0;
        const size_t width = d->format.bits / 8;
        // Counts single samples, not frames; the remainder by the channel count finds the channel,
        // so mono follows the left volume.
        for (size_t i = 0; i < done / width; ++i) {
          const double gain = (i % d->format.channels) % 2 == 0 ? left : right;
          // Samples are scaled about their silence level: an 8-bit 228 at half volume becomes 128
          // + 50 = 178. The gain is at most 1, so no result leaves its range.
          uint8_t* s = buffer + i * width;
          if (d->format.encoding == 3) {
            float v;
            std::memcpy(&v, s, 4);
            v = static_cast<float>(v * gain);
            std::memcpy(s, &v, 4);
          } else if (width == 1) {
            *s = static_cast<uint8_t>(128 + static_cast<int>((*s - 128) * gain));
          } else if (width == 2) {
            // The inner cast restores the sign before scaling: 0xFF00 is -256, which at half
            // volume becomes -128, stored as 0xFF80.
            StoreLe16(s, static_cast<uint16_t>(
                             static_cast<int16_t>(static_cast<int16_t>(LoadLe16(s)) * gain)));
          } else {
            StoreLe32(s, static_cast<uint32_t>(
                             static_cast<int32_t>(static_cast<int32_t>(LoadLe32(s)) * gain)));
          }
        }
      }
      d->position += frames;
      if (d->position >= d->end) {
        // The position stays at the end, so a play without "from" after a whole file finishes at
        // once. Success is reported when the last frames are handed over, not when they have been
        // heard.
        d->mode = Mode::kStopped;
        if (d->notifyWindow && notify_) notify_(d->notifyWindow, kNotifySuccessful, d->id);
        // Cleared so that one play reports its result once.
        d->notifyWindow = 0;
        d->ended.notify_all();
      }
    }
  }
  // The output keeps running while the device is stopped or paused, and then the whole buffer is
  // filled here.
  std::memset(buffer + done, silence, bytes - done);
}

uint32_t WaveMci::Execute(const std::string& command, std::string* result, uint32_t window) {
  result->clear();
  std::vector<std::string> words;
  // An unclosed quote or a missing device name is left for the caller to answer.
  if (!Tokenize(command, &words) || words.size() < 2) return kNotMine;
  const std::string verb = Lower(words[0]);
  // Dispatched before the table is locked, because Open takes the same non-recursive lock itself.
  if (verb == "open") return Open(words, result, window);
  std::unique_lock<std::mutex> table(lock_);
  const std::string name = Lower(words[1]);
  if (name == "all") {
    if (verb != "close" || devices_.empty()) return kNotMine;
    // CloseAll takes this lock again, so it has to be free by then.
    table.unlock();
    CloseAll();
    return 0;
  }
  auto it = devices_.find(name);
  if (it == devices_.end()) return kNotMine;
  // This copy keeps the device alive if another thread closes it during a waiting play.
  std::shared_ptr<Device> d = it->second;
  // The table stays locked on entry, so commands run one at a time until Command releases it for a
  // close or a waiting play.
  return Command(d, verb, words, result, window, table);
}

uint32_t WaveMci::Open(const std::vector<std::string>& words, std::string* result,
                       uint32_t window) {
  std::string element = words[1];
  std::string type;
  std::string alias;
  // The short form "waveaudio!a.wav" gives type "waveaudio" and element "a.wav".
  if (const size_t bang = element.find('!'); bang != std::string::npos) {
    type = Lower(element.substr(0, bang));
    element = element.substr(bang + 1);
  }
  bool notify = false;
  for (size_t i = 2; i < words.size(); ++i) {
    const std::string w = Lower(words[i]);
    if ((w == "type" || w == "alias") && i + 1 < words.size()) {
      (w == "type" ? type : alias) = words[++i];
      if (w == "type") type = Lower(type);
    } else if (w == "type" || w == "alias") {
      // The type counts only if it came earlier in the command, since the words are judged in one
      // pass.
      return type == "waveaudio" ? kErrMissingParameter : kNotMine;
    } else if (w == "notify") {
      notify = true;
    } else if (w == "wait" || w == "shareable") {
    } else if (w == "buffer" && i + 1 < words.size()) {
      // Skips the buffer size, which has no effect here.
      ++i;
    } else {
      // Keywords of other device types: theirs to answer.
      if (type != "waveaudio") return kNotMine;
      return kErrUnrecognizedKeyword;
    }
  }
  const std::string lowerElement = Lower(element);
  if (type.empty()) {
    if (lowerElement == "waveaudio") return kErrUnsupportedFunction;  // no file: recording
    // With no type given, the extension alone claims the file, in upper or lower case; the length
    // test keeps substr in range.
    if (lowerElement.size() < 4 || lowerElement.substr(lowerElement.size() - 4) != ".wav")
      return kNotMine;
  } else if (type != "waveaudio") {
    return kNotMine;
  } else if (lowerElement == "new" || lowerElement == "waveaudio") {
    return kErrUnsupportedFunction;
  }
  // The table key is lower-case, but the file is opened by the name as written, since paths may be
  // case-sensitive.
  const std::string name = Lower(alias.empty() ? element : alias);
  {
    std::lock_guard<std::mutex> g(lock_);
    // Refuses a taken name before any file is read or output opened.
    if (devices_.count(name)) return alias.empty() ? 265 : kErrDuplicateAlias;
  }
  std::ifstream in(element, std::ios::binary);
  if (!in) return kErrFileNotFound;
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto d = std::make_shared<Device>();
  size_t offset = 0;
  size_t size = 0;
  if (!ParseWav(file, &d->format, &offset, &size)) return kErrInvalidFile;
  d->data = file.substr(offset, size);
  d->frames = size / d->format.blockAlign;
  d->end = d->frames;
  // The callback gets a raw pointer because the device owns the output that holds the callback; a
  // shared_ptr there would form a cycle and keep both alive.
  Device* raw = d.get();
  d->output = audio_
                  ? audio_->Open(d->format, [this, raw](uint8_t* buffer,
                                                        size_t bytes) { Fill(raw, buffer, bytes); })
                  : nullptr;
  if (!d->output) return kErrWaveOutputsUnsuitable;
  // The output runs from open to close. The device starts stopped, so Fill supplies silence until
  // a play changes the mode.
  d->output->Run(true);
  std::lock_guard<std::mutex> g(lock_);
  // Checked again because the lock was free while the file was loaded, and another thread may have
  // taken the name.
  if (devices_.count(name)) return alias.empty() ? 265 : kErrDuplicateAlias;
  d->id = nextId_++;
  devices_[name] = d;
  *result = std::to_string(d->id);
  if (notify && window && notify_) notify_(window, kNotifySuccessful, d->id);
  return 0;
}

// Expects table to be locked. Errors in the arguments are found before any playback state changes,
// so a refused command leaves the current play alone.
uint32_t WaveMci::Command(const std::shared_ptr<Device>& d, const std::string& verb,
                          const std::vector<std::string>& words, std::string* result,
                          uint32_t window, std::unique_lock<std::mutex>& table) {
  // The flags every command takes, then the command's own words.
  bool wait = false;
  bool notify = false;
  std::vector<std::string> rest;
  // Flags are taken out wherever they stand: "play s from 500 notify" leaves "from" and "500".
  // Only play acts on wait.
  for (size_t i = 2; i < words.size(); ++i) {
    const std::string w = Lower(words[i]);
    if (w == "wait")
      wait = true;
    else if (w == "notify")
      notify = true;
    else
      rest.push_back(w);
  }
  const uint32_t notifyTo = notify ? window : 0;
  // Reports success for commands that finish at once; play does not use it, since its result is
  // known later.
  auto done = [&](uint32_t code) {
    if (code == 0 && notifyTo && notify_) notify_(notifyTo, kNotifySuccessful, d->id);
    return code;
  };
  // A position in the device's time format: a number, or "start" / "end"
  // for seek.
  auto position = [&](size_t i, bool named, uint64_t* frame) -> uint32_t {
    // Catches a keyword with nothing after it, such as a closing "from".
    if (i >= rest.size()) return kErrMissingParameter;
    if (named && rest[i] == "start") {
      *frame = 0;
      return 0;
    }
    if (named && rest[i] == "end") {
      *frame = d->frames;
      return 0;
    }
    uint64_t units = 0;
    if (!ParseNumber(rest[i], &units)) return kErrBadInteger;
    *frame = d->ToFrames(units);
    // The length itself is allowed: in a file of 44100 frames at 44100 Hz, 1000 ms is accepted and
    // 1001 ms gives 44144 and is refused.
    return *frame > d->frames ? kErrOutOfRange : 0;
  };

  if (verb == "play") {
    uint64_t from = 0, to = d->frames;
    bool haveFrom = false;
    for (size_t i = 0; i < rest.size(); ++i) {
      uint32_t code = 0;
      if (rest[i] == "from") {
        code = position(++i, false, &from);
        haveFrom = true;
      } else if (rest[i] == "to") {
        code = position(++i, false, &to);
      } else {
        return kErrUnrecognizedKeyword;
      }
      if (code) return code;
    }
    std::unique_lock<std::mutex> g(d->lock);
    // Without "from" the play goes on from where the last one stopped or paused.
    const uint64_t start = haveFrom ? from : d->position;
    if (start > to) return kErrOutOfRange;
    if (d->mode != Mode::kStopped && d->notifyWindow && notify_)
      notify_(d->notifyWindow, kNotifySuperseded, d->id);
    d->position = static_cast<size_t>(start);
    d->end = static_cast<size_t>(to);
    d->notifyWindow = notifyTo;
    // An empty range is never handed to Fill, so its success is reported right here.
    d->mode = d->position < d->end ? Mode::kPlaying : Mode::kStopped;
    if (d->mode == Mode::kStopped && notifyTo && notify_)
      notify_(notifyTo, kNotifySuccessful, d->id);
    if (wait) {
      // Released so that other threads can stop or close the device during the wait; the wait
      // itself gives up d->lock, which Fill needs to advance.
      table.unlock();
      d->ended.wait(g, [&] { return d->mode != Mode::kPlaying; });
    }
    return 0;
  }
  // Stop keeps the position, and pause keeps the notification for the resumed play. Pausing a
  // device that is not playing, or resuming one not paused, succeeds without effect.
  if (verb == "stop" || verb == "pause" || verb == "resume") {
    if (!rest.empty()) return kErrUnrecognizedKeyword;
    std::lock_guard<std::mutex> g(d->lock);
    if (verb == "stop") {
      if (d->mode != Mode::kStopped && d->notifyWindow && notify_)
        notify_(d->notifyWindow, kNotifyAborted, d->id);
      d->notifyWindow = 0;
      d->mode = Mode::kStopped;
      d->ended.notify_all();
    } else if (verb == "pause" && d->mode == Mode::kPlaying) {
      d->mode = Mode::kPaused;
    } else if (verb == "resume" && d->mode == Mode::kPaused) {
      d->mode = Mode::kPlaying;
    }
    return done(0);
  }
  if (verb == "seek") {
    if (rest.empty() || rest[0] != "to") return rest.empty() ? kErrMissingParameter : 259;
    uint64_t frame = 0;
    if (uint32_t code = position(1, true, &frame)) return code;
    if (rest.size() > 2) return kErrUnrecognizedKeyword;
    std::lock_guard<std::mutex> g(d->lock);
    if (d->mode != Mode::kStopped && d->notifyWindow && notify_)
      notify_(d->notifyWindow, kNotifyAborted, d->id);
    d->notifyWindow = 0;
    d->mode = Mode::kStopped;
    d->position = static_cast<size_t>(frame);
    // Drops the limit of an earlier "play to", which could otherwise lie before the new position.
    d->end = d->frames;
    d->ended.notify_all();
    return done(0);
  }
  if (verb == "close") {
    if (!rest.empty()) return kErrUnrecognizedKeyword;
    for (auto it = devices_.begin(); it != devices_.end(); ++it) {
      if (it->second == d) {
        devices_.erase(it);
        break;
      }
    }
    // Released before the output is closed, as that can wait for the audio thread; d->lock is not
    // taken until afterwards for the same reason as in CloseAll.
    table.unlock();
    d->output.reset();
    std::lock_guard<std::mutex> g(d->lock);
    if (d->mode != Mode::kStopped && d->notifyWindow && notify_)
      notify_(d->notifyWindow, kNotifyAborted, d->id);
    d->mode = Mode::kStopped;
    d->ended.notify_all();
    return done(0);
  }
  if (verb == "status") {
    std::string item;
    // Joins the words with one blank, so extra blanks in "time format" do not matter.
    for (const std::string& w : rest) item += (item.empty() ? "" : " ") + w;
    if (item.empty()) return kErrMissingParameter;
    std::lock_guard<std::mutex> g(d->lock);
    static const char* const kModes[] = {"stopped", "playing", "paused"};
    static const char* const kFormats[] = {"milliseconds", "samples", "bytes"};
    if (item == "mode")
      *result = kModes[static_cast<int>(d->mode)];
    else if (item == "length")
      *result = std::to_string(d->ToUnits(d->frames));
    else if (item == "position")
      *result = std::to_string(d->ToUnits(d->position));
    else if (item == "ready" || item == "media present")
      *result = "true";
    else if (item == "time format")
      *result = kFormats[static_cast<int>(d->time)];
    else if (item == "number of tracks" || item == "current track")
      *result = "1";
    else if (item == "channels")
      *result = std::to_string(d->format.channels);
    else if (item == "samplespersec")
      *result = std::to_string(d->format.rate);
    else if (item == "bitspersample")
      *result = std::to_string(d->format.bits);
    else if (item == "alignment")
      *result = std::to_string(d->format.blockAlign);
    else if (item == "bytespersec")
      *result = std::to_string(static_cast<uint64_t>(d->format.rate) * d->format.blockAlign);
    else
      return kErrUnrecognizedKeyword;
    return done(0);
  }
  if (verb == "set") {
    if (rest.empty()) return kErrMissingParameter;
    if (rest.size() < 2 || rest[0] != "time" || rest[1] != "format") return 259;
    if (rest.size() < 3) return kErrMissingParameter;
    const std::string& f = rest[2];
    // Positions are stored in frames, so a new format changes only how later numbers are read and
    // reported.
    std::lock_guard<std::mutex> g(d->lock);
    if (f == "milliseconds" || f == "ms")
      d->time = TimeFormat::kMilliseconds;
    else if (f == "samples")
      d->time = TimeFormat::kSamples;
    else if (f == "bytes")
      d->time = TimeFormat::kBytes;
    else
      return kErrBadTimeFormat;
    return done(0);
  }
  // Commands of the device type this device leaves out (recording, saving)
  // and those of other device types.
  static const char* const kUnsupported[] = {
      "record",   "save",   "cue",     "delete",    "capability", "info",     "load",     "step",
      "cut",      "copy",   "paste",   "configure", "put",        "where",    "window",   "freeze",
      "unfreeze", "update", "realize", "spin",      "escape",     "setaudio", "setvideo", "signal"};
  // Known MCI verbs get "not supported" (274), and any other word gets "not recognized" (261).
  for (const char* u : kUnsupported)
    if (verb == u) return kErrUnsupportedFunction;
  return kErrUnrecognizedCommand;
}

}  // namespace tvstd::mci
