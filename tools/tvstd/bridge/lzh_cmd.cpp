// compact --lzh and uncompact of .lzh archives.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "../console.h"
#include "bridge.h"
#include "compact/lzh_archive.h"
#include "names.h"

namespace fs = std::filesystem;

namespace tvstd::tool {
namespace {

// The archive being written: a file the writer may go back into.
class FileOutput : public compact::LzhOutput {
 public:
  explicit FileOutput(std::FILE* f) : f_(f) {}
  // The position moves only after a full write. end_ keeps the furthest point reached, so going
  // back to rewrite earlier bytes does not shorten the archive.
  bool Write(const uint8_t* data, size_t n) override {
    if (std::fwrite(data, 1, n, f_) != n) return false;
    pos_ += n;
    end_ = std::max(end_, pos_);
    return true;
  }
  uint64_t Position() override { return pos_; }
  bool Seek(uint64_t p) override {
    if (std::fseek(f_, static_cast<long>(p), SEEK_SET) != 0) return false;
    pos_ = p;
    return true;
  }
  // The bytes beyond are cut once the archive is complete.
  bool Truncate() override {
    // Only notes the new end; RunCompactLzh shortens the file itself. After 100 bytes written, a
    // seek to 40 and 10 more bytes, the end is 50.
    end_ = pos_;
    return true;
  }
  uint64_t end() const { return end_; }

 private:
  // Not owned: the caller closes it. It must be at its start when handed over, as pos_ counts from
  // 0.
  std::FILE* f_;
  uint64_t pos_ = 0;
  uint64_t end_ = 0;
};

std::string StatusText(compact::LzhStatus s) {
  switch (s) {
    case compact::LzhStatus::kDamaged: return "damaged archive";
    case compact::LzhStatus::kBadCrc: return "CRC error";
    case compact::LzhStatus::kTooLarge: return "too large for an LHA archive (4 GiB at most)";
    case compact::LzhStatus::kSourceFailed: return "read error";
    case compact::LzhStatus::kSinkFailed: return "write error";
    default: return "failed";
  }
}

// One thing to store: where it is read from, and the name it gets in the archive.
struct Member {
  fs::path file;
  std::string stored;  // UTF-8, '/' between parts
  bool directory;
};

// Goes depth first and lists a folder before its contents. symlink_status does not follow links,
// so a link ends in the warning branch and cannot lead the walk in circles.
void Collect(const std::string& arg, std::vector<Member>* out) {
  const fs::path p = PathOf(arg);
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(p, ec);
  if (ec || !fs::exists(st)) Fail(kExitIo, "cannot open " + Quote(arg));
  const std::string name = RelativeName(arg);
  if (fs::is_directory(st)) {
    // An argument such as "." leaves no name: the folder itself is not stored, but its contents
    // are, "./a" as "a".
    if (!name.empty()) out->push_back({p, name, true});
    std::vector<fs::path> below;
    for (const auto& e : fs::directory_iterator(p, ec)) below.push_back(e.path());
    // Directory order is unspecified, so sorting makes the member order repeatable.
    std::sort(below.begin(), below.end());
    for (const auto& b : below) Collect(TextOf(b), out);
  } else if (fs::is_regular_file(st)) {
    if (name.empty()) Fail(kExitUsage, "no name to store for " + Quote(arg));
    out->push_back({p, name, false});
  } else {
    std::fprintf(stderr, "tvstd compact: warning: %s skipped (not a regular file)\n",
                 Quote(arg).c_str());
  }
}

// A stored name as UTF-8: names that are valid UTF-8 already are taken as
// they are, others are read in the ANSI code page.
std::string NameOf(const std::string& stored) {
  // The lead byte gives the sequence length, with 0 for one that cannot start a character. One bad
  // sequence sends the whole name to NativeName: the bytes E9 74 E9 announce three bytes, but 74
  // is no continuation byte.
  for (size_t i = 0; i < stored.size();) {
    const auto b = static_cast<unsigned char>(stored[i]);
    const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > stored.size()) return NativeName(stored);
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(stored[i + k]) & 0xC0) != 0x80) return NativeName(stored);
    i += n;
  }
  return stored;
}

// Looks at the owner's write bit alone. A file whose status cannot be read counts as writable.
bool ReadOnly(const fs::path& p) {
  std::error_code ec;
  const auto perms = fs::status(p, ec).permissions();
  return !ec && (perms & fs::perms::owner_write) == fs::perms::none;
}

}  // namespace

// All checks and the whole collection come before the output is opened, so a missing input fails
// early and the new temporary file cannot be collected as a member.
int RunCompactLzh(const Args& args, const Common& common) {
  args.Expect(1);
  const std::string target = args.Get("lzh");
  if (target.empty()) Fail(kExitUsage, "--lzh needs the archive's name");
  const bool toStdout = target == "-";
  if (toStdout && !args.Has("force") && IsTerminal(Stream::kOut))
    Fail(kExitUsage, "compacted data not written to a terminal (use --lzh FILE or --force)");
  if (!toStdout && !args.Has("force") && FileExists(target))
    Fail(kExitIo, Quote(target) + " already exists (use --force to replace it)");
  std::vector<Member> members;
  for (const std::string& f : args.Positional()) Collect(f, &members);
  // Existence and the terminal were checked above.
  OutputTarget out(target, true);
  const std::string temp = out.path();
  std::FILE* f = OpenFile(temp, "wb");
  if (!f) Fail(kExitIo, "cannot write " + Quote(target));
  // Closes the file when a Fail below leaves the function; the normal path closes it earlier, by
  // hand.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f, std::fclose);
  FileOutput output(f);
  compact::LzhWriter writer(output);
  for (const Member& m : members) {
    compact::LzhMemberInfo info;
    // The format names no character set for its names; UTF-8 is what the LHA
    // tools of today's systems read back.
    info.path = m.stored;
    info.directory = m.directory;
    info.mtime = ModifiedUnix(m.file);
    // A read-only file gets 0x21 and a read-only folder 0x11. UncompactLzh tests the same low bit.
    info.attributes =
        static_cast<uint16_t>((m.directory ? 0x10 : 0x20) | (ReadOnly(m.file) ? 1 : 0));
    ProgressBar bar(common, m.stored);
    std::error_code ec;
    const uint64_t total = m.directory ? 0 : fs::file_size(m.file, ec);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(nullptr, std::fclose);
    const std::string source = TextOf(m.file);
    // Each call reopens the source and restarts the count, so the writer can read a member again
    // from its first byte. The returned reader refers to in and bar, so it must not outlive this
    // turn of the loop.
    auto open = [&]() -> compact::PullFn {
      in.reset(OpenFile(source, "rb"));
      uint64_t done = 0;
      return [&in, &bar, done, total](uint8_t* buf, size_t cap) mutable -> long {
        // A failed open shows up here, at the first read.
        if (!in) return -1;
        const size_t n = std::fread(buf, 1, cap, in.get());
        // fread gives 0 both at the end and on an error; ferror tells them apart.
        if (n == 0 && std::ferror(in.get())) return -1;
        done += n;
        // The test avoids dividing by zero for an empty file.
        if (total) bar.Update(static_cast<int>(done * 100 / total));
        return static_cast<long>(n);
      };
    };
    const compact::LzhStatus st = writer.Add(info, open);
    bar.Done();
    if (st == compact::LzhStatus::kSourceFailed) Fail(kExitIo, "cannot read " + Quote(source));
    if (st != compact::LzhStatus::kOk) Fail(kExitIo, Quote(m.stored) + ": " + StatusText(st));
  }
  // Flushing brings out errors in data still buffered, such as a full disk, while the target can
  // still be left uncommitted.
  if (writer.Finish() != compact::LzhStatus::kOk || std::fflush(f) != 0)
    Fail(kExitIo, "cannot write " + Quote(target));
  // The file is closed before it is resized through its path, so no buffered bytes can land after
  // the cut.
  closer.reset();
  std::error_code ec;
  // Drops what the writer wrote and later gave up with Truncate. Commit comes last, once the
  // length is right.
  fs::resize_file(PathOf(temp), output.end(), ec);
  if (ec) Fail(kExitIo, "cannot write " + Quote(target));
  out.Commit();
  return kExitOk;
}

// A file that cannot be opened is simply not an LHA archive here. For a file shorter than 8 bytes
// the real count is passed on.
bool IsLzhFile(const std::string& path) {
  std::FILE* f = OpenFile(path, "rb");
  if (!f) return false;
  uint8_t head[8] = {};
  const size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return compact::LooksLikeLzh(head, n);
}

// Takes the members in archive order. A problem with one member is reported and the rest go on; a
// bad header ends the loop. When anything failed, a closing Failure carries the first problem's
// code and the count.
void UncompactLzh(const std::string& source, const Args& args, const Common& common) {
  std::FILE* f = OpenFile(source, "rb");
  if (!f) Fail(kExitIo, "cannot open " + Quote(source));
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f, std::fclose);
  fs::path dest = args.Has("output") ? PathOf(args.Get("output")) : PathOf(source).parent_path();
  // A bare file name has an empty parent path, which stands for the current folder.
  if (dest.empty()) dest = ".";
  if (args.Get("output") == "-")
    Fail(kExitUsage, "an LHA archive is extracted to a folder (-o DIR)");
  std::error_code ec;
  fs::create_directories(dest, ec);
  // This test decides, not ec: a folder that already exists is fine.
  if (!fs::is_directory(dest)) Fail(kExitIo, "cannot create " + Quote(TextOf(dest)));
  compact::LzhReader reader([f](uint8_t* buf, size_t cap) -> long {
    const size_t n = std::fread(buf, 1, cap, f);
    return n == 0 && std::ferror(f) ? -1 : static_cast<long>(n);
  });
  int failures = 0, firstCode = kExitOk;
  // The count is still 0 at the first problem, so only that one sets the exit code.
  auto problem = [&](int code, const std::string& message) {
    std::fprintf(stderr, "tvstd uncompact: %s: %s\n", Quote(source).c_str(), message.c_str());
    if (!failures++) firstCode = code;
  };
  struct Stamp {
    fs::path path;
    int64_t mtime;
  };
  // Creating a member changes its folder's modification time, so folder times are kept here and
  // set after the loop.
  std::vector<Stamp> folders;
  for (;;) {
    compact::LzhEntry e;
    const compact::LzhStatus st = reader.Next(&e);
    if (st == compact::LzhStatus::kEnd) break;
    if (st != compact::LzhStatus::kOk) {
      problem(st == compact::LzhStatus::kSourceFailed ? kExitIo : kExitData, StatusText(st));
      break;
    }
    const std::string name = NameOf(e.path);
    // Must come before the join below: operator/ of fs::path discards dest when the right side is
    // absolute, and ".." parts would climb out of it.
    if (!StaysInside(e.path)) {
      problem(kExitData,
              "refusing " + Quote(Printable(name)) + ": the path leaves the destination");
      continue;
    }
    const fs::path final = dest / PathOf(name);
    if (e.directory) {
      fs::create_directories(final, ec);
      folders.push_back({final, e.mtime});
      continue;
    }
    // Moves on without calling Extract, so Next has to pass over the unread data by itself.
    if (e.method != "-lh5-" && e.method != "-lh0-") {
      problem(kExitData, Quote(Printable(name)) + " uses the method " + Printable(e.method) +
                             ", which is not supported (only -lh5- and -lh0-)");
      continue;
    }
    if (!args.Has("force") && FileExists(TextOf(final))) {
      problem(kExitIo, Quote(TextOf(final)) + " already exists (use --force to replace it)");
      continue;
    }
    // An archive may hold a file without an entry for its folder.
    fs::create_directories(final.parent_path(), ec);
    try {
      // The data goes to a temporary name, and a Fail before Commit keeps the final name from
      // being given to a partial file.
      OutputFile out(TextOf(final));
      std::FILE* o = OpenFile(out.temp(), "wb");
      if (!o) Fail(kExitIo, "cannot write " + Quote(TextOf(final)));
      ProgressBar bar(common, Printable(name));
      uint64_t done = 0;
      const compact::LzhStatus x = reader.Extract([&](const uint8_t* d, size_t n) {
        done += n;
        // With 50 of 200 bytes done this shows 25; a size of 0 is skipped to avoid the division.
        if (e.size) bar.Update(static_cast<int>(done * 100 / e.size));
        return std::fwrite(d, 1, n, o) == n;
      });
      bar.Done();
      // Closed before any Fail, so the handle is released on both paths, and buffered data that
      // cannot be written is noticed.
      const bool closed = std::fclose(o) == 0;
      if (x == compact::LzhStatus::kSinkFailed || !closed)
        Fail(kExitIo, "cannot write " + Quote(TextOf(final)));
      if (x != compact::LzhStatus::kOk)
        Fail(x == compact::LzhStatus::kSourceFailed ? kExitIo : kExitData,
             Quote(Printable(name)) + ": " + StatusText(x));
      // Set after closing, since writing would renew the time, and before the write permissions
      // go.
      SetModifiedUnix(PathOf(out.temp()), e.mtime);
      if (e.attributes & 1)
        fs::permissions(PathOf(out.temp()),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, ec);
      out.Commit(true);
    } catch (const Failure& fail) {
      // Turns the exception into a counted problem so that the next member is still tried.
      problem(fail.code, fail.message);
    }
  }
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) SetModifiedUnix(it->path, it->mtime);
  if (failures)
    throw Failure{firstCode, Quote(source) + ": " + std::to_string(failures) +
                                 (failures == 1 ? " member" : " members") + " failed"};
}

}  // namespace tvstd::tool
