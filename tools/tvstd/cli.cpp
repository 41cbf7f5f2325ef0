#include "cli.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "console.h"

namespace fs = std::filesystem;

namespace tvstd::tool {

void Fail(int code, const std::string& message) { throw Failure{code, message}; }

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// ---------------------------------------------------------------------------
// Options.

Args::Args(const std::vector<std::string>& argv, const std::vector<OptionDef>& defs) {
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
      const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      const OptionDef* def = findLong(name);
      if (!def) Fail(kExitUsage, "unknown option '--" + name + "'");
      if (!def->takesValue) {
        if (eq != std::string::npos) Fail(kExitUsage, "option '--" + name + "' takes no value");
        values_[name].push_back("");
      } else if (eq != std::string::npos) {
        values_[name].push_back(a.substr(eq + 1));
      } else {
        if (i + 1 >= argv.size()) Fail(kExitUsage, "option '--" + name + "' needs a value");
        values_[name].push_back(argv[++i]);
      }
      continue;
    }
    // A cluster of short options; one taking a value ends it.
    for (size_t k = 1; k < a.size(); ++k) {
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
  static const std::vector<std::string> kNone;
  auto it = values_.find(name);
  return it == values_.end() ? kNone : it->second;
}

void Args::Expect(size_t min, size_t max) const {
  if (positional_.size() < min) Fail(kExitUsage, "missing operand");
  if (positional_.size() > max) Fail(kExitUsage, "extra operand " + Quote(positional_[max]));
}

long long Args::Integer(const std::string& name, long long fallback, long long min,
                        long long max) const {
  if (!Has(name)) return fallback;
  const std::string v = Get(name);
  size_t used = 0;
  long long n = 0;
  try {
    n = std::stoll(v, &used, 0);
  } catch (...) {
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
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string TextOf(const fs::path& path) {
  const std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(PathOf(path), ec);
}

void RemoveFile(const std::string& path) {
  std::error_code ec;
  fs::remove(PathOf(path), ec);
}

namespace {

fs::path TemporaryFolder() {
  std::error_code ec;
  fs::path dir = fs::temp_directory_path(ec);
  return ec ? fs::path(".") : dir;
}

constexpr char kTempPrefix[] = "tvstd-";
constexpr char kTempSuffix[] = ".tmp";

// A new empty file of the temporary folder only the user may read.
std::string PrivateTemporary() {
  const fs::path dir = TemporaryFolder();
  RemoveLeftovers(dir, kTempPrefix, kTempSuffix, false);
  for (int i = 0; i < 100; ++i) {
    const std::string path = TextOf(dir / (kTempPrefix + TemporaryTag() + kTempSuffix));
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
    const fs::path real = fs::weakly_canonical(t, ec);
    if (!ec) t = real;
    st = fs::status(t, ec);
  }
  if (!ec && fs::exists(st) && !fs::is_regular_file(st) && !fs::is_directory(st)) {
    // A device or a pipe: the result is made privately and then written to it.
    temp_ = PrivateTemporary();
    tracked_.Track(temp_, false);
    return;
  }
  replaced_ = TextOf(t);
  const fs::path dir = t.parent_path();
  const std::string prefix = "." + TextOf(t.filename()) + ".";
  RemoveLeftovers(dir, prefix, ".tmp", false);
  const std::string name = prefix + TemporaryTag() + ".tmp";
  temp_ = TextOf(dir.empty() ? PathOf(name) : dir / PathOf(name));
  tracked_.Track(temp_, false);
}

OutputFile::~OutputFile() {
  if (!committed_) RemoveFile(temp_);
}

void OutputFile::Commit(bool overwrite) {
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
    if (out && std::fclose(out) != 0) ok = false;
    if (in) std::fclose(in);
    if (!ok) Fail(kExitIo, "cannot write " + Quote(target_));
    RemoveFile(temp_);
  } else {
    std::error_code ec;
    fs::rename(PathOf(temp_), PathOf(replaced_), ec);
    if (ec) Fail(kExitIo, "cannot write " + Quote(target_) + ": " + ec.message());
  }
  tracked_.Release();
  committed_ = true;
}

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
  if (std::fflush(stdout) != 0) ok = false;
  if (!ok) Fail(kExitIo, "cannot write standard output");
}

// ---------------------------------------------------------------------------
// Progress and warnings.

ProgressBar::ProgressBar(const Common& common, std::string label)
    : active_(!common.quiet && IsTerminal(Stream::kErr)), label_(std::move(label)) {}

ProgressBar::~ProgressBar() { Done(); }

void ProgressBar::Update(int percent) {
  if (!active_ || percent == last_) return;
  last_ = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  const int filled = last_ * 30 / 100;
  std::fprintf(stderr, "\r%-.40s [%-30s] %3d%%", label_.c_str(), std::string(filled, '#').c_str(),
               last_);
  std::fflush(stderr);
}

void ProgressBar::Done() {
  if (active_ && last_ >= 0) std::fputs("\n", stderr);
  active_ = false;
}

std::string Printable(const std::string& utf8) {
  std::string out;
  char esc[8];
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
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

void Warn(const Common& common, const std::string& message) {
  if (!common.quiet) std::fprintf(stderr, "tvstd: warning: %s\n", message.c_str());
}

}  // namespace tvstd::tool
