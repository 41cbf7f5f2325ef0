// tvstd zip ...: the component's archives ("TVZIP10"), single-file and
// multi-part.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "archive/archive.h"
#include "archive/journal.h"
#include "cli.h"
#include "console.h"
#include "fileio/fileio.h"

namespace fs = std::filesystem;

namespace tvstd::tool {
namespace {

using archive::Archive;
using archive::ArchiveEntry;
using archive::EntryRef;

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
  int32_t index = -1;
  a.Find(EngineName(arg), true, 1, &index);
  return index > 0 ? EngineName(arg) : EntryName(arg);
}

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
  for (uint32_t k = 1; k < a.partCount(); ++k) {
    const std::string part = NativeName(archive::PartName(a.path(), static_cast<int>(k)));
    if (!FileExists(part)) Fail(kExitIo, "part " + Quote(part) + " is missing");
  }
}

int PathMode(const Args& args) {
  const std::string p = args.Get("paths", "relative");
  if (p == "relative") return archive::kPathDirectory;
  if (p == "none") return archive::kPathNone;
  if (p == "full") return archive::kPathDrive | archive::kPathDirectory;
  Fail(kExitUsage, "unknown path mode " + Quote(p) + " (relative, none or full)");
}

bool IsDirectory(const std::string& p) {
  std::error_code ec;
  return fs::is_directory(PathOf(p), ec);
}

void AddAll(Archive& a, const Args& args, const Common& common, size_t first) {
  const int mode = PathMode(args);
  const bool recursive = args.Has("recursive");
  const auto& files = args.Positional();
  for (size_t i = first; i < files.size(); ++i) {
    const std::string& f = files[i];
    ProgressBar bar(common, f);
    auto progress = [&bar](int pct) { bar.Update(pct); };
    if (IsDirectory(f)) {
      if (!recursive) Fail(kExitUsage, Quote(f) + " is a directory (use -r)");
      CheckChange(a, a.AddDirectory(EngineName(f), true, mode, progress), Quote(f));
    } else {
      if (!FileExists(f)) Fail(kExitIo, "cannot open " + Quote(f));
      // The engine answers "cannot write" for what the format cannot hold;
      // say which limit it is.
      std::error_code ec;
      const uint64_t size = fs::file_size(PathOf(f), ec);
      if (!ec && size > archive::kMaxEntrySize)
        Fail(kExitData, Quote(f) + " is too large for an archive (an entry holds at most " +
                            std::to_string(archive::kMaxEntrySize) + " bytes)");
      const int code = a.AddFile(EngineName(f), mode, progress, true);
      if (code == archive::kCannotWrite && !ec && !a.Fits(size, EngineName(f).size()))
        Fail(kExitData, Quote(f) + ": the archive would grow past " +
                            std::to_string(archive::kMaxArchiveLength) +
                            " bytes, the most an archive holds");
      CheckChange(a, code, Quote(f));
    }
  }
}

const std::vector<OptionDef> kAddOptions = {
    {"recursive", 'r', false}, {"paths", 0, true}, {"force", 0, false}};
constexpr char kAddHelp[] =
    "Options:\n"
    "  -r, --recursive       add directories with everything below them\n"
    "      --paths MODE      names stored: relative (as given, the default), none\n"
    "                        (file name only) or full (with the drive)\n";

int RunCreate(const Args& args, const Common& common) {
  args.Expect(2);
  const std::string path = args.Positional()[0];
  if (!args.Has("force") && FileExists(path))
    Fail(kExitIo, Quote(path) + " already exists (use --force to replace it, 'zip add' to add)");
  PathMode(args);
  OutputFile out(path);
  {
    std::FILE* f = OpenFile(out.temp(), "wb");
    const auto bytes = archive::EmptyArchiveBytes();
    const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (!f || std::fclose(f) != 0 || !ok) Fail(kExitIo, "cannot create " + Quote(path));
    Archive a(EngineName(out.temp()));
    Open(a, true, args);
    AddAll(a, args, common, 1);
  }
  out.Commit(true);
  return kExitOk;
}

int RunAdd(const Args& args, const Common& common) {
  args.Expect(2);
  Archive a(EngineName(args.Positional()[0]));
  Open(a, true, args);
  AddAll(a, args, common, 1);
  return kExitOk;
}

std::string Stamp(uint64_t fileTime) {
  const auto p = archive::FileTimeToLocalParts(fileTime);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", p.year, p.month, p.day, p.hour,
                p.minute);
  return buf;
}

std::string Ratio(uint64_t size, uint64_t stored) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3d%%",
                size ? static_cast<int>(100.0 * (1.0 - double(stored) / double(size))) : 0);
  return buf;
}

int RunList(const Args& args, const Common&) {
  args.Expect(1, 1);
  Archive a(EngineName(args.Positional()[0]));
  Open(a, false, args);
  const bool verbose = args.Has("verbose");
  uint64_t total = 0, stored = 0;
  std::string out;
  out += verbose ? "  Length    Stored  Ratio  Date       Time   Attr  Name\n"
                   "---------  --------  -----  ---------- -----  ----  ----\n"
                 : "  Length      Date    Time    Name\n"
                   "---------  ---------- -----   ----\n";
  char line[160];
  for (const ArchiveEntry& e : a.entries()) {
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
  const size_t n = a.entries().size();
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
  std::string rel =
      NativeName(SplitPath(e.name.c_str(), junk ? kPartName | kPartExtension
                                                : kPartDirectory | kPartName | kPartExtension));
  size_t skip = 0;
  while (skip < rel.size() && (rel[skip] == '\\' || rel[skip] == '/')) ++skip;
  rel = rel.substr(skip);
  for (char& c : rel)
    if (c == '\\') c = '/';
  while (!rel.empty() && rel.back() == '/') rel.pop_back();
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

  std::vector<size_t> chosen;
  if (args.Positional().size() == 1) {
    for (size_t i = 0; i < a.entries().size(); ++i) chosen.push_back(i);
  } else {
    for (size_t k = 1; k < args.Positional().size(); ++k) {
      int32_t index = -1;
      a.Find(EntryName(a, args.Positional()[k]), true, 1, &index);
      if (index < 0) Fail(kExitData, "no entry " + Quote(args.Positional()[k]));
      chosen.push_back(static_cast<size_t>(index - 1));
    }
  }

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
      } else if (!args.Has("overwrite")) {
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
      if (!args.Has("overwrite")) {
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
    ProgressBar bar(common, Printable(NativeName(e.name)));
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
    } else if (!common.quiet && args.Has("verbose"))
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

int RunDelete(const Args& args, const Common&) {
  args.Expect(2);
  Archive a(EngineName(args.Positional()[0]));
  Open(a, true, args);
  for (size_t k = 1; k < args.Positional().size(); ++k) {
    const std::string& name = args.Positional()[k];
    CheckChange(a, a.Delete(EntryRef::Name(EntryName(a, name))), Quote(name));
  }
  return kExitOk;
}

int RunRename(const Args& args, const Common&) {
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
  return kExitOk;
}

int RunSplit(const Args& args, const Common&) {
  args.Expect(2, 2);
  const uint32_t size = static_cast<uint32_t>(
      args.Integer("size", archive::kDefaultPartSize, archive::kMinPartSize, 0xFFFFFFFFll));
  const uint32_t reserve =
      static_cast<uint32_t>(args.Integer("reserve", 0, 0, static_cast<long long>(size) - 1));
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
  }
  return kExitOk;
}

int RunMerge(const Args& args, const Common&) {
  args.Expect(2, 2);
  const std::string dest = args.Positional()[1];
  if (!args.Has("force") && FileExists(dest))
    Fail(kExitIo, Quote(dest) + " already exists (use --force to replace it)");
  Archive a(EngineName(args.Positional()[0]));
  Open(a, false, args);
  RequireParts(a);
  OutputFile out(dest);
  Check(a.Merge(EngineName(out.temp()), kNoPrompt), Quote(dest));
  out.Commit(true);
  return kExitOk;
}

}  // namespace

std::vector<Command> ZipCommands() {
  std::vector<Command> commands = {
      {"zip create", "[OPTIONS] ARCHIVE FILE...", "Create an archive holding the files.",
       std::string(kAddHelp) + "      --force           replace an existing archive\n", kAddOptions,
       RunCreate},
      {"zip add", "[OPTIONS] ARCHIVE FILE...", "Add files to an archive.", kAddHelp, kAddOptions,
       RunAdd},
      {"zip list",
       "[OPTIONS] ARCHIVE",
       "List the entries of an archive.",
       "Options:\n  -v, --verbose         stored sizes, ratios and attributes too\n",
       {{"verbose", 'v', false}},
       RunList},
      {"zip info",
       "ARCHIVE [ENTRY...]",
       "Describe an archive, or the entries named.",
       "",
       {},
       RunInfo},
      {"zip extract",
       "[OPTIONS] ARCHIVE [ENTRY...]",
       "Extract all entries or the ones named.",
       "Options:\n"
       "  -d, --directory DIR   extract below DIR (default: the current directory)\n"
       "  -j, --junk-paths      drop the stored directories, keep the names only\n"
       "      --overwrite       replace existing files\n"
       "      --keep            skip entries whose file exists\n"
       "  -v, --verbose         name every file written\n"
       "Without --overwrite or --keep an existing file is an error. Entries whose\n"
       "name would leave the destination (\"..\", drives inside the name) are refused,\n"
       "and so are entries whose path below the destination holds a symbolic link;\n"
       "--overwrite replaces such a link (never what it points to).\n",
       {{"directory", 'd', true},
        {"junk-paths", 'j', false},
        {"overwrite", 0, false},
        {"keep", 0, false},
        {"verbose", 'v', false}},
       RunExtract},
      {"zip delete", "ARCHIVE ENTRY...", "Remove entries from an archive.", "", {}, RunDelete},
      {"zip rename", "ARCHIVE OLD NEW", "Rename an entry.", "", {}, RunRename},
      {"zip split",
       "[OPTIONS] ARCHIVE FIRST-PART",
       "Cut an archive into parts FIRST-PART, NAME.001, NAME.002...",
       "Options:\n"
       "      --size N          part size in bytes (default 1457660, at least 307200)\n"
       "      --reserve N       bytes left free in the first part\n"
       "      --force           replace an existing first part\n",
       {{"size", 0, true}, {"reserve", 0, true}, {"force", 0, false}},
       RunSplit},
      {"zip merge",
       "[OPTIONS] FIRST-PART ARCHIVE",
       "Join the parts of a multi-part archive into one archive.",
       "Options:\n      --force           replace an existing archive\n",
       {{"force", 0, false}},
       RunMerge},
      {"zip test", "ARCHIVE", "Decode every entry and report damaged ones.", "", {}, RunTest},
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
  return commands;
}

}  // namespace tvstd::tool
