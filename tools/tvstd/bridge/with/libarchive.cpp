// zip export / zip import through libarchive.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "../../console.h"
#include "../bridge.h"
#include "../features.h"
#include "../names.h"
#include "../source_archive.h"
#include "archive/archive_builder.h"
#include "archive/entry_blocks.h"

namespace fs = std::filesystem;

namespace tvstd::tool {
namespace {

struct Format {
  const char* name;
  const char* extension;
};
// The names --format accepts and the extension each goes with. Extensions must be in lower case,
// since EndsWithNoCase lowers only the file name it tests.
constexpr Format kFormats[] = {{"tar.gz", ".tar.gz"},   {"tar.xz", ".tar.xz"},
                               {"tar.zst", ".tar.zst"}, {"tar", ".tar"},
                               {"zip", ".zip"},         {"7z", ".7z"}};

bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
  if (s.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = s[s.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != suffix[i]) return false;
  }
  return true;
}

// The option wins over the extension: "x.zip" with --format tar gives a tar. Without the option
// the output name decides, and ".tgz" is taken as a second spelling of tar.gz.
std::string FormatOf(const Args& args, const std::string& out) {
  if (args.Has("format")) {
    const std::string f = args.Get("format");
    for (const auto& k : kFormats)
      if (f == k.name) return f;
    Fail(kExitUsage, "unknown format " + Quote(f) + " (zip, tar, tar.gz, tar.xz, tar.zst or 7z)");
  }
  for (const auto& k : kFormats)
    if (EndsWithNoCase(out, k.extension)) return k.name;
  if (EndsWithNoCase(out, ".tgz")) return "tar.gz";
  Fail(kExitUsage, "cannot tell the format of " + Quote(out) + " (use --format)");
}

std::string ExtensionOf(const std::string& format) {
  for (const auto& k : kFormats)
    if (format == k.name) return k.extension;
  return ".zip";
}

using Writer = std::unique_ptr<struct archive, int (*)(struct archive*)>;
using Reader = std::unique_ptr<struct archive, int (*)(struct archive*)>;

// libarchive converts names through the C library's character set: UTF-8,
// whatever the environment says, as the tool's names are.
void Utf8Locale() {
  // Systems spell this locale in two ways. Only LC_CTYPE is set, so number formats stay as they
  // were; if neither spelling exists the locale is left unchanged.
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C.utf8");
}

// libarchive returns null when it has recorded no message, which a std::string must not be built
// from.
std::string ErrorOf(struct archive* a) {
  const char* e = archive_error_string(a);
  return e ? e : "failed";
}

// Copies the source entry by entry into a libarchive writer. The cheap refusals come first, before
// the source is opened or any output exists. A file is written under a temporary name and takes
// its real one only in the last step, after the writer has closed without error.
void Export(const std::string& source, const std::string& target, const std::string& format,
            const Args& args, const Common& common) {
  const bool toStdout = target == "-";
  if (toStdout && format == "7z")
    Fail(kExitUsage, "7z is written to a file, not to standard output");
  if (toStdout && IsTerminal(Stream::kOut) && !args.Has("force"))
    Fail(kExitUsage, "archive data not written to a terminal (use a file or --force)");
  if (!toStdout && !args.Has("force") && FileExists(target))
    Fail(kExitIo, Quote(target) + " already exists (use --force to replace it)");
  auto a = OpenSourceArchive(source, args.Integer("wait", 0, 0, 86400));
  Utf8Locale();
  // Stays empty for standard output, where there is nothing to commit.
  std::optional<OutputFile> out;
  if (!toStdout) out.emplace(target);
  Writer w(archive_write_new(), archive_write_free);
  int r = ARCHIVE_OK;
  if (format == "zip") {
    r = archive_write_set_format_zip(w.get());
    if (r == ARCHIVE_OK) archive_write_set_options(w.get(), "zip:hdrcharset=UTF-8");
  } else if (format == "7z") {
    r = archive_write_set_format_7zip(w.get());
  } else {
    // All tar variants share this format and differ only in the compression filter put on top.
    // Each step runs only if the one before it succeeded, so the single check below covers them
    // all.
    r = archive_write_set_format_pax_restricted(w.get());
    if (r == ARCHIVE_OK && format == "tar.gz") r = archive_write_add_filter_gzip(w.get());
    if (r == ARCHIVE_OK && format == "tar.xz") r = archive_write_add_filter_xz(w.get());
    if (r == ARCHIVE_OK && format == "tar.zst") r = archive_write_add_filter_zstd(w.get());
  }
  // A warning counts as failure here, whereas a warning on an entry's header further down is let
  // through.
  if (r != ARCHIVE_OK) Fail(kExitIo, format + ": " + ErrorOf(w.get()));
  // Tar pads its last block; nothing more is needed for a file or a pipe.
  archive_write_set_bytes_in_last_block(w.get(), 1);
  r = toStdout ? archive_write_open_fd(w.get(), 1)
               : archive_write_open_filename(w.get(), out->temp().c_str());
  if (r != ARCHIVE_OK) Fail(kExitIo, "cannot write " + Quote(target) + ": " + ErrorOf(w.get()));
  std::vector<uint8_t> buf(65536);
  for (size_t i = 0; i < a->entries().size(); ++i) {
    const archive::ArchiveEntry& e = a->entries()[i];
    const std::string name = ExportName(e);
    // An entry without a usable name ends the whole export instead of being left out, so a
    // finished archive lacks no entry unnoticed.
    if (name.empty())
      Fail(kExitData,
           "refusing " + Quote(Printable(NativeName(e.name))) + ": the path leaves the archive");
    std::unique_ptr<struct archive_entry, void (*)(struct archive_entry*)> entry(
        archive_entry_new(), archive_entry_free);
    const bool folder = IsFolder(e);
    archive_entry_set_pathname_utf8(entry.get(), (folder ? name + "/" : name).c_str());
    const bool readOnly = (e.attributes & 1) != 0;
    archive_entry_set_filetype(entry.get(), folder ? AE_IFDIR : AE_IFREG);
    // Bit 0 of the attributes takes away the write permission, and the import sets it again from a
    // missing owner write bit. A read-only file thus goes out as 0444 and comes back read-only.
    archive_entry_set_perm(entry.get(),
                           folder ? (readOnly ? 0555 : 0755) : (readOnly ? 0444 : 0644));
    // The size goes into the header ahead of the data, so the loop below has to deliver exactly
    // this many bytes.
    archive_entry_set_size(entry.get(), folder ? 0 : e.size);
    archive_entry_set_mtime(entry.get(), UnixFromFileTime(e.lastWriteTime), 0);
    // A zero time means that none is recorded; leaving the field unset keeps a date in 1601 out of
    // the result.
    if (e.lastAccessTime)
      archive_entry_set_atime(entry.get(), UnixFromFileTime(e.lastAccessTime), 0);
    if (e.creationTime)
      archive_entry_set_birthtime(entry.get(), UnixFromFileTime(e.creationTime), 0);
    if (archive_write_header(w.get(), entry.get()) < ARCHIVE_WARN)
      Fail(kExitIo, Quote(name) + ": " + ErrorOf(w.get()));
    if (folder || e.size == 0) continue;
    archive::EntryBlocks blocks(*a, i, 1);
    const int code = blocks.Open();
    if (code != archive::kOk)
      Fail(code == archive::kPartMissing ? kExitIo : kExitData, Quote(name) + ": damaged entry");
    ProgressBar bar(common, Printable(name));
    uint64_t done = 0;
    while (done < e.size) {
      const long long n = blocks.ReadAt(done, buf.data(), buf.size());
      // Reading 0 bytes before the announced size is reached is an error as well; otherwise the
      // loop would never end.
      if (n <= 0) Fail(kExitData, Quote(name) + ": damaged entry");
      if (archive_write_data(w.get(), buf.data(), static_cast<size_t>(n)) < 0)
        Fail(kExitIo, "cannot write " + Quote(target) + ": " + ErrorOf(w.get()));
      done += static_cast<uint64_t>(n);
      // done has 64 bits, so the multiplication has room for large entries. With 65536 of 262144
      // bytes done it gives 25.
      bar.Update(static_cast<int>(done * 100 / e.size));
    }
    bar.Done();
  }
  // Closing writes what comes after the last entry, such as the zip directory or the end of a tar,
  // and flushes the filters. A full disk may show up only here, so this is checked before the
  // commit.
  if (archive_write_close(w.get()) != ARCHIVE_OK)
    Fail(kExitIo, "cannot write " + Quote(target) + ": " + ErrorOf(w.get()));
  // Frees the writer so that it no longer holds the temporary file when that is renamed.
  w.reset();
  if (out) out->Commit(true);
}

}  // namespace

// With --directory each input becomes a file of its own in that folder, zip unless --format says
// otherwise. Without it there is exactly one input and one output, whose name may choose the
// format.
int RunZipExport(const Args& args, const Common& common) {
  const auto& p = args.Positional();
  if (args.Has("directory")) {
    args.Expect(1);
    const std::string format = args.Has("format") ? FormatOf(args, "") : "zip";
    const fs::path dir = PathOf(args.Get("directory"));
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The error from creating the folder is not looked at, since this test settles the matter: a
    // folder that was there before is fine, a plain file of that name is not.
    if (!fs::is_directory(dir)) Fail(kExitIo, "cannot create " + Quote(TextOf(dir)));
    return RunEach(
        "zip export", args,
        {{"format", 0, true}, {"directory", 'd', true}, {"force", 0, false}, {"wait", 0, true}}, p,
        {}, common, [&](const std::string& in) {
          // Only the last extension is replaced: "in/data.abc" exported as tar.gz becomes
          // "data.tar.gz" in the folder.
          const std::string stem = TextOf(PathOf(in).stem());
          Export(in, TextOf(dir / PathOf(stem + ExtensionOf(format))), format, args, common);
        });
  }
  args.Expect(2, 2);
  Export(p[0], p[1], FormatOf(args, p[1]), args, common);
  return kExitOk;
}

// ---------------------------------------------------------------------------

int RunZipImport(const Args& args, const Common& common) {
  args.Expect(2, 2);
  const std::string in = args.Positional()[0];
  const std::string target = args.Positional()[1];
  const bool toStdout = target == "-";
  if (toStdout && IsTerminal(Stream::kOut) && !args.Has("force"))
    Fail(kExitUsage, "archive data not written to a terminal (use a file or --force)");
  if (!toStdout && !args.Has("force") && FileExists(target))
    Fail(kExitIo, Quote(target) + " already exists (use --force to replace it)");
  if (in != "-" && !FileExists(in)) Fail(kExitIo, "cannot open " + Quote(in));
  Utf8Locale();
  Reader r(archive_read_new(), archive_read_free);
  archive_read_support_filter_all(r.get());
  archive_read_support_format_all(r.get());
  const int opened = in == "-" ? archive_read_open_fd(r.get(), 0, 65536)
                               : archive_read_open_filename(r.get(), in.c_str(), 65536);
  if (opened != ARCHIVE_OK) Fail(kExitData, Quote(in) + ": " + ErrorOf(r.get()));

  // Existence and the terminal were checked above.
  OutputTarget out(target, true);
  const std::string temp = out.path();
  std::FILE* f = OpenFile(temp, "wb");
  if (!f) Fail(kExitIo, "cannot write " + Quote(target));
  // Declared after out, so on an early exit by unwinding the file is closed before out is
  // destroyed.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f, std::fclose);
  // The builder gets no more than a function that appends bytes. A short write returns false and
  // comes back as an error code from the builder's calls.
  archive::ArchiveBuilder builder(
      [f](const uint8_t* d, size_t n) { return std::fwrite(d, 1, n, f) == n; });
  if (builder.Begin() != archive::kOk) Fail(kExitIo, "cannot write " + Quote(target));
  for (;;) {
    struct archive_entry* entry = nullptr;
    const int h = archive_read_next_header(r.get(), &entry);
    if (h == ARCHIVE_EOF) break;
    if (h < ARCHIVE_WARN) Fail(kExitData, Quote(in) + ": " + ErrorOf(r.get()));
    const char* utf8 = archive_entry_pathname_utf8(entry);
    const char* raw = archive_entry_pathname(entry);
    // The UTF-8 form is null when libarchive cannot convert the name; the raw bytes then stand in.
    const std::string name = utf8 ? utf8 : raw ? raw : "";
    const auto type = archive_entry_filetype(entry);
    // A hard link can carry the type of a regular file, so the link test is needed beside the type
    // test. The next header call passes over the data of a skipped entry.
    if (archive_entry_hardlink(entry) || (type != AE_IFREG && type != AE_IFDIR)) {
      Warn(common,
           Quote(Printable(name)) + " skipped (" +
               (archive_entry_hardlink(entry) || type == AE_IFLNK ? "a link" : "not a file") + ")");
      continue;
    }
    // This has to look at the name before RelativeName does, which would turn "/etc/x" into
    // "etc/x" and hide that it was absolute.
    if (!StaysInside(name))
      Fail(kExitData, "refusing " + Quote(Printable(name)) + ": the path leaves the archive");
    std::string stored = AnsiName(RelativeName(name));
    // The "./" entry that many tars begin with has no parts left and needs no entry here.
    if (stored.empty()) continue;
    for (char& c : stored)
      if (c == '/') c = '\\';
    archive::ArchiveEntry e;
    const bool folder = type == AE_IFDIR;
    // A folder is marked by a trailing backslash as well as by its attribute.
    e.name = folder ? stored + "\\" : stored;
    e.attributes = folder ? archive::kDirectoryAttribute : 0x20;
    if ((archive_entry_perm(entry) & 0200) == 0) e.attributes |= 1;
    e.lastWriteTime = FileTimeFromUnix(archive_entry_mtime(entry));
    e.lastAccessTime = archive_entry_atime_is_set(entry)
                           ? FileTimeFromUnix(archive_entry_atime(entry))
                           : e.lastWriteTime;
    e.creationTime = archive_entry_birthtime_is_set(entry)
                         ? FileTimeFromUnix(archive_entry_birthtime(entry))
                         : e.lastWriteTime;
    ProgressBar bar(common, Printable(name));
    // Some archives give no size ahead of the data. The total is then 0, which leaves the bar
    // still and avoids dividing by zero.
    const int64_t total = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    int64_t done = 0;
    bool readFailed = false;
    // The builder pulls the data through this function: a positive count is data, 0 the end of the
    // entry, -1 a failure.
    const int code = builder.Add(e, [&](uint8_t* buf, size_t cap) -> long {
      const la_ssize_t n = archive_read_data(r.get(), buf, cap);
      if (n < 0) {
        readFailed = true;
        return -1;
      }
      done += n;
      if (total > 0) bar.Update(static_cast<int>(done * 100 / total));
      return static_cast<long>(n);
    });
    bar.Done();
    // Tested ahead of the builder's code, because a failed read makes Add fail too and would
    // otherwise be reported as a write error.
    if (readFailed) Fail(kExitData, Quote(Printable(name)) + ": " + ErrorOf(r.get()));
    if (code == archive::kAlreadyPresent)
      Fail(kExitData, Quote(Printable(name)) + ": already in the archive");
    if (code != archive::kOk)
      Fail(kExitIo, Quote(Printable(name)) + ": cannot write " + Quote(target) +
                        " (an archive holds at most 4 GiB)");
  }
  // The stream's buffer is flushed and checked here, since the result of fclose is lost inside
  // closer.
  if (builder.Finish() != archive::kOk || std::fflush(f) != 0)
    Fail(kExitIo, "cannot write " + Quote(target));
  closer.reset();
  out.Commit();
  return kExitOk;
}

}  // namespace tvstd::tool
