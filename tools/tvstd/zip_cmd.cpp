// tvstd zip ...: the component's archives ("TVZIP10"), single-file and
// multi-part.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "archive/archive.h"
#include "archive/journal.h"
#include "bridge/bridge.h"
#include "cli.h"
#include "console.h"
#include "fileio/fileio.h"

namespace fs = std::filesystem;

namespace tvstd::tool {
namespace {

using archive::Archive;
using archive::ArchiveEntry;
using archive::EntryRef;

// Turns an archive result code into the text put after a file or entry name. A code without a case
// of its own still shows its number.
std::string CodeText(int code) {
  switch (code) {
    case archive::kNotFound: return "not found";
    case archive::kAccessDenied: return "access denied";
    case archive::kDamaged: return "damaged archive";
    case archive::kPartMissing: return "a part of the archive is missing";
    case archive::kCannotWrite: return "cannot write the archive";
    case archive::kOutOfOrder: return "not the first part of a multi-part archive";
    case archive::kAlreadyPresent: return "already in the archive";
    case archive::kSelfAdd: return "an archive cannot hold itself";
    case archive::kSingleOnly: return "not possible on a single-file archive";
    case archive::kMultiOnly: return "not possible on a multi-part archive";
    case archive::kReadOnly: return "the archive is read-only";
    case archive::kBadPartSize: return "part size out of range";
    default: return "failed with code " + std::to_string(code);
  }
}

// Sorts archive codes into the tool's exit statuses: what is wrong with the archive's content is a
// data error, what the chosen archive kind or arguments do not allow is bad usage. The rest, such
// as a missing part or denied access, counts as input/output. CodeText supplies the matching
// words, so a new code may need a case in both.
int ExitFor(int code) {
  switch (code) {
    case archive::kDamaged:
    case archive::kOutOfOrder:
    case archive::kAlreadyPresent: return kExitData;
    case archive::kSelfAdd:
    case archive::kSingleOnly:
    case archive::kMultiOnly:
    case archive::kBadPartSize: return kExitUsage;
    default: return kExitIo;
  }
}

// A new entry name from the command line, with the archive's separator '\'
// for the '/' that unzip users type.
std::string EntryName(const std::string& arg) {
  std::string name = EngineName(arg);
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}

// An existing entry named on the command line: as written, or else with '\'
// for '/'.
std::string EntryName(const Archive& a, const std::string& arg) {
  // Index is 1-based and stays at -1 unless Find sets it, so a value above 0 means the name was
  // found as typed. That lets an entry whose stored name holds '/' still be addressed; otherwise
  // "docs/a.txt" is tried as "docs\a.txt".
  int32_t index = -1;
  a.Find(EngineName(arg), true, 1, &index);
  return index > 0 ? EngineName(arg) : EntryName(arg);
}

// Turns a failing code into a Failure, which Run in main.cpp prints with the status from ExitFor.
// It comes back only for kOk, so callers go on without a test of their own.
void Check(int code, const std::string& what) {
  if (code != archive::kOk) Fail(ExitFor(code), what + ": " + CodeText(code));
}

// A change of the archive: one that failed because a file that is not this
// archive's journal holds the journal's name says so.
void CheckChange(const Archive& a, int code, const std::string& what) {
  if ((code == archive::kCannotWrite || code == archive::kAccessDenied) &&
      FileExists(NativeName(archive::JournalPath(a.path()))) &&
      archive::InspectJournal(a.path()) == archive::JournalState::kForeign)
    Fail(ExitFor(code), what + ": " + CodeText(code) + " (" +
                            Quote(NativeName(archive::JournalPath(a.path()))) +
                            " is in the way: it is no journal of this archive)");
  Check(code, what);
}

// Parts of a multi-part archive are files beside the first: never ask for a
// medium, just report the missing part.
const archive::InsertPrompt kNoPrompt = [](int, const std::string&, const std::string&) {
  return false;
};

// Attaches the archive; one that another program holds is waited for as long
// as --wait says (nothing by default), then refused as busy.
void Open(Archive& a, bool writable, const Args& args) {
  const std::string path = NativeName(a.path());
  if (!FileExists(path)) Fail(kExitIo, "cannot open " + Quote(path));
  const long long wait = args.Integer("wait", 0, 0, 86400);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait);
  int code = a.Attach(writable);
  while (a.inUse() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    code = a.Attach(writable);
  }
  if (a.inUse())
    Fail(kExitBusy, Quote(path) + " is in use by another program" +
                        (wait ? " (waited " + std::to_string(wait) + " s)" : " (see --wait)"));
  if (code == archive::kNotFound) Fail(kExitIo, "cannot open " + Quote(path));
  Check(code, Quote(path));
}

// Every part of a multi-part archive must be there before its data is read.
void RequireParts(const Archive& a) {
  if (!a.multiPart()) return;
  // Starts at 1 because Open has already found part 0, the archive's own path. With three parts, 1
  // and 2 are looked for.
  for (uint32_t k = 1; k < a.partCount(); ++k) {
    const std::string part = NativeName(archive::PartName(a.path(), static_cast<int>(k)));
    if (!FileExists(part)) Fail(kExitIo, "part " + Quote(part) + " is missing");
  }
}

// Translates --paths into the flags that AddFile and AddDirectory take. There is no return after
// the last Fail, so Fail must not come back.
int PathMode(const Args& args) {
  const std::string p = args.Get("paths", "relative");
  if (p == "relative") return archive::kPathDirectory;
  if (p == "none") return archive::kPathNone;
  if (p == "full") return archive::kPathDrive | archive::kPathDirectory;
  Fail(kExitUsage, "unknown path mode " + Quote(p) + " (relative, none or full)");
}

bool IsDirectory(const std::string& p) {
  // The overload with an error code returns false for a missing or unreadable path instead of
  // throwing.
  std::error_code ec;
  return fs::is_directory(PathOf(p), ec);
}

// A name the archive cannot hold is refused before anything is written,
// naming the character (the engine would only find no such file).
void CheckEncodable(const std::string& path) {
  const std::string bad = UnencodableCharacter(path);
  if (!bad.empty())
    Fail(kExitData, Quote(Printable(path)) + ": the name holds " + Printable(bad) +
                        ", which archive names (Windows-1252) cannot hold");
}

// What one add command will read: the files named and, below the folders
// named, what the engine's walk adds (names beginning with a dot left out),
// checked for names the archive cannot hold and measured for the bar.
uint64_t Survey(const std::vector<std::string>& operands, bool recursive) {
  uint64_t total = 0;
  for (const std::string& f : operands) {
    CheckEncodable(f);
    std::error_code ec;
    if (!IsDirectory(f)) {
      const auto n = fs::file_size(PathOf(f), ec);
      if (!ec) total += n;
      continue;
    }
    if (!recursive) continue;
    fs::recursive_directory_iterator it(PathOf(f), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      const std::string name = TextOf(it->path().filename());
      if (!name.empty() && name[0] == '.') {
        if (it->is_directory(ec)) it.disable_recursion_pending();
        continue;
      }
      CheckEncodable(TextOf(it->path()));
      if (it->is_regular_file(ec)) total += it->file_size(ec);
    }
  }
  return total;
}

// What to do about a name already taken. A name an entry had before the
// command (ignoring case) is that entry's: replaced with --replace, with
// --update when the file is newer, an error otherwise. A name taken by a file
// of the same command is a case twin, handled as --case-twins says.
class Clashes {
 public:
  Clashes(const Archive& a, const Args& args) {
    for (const ArchiveEntry& e : a.entries()) before_.insert(archive::UpperAnsi(e.name));
    replace_ = args.Has("replace");
    update_ = args.Has("update");
    const std::string twins = args.Get("case-twins", "error");
    if (twins != "error" && twins != "skip" && twins != "rename")
      Fail(kExitUsage, "unknown --case-twins " + Quote(twins) + " (error, skip or rename)");
    twins_ = twins;
    if (replace_ && update_) Fail(kExitUsage, "--replace and --update exclude each other");
  }

  archive::ClashAnswer operator()(const archive::NameClash& c) {
    last_ = c;
    if (before_.count(archive::UpperAnsi(c.name))) {
      if (!replace_ && !update_) return archive::ClashAnswer::kRefuse;
      FileStatus st{};
      if (update_ && FileGetStatus(c.source.c_str(), &st) && st.lastWriteTime <= WrittenAt(c))
        ++unchanged_;
      else
        replaced_.push_back(c);
      return archive::ClashAnswer::kSkip;
    }
    if (twins_ == "error") return archive::ClashAnswer::kRefuse;
    twinsDone_.push_back(c);
    return twins_ == "skip" ? archive::ClashAnswer::kSkip : archive::ClashAnswer::kRename;
  }

  // The file each entry of this command came from, by its name in upper
  // case (kept by the bar's callback, which runs once an entry is in).
  std::unordered_map<std::string, std::string> sources;
  std::string FileOf(const std::string& entry) const {
    auto it = sources.find(archive::UpperAnsi(entry));
    return it == sources.end() ? entry : it->second;
  }

  // The failure of a refused clash.
  [[noreturn]] void Refused() const {
    const std::string file = Quote(Printable(ShownPath(last_.source)));
    const std::string other = Quote(Printable(ShownPath(
        before_.count(archive::UpperAnsi(last_.name)) ? last_.existing : FileOf(last_.existing))));
    if (before_.count(archive::UpperAnsi(last_.name)))
      Fail(kExitData, file + ": the archive holds " + other +
                          " already (use --replace or --update to replace it)");
    if (last_.name == last_.existing)
      Fail(kExitData, file + " and " + other + " would both be stored as " +
                          Quote(Printable(ShownPath(last_.name))) +
                          " (use --case-twins skip or rename, or other --paths)");
    Fail(kExitData, file + " and " + other +
                        " differ only in letter case, which archive names ignore (use "
                        "--case-twins skip or rename)");
  }

  const std::vector<archive::NameClash>& replaced() const { return replaced_; }
  const std::vector<archive::NameClash>& twins() const { return twinsDone_; }
  bool renaming() const { return twins_ == "rename"; }
  int unchanged() const { return unchanged_; }

  const Archive* archive = nullptr;

 private:
  uint64_t WrittenAt(const archive::NameClash& c) const {
    for (const ArchiveEntry& e : archive->entries())
      if (e.name == c.existing) return e.lastWriteTime;
    return 0;
  }

  std::unordered_set<std::string> before_;
  bool replace_ = false, update_ = false;
  std::string twins_;
  archive::NameClash last_;
  std::vector<archive::NameClash> replaced_, twinsDone_;
  int unchanged_ = 0;
};

// The bar of a whole add: the engine reports the share of the file it is
// reading, whose name it keeps as the current file.
class AddProgress {
 public:
  AddProgress(const Common& common, const Archive& a, const std::string& label, uint64_t total,
              std::unordered_map<std::string, std::string>* sources)
      : bar_(common, label, total), a_(a), sources_(sources), entries_(a.entries().size()) {}
  void operator()(int percent) {
    // An entry just added: the engine reports 100 for it with its file still
    // current.
    if (a_.entries().size() > entries_) {
      entries_ = a_.entries().size();
      (*sources_)[archive::UpperAnsi(a_.entries().back().name)] = a_.currentFile();
    }
    if (a_.currentFile() != file_) {
      before_ += size_;
      file_ = a_.currentFile();
      std::error_code ec;
      // The engine's walk joins names with '\\'; ShownPath gives the system's.
      size_ = file_.empty() ? 0 : fs::file_size(PathOf(ShownPath(file_)), ec);
      if (ec) size_ = 0;
    }
    bar_.Bytes(before_ + size_ / 100 * static_cast<uint64_t>(percent));
  }

 private:
  ProgressBar bar_;
  const Archive& a_;
  std::unordered_map<std::string, std::string>* sources_;
  size_t entries_;
  std::string file_;
  uint64_t size_ = 0, before_ = 0;
};

// The engine's answer for one file or folder given on the command line.
void CheckAdd(Archive& a, int code, const std::string& f, const Clashes& clashes) {
  if (code == archive::kAlreadyPresent) clashes.Refused();
  if (code == archive::kUnsafeName)
    Fail(kExitData, Quote(f) +
                        ": names with '..' are not stored (run from a folder above, or "
                        "use --paths none)");
  CheckChange(a, code, Quote(f));
}

// label: the archive as the user named it (the bar's label).
void AddAll(Archive& a, const Args& args, const Common& common, size_t first,
            const std::string& label) {
  const int mode = PathMode(args);
  const bool recursive = args.Has("recursive");
  const std::vector<std::string> files(args.Positional().begin() + static_cast<long>(first),
                                       args.Positional().end());
  const size_t startCount = a.entries().size();
  Clashes clashes(a, args);
  clashes.archive = &a;
  const uint64_t total = Survey(files, recursive);
  a.SetNormalisedNames(true);
  a.SetCaseTwinPolicy([&clashes](const archive::NameClash& c) { return clashes(c); });
  AddProgress progress(common, a, label, total, &clashes.sources);
  auto report = [&progress](int pct) { progress(pct); };
  for (const std::string& f : files) {
    if (IsDirectory(f)) {
      if (!recursive) Fail(kExitUsage, Quote(f) + " is a directory (use -r)");
      CheckAdd(a, a.AddDirectory(EngineName(f), true, mode, report), f, clashes);
    } else {
      if (!FileExists(f)) Fail(kExitIo, "cannot open " + Quote(f));
      // The engine answers "cannot write" for what the format cannot hold;
      // say which limit it is.
      std::error_code ec;
      const uint64_t size = fs::file_size(PathOf(f), ec);
      if (!ec && size > archive::kMaxEntrySize)
        Fail(kExitData, Quote(f) + " is too large for an archive (an entry holds at most " +
                            std::to_string(archive::kMaxEntrySize) + " bytes)");
      const int code = a.AddFile(EngineName(f), mode, report, true);
      if (code == archive::kCannotWrite && !ec && !a.Fits(size, EngineName(f).size()))
        Fail(kExitData, Quote(f) + ": the archive would grow past " +
                            std::to_string(archive::kMaxArchiveLength) +
                            " bytes, the most an archive holds");
      CheckAdd(a, code, f, clashes);
    }
  }
  a.SetCaseTwinPolicy({});
  const size_t added = a.entries().size();

  // Entries replaced: the old one steps aside under a free name, the file is
  // added, and only then the old one goes (or comes back if the add failed).
  for (const archive::NameClash& c : clashes.replaced()) {
    const std::string aside = c.existing + "~replaced-" + UniqueName();
    CheckChange(a, a.Rename(EntryRef::Name(c.existing), aside), Quote(NativeName(c.existing)));
    const int code = a.AddFile(c.source, mode, report, true);
    if (code != archive::kOk) {
      a.Rename(EntryRef::Name(aside), c.existing);
      CheckChange(a, code, Quote(NativeName(c.source)));
    }
    CheckChange(a, a.Delete(EntryRef::Name(aside)), Quote(NativeName(c.existing)));
    if (common.verbose && !common.quiet)
      std::printf(" replacing: %s\n", Printable(NativeName(c.existing)).c_str());
  }
  if (common.verbose && !common.quiet) {
    for (size_t i = startCount; i < added; ++i)
      std::printf("    adding: %s\n", Printable(NativeName(a.entries()[i].name)).c_str());
    if (clashes.unchanged())
      std::printf("  %d file%s not newer than the archive's copy, kept\n", clashes.unchanged(),
                  clashes.unchanged() == 1 ? "" : "s");
  }
  for (const archive::NameClash& c : clashes.twins())
    Warn(common, Quote(Printable(ShownPath(c.source))) +
                     (c.name == c.existing ? " has the stored name of "
                                           : " differs only in letter case from ") +
                     Quote(Printable(ShownPath(clashes.FileOf(c.existing)))) +
                     (clashes.renaming() ? ": stored as " + Quote(Printable(NativeName(c.renamed)))
                                         : ": left out"));
}

const std::vector<OptionDef> kAddOptions = {{"recursive", 'r', false}, {"paths", 0, true},
                                            {"force", 'f', false},     {"update", 'u', false},
                                            {"replace", 0, false},     {"case-twins", 0, true}};
constexpr char kAddHelp[] =
    "Options:\n"
    "  -r, --recursive       add directories with everything below them\n"
    "      --paths MODE      names stored: relative (the default: as given, without\n"
    "                        a leading '/', drive or './'), none (file name only) or\n"
    "                        full (with the drive and the leading separator)\n"
    "      --replace         replace entries the archive holds already\n"
    "  -u, --update          replace them only with files newer than the entry\n"
    "      --case-twins WHAT names that differ only in letter case (archive names\n"
    "                        ignore case): error (the default), skip the second, or\n"
    "                        rename it NAME~1.EXT (each listed in a warning)\n"
    "  -v, --verbose         name every entry added\n"
    "Stored names use '\\' between folders; a name with '..' is refused, and so is\n"
    "a file name with a character Windows-1252 cannot write.\n";

int RunCreate(const Args& args, const Common& common) {
  args.Expect(2);
  const std::string path = args.Positional()[0];
  if (!IsStdio(path) && !args.Has("force") && FileExists(path))
    Fail(kExitIo, Quote(path) + " already exists (use --force to replace it, 'zip add' to add)");
  PathMode(args);
  OutputTarget out(path, true, "an archive");
  {
    std::FILE* f = OpenFile(out.path(), "wb");
    const auto bytes = archive::EmptyArchiveBytes();
    const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (!f || std::fclose(f) != 0 || !ok) Fail(kExitIo, "cannot create " + Quote(path));
    Archive a(EngineName(out.path()));
    Open(a, true, args);
    AddAll(a, args, common, 1, out.shown());
  }
  out.Commit();
  return kExitOk;
}

// As zip, 7z and lha do, adding to an archive that is not there creates it.
int RunAdd(const Args& args, const Common& common) {
  args.Expect(2);
  if (!IsStdio(args.Positional()[0]) && !FileExists(args.Positional()[0]))
    return RunCreate(args, common);
  Archive a(EngineName(args.Positional()[0]));
  Open(a, true, args);
  AddAll(a, args, common, 1, args.Positional()[0]);
  return kExitOk;
}

// Entries named on the command line: a name as stored or with '/' for '\',
// or a pattern with '*' (any characters, '\' included) and '?', compared
// without regard to letter case as the archive's names are, and without the
// leading separator of names that keep one.
std::string Comparable(const std::string& engineName) {
  std::string s = archive::UpperAnsi(engineName);
  for (char& c : s)
    if (c == '/') c = '\\';
  size_t skip = 0;
  while (skip < s.size() && s[skip] == '\\') ++skip;
  return s.substr(skip);
}

bool Glob(const char* p, const char* n) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*p == '*') {
      star = p++;
      resume = n;
    } else if (*p == '?' || *p == *n) {
      ++p;
      ++n;
    } else if (star) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// The 0-based indices of the entries the operands name, in archive order;
// none at all for no operands means every entry. An operand naming nothing is
// an error.
std::vector<size_t> Select(const Archive& a, const std::vector<std::string>& operands) {
  std::vector<size_t> chosen;
  std::vector<bool> taken(a.entries().size(), false);
  if (operands.empty()) {
    for (size_t i = 0; i < a.entries().size(); ++i) chosen.push_back(i);
    return chosen;
  }
  std::vector<std::string> names;
  for (const ArchiveEntry& e : a.entries()) names.push_back(Comparable(e.name));
  for (const std::string& op : operands) {
    const std::string pattern = Comparable(EngineName(op));
    bool any = false;
    for (size_t i = 0; i < names.size(); ++i) {
      const bool match =
          HasWildcard(pattern) ? Glob(pattern.c_str(), names[i].c_str()) : pattern == names[i];
      if (!match) continue;
      any = true;
      if (!taken[i]) chosen.push_back(i);
      taken[i] = true;
    }
    if (!any) Fail(kExitData, "no entry " + Quote(op));
  }
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

std::string Stamp(uint64_t fileTime) {
  // Shown in local time, so the same archive can list different times on machines in different
  // time zones.
  const auto p = archive::FileTimeToLocalParts(fileTime);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", p.year, p.month, p.day, p.hour,
                p.minute);
  return buf;
}

// The share saved, cut to a whole number: 1000 bytes stored as 250 give 75%, and 3 stored as 1
// give 66%. An empty entry gives 0% rather than a division by zero, and an entry that grew gives a
// negative figure.
std::string Ratio(uint64_t size, uint64_t stored) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3d%%",
                size ? static_cast<int>(100.0 * (1.0 - double(stored) / double(size))) : 0);
  return buf;
}

int RunList(const Args& args, const Common&) {
  args.Expect(1);
  Archive a(EngineName(args.Positional()[0]));
  Open(a, false, args);
  const bool verbose = args.Has("verbose");
  const std::vector<size_t> chosen =
      Select(a, std::vector<std::string>(args.Positional().begin() + 1, args.Positional().end()));
  uint64_t total = 0, stored = 0;
  std::string out;
  out += verbose ? "  Length    Stored  Ratio  Date       Time   Attr  Name\n"
                   "---------  --------  -----  ---------- -----  ----  ----\n"
                 : "  Length      Date    Time    Name\n"
                   "---------  ---------- -----   ----\n";
  char line[160];
  for (size_t i : chosen) {
    const ArchiveEntry& e = a.entries()[i];
    if (verbose)
      std::snprintf(line, sizeof line, "%9lu  %8lu  %5s  %s  %04lx  ",
                    static_cast<unsigned long>(e.size), static_cast<unsigned long>(e.stored),
                    Ratio(e.size, e.stored).c_str(), Stamp(e.lastWriteTime).c_str(),
                    static_cast<unsigned long>(e.attributes));
    else
      std::snprintf(line, sizeof line, "%9lu  %s   ", static_cast<unsigned long>(e.size),
                    Stamp(e.lastWriteTime).c_str());
    out += line + Printable(NativeName(e.name)) + "\n";
    total += e.size;
    stored += e.stored;
  }
  const size_t n = chosen.size();
  const std::string count = std::to_string(n) + (n == 1 ? " file" : " files");
  if (verbose) {
    std::snprintf(line, sizeof line, "---------  --------  -----%26s----\n%9llu  %8llu  %5s%26s",
                  "", static_cast<unsigned long long>(total),
                  static_cast<unsigned long long>(stored), Ratio(total, stored).c_str(), "");
  } else {
    std::snprintf(line, sizeof line, "---------%21s-------\n%9llu%21s", "",
                  static_cast<unsigned long long>(total), "");
  }
  out += line + count + "\n";
  std::fputs(out.c_str(), stdout);
  return kExitOk;
}

int RunInfo(const Args& args, const Common&) {
  args.Expect(1);
  Archive a(EngineName(args.Positional()[0]));
  Open(a, false, args);
  std::string out;
  if (args.Positional().size() == 1) {
    out += "archive: " + NativeName(a.path()) + "\n";
    out += std::string("kind: ") + (a.multiPart() ? "multi-part" : "single file") + "\n";
    if (a.multiPart()) {
      out += "parts: " + std::to_string(a.partCount()) + "\n";
      out += "part size: " + std::to_string(a.partSize()) + "\n";
      out += "reserve: " + std::to_string(a.reserve()) + "\n";
    }
    out += "entries: " + std::to_string(a.entries().size()) + "\n";
    out += "size: " + std::to_string(a.Size(false)) + "\n";
    out += "stored: " + std::to_string(a.Size(true)) + "\n";
  }
  for (size_t i = 1; i < args.Positional().size(); ++i) {
    const std::string& name = args.Positional()[i];
    int32_t index = -1;
    a.Find(EntryName(a, name), true, 1, &index);
    if (index < 0) Fail(kExitData, "no entry " + Quote(name));
    const ArchiveEntry& e = a.entries()[static_cast<size_t>(index - 1)];
    out += "name: " + Printable(NativeName(e.name)) + "\n";
    out += "size: " + std::to_string(e.size) + "\n";
    out += "stored: " + std::to_string(e.stored) + " (" + Ratio(e.size, e.stored) + " saved)\n";
    out += "created: " + Stamp(e.creationTime) + "\n";
    out += "modified: " + Stamp(e.lastWriteTime) + "\n";
    out += "accessed: " + Stamp(e.lastAccessTime) + "\n";
    char attr[16];
    std::snprintf(attr, sizeof attr, "0x%02lx", static_cast<unsigned long>(e.attributes));
    out += std::string("attributes: ") + attr + "\n";
  }
  std::fputs(out.c_str(), stdout);
  return kExitOk;
}

// The path below the destination where an entry goes: its stored directory
// (drive and leading separators cut off) and name, or the name alone.
std::string RelativeTarget(const ArchiveEntry& e, bool junk) {
  // The drive is never asked for, so it is dropped in both modes. An entry "C:\docs\a.txt" gives
  // "docs/a.txt", or "a.txt" with junk.
  std::string rel =
      NativeName(SplitPath(e.name.c_str(), junk ? kPartName | kPartExtension
                                                : kPartDirectory | kPartName | kPartExtension));
  // Leading separators have to go: joining a path that starts at the root to dest would discard
  // dest.
  size_t skip = 0;
  while (skip < rel.size() && (rel[skip] == '\\' || rel[skip] == '/')) ++skip;
  rel = rel.substr(skip);
  for (char& c : rel)
    if (c == '\\') c = '/';
  while (!rel.empty() && rel.back() == '/') rel.pop_back();
  // May be empty, for example when the name held nothing but separators; RunExtract tests for
  // that.
  return rel;
}

// The first link on the way from dest down to dest / rel (dest itself may be
// one), or an empty path: an entry written through a link would land
// wherever it points. The file layer is asked with the absolute form of dest
// (absolute), which spares it finding the current directory for each look.
// Folders found to be no links are remembered in linkFree (absolute paths)
// and not looked at again for the entries after; the entry itself always is.
fs::path LinkOnTheWay(const fs::path& dest, const fs::path& absolute, const std::string& rel,
                      std::unordered_set<std::string>* linkFree) {
  fs::path p = dest;
  fs::path a = absolute;
  const fs::path relative = PathOf(rel);
  const std::vector<fs::path> parts(relative.begin(), relative.end());
  for (size_t k = 0; k < parts.size(); ++k) {
    const fs::path& part = parts[k];
    const bool folder = k + 1 < parts.size();
    p /= part;
    a /= part;
    if (folder && linkFree->count(TextOf(a))) continue;
    // The file layer also knows the reparse points of Windows; what is not
    // there at all is no link and needs no look-up through it.
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(a, ec);
    if (fs::is_symlink(st)) return p;
    if (st.type() == fs::file_type::not_found) return {};
    if (PathIsLink(EngineName(TextOf(a)).c_str())) return p;
    if (folder) linkFree->insert(TextOf(a));
  }
  return {};
}

// A fresh directory for entries being extracted, removed with what is left in it.
class Staging {
 public:
  explicit Staging(const fs::path& parent) {
    RemoveLeftovers(parent, ".tvstd-", "", true);
    for (int i = 0; i < 100 && path_.empty(); ++i) {
      fs::path p = parent / (".tvstd-" + UniqueName());
      std::error_code ec;
      if (fs::create_directory(p, ec) && !ec) path_ = p;
    }
    if (path_.empty()) Fail(kExitIo, "cannot create a directory in " + Quote(TextOf(parent)));
    tracked_.Track(TextOf(path_), true);
  }
  ~Staging() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  Tracked tracked_;
};

// -o: the one file entry chosen written to a file or to standard output.
int ExtractOne(Archive& a, const Args& args, const Common& common,
               const std::vector<size_t>& chosen) {
  std::vector<size_t> files;
  for (size_t i : chosen)
    if (!(a.entries()[i].attributes & archive::kDirectoryAttribute)) files.push_back(i);
  if (files.size() != 1)
    Fail(kExitUsage,
         "-o takes exactly one file entry (" + std::to_string(files.size()) + " chosen)");
  const ArchiveEntry e = a.entries()[files[0]];
  if (!archive::EntryNameIsSafe(e.name))
    Fail(kExitData,
         "refusing " + Quote(Printable(NativeName(e.name))) + ": the path leaves the destination");
  // The entry goes straight into the output's own temporary file, which
  // Commit renames into place or copies to standard output.
  OutputTarget out(args.Get("output"), args.Has("overwrite") || args.Has("force"));
  ProgressBar bar(common, Printable(NativeName(e.name)), e.size);
  const int code =
      a.ExtractFile(EntryRef::Index(static_cast<int32_t>(files[0] + 1)), EngineName(out.path()),
                    kNoPrompt, [&bar](int pct) { bar.Update(pct); });
  bar.Done();
  if (code != archive::kOk)
    Fail(ExitFor(code), Quote(Printable(NativeName(e.name))) + ": " + CodeText(code));
  out.Commit();
  return kExitOk;
}

int RunExtract(const Args& args, const Common& common) {
  args.Expect(1);
  if (args.Has("overwrite") && args.Has("keep"))
    Fail(kExitUsage, "--overwrite and --keep exclude each other");
  Archive a(EngineName(args.Positional()[0]));
  Open(a, false, args);
  RequireParts(a);
  const fs::path dest = PathOf(args.Get("directory", "."));
  std::error_code ec;
  fs::create_directories(dest, ec);
  if (!IsDirectory(TextOf(dest))) Fail(kExitIo, "cannot create " + Quote(TextOf(dest)));
  const bool junk = args.Has("junk-paths");

  const std::vector<size_t> chosen =
      Select(a, std::vector<std::string>(args.Positional().begin() + 1, args.Positional().end()));
  if (args.Has("output")) return ExtractOne(a, args, common, chosen);

  // Absolute, so that the file layer need not look up the current directory
  // for every path below it.
  const fs::path absoluteDest = fs::absolute(dest, ec);
  if (ec) Fail(kExitIo, "cannot create " + Quote(TextOf(dest)));
  // Each entry is written under a temporary name in its own folder, removed
  // by an interruption, and renamed to its name once complete: a rename in
  // one folder is the cheapest there is. What a run killed outright left in
  // a folder goes when a later run comes to that folder (the staging folders
  // of earlier versions at the top too).
  RemoveLeftovers(absoluteDest, ".tvstd-", "", true);
  const std::string tempName = ".tvstd-" + TemporaryTag();
  std::unordered_set<std::string> swept;
  std::unordered_set<std::string> linkFree;
  int status = kExitOk;
  auto problem = [&](int code, const std::string& message) {
    std::fprintf(stderr, "tvstd zip extract: %s\n", message.c_str());
    if (status == kExitOk) status = code;
  };
  for (size_t i : chosen) {
    const ArchiveEntry e = a.entries()[i];
    // Entry names come from whoever wrote the archive.
    const std::string rel = RelativeTarget(e, junk);
    if (!archive::EntryNameIsSafe(e.name) || rel.empty() || rel == "..") {
      problem(kExitData, "refusing " + Quote(Printable(NativeName(e.name))) +
                             ": the path leaves the destination");
      continue;
    }
    const bool isDir = (e.attributes & archive::kDirectoryAttribute) && e.size == 0;
    const fs::path final = dest / PathOf(rel);
    // A link where the entry goes is refused, or with --overwrite replaced:
    // the link itself goes, never what it points to.
    bool blocked = false;
    for (fs::path link;
         !blocked && !(link = LinkOnTheWay(dest, absoluteDest, rel, &linkFree)).empty();) {
      if (link == final && args.Has("keep")) {
        blocked = true;
      } else if (!args.Has("overwrite") && !args.Has("force")) {
        problem(kExitIo, "refusing " + Quote(NativeName(e.name)) + ": " + Quote(TextOf(link)) +
                             " is a link (use --overwrite to replace it)");
        blocked = true;
      } else if (!fs::remove(link, ec) || ec) {
        problem(kExitIo, "cannot replace the link " + Quote(TextOf(link)) + ": " + ec.message());
        blocked = true;
      }
    }
    if (blocked) continue;
    if (isDir) {
      if (!junk) fs::create_directories(final, ec);
      continue;
    }
    if (FileExists(TextOf(final))) {
      if (args.Has("keep")) continue;
      if (!args.Has("overwrite") && !args.Has("force")) {
        problem(kExitIo, Quote(TextOf(final)) + " exists (use --overwrite or --keep)");
        continue;
      }
    }
    // Folders, temporary and rename go through the file layer, which then
    // knows the folders' names without reading them again.
    const fs::path absoluteFinal = absoluteDest / PathOf(rel);
    const fs::path folder = absoluteFinal.parent_path();
    if (swept.insert(TextOf(folder)).second) {
      // A folder this run makes holds no leftovers.
      if (fs::is_directory(folder, ec))
        RemoveLeftovers(folder, ".tvstd-", "", false);
      else
        MakePath((EngineName(TextOf(folder)) + '\\').c_str());
    }
    const fs::path temp = folder / tempName;
    Tracked tracked(TextOf(temp), false);
    ProgressBar bar(common, Printable(NativeName(e.name)), e.size);
    const int code =
        a.ExtractFile(EntryRef::Index(static_cast<int32_t>(i + 1)), EngineName(TextOf(temp)),
                      kNoPrompt, [&bar](int pct) { bar.Update(pct); });
    bar.Done();
    if (code != archive::kOk) {
      fs::remove(temp, ec);
      problem(ExitFor(code), Quote(Printable(NativeName(e.name))) + ": " + CodeText(code));
      continue;
    }
    if (!FileReplace(EngineName(TextOf(temp)).c_str(), EngineName(TextOf(absoluteFinal)).c_str())) {
      problem(kExitIo, "cannot write " + Quote(TextOf(final)) + " (error " +
                           std::to_string(FileLastError()) + ")");
      fs::remove(temp, ec);
    } else if (!common.quiet && common.verbose)
      std::printf("  inflated: %s\n", TextOf(final).c_str());
  }
  return status;
}

int RunTest(const Args& args, const Common& common) {
  args.Expect(1, 1);
  Archive a(EngineName(args.Positional()[0]));
  Open(a, false, args);
  RequireParts(a);
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  if (ec) tmp = ".";
  Staging staging(tmp);
  int damaged = 0;
  for (size_t i = 0; i < a.entries().size(); ++i) {
    const ArchiveEntry& e = a.entries()[i];
    int code = archive::kOk;
    if (archive::EntryNameIsSafe(e.name))
      code = a.Extract(EntryRef::Index(static_cast<int32_t>(i + 1)),
                       archive::Destination::Directory(EngineName(TextOf(staging.path()))),
                       kNoPrompt, {});
    const bool unsafe = !archive::EntryNameIsSafe(e.name);
    if (code == archive::kOk && !unsafe) {
      const fs::path staged = staging.path() / PathOf(RelativeTarget(e, false));
      std::error_code fe;
      if (!((e.attributes & archive::kDirectoryAttribute) && e.size == 0)) {
        const auto n = fs::file_size(staged, fe);
        if (fe || n != e.size) code = archive::kDamaged;
      }
      fs::remove(staged, fe);
    }
    if (code != archive::kOk || unsafe) {
      ++damaged;
      std::printf("    testing: %-40s %s\n", Printable(NativeName(e.name)).c_str(),
                  unsafe ? "unsafe name" : CodeText(code).c_str());
    } else if (!common.quiet) {
      std::printf("    testing: %-40s OK\n", Printable(NativeName(e.name)).c_str());
    }
  }
  if (damaged) {
    std::printf("%d damaged entr%s in %s\n", damaged, damaged == 1 ? "y" : "ies",
                NativeName(a.path()).c_str());
    return kExitData;
  }
  if (!common.quiet) std::printf("No errors detected in %s\n", NativeName(a.path()).c_str());
  return kExitOk;
}

int RunDelete(const Args& args, const Common& common) {
  args.Expect(2);
  Archive a(EngineName(args.Positional()[0]));
  Open(a, true, args);
  const std::vector<size_t> chosen =
      Select(a, std::vector<std::string>(args.Positional().begin() + 1, args.Positional().end()));
  // From the last, so that the positions of the others stay.
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
    const std::string name = a.entries()[*it].name;
    CheckChange(a, a.Delete(EntryRef::Index(static_cast<int32_t>(*it + 1))),
                Quote(Printable(NativeName(name))));
    if (common.verbose && !common.quiet)
      std::printf("  deleting: %s\n", Printable(NativeName(name)).c_str());
  }
  return kExitOk;
}

int RunRename(const Args& args, const Common& common) {
  args.Expect(3, 3);
  const std::string& from = args.Positional()[1];
  const std::string& to = args.Positional()[2];
  if (to.empty() || !archive::EntryNameIsSafe(EntryName(to)))
    Fail(kExitUsage, "unsafe entry name " + Quote(to));
  Archive a(EngineName(args.Positional()[0]));
  Open(a, true, args);
  int32_t index = -1;
  a.Find(EntryName(to), true, 1, &index);
  if (index > 0 && !archive::SameIgnoringCase(EntryName(to), EntryName(a, from)))
    Fail(kExitData, Quote(to) + ": " + CodeText(archive::kAlreadyPresent));
  CheckChange(a, a.Rename(EntryRef::Name(EntryName(a, from)), EntryName(to)), Quote(from));
  if (common.verbose && !common.quiet)
    std::printf("  renamed: %s -> %s\n", from.c_str(), to.c_str());
  return kExitOk;
}

int RunSplit(const Args& args, const Common& common) {
  args.Expect(2, 2);
  const uint32_t size = static_cast<uint32_t>(
      args.Has("size") ? ParseSize(args.Get("size"), "size", archive::kMinPartSize, 0xFFFFFFFFull)
                       : archive::kDefaultPartSize);
  const uint32_t reserve = static_cast<uint32_t>(
      args.Has("reserve") ? ParseSize(args.Get("reserve"), "reserve", 0, size - 1) : 0);
  const std::string dest = args.Positional()[1];
  Archive a(EngineName(args.Positional()[0]));
  Open(a, false, args);
  uint32_t parts = 0;
  Check(a.PartsNeeded(size, reserve, &parts), Quote(dest));
  for (uint32_t k = 0; k < parts; ++k) {
    const std::string part = archive::PartName(dest, static_cast<int>(k));
    if (!args.Has("force") && FileExists(part))
      Fail(kExitIo, Quote(part) + " already exists (use --force to replace it)");
  }
  // The parts are made in a directory of their own beside the destination and
  // moved into place once all of them are complete.
  fs::path parent = PathOf(dest).parent_path();
  if (parent.empty()) parent = ".";
  Staging staging(parent);
  const std::string staged = TextOf(staging.path() / PathOf(dest).filename());
  Check(a.Split(EngineName(staged), size, kNoPrompt, false, reserve), Quote(dest));
  for (uint32_t k = 0; k < parts; ++k) {
    std::error_code ec;
    fs::rename(PathOf(archive::PartName(staged, static_cast<int>(k))),
               PathOf(archive::PartName(dest, static_cast<int>(k))), ec);
    if (ec)
      Fail(kExitIo, "cannot write " + Quote(archive::PartName(dest, static_cast<int>(k))) + ": " +
                        ec.message());
    if (common.verbose && !common.quiet) {
      const std::string part = archive::PartName(dest, static_cast<int>(k));
      std::printf("  part %u: %s (%llu bytes)\n", static_cast<unsigned>(k + 1), part.c_str(),
                  static_cast<unsigned long long>(fs::file_size(PathOf(part), ec)));
    }
  }
  return kExitOk;
}

int RunMerge(const Args& args, const Common& common) {
  args.Expect(2, 2);
  const std::string dest = args.Positional()[1];
  Archive a(EngineName(args.Positional()[0]));
  OutputTarget out(dest, args.Has("force"), "an archive");
  Open(a, false, args);
  RequireParts(a);
  Check(a.Merge(EngineName(out.path()), kNoPrompt), Quote(dest));
  out.Commit();
  if (common.verbose && !common.quiet)
    std::fprintf(stderr, "merged %u parts into %s\n", static_cast<unsigned>(a.partCount()),
                 out.shown().c_str());
  return kExitOk;
}

}  // namespace

std::vector<Command> ZipCommands() {
  std::vector<Command> commands = {
      {"zip create", "[OPTIONS] ARCHIVE FILE...",
       "Create an archive holding the files ('-': write it to standard output).",
       std::string(kAddHelp) + "  -f, --force           replace an existing archive\n", kAddOptions,
       RunCreate},
      {"zip add", "[OPTIONS] ARCHIVE FILE...",
       "Add files to an archive (made when missing). Alias: tvstd a.", kAddHelp, kAddOptions,
       RunAdd},
      {"zip list",
       "[OPTIONS] ARCHIVE [PATTERN...]",
       "List the entries of an archive, or those the patterns match. Alias: tvstd l.",
       "Options:\n  -v, --verbose         stored sizes, ratios and attributes too\n"
       "A PATTERN is an entry name, '/' or '\\' between folders, with '*' and '?'\n"
       "('*' crosses folders); letter case does not matter, as in the archive.\n",
       {},
       RunList},
      {"zip info",
       "ARCHIVE [ENTRY...]",
       "Describe an archive, or the entries named.",
       "",
       {},
       RunInfo},
      {"zip extract",
       "[OPTIONS] ARCHIVE [PATTERN...]",
       "Extract all entries or the ones the patterns match. Alias: tvstd x.",
       "Options:\n"
       "  -d, --directory DIR   extract below DIR (default: the current directory)\n"
       "  -j, --junk-paths      drop the stored directories, keep the names only\n"
       "  -o, --output FILE     write the one file entry chosen to FILE ('-':\n"
       "                        standard output)\n"
       "  -f, --overwrite, --force  replace existing files\n"
       "      --keep            skip entries whose file exists\n"
       "  -v, --verbose         name every file written\n"
       "Without --overwrite or --keep an existing file is an error. Entries whose\n"
       "name would leave the destination (\"..\", drives inside the name) are refused,\n"
       "and so are entries whose path below the destination holds a symbolic link;\n"
       "--overwrite replaces such a link (never what it points to). Patterns as for\n"
       "'zip list'.\n",
       {{"directory", 'd', true},
        {"junk-paths", 'j', false},
        {"output", 'o', true},
        {"overwrite", 0, false},
        {"force", 'f', false},
        {"keep", 0, false}},
       RunExtract},
      {"zip delete",
       "[OPTIONS] ARCHIVE PATTERN...",
       "Remove the entries the patterns match (as for 'zip list'). Alias: tvstd d.",
       "Options:\n  -v, --verbose         name every entry removed\n",
       {},
       RunDelete},
      {"zip rename", "ARCHIVE OLD NEW", "Rename an entry.", "", {}, RunRename},
      {"zip split",
       "[OPTIONS] ARCHIVE FIRST-PART",
       "Cut an archive into parts FIRST-PART, NAME.001, NAME.002...",
       "Options:\n"
       "      --size N          part size in bytes, or with K, M or G (1440K, 100M;\n"
       "                        powers of 1024); default 1457660, at least 307200\n"
       "      --reserve N       bytes left free in the first part (suffixes as --size)\n"
       "  -f, --force           replace an existing first part\n"
       "  -v, --verbose         name every part written\n",
       {{"size", 0, true}, {"reserve", 0, true}, {"force", 'f', false}},
       RunSplit},
      {"zip merge",
       "[OPTIONS] FIRST-PART ARCHIVE",
       "Join the parts of a multi-part archive into one archive ('-': standard output).",
       "Options:\n  -f, --force           replace an existing archive\n",
       {{"force", 'f', false}},
       RunMerge},
      {"zip test",
       "ARCHIVE",
       "Decode every entry and report damaged ones. Alias: tvstd t.",
       "",
       {},
       RunTest},
  };
  // An archive is used by one program at a time.
  constexpr char kWait[] =
      "      --wait SECONDS    wait that long for an archive another program is using\n";
  for (auto& c : commands) {
    c.options.push_back({"wait", 0, true});
    const size_t at = c.help.find("Options:\n");
    if (at == std::string::npos)
      c.help = std::string("Options:\n") + kWait + c.help;
    else
      c.help.insert(at + 9, kWait);
  }
  for (auto& c : BridgeZipCommands()) commands.push_back(std::move(c));
  return commands;
}

}  // namespace tvstd::tool
