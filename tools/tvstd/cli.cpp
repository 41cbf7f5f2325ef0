#include "cli.h"

#include <cstdio>
#include <filesystem>
#include <random>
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

namespace {

std::string RandomSuffix() {
  static std::mt19937_64 gen{std::random_device{}()};
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(gen()));
  return buf;
}

}  // namespace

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

OutputFile::OutputFile(std::string target) : target_(std::move(target)) {
  const fs::path t = PathOf(target_);
  const fs::path dir = t.parent_path();
  const std::string name = "." + TextOf(t.filename()) + "." + RandomSuffix() + ".tmp";
  temp_ = TextOf(dir.empty() ? PathOf(name) : dir / PathOf(name));
}

OutputFile::~OutputFile() {
  if (!committed_) RemoveFile(temp_);
}

void OutputFile::Commit(bool overwrite) {
  if (!overwrite && FileExists(target_))
    Fail(kExitIo, Quote(target_) + " already exists (use --force to replace it)");
  std::error_code ec;
  fs::rename(PathOf(temp_), PathOf(target_), ec);
  if (ec) Fail(kExitIo, "cannot write " + Quote(target_) + ": " + ec.message());
  committed_ = true;
}

TempFile::TempFile() {
  std::error_code ec;
  fs::path dir = fs::temp_directory_path(ec);
  if (ec) dir = ".";
  for (int i = 0; i < 100; ++i) {
    path_ = TextOf(dir / ("tvstd-" + RandomSuffix() + ".tmp"));
    if (CreatePrivateFile(path_)) return;
  }
  path_.clear();
  Fail(kExitIo, "cannot create a temporary file in " + Quote(TextOf(dir)));
}

TempFile::~TempFile() {
  if (!path_.empty()) RemoveFile(path_);
}

std::string UniqueName() { return RandomSuffix(); }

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

void Warn(const Common& common, const std::string& message) {
  if (!common.quiet) std::fprintf(stderr, "tvstd: warning: %s\n", message.c_str());
}

}  // namespace tvstd::tool
