// The in-process MCI: a command interpreter for "waveaudio" devices on WAV
// files. Playback is silent; the position follows the clock from where play
// started, so status reports what a real device would while it plays.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "system/mci.h"
#include "system/mci_headless.h"

namespace tvstd::mci {

namespace {

// Error codes of our own, in the range programs know from the system.
enum : uint32_t {
  // Zero has to stay the success code: callers test results with forms such as "if (uint32_t c =
  // Position(...)) return c".
  kOk = 0,
  kUnrecognizedKeyword = 259,
  kUnrecognizedCommand = 261,
  kInvalidDeviceName = 263,
  kUnknownDeviceType = 266,
  kBadInteger = 270,
  kMissingParameter = 273,
  kUnsupportedFunction = 274,
  kFileNotFound = 275,
  kOutOfRange = 282,
  kNoDeviceForFile = 283,
  kDuplicateAlias = 289,
  kInvalidFile = 296,
  kMissingDeviceName = 336,
};

struct ErrorEntry {
  uint32_t code;
  const char* text;
};
// ErrorText searches this table by code, so a code added to the enum above needs an entry here or
// it has no text.
constexpr ErrorEntry kErrors[] = {
    {kOk, "The specified command was carried out."},
    {kUnrecognizedKeyword, "The command contains a keyword this device does not know."},
    {kUnrecognizedCommand, "The command is not known."},
    {kInvalidDeviceName, "The device is not open or its name is not known."},
    {kUnknownDeviceType, "The device type is not known."},
    {kBadInteger, "A number was expected in the command."},
    {kMissingParameter, "The command lacks a parameter it needs."},
    {kUnsupportedFunction, "This device cannot carry out the command."},
    {kFileNotFound, "The file cannot be found."},
    {kOutOfRange, "The position lies outside the media."},
    {kNoDeviceForFile, "No device is known for this kind of file; name a type."},
    {kDuplicateAlias, "The alias is already used by an open device."},
    {kInvalidFile, "The file is not a WAV file this device can play."},
    {kMissingDeviceName, "The command names no device."},
};

// The value of MM_MCINOTIFY, the message Windows programs expect; the flags below travel in its
// first parameter and the device id in the second.
constexpr uint32_t kMmMciNotify = 0x3B9;
constexpr TvWParam kNotifySuccessful = 1;
constexpr TvWParam kNotifySuperseded = 2;
constexpr TvWParam kNotifyAborted = 4;

using Clock = std::chrono::steady_clock;

// The defaults describe 8-bit mono sound, 11025 samples * 1 byte = 11025 bytes per second. A
// device opened without a file keeps them, and their nonzero byte rate lets LengthMs divide.
struct WaveFormat {
  uint16_t tag = 1;  // PCM
  uint16_t channels = 1;
  uint32_t samplesPerSecond = 11025;
  uint32_t bytesPerSecond = 11025;
  uint16_t blockAlign = 1;
  uint16_t bitsPerSample = 8;
};

enum class Mode { kStopped, kPlaying, kPaused };
enum class TimeFormat { kMilliseconds, kSamples, kBytes };

// Positions are kept in milliseconds whatever timeFormat says; ToUnits and FromUnits convert only
// where a command reads or reports a number.
struct Device {
  uint32_t id = 0;
  std::string name;  // the alias, or the element as given
  std::string file;
  WaveFormat format;
  uint64_t dataBytes = 0;
  TimeFormat timeFormat = TimeFormat::kMilliseconds;
  Mode mode = Mode::kStopped;
  uint64_t positionMs = 0;  // while playing: where play started
  uint64_t endMs = 0;       // while playing: where it stops
  Clock::time_point started;
  DeskWnd notify = 0;  // a play waiting to report its end

  // 22050 data bytes at 11025 bytes per second give 2000 ms. The divisor is never zero, because
  // ReadWave refuses such files and the default format has a rate.
  uint64_t LengthMs() const { return dataBytes * 1000 / format.bytesPerSecond; }

  // Brings a running play up to date; a play that reached its end stops and
  // reports.
  void Advance() {
    // Run calls this on every device before it carries out a command, so a play whose time is up
    // is already stopped when the command looks at it. Paused and stopped devices don't move.
    if (mode != Mode::kPlaying) return;
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    uint64_t now = positionMs + static_cast<uint64_t>(elapsed.count());
    if (now < endMs) return;
    positionMs = endMs;
    mode = Mode::kStopped;
    Notify(kNotifySuccessful);
  }
  // Computes the position without changing the device. A play started at 500 with its end at 2000
  // is at 1200 after 700 ms, and stays at 2000 however late the question comes.
  uint64_t PositionMs() const {
    if (mode != Mode::kPlaying) return positionMs;
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    return std::min(endMs, positionMs + static_cast<uint64_t>(elapsed.count()));
  }
  // Freezes a running play where it is.
  void Halt(Mode next, TvWParam why) {
    // The position must be taken before the mode changes, since PositionMs adds the elapsed time
    // only while the mode is kPlaying.
    positionMs = PositionMs();
    mode = next;
    Notify(why);
  }
  void Notify(TvWParam flag) {
    // Clearing the window after the post makes each request report at most once, whether the play
    // ends, is stopped or is replaced.
    if (notify) DeskPostMessage(notify, kMmMciNotify, flag, static_cast<TvLParam>(id));
    notify = 0;
  }

  // Divisions round down: 1500 ms at 11025 samples per second is 16537 samples, not 16537.5.
  uint64_t ToUnits(uint64_t ms) const {
    switch (timeFormat) {
      case TimeFormat::kSamples: return ms * format.samplesPerSecond / 1000;
      case TimeFormat::kBytes: return ms * format.bytesPerSecond / 1000;
      default: return ms;
    }
  }
  // Rounds down as well, so a trip through ToUnits and back can lose a millisecond: 16537 samples
  // become 1499 ms.
  uint64_t FromUnits(uint64_t units) const {
    switch (timeFormat) {
      case TimeFormat::kSamples:
        // A file may state zero samples per second, as ReadWave checks only the byte rate; the
        // lower bound of 1 keeps this from dividing by zero.
        return units * 1000 / std::max<uint32_t>(1, format.samplesPerSecond);
      case TimeFormat::kBytes: return units * 1000 / format.bytesPerSecond;
      default: return units;
    }
  }
};

// An answer of 0 means the volume can be read and set; another answer is returned to the caller as
// an error code and the volume is left alone.
struct Output {
  uint32_t answer = 0;
  uint32_t volume = 0;
};

// The state shared by all callers. The functions outside the unnamed namespace take the lock;
// Interpreter and Device rely on it being held already.
struct State {
  std::mutex lock;
  // Held by pointer so that a Device keeps its address when the vector grows or another device is
  // erased.
  std::vector<std::unique_ptr<Device>> devices;
  // Neither closing a device nor Reset sets this back, so ids of closed devices are not handed out
  // again at once.
  uint32_t nextId = 1;
  Output outputs[2][2];  // [midi][device]
  State() { ResetOutputs(); }
  void ResetOutputs() {
    // The first MIDI output starts out refusing with kNotSupported, which sends Volume in
    // mci_volume.cpp on to device 1 and its 0xC000C000.
    outputs[0][0] = {0, 0xFFFFFFFF};
    outputs[0][1] = {0, 0x80008000};
    outputs[1][0] = {kNotSupported, 0};
    outputs[1][1] = {0, 0xC000C000};
  }
};

State& S() {
  static State s;
  return s;
}

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which plain char can hold for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Words separated by blanks; double quotes keep blanks inside a word.
std::vector<std::string> Words(const std::string& command) {
  // The command open "a b.wav" alias x gives four words: open, a b.wav, alias, x. A quote counts
  // only at the start of a word, and a pair of quotes with nothing between them yields an empty
  // word.
  std::vector<std::string> out;
  size_t i = 0;
  while (i < command.size()) {
    while (i < command.size() && std::isspace(static_cast<unsigned char>(command[i]))) ++i;
    if (i >= command.size()) break;
    std::string w;
    if (command[i] == '"') {
      size_t end = command.find('"', i + 1);
      // A missing closing quote makes the rest of the command one word. The index then ends one
      // past the size, which the loop's "less than" test accepts.
      if (end == std::string::npos) end = command.size();
      w = command.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      while (i < command.size() && !std::isspace(static_cast<unsigned char>(command[i])))
        w += command[i++];
    }
    out.push_back(std::move(w));
  }
  return out;
}

bool Number(const std::string& word, uint64_t* out) {
  // Eighteen digits always fit in 64 bits, so the sum below cannot overflow. Signs and blanks fail
  // the digit test, and out is written only on success.
  if (word.empty() || word.size() > 18) return false;
  uint64_t n = 0;
  for (char c : word) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  *out = n;
  return true;
}

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const unsigned char* p) {
  // Each byte is widened before its shift; without that, a top byte of 0x80 or more would be
  // shifted into the sign bit of an int.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Reads the format and the data size of a RIFF WAVE file.
uint32_t ReadWave(const std::string& path, WaveFormat* format, uint64_t* dataBytes) {
  // Walks the chunks until it meets "data", taking the format from the "fmt " chunk on the way. On
  // an error the format may be partly filled, so the caller must discard it.
  std::ifstream in(path, std::ios::binary);
  if (!in) return kFileNotFound;
  in.seekg(0, std::ios::end);
  const auto fileSize = static_cast<uint64_t>(in.tellg());
  in.seekg(0);
  unsigned char riff[12];
  // Bytes 4 to 7, the size stated in the header, are not checked; the walk goes by the real file
  // size.
  if (!in.read(reinterpret_cast<char*>(riff), 12) ||
      std::string(reinterpret_cast<char*>(riff), 4) != "RIFF" ||
      std::string(reinterpret_cast<char*>(riff) + 8, 4) != "WAVE")
    return kInvalidFile;
  bool haveFormat = false;
  uint64_t at = 12;
  // Requires a whole chunk header within the file. It also keeps body at or below fileSize, so the
  // subtraction for a cut file cannot wrap: with 1044 bytes, a body at 44 and a stated size of
  // 2000, 1000 bytes remain.
  while (at + 8 <= fileSize) {
    unsigned char head[8];
    in.seekg(static_cast<std::streamoff>(at));
    if (!in.read(reinterpret_cast<char*>(head), 8)) break;
    const std::string id(reinterpret_cast<char*>(head), 4);
    const uint64_t size = U32(head + 4);
    const uint64_t body = at + 8;
    if (id == "fmt ") {
      unsigned char f[16];
      // Only the first 16 bytes matter here; longer format chunks are fine, since the next chunk
      // is found from the stated size and not from the read position.
      if (size < 16 || !in.read(reinterpret_cast<char*>(f), 16)) return kInvalidFile;
      format->tag = U16(f);
      format->channels = U16(f + 2);
      format->samplesPerSecond = U32(f + 4);
      format->bytesPerSecond = U32(f + 8);
      format->blockAlign = U16(f + 12);
      format->bitsPerSample = U16(f + 14);
      haveFormat = true;
    } else if (id == "data") {
      // The format must come before the data, and a zero byte rate is refused because LengthMs and
      // FromUnits divide by it.
      if (!haveFormat || format->bytesPerSecond == 0) return kInvalidFile;
      // A cut file plays what it holds.
      *dataBytes = std::min(size, fileSize - body);
      return kOk;
    }
    // Chunks are padded to an even length: one with 5 bytes of content takes 8 + 5 + 1 = 14 bytes
    // in the file.
    at = body + size + (size & 1);
  }
  return kInvalidFile;
}

bool EndsWithWav(const std::string& path) {
  // The size test wants at least one character before the extension, so ".wav" alone does not
  // count.
  return path.size() > 4 && Lower(path.substr(path.size() - 4)) == ".wav";
}

// Lives for a single command: Run splits off the verb and device name, keeps the other words in
// args_ and lowered_, and hands over to one method per verb. The caller must hold the state's lock
// throughout.
class Interpreter {
 public:
  Interpreter(State& s, DeskWnd window) : s_(s), window_(window) {}

  uint32_t Run(const std::vector<std::string>& words, std::string* result) {
    for (auto& d : s_.devices) d->Advance();
    if (words.empty()) return kUnrecognizedCommand;
    const std::string verb = Lower(words[0]);
    // Includes verbs this device cannot carry out. With an open device x, "record x" ends at
    // kUnsupportedFunction, while a verb missing from this list is refused as unknown before the
    // device is even looked up.
    static const char* const kKnown[] = {
        "open",       "close", "status", "play", "stop", "pause",  "resume", "seek", "set",
        "capability", "info",  "record", "save", "cue",  "window", "put",    "where"};
    if (std::find_if(std::begin(kKnown), std::end(kKnown),
                     [&](const char* k) { return verb == k; }) == std::end(kKnown))
      return kUnrecognizedCommand;
    if (words.size() < 2) return kMissingDeviceName;
    args_.assign(words.begin() + 2, words.end());
    for (auto& a : args_) lowered_.push_back(Lower(a));
    // Both flags are taken out before the verb's own words are read, so "status x mode notify"
    // leaves just "mode" to be matched.
    notify_ = Flag("notify");
    wait_ = Flag("wait");
    if (verb == "open") return Open(words[1], result);
    // Handled before the lookup because "all" stands for every device; it succeeds even when none
    // is open, and its notification carries id 0.
    if (verb == "close" && Lower(words[1]) == "all") {
      for (auto& d : s_.devices) d->Halt(Mode::kStopped, kNotifyAborted);
      s_.devices.clear();
      return Done(nullptr);
    }
    Device* d = Find(words[1]);
    if (!d) return kInvalidDeviceName;
    if (verb == "close") return Close(d);
    if (verb == "status") return Status(d, result);
    if (verb == "play") return Play(d);
    if (verb == "stop") {
      if (d->mode != Mode::kStopped) d->Halt(Mode::kStopped, kNotifyAborted);
      return Done(d);
    }
    if (verb == "pause") {
      // The position is frozen while the mode is still kPlaying. The end and the waiting window
      // stay as they are, so a resumed play still stops and reports where it was meant to.
      if (d->mode == Mode::kPlaying) d->positionMs = d->PositionMs();
      if (d->mode == Mode::kPlaying) d->mode = Mode::kPaused;
      return Done(d);
    }
    if (verb == "resume") {
      // Playing goes on from the frozen positionMs with a fresh start time, so the length of the
      // pause does not count. In other modes the command succeeds and changes nothing.
      if (d->mode == Mode::kPaused) {
        d->mode = Mode::kPlaying;
        d->started = Clock::now();
      }
      return Done(d);
    }
    if (verb == "seek") return Seek(d);
    if (verb == "set") return Set(d);
    if (verb == "capability") return Capability(d, result);
    if (verb == "info") return Info(d, result);
    return kUnsupportedFunction;
  }

 private:
  bool Flag(const char* word) {
    for (size_t i = 0; i < lowered_.size(); ++i) {
      if (lowered_[i] == word) {
        // The word goes from both vectors at the same index; Open depends on them staying aligned.
        lowered_.erase(lowered_.begin() + static_cast<std::ptrdiff_t>(i));
        args_.erase(args_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    }
    return false;
  }
  // The remaining words joined by blanks, for items such as "time format".
  std::string Item() const {
    std::string s;
    for (const auto& w : lowered_) s += (s.empty() ? "" : " ") + w;
    return s;
  }

  Device* Find(const std::string& name) {
    // Names match without regard to case. The pointer returned is good until the device is erased.
    const std::string key = Lower(name);
    for (auto& d : s_.devices)
      if (Lower(d->name) == key) return d.get();
    return nullptr;
  }

  uint32_t Done(Device* d) {
    // Reports success at once, for commands that are finished when they return. A play that is
    // still running stores its window in the device instead.
    if (notify_ && window_)
      DeskPostMessage(window_, kMmMciNotify, kNotifySuccessful,
                      static_cast<TvLParam>(d ? d->id : 0));
    return kOk;
  }

  // Settles the type from a "type!" prefix, the word "type", a bare device name or the file's
  // extension, then registers the device and answers with its id. The device joins the list only
  // after every check has passed.
  uint32_t Open(const std::string& element, std::string* result) {
    std::string type;
    std::string alias;
    for (size_t i = 0; i < lowered_.size(); ++i) {
      const std::string& w = lowered_[i];
      if ((w == "type" || w == "alias") && i + 1 >= lowered_.size()) return kMissingParameter;
      if (w == "type") {
        type = lowered_[++i];
      } else if (w == "alias") {
        // The alias comes from args_ to keep its case, while the type is compared in lower case.
        alias = args_[++i];
      } else if (w == "shareable") {
      } else if (w == "buffer") {
        uint64_t n = 0;
        // The number after "buffer" is checked but not used.
        if (i + 1 >= args_.size() || !Number(args_[++i], &n)) return kBadInteger;
      } else {
        return kUnrecognizedKeyword;
      }
    }
    std::string file = element;
    const size_t bang = element.find('!');
    if (bang != std::string::npos) {
      // "waveaudio!c.wav" gives the type waveaudio and the file c.wav. The prefix wins over a type
      // given as a separate word.
      type = Lower(element.substr(0, bang));
      file = element.substr(bang + 1);
    } else if (Lower(element) == "waveaudio") {
      type = "waveaudio";
      file.clear();
    } else if (Lower(element) == "new") {
      // "new" says nothing about the kind of device, so a type word must accompany it. The device
      // then has no file and a length of 0.
      if (type.empty()) return kUnknownDeviceType;
      file.clear();
    } else if (type.empty()) {
      if (!EndsWithWav(element)) return kNoDeviceForFile;
      type = "waveaudio";
    }
    if (type != "waveaudio") return kUnknownDeviceType;
    const std::string name = alias.empty() ? element : alias;
    // Without an alias the element itself is the name, so opening the same file twice that way
    // fails here, before the file is read.
    if (Find(name)) return kDuplicateAlias;
    auto d = std::make_unique<Device>();
    if (!file.empty()) {
      if (uint32_t code = ReadWave(file, &d->format, &d->dataBytes)) return code;
    }
    d->id = s_.nextId++;
    d->name = name;
    d->file = file;
    Device* raw = d.get();
    s_.devices.push_back(std::move(d));
    *result = std::to_string(raw->id);
    return Done(raw);
  }

  uint32_t Close(Device* d) {
    // Order matters: Halt lets a waiting play report that it was aborted, and Done reads the
    // device's id, so both must come before the erase that frees the device.
    d->Halt(Mode::kStopped, kNotifyAborted);
    Done(d);
    s_.devices.erase(std::find_if(s_.devices.begin(), s_.devices.end(),
                                  [d](const auto& p) { return p.get() == d; }));
    return kOk;
  }

  // Reads "from n" / "to n" in the device's time format into milliseconds.
  uint32_t Position(const char* word, uint64_t* ms, bool* given) {
    *given = false;
    // If the word is absent, given stays false and the result is still kOk. "to end" yields
    // UINT64_MAX, which Play turns into the length. "start" and "end" are accepted after "to"
    // only; "from start" gives kBadInteger.
    for (size_t i = 0; i < lowered_.size(); ++i) {
      if (lowered_[i] != word) continue;
      uint64_t n = 0;
      if (i + 1 >= lowered_.size()) return kMissingParameter;
      const std::string& v = lowered_[i + 1];
      if (std::string(word) == "to" && v == "start") {
        n = 0;
      } else if (std::string(word) == "to" && v == "end") {
        *given = true;
        *ms = UINT64_MAX;
        return kOk;
      } else if (!Number(v, &n)) {
        return kBadInteger;
      }
      *ms = current_->FromUnits(n);
      *given = true;
      return kOk;
    }
    return kOk;
  }

  uint32_t Play(Device* d) {
    // Position converts through current_, so this must be set before the first call to it.
    current_ = d;
    uint64_t from = d->PositionMs();
    uint64_t to = d->LengthMs();
    bool given = false;
    uint64_t v = 0;
    if (uint32_t c = Position("from", &v, &given)) return c;
    if (given) from = v;
    if (uint32_t c = Position("to", &v, &given)) return c;
    if (given) to = v == UINT64_MAX ? d->LengthMs() : v;
    // Checked before the device is touched, so a refused command leaves a running play and its
    // notification as they were.
    if (from > d->LengthMs() || to > d->LengthMs() || from > to) return kOutOfRange;
    // The window waiting for the earlier play is told now, before its entry is overwritten below.
    if (d->mode == Mode::kPlaying) d->Notify(kNotifySuperseded);
    if (wait_ || from == to) {
      // Silent play takes no time when the caller waits for its end.
      d->mode = Mode::kStopped;
      d->positionMs = to;
      return Done(d);
    }
    d->mode = Mode::kPlaying;
    d->positionMs = from;
    d->endMs = to;
    d->started = Clock::now();
    // The window is kept for the end of the play. Returning through Done instead would post
    // success as soon as the play began.
    d->notify = notify_ ? window_ : 0;
    return kOk;
  }

  uint32_t Seek(Device* d) {
    current_ = d;
    // Exactly two words are accepted, such as "to 500"; flags have already been removed.
    if (lowered_.size() != 2 || lowered_[0] != "to") return kMissingParameter;
    uint64_t ms = 0;
    if (lowered_[1] == "start") {
      ms = 0;
    } else if (lowered_[1] == "end") {
      ms = d->LengthMs();
    } else {
      uint64_t n = 0;
      if (!Number(lowered_[1], &n)) return kBadInteger;
      ms = d->FromUnits(n);
      if (ms > d->LengthMs()) return kOutOfRange;
    }
    // The target has been checked by now, so a bad one does not stop the play. Halt writes
    // positionMs itself, so the new position has to be stored after it.
    if (d->mode != Mode::kStopped) d->Halt(Mode::kStopped, kNotifyAborted);
    d->positionMs = ms;
    return Done(d);
  }

  uint32_t Set(Device* d) {
    // Exact names are tested before the "time format" prefix, so an unknown format gives
    // kBadInteger rather than an unknown keyword. "audio all on" and "audio all off" succeed
    // without any effect.
    const std::string item = Item();
    if (item == "time format milliseconds" || item == "time format ms")
      d->timeFormat = TimeFormat::kMilliseconds;
    else if (item == "time format samples")
      d->timeFormat = TimeFormat::kSamples;
    else if (item == "time format bytes")
      d->timeFormat = TimeFormat::kBytes;
    else if (item.rfind("time format", 0) == 0)
      return kBadInteger;
    else if (item == "audio all on" || item == "audio all off")
      ;
    else
      return kUnrecognizedKeyword;
    return Done(d);
  }

  uint32_t Status(Device* d, std::string* result) {
    // The whole remaining text must equal one of the items. Length and position are answered in
    // the device's time format; the position is computed at this moment.
    const std::string item = Item();
    const WaveFormat& f = d->format;
    if (item == "length") {
      *result = std::to_string(d->ToUnits(d->LengthMs()));
    } else if (item == "position") {
      *result = std::to_string(d->ToUnits(d->PositionMs()));
    } else if (item == "start position") {
      *result = "0";
    } else if (item == "mode") {
      *result = d->mode == Mode::kPlaying  ? "playing"
                : d->mode == Mode::kPaused ? "paused"
                                           : "stopped";
    } else if (item == "ready" || item == "media present") {
      *result = "true";
    } else if (item == "number of tracks" || item == "current track") {
      *result = "1";
    } else if (item == "time format") {
      *result = d->timeFormat == TimeFormat::kSamples ? "samples"
                : d->timeFormat == TimeFormat::kBytes ? "bytes"
                                                      : "milliseconds";
    } else if (item == "format tag") {
      *result = f.tag == 1 ? "pcm" : std::to_string(f.tag);
    } else if (item == "channels") {
      *result = std::to_string(f.channels);
    } else if (item == "samples per second" || item == "samplespersec") {
      *result = std::to_string(f.samplesPerSecond);
    } else if (item == "bytes per second" || item == "bytespersec") {
      *result = std::to_string(f.bytesPerSecond);
    } else if (item == "block alignment" || item == "alignment") {
      *result = std::to_string(f.blockAlign);
    } else if (item == "bits per sample" || item == "bitspersample") {
      *result = std::to_string(f.bitsPerSample);
    } else if (item.empty()) {
      return kMissingParameter;
    } else {
      return kUnrecognizedKeyword;
    }
    return Done(d);
  }

  uint32_t Capability(Device* d, std::string* result) {
    static const std::map<std::string, const char*> kAnswers = {
        {"can play", "true"},
        {"can record", "true"},
        {"can save", "true"},
        {"can eject", "false"},
        {"device type", "waveaudio"},
        {"has audio", "true"},
        {"has video", "false"},
        {"uses files", "true"},
        {"compound device", "true"},
        {"inputs", "1"},
        {"outputs", "1"},
    };
    auto it = kAnswers.find(Item());
    // An empty item means the question itself is missing; other text that finds no answer is an
    // unknown keyword.
    if (it == kAnswers.end()) return Item().empty() ? kMissingParameter : kUnrecognizedKeyword;
    *result = it->second;
    return Done(d);
  }

  uint32_t Info(Device* d, std::string* result) {
    const std::string item = Item();
    if (item == "product")
      *result = "Wave audio (silent, in-process)";
    else if (item == "file")
      *result = d->file;
    else
      return item.empty() ? kMissingParameter : kUnrecognizedKeyword;
    return Done(d);
  }

  State& s_;
  DeskWnd window_;
  std::vector<std::string> args_;
  // The words of args_ in lower case, index for index.
  std::vector<std::string> lowered_;
  bool notify_ = false;
  bool wait_ = false;
  // Set by Play and Seek; Position reads it for the time format and must not run while it is null.
  Device* current_ = nullptr;
};

}  // namespace

uint32_t SendString(const std::string& command, std::string* result, DeskWnd notify) {
  result->clear();
  State& s = S();
  // Held for the whole command, so commands from different threads run one after another and
  // Device pointers stay valid inside Run.
  std::lock_guard<std::mutex> g(s.lock);
  uint32_t code = Interpreter(s, notify).Run(Words(command), result);
  // A failed command never returns a partial answer; the length limit is applied last.
  if (code != kOk) result->clear();
  if (result->size() > kResultChars) result->resize(kResultChars);
  return code;
}

bool ErrorText(uint32_t code, std::string* text) {
  // Needs no lock, since the table is constant. An unknown code clears the text and returns false.
  for (const ErrorEntry& e : kErrors) {
    if (e.code == code) {
      *text = e.text;
      return true;
    }
  }
  text->clear();
  return false;
}

uint32_t GetVolume(bool midi, unsigned device, uint32_t* volume) {
  if (device > 1) return kBadDevice;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  // The bool serves as index: false is 0 for wave, true is 1 for MIDI. On a nonzero answer the
  // caller's volume is not written.
  const Output& o = s.outputs[midi][device];
  if (o.answer == 0) *volume = o.volume;
  return o.answer;
}

uint32_t SetVolume(bool midi, unsigned device, uint32_t volume) {
  if (device > 1) return kBadDevice;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  Output& o = s.outputs[midi][device];
  // An output that answers with an error keeps its stored volume.
  if (o.answer == 0) o.volume = volume;
  return o.answer;
}

namespace headless {

void SetOutput(bool midi, unsigned device, uint32_t answer, uint32_t volume) {
  if (device > 1) return;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  // Replaces answer and volume together; a nonzero answer makes GetVolume and SetVolume fail with
  // that code until the next change.
  s.outputs[midi][device] = {answer, volume};
}

void Reset() {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  s.ResetOutputs();
  // Devices go without Halt, so waiting plays post no notification.
  s.devices.clear();
}

}  // namespace headless

}  // namespace tvstd::mci
