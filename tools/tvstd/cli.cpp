/*
 * Turns a command line into options and operands, and carries a command's data between standard
 * streams, temporary files and final targets. Errors travel as a thrown Failure, so destructors
 * run on the way out and remove whatever was not committed. Output goes first to a temporary path,
 * which the command fills; Commit must follow, or the result is discarded. Temporary names are
 * built on TemporaryTag, swept by RemoveLeftovers and held in a Tracked, so an interruption or a
 * later run can clear them. The rest draws progress and makes names fit for messages.
 */
#include "cli.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "console.h"

namespace fs = std::filesystem;

namespace tvstd::tool {

namespace progress = tvstd::progress;

void Fail(int code, const std::string& message) { throw Failure{code, message}; }

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// ---------------------------------------------------------------------------
// Options.

Args::Args(const std::vector<std::string>& argv, const std::vector<OptionDef>& defs) {
  // Both lookups return null for an unknown option. A shortName of 0 is skipped, so an option
  // without a letter is reachable only by its long name.
  auto findLong = [&](const std::string& name) -> const OptionDef* {
    for (const auto& s : defs)
      if (s.longName == name) return &s;
    return nullptr;
  };
  auto findShort = [&](char c) -> const OptionDef* {
    for (const auto& s : defs)
      if (s.shortName && s.shortName == c) return &s;
    return nullptr;
  };
  bool optionsDone = false;
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    // Everything after "--" lands here even when it starts with a dash, and so does an empty
    // argument.
    if (optionsDone || a == "-" || a.size() < 2 || a[0] != '-') {
      positional_.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsDone = true;
      continue;
    }
    if (a[1] == '-') {
      const size_t eq = a.find('=');
      // For "--size=10M" eq is 6: the name is the 4 characters from 2, "size", and the value
      // starts at 7.
      const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      const OptionDef* def = findLong(name);
      if (!def) Fail(kExitUsage, "unknown option '--" + name + "'");
      if (!def->takesValue) {
        if (eq != std::string::npos) Fail(kExitUsage, "option '--" + name + "' takes no value");
        // A flag stores an empty string for each time it is given, which makes Has true and lets
        // the size of All count repetitions.
        values_[name].push_back("");
      } else if (eq != std::string::npos) {
        values_[name].push_back(a.substr(eq + 1));
      } else {
        if (i + 1 >= argv.size()) Fail(kExitUsage, "option '--" + name + "' needs a value");
        // The next argument is taken as the value whatever it looks like, even with a leading
        // dash, and the loop does not see it again.
        values_[name].push_back(argv[++i]);
      }
      continue;
    }
    // A cluster of short options; one taking a value ends it.
    for (size_t k = 1; k < a.size(); ++k) {
      // With v a flag and o taking a value, "-vofile" sets v and gives o "file", while "-vo" takes
      // the next argument. Values are filed under the long name, so both spellings share one list.
      const OptionDef* def = findShort(a[k]);
      if (!def) Fail(kExitUsage, std::string("unknown option '-") + a[k] + "'");
      if (!def->takesValue) {
        values_[def->longName].push_back("");
        continue;
      }
      if (k + 1 < a.size()) {
        values_[def->longName].push_back(a.substr(k + 1));
      } else {
        if (i + 1 >= argv.size())
          Fail(kExitUsage, std::string("option '-") + a[k] + "' needs a value");
        values_[def->longName].push_back(argv[++i]);
      }
      break;
    }
  }
}

std::string Args::Get(const std::string& name, const std::string& fallback) const {
  auto it = values_.find(name);
  return it == values_.end() || it->second.empty() ? fallback : it->second.back();
}

const std::vector<std::string>& Args::All(const std::string& name) const {
  // The result is a reference, so an absent option needs an empty list that outlives the call.
  static const std::vector<std::string> kNone;
  auto it = values_.find(name);
  return it == values_.end() ? kNone : it->second;
}

void Args::Expect(size_t min, size_t max) const {
  if (positional_.size() < min) Fail(kExitUsage, "missing operand");
  // Positions count from 0, so the element at max is the first one too many.
  if (positional_.size() > max) Fail(kExitUsage, "extra operand " + Quote(positional_[max]));
}

long long Args::Integer(const std::string& name, long long fallback, long long min,
                        long long max) const {
  // The fallback is returned as it is, without the range check, so a caller may pass a value
  // outside min to max to mean "not given".
  if (!Has(name)) return fallback;
  const std::string v = Get(name);
  size_t used = 0;
  long long n = 0;
  try {
    // Base 0 lets the prefix choose: "0x10" is 16 and "010" is 8. The count of characters used
    // exposes trailing text, as in "12abc", where 2 of 5 are used.
    n = std::stoll(v, &used, 0);
  } catch (...) {
    // Zero differs from the size of any nonempty value, so text that is no number or overflows
    // fails the test below; an empty value has its own test there.
    used = 0;
  }
  if (v.empty() || used != v.size() || n < min || n > max)
    Fail(kExitUsage, "invalid value " + Quote(v) + " for --" + name + " (" + std::to_string(min) +
                         " to " + std::to_string(max) + ")");
  return n;
}

// ---------------------------------------------------------------------------
// Files.

fs::path PathOf(const std::string& utf8) {
  // Going through char8_t makes the path read the bytes as UTF-8 instead of the system's narrow
  // encoding.
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string TextOf(const fs::path& path) {
  const std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  // An error during the lookup counts as "does not exist".
  return fs::exists(PathOf(path), ec);
}

void RemoveFile(const std::string& path) {
  std::error_code ec;
  // Errors are dropped, because destructors call this and a file already gone is no problem.
  fs::remove(PathOf(path), ec);
}

namespace {

fs::path TemporaryFolder() {
  std::error_code ec;
  fs::path dir = fs::temp_directory_path(ec);
  return ec ? fs::path(".") : dir;
}

// Creation and the sweep must use the same prefix and suffix, or leftovers would no longer be
// recognised.
constexpr char kTempPrefix[] = "tvstd-";
constexpr char kTempSuffix[] = ".tmp";

// A new empty file of the temporary folder only the user may read.
std::string PrivateTemporary() {
  const fs::path dir = TemporaryFolder();
  RemoveLeftovers(dir, kTempPrefix, kTempSuffix, false);
  for (int i = 0; i < 100; ++i) {
    const std::string path = TextOf(dir / (kTempPrefix + TemporaryTag() + kTempSuffix));
    // A failed creation is tried again under a new random tag, up to 100 names in all.
    if (CreatePrivateFile(path)) return path;
  }
  Fail(kExitIo, "cannot create a temporary file in " + Quote(TextOf(dir)));
}

}  // namespace

OutputFile::OutputFile(std::string target) : target_(std::move(target)) {
  fs::path t = PathOf(target_);
  std::error_code ec;
  fs::file_status st = fs::symlink_status(t, ec);
  if (!ec && fs::is_symlink(st)) {
    // Renaming over a link would replace the link itself, so the rename is aimed at the file it
    // leads to.
    const fs::path real = fs::weakly_canonical(t, ec);
    if (!ec) t = real;
    st = fs::status(t, ec);
  }
  // A directory is let through to the rename, which then fails in Commit with the system's
  // message.
  if (!ec && fs::exists(st) && !fs::is_regular_file(st) && !fs::is_directory(st)) {
    // A device or a pipe: the result is made privately and then written to it.
    temp_ = PrivateTemporary();
    tracked_.Track(temp_, false);
    return;
  }
  // A nonempty replaced_ is what tells Commit to rename; the branch above leaves it empty to have
  // the data copied.
  replaced_ = TextOf(t);
  const fs::path dir = t.parent_path();
  // For "out.zip" the temporary name looks like ".out.zip.4242-0123456789abcdef.tmp". It lies in
  // the target's own directory, since a rename cannot cross file systems.
  const std::string prefix = "." + TextOf(t.filename()) + ".";
  RemoveLeftovers(dir, prefix, ".tmp", false);
  const std::string name = prefix + TemporaryTag() + ".tmp";
  temp_ = TextOf(dir.empty() ? PathOf(name) : dir / PathOf(name));
  tracked_.Track(temp_, false);
}

OutputFile::~OutputFile() {
  // This also covers a Commit that threw, as committed_ is set last. The name stays tracked during
  // the removal, because members are destroyed after this body.
  if (!committed_) RemoveFile(temp_);
}

void OutputFile::Commit(bool overwrite) {
  // Looks at the target as it is now, since it may have appeared after the constructor ran.
  if (!overwrite && FileExists(target_))
    Fail(kExitIo, Quote(target_) + " already exists (use --force to replace it)");
  if (replaced_.empty()) {
    std::FILE* in = OpenFile(temp_, "rb");
    std::FILE* out = in ? OpenFile(target_, "wb") : nullptr;
    bool ok = out != nullptr;
    char buf[65536];
    size_t n;
    while (ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0)
      ok = std::fwrite(buf, 1, n, out) == n;
    if (in && std::ferror(in)) ok = false;
    // Buffered data may reach the device only at the close, so its result decides success too.
    if (out && std::fclose(out) != 0) ok = false;
    if (in) std::fclose(in);
    if (!ok) Fail(kExitIo, "cannot write " + Quote(target_));
    RemoveFile(temp_);
  } else {
    std::error_code ec;
    fs::rename(PathOf(temp_), PathOf(replaced_), ec);
    if (ec) Fail(kExitIo, "cannot write " + Quote(target_) + ": " + ec.message());
  }
  // Released only once the result is in place; until then an interruption still has to remove the
  // temporary file.
  tracked_.Release();
  committed_ = true;
}

// Relies on path_ being declared before tracked_, since members are initialised in that order.
TempFile::TempFile() : path_(PrivateTemporary()), tracked_(path_, false) {}

TempFile::~TempFile() {
  if (!path_.empty()) RemoveFile(path_);
}

std::string UniqueName() { return TemporaryTag(); }

void SpoolStdin(const std::string& path) {
  std::FILE* out = OpenFile(path, "wb");
  if (!out) Fail(kExitIo, "cannot create a temporary file " + Quote(path));
  char buf[65536];
  size_t n;
  bool ok = true;
  while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0)
    if (std::fwrite(buf, 1, n, out) != n) ok = false;
  if (std::ferror(stdin)) ok = false;
  if (std::fclose(out) != 0) ok = false;
  if (!ok) Fail(kExitIo, "cannot read standard input");
}

void CopyToStdout(const std::string& path) {
  std::FILE* in = OpenFile(path, "rb");
  if (!in) Fail(kExitIo, "cannot read " + Quote(path));
  char buf[65536];
  size_t n;
  bool ok = true;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0)
    if (std::fwrite(buf, 1, n, stdout) != n) ok = false;
  std::fclose(in);
  // Standard output stays open, so the flush is what brings out errors of data still buffered.
  if (std::fflush(stdout) != 0) ok = false;
  if (!ok) Fail(kExitIo, "cannot write standard output");
}

InputFile::InputFile(const std::string& operand) {
  if (!IsStdio(operand)) {
    path_ = shown_ = operand;
    if (!FileExists(operand)) Fail(kExitIo, "cannot open " + Quote(operand));
    return;
  }
  // The member keeps the spooled copy alive as long as this object; path() must not be used after
  // it.
  spooled_ = std::make_unique<TempFile>();
  SpoolStdin(spooled_->path());
  path_ = spooled_->path();
  shown_ = "standard input";
}

void RefuseTerminal(bool force, const std::string& what) {
  // Only standard output is examined, and force skips the test.
  if (!force && IsTerminal(Stream::kOut))
    Fail(kExitUsage, what + " not written to a terminal (use -o FILE, a pipe or --force)");
}

OutputTarget::OutputTarget(const std::string& operand, bool force, const char* binaryWhat) {
  if (IsStdio(operand)) {
    // A null binaryWhat marks output that may be shown on a terminal.
    if (binaryWhat) RefuseTerminal(force, binaryWhat);
    direct_ = std::make_unique<TempFile>();
    shown_ = "standard output";
    return;
  }
  // Refused here, before the command spends time on a result it could not put in place.
  if (!force && FileExists(operand))
    Fail(kExitIo, Quote(operand) + " already exists (use --force to replace it)");
  file_ = std::make_unique<OutputFile>(operand);
  shown_ = operand;
}

// The constructor sets exactly one of direct_ and file_, so one of the two paths exists.
const std::string& OutputTarget::path() const { return direct_ ? direct_->path() : file_->temp(); }

void OutputTarget::Commit() {
  if (direct_)
    CopyToStdout(direct_->path());
  else
    file_->Commit(true);
}

uint64_t ParseSize(const std::string& text, const std::string& option, uint64_t min, uint64_t max) {
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  std::string unit = text.substr(digits);
  // Converts ASCII letters only, independent of the locale, so "kib" and "KiB" both become "KIB".
  for (char& c : unit) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  // Stays 0 for an unknown unit, which is then refused: "1.5G" has the unit ".5G".
  uint64_t scale = 0;
  if (unit.empty() || unit == "B")
    scale = 1;
  else if (unit == "K" || unit == "KB" || unit == "KIB")
    scale = uint64_t{1} << 10;
  else if (unit == "M" || unit == "MB" || unit == "MIB")
    scale = uint64_t{1} << 20;
  else if (unit == "G" || unit == "GB" || unit == "GIB")
    scale = uint64_t{1} << 30;
  uint64_t n = 0;
  // Checked before the conversion, because stoull throws on an empty string. "1440K" gives 1440 *
  // 1024 = 1474560.
  bool ok = digits > 0 && digits <= 12 && scale != 0;
  if (ok) {
    n = std::stoull(text.substr(0, digits)) * scale;
    ok = n >= min && n <= max;
  }
  if (!ok)
    Fail(kExitUsage, "invalid size " + Quote(text) + " for --" + option + " (" +
                         std::to_string(min) + " to " + std::to_string(max) +
                         " bytes; suffixes K, M, G)");
  return n;
}

// ---------------------------------------------------------------------------
// Progress and warnings.

ProgressBar::ProgressBar(const Common& common, std::string label, uint64_t total)
    : active_(!common.quiet && IsTerminal(Stream::kErr)), total_(total) {
  // An inactive bar has no meter, so Draw and Done must return before touching it.
  if (!active_) return;
  meter_ = std::make_unique<progress::Meter>(std::move(label), total, true);
  start_ = std::chrono::steady_clock::now();
}

ProgressBar::~ProgressBar() { Done(); }

void ProgressBar::Draw(uint64_t done) {
  if (!active_) return;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const std::string line = meter_->Update(seconds, done);
  // The meter answers with an empty line when there is nothing to draw.
  if (line.empty()) return;
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void ProgressBar::Update(int percent) {
  percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  // Dividing before multiplying keeps a large total from overflowing. For 250 bytes at 50 percent:
  // 2 * 50 + 50 * 50 / 100 = 125. Without a total the percentage itself is passed on.
  Draw(total_ ? total_ / 100 * static_cast<uint64_t>(percent) +
                    total_ % 100 * static_cast<uint64_t>(percent) / 100
              : static_cast<uint64_t>(percent));
}

// Without a total the meter is fed percentages, so a byte count would be misread and 0 is sent
// instead.
void ProgressBar::Bytes(uint64_t done) { Draw(total_ ? done : 0); }

void ProgressBar::Done() {
  if (!active_) return;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  std::fputs(meter_->Finish(seconds).c_str(), stderr);
  std::fflush(stderr);
  // Makes a second call do nothing, as when the destructor follows an explicit Done.
  active_ = false;
}

std::string Printable(const std::string& utf8) {
  std::string out;
  char esc[8];
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // Zero at the end of the text, so a final 0xC2 is copied as an ordinary byte.
    const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
    if (c < 0x20 || c == 0x7F) {
      std::snprintf(esc, sizeof esc, "\\x%02x", c);
      out += esc;
    } else if (c == 0xC2 && next >= 0x80 && next < 0xA0) {
      // The second range of control characters, U+0080 to U+009F.
      std::snprintf(esc, sizeof esc, "\\u%04x", next);
      out += esc;
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string UnencodableCharacter(const std::string& utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    size_t n = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text is handled as a single byte.
    if (n > utf8.size() - i) n = 1;
    const std::string one = utf8.substr(i, n);
    i += n;
    // A character can be held if it survives the trip to the engines' encoding and back unchanged;
    // ASCII is taken to survive.
    if (b < 0x80 || NativeName(EngineName(one)) == one) continue;
    // The mask drops the length bits of the first byte. For C5 BF, n is 2: C5 & 1F = 5, then 5 <<
    // 6 | 3F = U+017F.
    uint32_t c = n == 1 ? b : (b & (0x7Fu >> n));
    for (size_t k = 1; k < n; ++k) c = c << 6 | (static_cast<unsigned char>(one[k]) & 0x3F);
    char code[32];
    if (n == 1)
      std::snprintf(code, sizeof code, "byte 0x%02X", b);
    else
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    // A lone byte is not valid UTF-8 text, so only its number is shown.
    return n == 1 ? std::string(code) : "'" + one + "' (" + code + ")";
  }
  return "";
}

void Warn(const Common& common, const std::string& message) {
  if (!common.quiet) std::fprintf(stderr, "tvstd: warning: %s\n", message.c_str());
}

}  // namespace tvstd::tool
