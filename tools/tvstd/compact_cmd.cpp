// tvstd compact | uncompact | compare | size: whole-file compaction.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bridge/bridge.h"
#include "cli.h"
#include "compact/compact_file.h"
#include "compact/ui.h"
#include "console.h"

namespace tvstd::tool {
namespace {

constexpr char kDefaultSuffix[] = ".cmp";

// Progress of the engine drawn on standard error instead of sent to a window.
class ToolUi : public compact::CompactUi {
 public:
  // Registers this object with the engine for its whole lifetime, and the destructor clears the
  // registration. The engine calls back through it while it works, so the object has to exist
  // before the engine is started. The bar is held by reference and must outlive it, which is why
  // the caller declares the bar first.
  explicit ToolUi(ProgressBar& bar) : bar_(bar) { compact::SetCompactUi(this); }
  ~ToolUi() override { compact::SetCompactUi(nullptr); }
  // There is no window here, so a fixed 1 stands in for its address, and SendProgress ignores the
  // address it is given.
  tv_addr_t ActiveWindow() override { return 1; }
  void SendProgress(tv_addr_t, int percent) override { bar_.Update(percent); }
  void DispatchPending() override {}
  uint32_t Ticks() override {
    using namespace std::chrono;
    // Milliseconds cut to 32 bits, which wrap around after about 49.7 days. The clock's starting
    // point is arbitrary, so only the difference between two values means something. Unsigned
    // subtraction gives that difference correctly across one wrap.
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  uintptr_t ShowBackground(int) override { return 0; }
  void HideBackground(uintptr_t) override {}

 private:
  ProgressBar& bar_;
};

// Turns an engine result into a Failure with the matching exit status. The cases have no break, so
// they rely on Fail not returning. A new case must also end in Fail or it would run into the next
// one.
void FailFor(int16_t code, const std::string& source, const std::string& target) {
  switch (code) {
    case compact::kCompactSourceOpen: Fail(kExitIo, "cannot open " + Quote(source));
    case compact::kCompactDestination: Fail(kExitIo, "cannot write " + Quote(target));
    // The one result that blames the content of the input, so it gives the data status. The others
    // give the input/output status, and scripts can tell a bad file from a failed read or write.
    case compact::kCompactBadSource:
      Fail(kExitData, Quote(source) + " is damaged or not a compacted file");
    case compact::kCompactMemory: Fail(kExitIo, "out of memory");
    case compact::kCompactStopped: Fail(kExitIo, "stopped");
    case compact::kCompactDiskFull: Fail(kExitIo, "disk full writing " + Quote(target));
    default: Fail(kExitIo, "failed with code " + std::to_string(code));
  }
}

// The name must be strictly longer than the suffix, so a file called just ".cmp" does not match
// and stripping cannot leave an empty name. With "a.cmp" and ".cmp" the sizes are 5 and 4, and the
// comparison starts at position 1.
bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() > suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The name stored in a compacted file's header, without its directory: the
// header comes from the file, so it never chooses where the output goes.
std::string StoredName(const std::string& path) {
  // An empty result means that no usable name was found, whether the file cannot be opened, is too
  // short, has another method or holds a name that is refused. The caller turns it into a request
  // for -o.
  std::FILE* f = OpenFile(path, "rb");
  if (!f) return "";
  // One byte comes before the header proper, so the method starts at offset 1 of this buffer. A
  // file shorter than the whole buffer is not read any further.
  unsigned char h[1 + compact::kHeaderSize] = {};
  const size_t got = std::fread(h, 1, sizeof h, f);
  std::fclose(f);
  if (got != sizeof h) return "";
  char method[6];
  std::memcpy(method, h + 1, 6);
  // The method has five characters. The sixth byte copied belongs to the next field and is
  // overwritten to end the string for strcmp.
  method[5] = '\0';
  // Lowers ASCII letters only, without the locale, so "-LH5-" is accepted like "-lh5-".
  for (char& c : method) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (std::strcmp(method, "-lh5-") != 0 && std::strcmp(method, "-lh0-") != 0) return "";
  // The name field may fill its whole width without a terminator, so strnlen bounds the length
  // instead of searching for a zero beyond the field.
  std::string stored(reinterpret_cast<const char*>(h + 15),
                     strnlen(reinterpret_cast<const char*>(h + 15), compact::kPathField));
  // Keeps what follows the last backslash, slash or colon, whatever the platform: "C:\docs\a.txt"
  // becomes "a.txt". A name that ends in a separator becomes empty and so counts as no name.
  const size_t cut = stored.find_last_of("\\/:");
  if (cut != std::string::npos) stored = stored.substr(cut + 1);
  // These two pass the cut above, as they contain no separator, but they name directories.
  if (stored == "." || stored == "..") return "";
  return NativeName(stored);
}

// Puts name beside file: "in/a.cmp" and "b.txt" give "in/b.txt". Without a directory part the name
// is returned as it is, so no "./" is added.
std::string InDirectoryOf(const std::string& file, const std::string& name) {
  const std::filesystem::path dir = PathOf(file).parent_path();
  return dir.empty() ? name : TextOf(dir / PathOf(name));
}

// Runs both directions. The lambda "one" handles a single input from choosing the output name to
// committing it, and reports trouble by throwing Failure. The code after it decides whether the
// inputs go through RunEach or through the loop here.
int RunCompact(const Args& args, const Common& common, bool expand,
               const std::vector<OptionDef>& options) {
  // Writing an archive takes the whole operand list at once, so it leaves before the checks below,
  // which are about one output for each input.
  if (!expand && args.Has("lzh")) return RunCompactLzh(args, common);
  args.Expect(1);
  const auto& files = args.Positional();
  if (args.Has("output") && files.size() > 1) Fail(kExitUsage, "-o needs a single input file");
  const std::string suffix = args.Get("suffix", kDefaultSuffix);
  // With an empty suffix, compacting would choose the input's own name as the output.
  if (suffix.empty()) Fail(kExitUsage, "the suffix must not be empty");
  const bool force = args.Has("force");
  const char* what = expand ? "uncompact" : "compact";
  auto one = [&](const std::string& source) {
    // An archive holds several members and has its own extraction path. Standard input is not
    // tested for this, as the test takes a file name.
    if (expand && !IsStdio(source) && FileExists(source) && IsLzhFile(source))
      return UncompactLzh(source, args, common);
    // Standard input goes to standard output unless -o says otherwise, as
    // with gzip.
    std::string target = args.Get("output");
    // The output name is settled in a fixed order: -o, then "-" for standard input, then the
    // suffix added or removed, and last the name in the header. So "a.txt" compacts to
    // "a.txt.cmp", and "a.txt.cmp" restores to "a.txt" even when its header holds another name.
    if (target.empty() && IsStdio(source)) target = "-";
    if (target.empty() && !expand) target = source + suffix;
    if (target.empty() && EndsWith(source, suffix))
      target = source.substr(0, source.size() - suffix.size());
    // Comes before StoredName, which returns the same empty string for a missing file as for one
    // without a name. Otherwise a mistyped name would be answered with advice to use -o.
    if (!IsStdio(source) && !FileExists(source)) Fail(kExitIo, "cannot open " + Quote(source));
    if (target.empty()) {
      const std::string stored = StoredName(source);
      if (stored.empty())
        Fail(kExitUsage, "cannot tell the output name of " + Quote(source) + "; use -o");
      target = InDirectoryOf(source, stored);
    }
    // Compacted data on a terminal is of no use to anyone and can upset it.
    OutputTarget out(target, force, expand ? nullptr : "compacted data");
    InputFile in(source);
    std::error_code ec;
    // The error_code form does not throw. A size that cannot be found only costs the bar its
    // total, which is then 0. The path comes from the InputFile because "-" names no file.
    const uint64_t size = std::filesystem::file_size(PathOf(in.path()), ec);
    ProgressBar bar(common, IsStdio(source) ? "" : source, ec ? 0 : size);
    ToolUi ui(bar);
    // The engine takes names in the ANSI code page, while messages below use shown(), so converted
    // names are never printed.
    const std::string from = EngineName(in.path());
    const std::string to = EngineName(out.path());
    const int16_t code = expand ? compact::DecompactFile(from.c_str(), to.c_str(), 0, 1)
                                : compact::CompactFile(from.c_str(), to.c_str());
    // Finishes the bar before a failure can be reported, so the message does not land in the
    // middle of it.
    bar.Done();
    if (code != compact::kCompactOk) FailFor(code, in.shown(), out.shown());
    // Measured before Commit, while path() still names the file that the engine has just written.
    // A failed engine call never gets this far, so its output is not committed.
    const uint64_t written = std::filesystem::file_size(PathOf(out.path()), ec);
    out.Commit();
    if (common.verbose && !common.quiet)
      std::fprintf(stderr, "%s -> %s: %llu -> %llu bytes\n", in.shown().c_str(),
                   out.shown().c_str(), static_cast<unsigned long long>(size),
                   static_cast<unsigned long long>(written));
  };
  // Many files to restore are worked on in parallel; standard input is one
  // stream and is read here.
  const bool stdin_in = std::find(files.begin(), files.end(), std::string("-")) != files.end();
  if (expand && !stdin_in) return RunEach(what, args, options, files, {}, common, one);
  int status = kExitOk;
  for (const std::string& source : files) {
    try {
      one(source);
    } catch (const Failure& f) {
      // A usage error ends the run at once, as it would apply to the other files too. With a
      // single file the exception goes up to the caller, which prints it with the same prefix.
      if (f.code == kExitUsage || files.size() == 1) throw;
      std::fprintf(stderr, "tvstd %s: %s\n", what, f.message.c_str());
      // The first failure decides the exit status and the remaining files are still handled. If
      // the first file is damaged and the third cannot be opened, the result is kExitData.
      if (status == kExitOk) status = f.code;
    }
  }
  return status;
}

int RunCompare(const Args& args, const Common& common) {
  args.Expect(2, 2);
  const auto& p = args.Positional();
  // The engine gives 0 for equal and 1 for different files, and -1 or -2 to say which of the two
  // could not be opened. Every other value is reported as lack of memory. A difference has an exit
  // status of its own, so it is not mistaken for an error.
  switch (compact::CompareFiles(EngineName(p[0]).c_str(), EngineName(p[1]).c_str())) {
    case 0:
      if (!common.quiet) std::printf("%s and %s are identical\n", p[0].c_str(), p[1].c_str());
      return kExitOk;
    case 1:
      if (!common.quiet) std::printf("%s and %s differ\n", p[0].c_str(), p[1].c_str());
      return kExitDiffer;
    case -1: Fail(kExitIo, "cannot open " + Quote(p[0]));
    case -2: Fail(kExitIo, "cannot open " + Quote(p[1]));
    default: Fail(kExitIo, "out of memory");
  }
}

int RunSize(const Args& args, const Common&) {
  args.Expect(1);
  int status = kExitOk;
  std::printf("%12s %12s %6s  %s\n", "original", "compacted", "ratio", "name");
  for (const std::string& file : args.Positional()) {
    const std::string name = EngineName(file);
    const int32_t packed = compact::CompactedSize(name.c_str());
    const int32_t original = compact::OriginalSize(name.c_str());
    // A file that cannot be opened is reported on standard error and the table goes on, but the
    // exit status stays kExitIo even if later files succeed.
    if (packed == -1 || original == -1) {
      std::fprintf(stderr, "tvstd size: cannot open %s\n", Quote(file).c_str());
      status = kExitIo;
      continue;
    }
    // A stored copy has no compacted size to show, so the file's own size is printed as the
    // original and the other columns get a dash.
    if (packed == -2) {
      std::error_code ec;
      const auto n = std::filesystem::file_size(PathOf(file), ec);
      std::printf("%12llu %12s %6s  %s (stored copy)\n", static_cast<unsigned long long>(n), "-",
                  "-", file.c_str());
      continue;
    }
    // The share saved, not the share left: 1000 bytes packed into 250 give 75.0%. A packed size
    // above the original gives a negative figure, and an original size of 0 gives 0.0 instead of a
    // division by zero.
    const double ratio = original > 0 ? 100.0 * (1.0 - double(packed) / double(original)) : 0.0;
    std::printf("%12ld %12ld %5.1f%%  %s\n", static_cast<long>(original), static_cast<long>(packed),
                ratio, file.c_str());
  }
  return status;
}

constexpr char kCompactHelp[] =
    "Options:\n"
    "  -o, --output FILE     the output file (one input only; '-': standard output)\n"
    "  -S, --suffix SUF      output name FILE + SUF (default .cmp)\n"
    "  -f, --force           replace an existing output file; write compacted data\n"
    "                        to a terminal\n"
    "  -v, --verbose         the sizes before and after, on standard error\n"
    "      --lzh ARCHIVE     write one LHA archive (.lzh) holding the files and\n"
    "                        folders named ('-': standard output)\n"
    "FILE '-' is standard input, written to standard output unless -o is given.\n"
    "The input file is kept. A file that would not shrink is stored as a plain copy.\n";

constexpr char kUncompactHelp[] =
    "Options:\n"
    "  -o, --output FILE     the output file (one input only; '-': standard output)\n"
    "  -S, --suffix SUF      FILE + SUF gives FILE (default .cmp); other names give\n"
    "                        the name stored in the file, in the input's directory\n"
    "  -f, --force           replace an existing output file\n"
    "  -v, --verbose         the sizes before and after, on standard error\n"
    "FILE '-' is standard input, written to standard output unless -o is given.\n"
    "      --jobs N          inputs worked on at once (default: the processors)\n"
    "Reads the current format, the older format and stored copies, and LHA\n"
    "archives (.lzh, members -lh5- and -lh0-), extracted below -o DIR or else\n"
    "beside the archive.\n";

}  // namespace

std::vector<Command> CompactCommands() {
  const std::vector<OptionDef> options = {
      {"output", 'o', true}, {"suffix", 'S', true}, {"force", 'f', false}};
  std::vector<OptionDef> compactOptions = options;
  // Only compact can write an archive, and only uncompact takes a number of jobs, so each starts
  // from a copy of the shared options and adds its own.
  compactOptions.push_back({"lzh", 0, true});
  std::vector<OptionDef> uncompactOptions = options;
  uncompactOptions.push_back(JobsOption());
  return {
      {"compact", "[OPTIONS] FILE...", "Compact files (-lh5- coding).", kCompactHelp,
       compactOptions, [](const Args& a, const Common& c) { return RunCompact(a, c, false, {}); }},
      {"uncompact", "[OPTIONS] FILE...", "Restore compacted files.", kUncompactHelp,
       uncompactOptions,
       [uncompactOptions](const Args& a, const Common& c) {
         // The lambda keeps its own copy of the option list, because the local vector is gone by
         // the time the command runs. RunEach needs the list; compact never reaches that call and
         // passes an empty one.
         return RunCompact(a, c, true, uncompactOptions);
       }},
      {"compare",
       "FILE1 FILE2",
       "Compare two files byte for byte (exit 0 same, 4 different).",
       "",
       {},
       RunCompare},
      {"size",
       "FILE...",
       "Show the original and compacted sizes of compacted files.",
       "",
       {},
       RunSize},
  };
}

}  // namespace tvstd::tool
