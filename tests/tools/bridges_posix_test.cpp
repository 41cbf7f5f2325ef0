// The bridges against the tools of the other formats: archives exported to
// zip, tar and 7z and extracted by unzip, bsdtar and 7zz; zip and tar files
// imported; .lzh files for lhasa, 7zz and jlha and from them; workbooks read
// back by openpyxl; archives mounted and read through the file system. A
// peer that is not installed skips its rows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "tool_support.h"

namespace fs = std::filesystem;

namespace {

using namespace tvstd::tooltest;

// The name goes into the shell line unquoted, so pass plain program names only. "command -v" also
// finds shell builtins and ends with 0 when the name resolves.
bool Have(const std::string& program) {
  return std::system(("command -v " + program + " > /dev/null 2>&1").c_str()) == 0;
}

class Bridges : public ToolFixture {
 protected:
  // A shell command run in the work folder; its exit status.
  int Sh(const std::string& cmd) {
    // The cd happens in the child shell, so the test's own current folder stays put, and relative
    // names and redirections in cmd resolve in the work folder.
    const int status = std::system(("cd " + QuoteArg(dir_.string()) + " && " + cmd).c_str());
    // A shell ended by a signal gives -1, which equals no real exit status and so fails a
    // comparison with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Tells a command left out at build time from one that failed. Callers look at this before the
  // exit code, since both cases end with a non-zero status.
  bool NotInThisBuild(const Result& r) {
    return r.err.find("not in this build") != std::string::npos;
  }
  // tree/: text, noise, an empty file, a read-only file, a name outside
  // ASCII, an empty folder and a nested one; a.arc holds it, m.arc is a.arc
  // cut in parts, own/ is a.arc's own extraction.
  void MakeTree() {
    fs::create_directories(F("tree/dir/deep"));
    fs::create_directories(F("tree/empty"));
    std::string text;
    // 7919 and 10007 are both prime, so the numbers run through 10007 different values before
    // repeating: 0, 7919, 5831 (15838 - 10007) and so on. The largest product, 39999 * 7919, still
    // fits an int.
    for (int i = 0; i < 40000; ++i) text += "line " + std::to_string(i * 7919 % 10007) + "\n";
    WriteFile(F("tree/text.txt"), text);
    // The fixed seed gives the same bytes on every run. Noise hardly compresses, so a.arc stays
    // well above the split size used below.
    std::mt19937 rng(3);
    std::string noise(700000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    WriteFile(F("tree/dir/noise.bin"), noise);
    WriteFile(F("tree/dir/deep/empty.txt"), "");
    WriteFile(F("tree/dir/caf\xC3\xA9 \xE2\x82\xAC.txt"), "accents\n");
    WriteFile(F("tree/readonly.txt"), "keep\n");
    // Leaves mode 0440, with no write bit for anybody. The file has to be written before this, as
    // the owner may no longer open it for writing.
    fs::permissions(F("tree/readonly.txt"), fs::perms::owner_read | fs::perms::group_read);
    // touch reads this as local time, and the 1588748889 compared later is the same moment in UTC,
    // so the checks expect the shell to run in UTC. The second is odd, which the two-second DOS
    // time of a zip entry cannot hold by itself.
    ASSERT_EQ(Sh("touch -d 2020-05-06T07:08:09 tree/text.txt"), 0);
    // Run from inside tree/ so that the stored names start at text.txt and dir, without a tree/ in
    // front. The extractions can then be compared with tree/ or own/ directly.
    ASSERT_EQ(Sh("cd tree && " + QuoteArg(TVSTD_TOOL) +
                 " -q zip create -r ../a.arc text.txt readonly.txt dir empty"),
              0);
    // 307200 bytes are 300 KiB; the 700000 bytes of noise alone need three parts, so reads from
    // m.arc have to cross from one part to the next.
    ASSERT_EQ(Run({"zip", "split", "--size", "307200", P("a.arc"), P("m.arc")}).code, 0);
    ASSERT_EQ(Run({"zip", "extract", "-d", P("own"), P("a.arc")}).code, 0);
  }
  // Empty when both folders hold the same names and bytes. A missing folder or any other trouble
  // in diff counts as "differ" too. Times and modes are not compared, so tests that care about
  // them call stat themselves.
  std::string Diff(const std::string& a, const std::string& b) {
    return Sh("diff -r " + QuoteArg(a) + " " + QuoteArg(b) + " > /dev/null") == 0 ? "" : "differ";
  }
};

TEST_F(Bridges, ExportedArchivesExtractWithThePeersAsTheArchiveItself) {
  MakeTree();
  struct Row {
    const char* file;
    const char* peer;
    const char* extract;  // run in the output folder, {} the exported file
  };
  const Row rows[] = {
      {"x.zip", "unzip", "unzip -q ../{}"},
      {"x.tar", "bsdtar", "bsdtar -xf ../{}"},
      {"x.tar.gz", "bsdtar", "bsdtar -xf ../{}"},
      {"x.tar.xz", "bsdtar", "bsdtar -xf ../{}"},
      {"x.tar.zst", "bsdtar", "bsdtar -xf ../{}"},
      {"x.7z", "7zz", "7zz x -bd -y ../{} > /dev/null"},
  };
  for (const char* source : {"a.arc", "m.arc"})
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(source) + " -> " + row.file);
      // The source's name is put in front, as in a.arcx.tar.gz, so the two sources never write to
      // the same file. No --format is given here: the format follows from the ending.
      const std::string out = std::string(source) + row.file;
      const Result r = Run({"zip", "export", P(source), P(out)});
      // Skipping returns from the whole test, not just from this row.
      if (NotInThisBuild(r)) GTEST_SKIP() << r.err;
      ASSERT_EQ(r.code, 0) << r.err;
      // Checked only after the export, so that the exporter is exercised for every format even
      // where the peer is missing.
      if (!Have(row.peer)) continue;
      fs::create_directories(F("x-" + out));
      std::string cmd = row.extract;
      // Replaces the two characters of the placeholder: "unzip -q ../{}" becomes "unzip -q
      // ../a.arcx.zip". Each row must contain {} once, as find would otherwise return npos and
      // replace would throw.
      cmd.replace(cmd.find("{}"), 2, out);
      ASSERT_EQ(Sh("cd " + QuoteArg("x-" + out) + " && " + cmd), 0);
      // The yardstick is the tool's own extraction of a.arc, for m.arc as well, so the split
      // archive has to export the same content as the whole one.
      EXPECT_EQ(Diff(P("x-" + out), P("own")), "");
      // Times and the read-only attribute came along.
      struct stat st {};
      ASSERT_EQ(stat(P("x-" + out + "/text.txt").c_str(), &st), 0);
      EXPECT_EQ(st.st_mtime, 1588748889);
      if (std::string(row.peer) != "7zz") {
        ASSERT_EQ(stat(P("x-" + out + "/readonly.txt").c_str(), &st), 0);
        // 0222 covers the write bits of owner, group and others; none may be set.
        EXPECT_EQ(st.st_mode & 0222, 0u);
      }
      // The diff would also pass if own/ lacked the folder, so its presence is checked directly.
      EXPECT_TRUE(fs::is_directory(F("x-" + out + "/empty")));
    }
  // Standard output where the format allows it.
  if (Have("bsdtar")) {
    // A pipeline ends with the status of its last command, so grep decides: a failed export shows
    // up as a missing name. The entry is listed with a forward slash.
    EXPECT_EQ(Sh(QuoteArg(TVSTD_TOOL) + " zip export --format tar.gz a.arc - | bsdtar -tzf - | "
                                        "grep -q '^dir/noise.bin$'"),
              0);
  }
  const Result r = Run({"zip", "export", P("a.arc"), "-"}),
               seven = Run({"zip", "export", "--format", "7z", P("a.arc"), "-"});
  EXPECT_EQ(r.code, 1) << r.err;  // no format from "-"
  EXPECT_EQ(seven.code, 1) << seven.err;
  // Nothing is left under a temporary name.
  for (const auto& name : Listing()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(Bridges, ImportedZipAndTarFilesExtractAsTheirSources) {
  MakeTree();
  // The input does not exist on purpose. A build with the importer answers 3 for the missing file,
  // while one without it says so and the test is skipped before any archive is made.
  const Result probe = Run({"zip", "import", P("nothing.zip"), P("n.arc")});
  if (NotInThisBuild(probe)) GTEST_SKIP() << probe.err;
  EXPECT_EQ(probe.code, 3);
  // bsdtar makes every input below, so nothing can be tested without it.
  ASSERT_TRUE(Have("bsdtar"));
  // The shell expands * inside tree/, so entries are named text.txt or dir/noise.bin, with no
  // leading ./ or tree/.
  ASSERT_EQ(Sh("cd tree && bsdtar -cf ../t.tar * && bsdtar --format zip -cf ../t.zip *"), 0);
  for (const char* in : {"t.tar", "t.zip"}) {
    SCOPED_TRACE(in);
    const std::string arc = std::string(in) + ".arc";
    const Result r = Run({"zip", "import", P(in), P(arc)});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(Run({"zip", "extract", "-d", P("x-" + arc), P(arc)}).code, 0);
    // Compared with tree/ itself, not own/, so the result does not depend on how a.arc was made or
    // extracted.
    EXPECT_EQ(Diff(P("x-" + arc), P("tree")), "");
    const Result list = Run({"zip", "list", "-v", P(arc)});
    // The listing shows the time to the minute and the attributes in hexadecimal. The read-only
    // file below differs from this one by the lowest bit, 0021 against 0020.
    EXPECT_NE(list.out.find("2020-05-06 07:08  0020  text.txt"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("0021  readonly.txt"), std::string::npos) << list.out;
    // Slashes from the tar or zip file come out as backslashes in the listing, and the accented
    // letter and the euro sign survive as UTF-8.
    EXPECT_NE(list.out.find("dir\\caf\xC3\xA9 \xE2\x82\xAC.txt"), std::string::npos) << list.out;
  }
  // Standard input to standard output.
  EXPECT_EQ(Sh("cat t.tar | " + QuoteArg(TVSTD_TOOL) + " zip import - - > s.arc"), 0);
  EXPECT_NE(Run({"zip", "list", P("s.arc")}).out.find("dir\\noise.bin"), std::string::npos);

  // Names that climb out or that the code page cannot hold are refused and
  // leave no archive; links are skipped with a warning.
  fs::create_directories(F("bad"));
  WriteFile(F("bad/f"), "x");
  // The literal is split because d is a hexadecimal digit: in one piece, the escape before it
  // would swallow the letter. The first character, bytes C5 82, is U+0142 (5 * 64 + 2 = 322), the
  // one named in the refusal below.
  WriteFile(F("bad/\xC5\x82\xC3\xB3"
              "d\xC5\xBA.txt"),
            "x");
  fs::create_symlink("f", F("bad/link"));
  // The -s rules rename the entry f while it is archived, so no file named ../f or /etc/f is ever
  // touched. -P keeps the leading slash, which bsdtar would otherwise strip. The pattern *.txt
  // matches only the name with the Polish letters.
  ASSERT_EQ(Sh("cd bad && bsdtar -cf ../up.tar -s ',^f$,../f,' f && bsdtar -cf ../abs.tar -P "
               "-s ',^f$,/etc/f,' f && bsdtar -cf ../pl.tar *.txt && bsdtar -cf ../ln.tar f link"),
            0);
  struct Refusal {
    const char* in;
    int code;
    const char* message;
  };
  for (const Refusal& c :
       {Refusal{"up.tar", 2, "leaves the archive"}, Refusal{"abs.tar", 2, "leaves the archive"},
        Refusal{"pl.tar", 2, "the character '\xC5\x82' (U+0142)"}}) {
    const Result r = Run({"zip", "import", P(c.in), P(std::string(c.in) + ".arc")});
    EXPECT_EQ(r.code, c.code) << c.in << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A refusal must leave nothing behind, not even an archive without entries.
    EXPECT_FALSE(fs::exists(F(std::string(c.in) + ".arc")));
  }
  // Unlike the names above, a link does not fail the import: the status stays 0, the warning names
  // the link and f is still imported.
  const Result links = Run({"zip", "import", P("ln.tar"), P("ln.arc")});
  EXPECT_EQ(links.code, 0) << links.err;
  EXPECT_NE(links.err.find("'link' skipped (a link)"), std::string::npos) << links.err;
  EXPECT_EQ(Run({"zip", "list", P("ln.arc")}).out.find("link"), std::string::npos);
}

TEST_F(Bridges, LzhArchivesGoBothWaysWithTheLhaTools) {
  MakeTree();
  const Result r =
      Run({"compact", "--lzh", P("t.lzh"), "text.txt", "readonly.txt", "dir", "empty"});
  ASSERT_NE(r.code, 0);  // names are relative to the current folder: run there
  // Writes the same t.lzh the run above was given. An existing archive is refused without --force,
  // so this also needs the failed run to have left no file.
  ASSERT_EQ(Sh("cd tree && " + QuoteArg(TVSTD_TOOL) +
               " compact --lzh ../t.lzh text.txt readonly.txt dir empty"),
            0);
  // Names are stored in UTF-8, which jlha reads in a code page of its own.
  const struct {
    const char* peer;
    const char* extract;
    bool utf8;
  } peers[] = {{"lhasa", "lhasa xq ../t.lzh", true},
               {"7zz", "7zz x -bd -y ../t.lzh > /dev/null", true},
               {"jlha", "jlha x ../t.lzh > /dev/null", false}};
  for (const auto& p : peers) {
    if (!Have(p.peer)) continue;
    SCOPED_TRACE(p.peer);
    const std::string out = std::string("by-") + p.peer;
    fs::create_directories(F(out));
    ASSERT_EQ(Sh("cd " + out + " && " + p.extract), 0);
    if (p.utf8) {
      EXPECT_EQ(Diff(P(out), P("tree")), "");
    } else {
      // Only files with ASCII names are compared, because the accented name may come out
      // differently. A diff of the whole folder would then fail over the name, not the content.
      for (const char* f : {"text.txt", "readonly.txt", "dir/noise.bin", "dir/deep/empty.txt"})
        EXPECT_EQ(ReadFile(F(out + "/" + f)), ReadFile(F(std::string("tree/") + f))) << f;
    }
  }
  // Our own reading of it, and of what the LHA tools write.
  fs::create_directories(F("ours"));
  ASSERT_EQ(Run({"uncompact", "-o", P("ours"), P("t.lzh")}).code, 0);
  EXPECT_EQ(Diff(P("ours"), P("tree")), "");
  struct stat st {};
  ASSERT_EQ(stat(P("ours/text.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1588748889);
  for (const char* maker : {"jlha", "lha"}) {
    if (!Have(maker)) continue;
    SCOPED_TRACE(maker);
    const std::string lzh = std::string(maker) + ".lzh";
    // The other direction: the peer packs from inside tree/, so its entries are again relative,
    // one at the top and one in a subfolder.
    ASSERT_EQ(Sh("cd tree && " + std::string(maker) + " a ../" + lzh +
                 " text.txt dir/noise.bin > /dev/null 2>&1"),
              0);
    // This folder is not created here; uncompact has to make it, and the dir/ below it.
    const std::string out = std::string("from-") + maker;
    const Result u = Run({"uncompact", "-o", P(out), P(lzh)});
    ASSERT_EQ(u.code, 0) << u.err;
    EXPECT_EQ(ReadFile(F(out + "/text.txt")), ReadFile(F("tree/text.txt")));
    EXPECT_EQ(ReadFile(F(out + "/dir/noise.bin")), ReadFile(F("tree/dir/noise.bin")));
  }
}

TEST_F(Bridges, ConvertedWorkbooksReadBackWithOpenpyxlAsTheDumpShowsThem) {
  // The system's python, which has openpyxl as a Debian package.
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  // Non-zero both when python is missing and when it lacks the module, so either one skips the
  // test.
  if (Sh(python + " -c 'import openpyxl' 2> /dev/null") != 0) GTEST_SKIP() << "no openpyxl";
  // The script takes the .xlsx and the JSON dump and compares them cell by cell. Dates and times
  // must equal their text form in the dump, and an empty cell equals empty text. Numbers may
  // differ by 1e-9, relative above 1: for 2000000 that is 0.002. bool is kept out of the numbers
  // because Python counts it as an int. It prints the kinds of cell it met, then up to ten
  // differences, and ends with 1 if there are any.
  WriteFile(F("check.py"), R"(import datetime, json, sys
import openpyxl
dump = json.load(open(sys.argv[2], encoding="utf-8"))
rows = list(openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True))
kinds = set()
def same(v, c):
    if v is None or v == "":
        return c is None or c == ""
    if isinstance(c, datetime.datetime):
        kinds.add("date")
        return isinstance(v, str) and c.time() == datetime.time() and v == c.strftime("%Y-%m-%d")
    if isinstance(c, datetime.time):
        kinds.add("time")
        return isinstance(v, str) and v == c.strftime("%H:%M:%S")
    if isinstance(c, (int, float)) and not isinstance(c, bool):
        kinds.add("number")
        return isinstance(v, (int, float)) and abs(v - c) <= 1e-9 * max(1, abs(v))
    kinds.add("text")
    return isinstance(v, str) and v == c
bad = []
if len(rows) != len(dump):
    bad.append("rows %d against %d" % (len(rows), len(dump)))
for i, row in enumerate(dump):
    got = rows[i] if i < len(rows) else ()
    for j, v in enumerate(row):
        c = got[j] if j < len(got) else None
        if not same(v, c):
            bad.append("cell %d,%d: %r against %r" % (i, j, c, v))
print(" ".join(sorted(kinds)))
if bad:
    print("\n".join(bad[:10]))
    sys.exit(1)
)");
  std::string kinds;
  int converted = 0;
  for (const auto& e : fs::directory_iterator(fs::path(TVSTD_FIXTURES) / "xls")) {
    if (e.path().extension() != ".xls") continue;
    const std::string in = e.path().string(), name = e.path().stem().string();
    SCOPED_TRACE(name);
    // The dump runs first because its status is the measure for convert: both have to accept or
    // refuse the same workbook.
    const Result dump = Run({"xls", "dump", "--format", "json", "-o", P(name + ".json"), in});
    const Result r = Run({"xls", "convert", in, P(name + ".xlsx")});
    if (NotInThisBuild(r)) GTEST_SKIP() << r.err;
    if (dump.code != 0) {  // a workbook the reader refuses is refused here too
      EXPECT_EQ(r.code, dump.code) << r.err;
      continue;
    }
    ASSERT_EQ(r.code, 0) << r.err;
    ++converted;
    // The name goes into the command unquoted, so fixture names must be free of spaces and shell
    // characters. The output file serves twice: as the failure message and as the list of kinds
    // gathered below.
    ASSERT_EQ(Sh(python + " check.py " + name + ".xlsx " + name + ".json > " + name + ".out"), 0)
        << ReadFile(F(name + ".out"));
    kinds += ReadFile(F(name + ".out"));
  }
  // Without a minimum, an empty fixture folder or a reader refusing everything would let the test
  // pass with nothing compared.
  EXPECT_GE(converted, 5);
  for (const char* k : {"date", "time", "number", "text"})
    EXPECT_NE(kinds.find(k), std::string::npos) << k << " never seen: " << kinds;
}

TEST_F(Bridges, ManyInputsRunInParallelAndFailuresAreCountedByFile) {
  MakeTree();
  fs::create_directories(F("many"));
  for (int i = 0; i < 6; ++i) fs::copy_file(F("a.arc"), F("many/a" + std::to_string(i) + ".arc"));
  WriteFile(F("many/broken.arc"), "TVZIP10 not really");
  std::vector<std::string> args = {"zip",      "export", "--jobs", "3",
                                   "--format", "tar",    "-d",     P("out")};
  // The folder is listed in no fixed order, so the broken file may come anywhere among the seven.
  // The checks below hold for any position.
  for (const auto& e : fs::directory_iterator(F("many"))) args.push_back(e.path().string());
  const Result r = Run(args);
  if (NotInThisBuild(r)) GTEST_SKIP() << r.err;
  // One bad input sets the exit status for the whole run, yet the other six must still be
  // exported.
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find("6 of 7 done, 1 failed: '" + P("many/broken.arc") + "'"), std::string::npos)
      << r.err;
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(fs::exists(F("out/a" + std::to_string(i) + ".tar")));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(F("out"))) left.push_back(e.path().filename());
  EXPECT_EQ(left.size(), 6u);  // no temporary names, no output for the broken one

  // uncompact of many files likewise, .lzh archives among them.
  ASSERT_EQ(Sh("cd tree && " + QuoteArg(TVSTD_TOOL) + " compact text.txt && " +
               QuoteArg(TVSTD_TOOL) + " compact --lzh ../u.lzh dir"),
            0);
  fs::create_directories(F("u"));
  fs::rename(F("tree/text.txt.cmp"), F("u/text.txt.cmp"));
  fs::rename(F("u.lzh"), F("u/u.lzh"));
  // There is no -o, so each output lands beside its input, in u/. Four jobs for three inputs also
  // covers more jobs than files.
  const Result u =
      Run({"uncompact", "--jobs", "4", P("u/text.txt.cmp"), P("u/u.lzh"), P("u/missing.cmp")});
  EXPECT_EQ(u.code, 3) << u.err;
  EXPECT_NE(u.err.find("cannot open '" + P("u/missing.cmp") + "'"), std::string::npos) << u.err;
  EXPECT_NE(u.err.find("2 of 3 done, 1 failed"), std::string::npos) << u.err;
  EXPECT_EQ(ReadFile(F("u/text.txt")), ReadFile(F("tree/text.txt")));
  EXPECT_EQ(ReadFile(F("u/dir/noise.bin")), ReadFile(F("tree/dir/noise.bin")));

  // xls convert into a folder.
  const Result x =
      Run({"xls", "convert", "-d", P("books"), std::string(TVSTD_FIXTURES) + "/xls/xlwt_biff8.xls",
           std::string(TVSTD_FIXTURES) + "/xls/biff5_book.xls"});
  // An if and not a skip: the checks above have already run and should count even where convert is
  // missing.
  if (!NotInThisBuild(x)) {
    EXPECT_EQ(x.code, 0) << x.err;
    EXPECT_TRUE(fs::exists(F("books/xlwt_biff8.xlsx")));
    EXPECT_TRUE(fs::exists(F("books/biff5_book.xlsx")));
  }
}

// ---------------------------------------------------------------------------
// Mounting. Every mount made here is undone, the test failing or not.

bool Mounted(const std::string& dir) {
  // Each line reads "device folder type options", so the spaces around the name match a whole
  // field: /w/mnt does not match /w/mnt2. The kernel writes a space inside a path as \040, so such
  // a folder would not be found.
  std::ifstream in("/proc/self/mounts");
  std::string line;
  while (std::getline(in, line))
    if (line.find(" " + dir + " ") != std::string::npos) return true;
  return false;
}

// Owns the running mount program and the mount itself. The constructor may return without a mount,
// so callers check Mounted() first. pid_ is positive while there is a child to signal, and -1 once
// Interrupt has collected it.
class Mount {
 public:
  Mount(const std::string& archive, const std::string& dir, const std::string& log) : dir_(dir) {
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 1);
      dup2(fd, 2);
      // An ignored signal stays ignored across exec, so a test started with SIGINT ignored would
      // pass that on and Interrupt could not stop the program.
      signal(SIGINT, SIG_DFL);
      execl(TVSTD_TOOL, TVSTD_TOOL, "zip", "mount", archive.c_str(), dir.c_str(),
            static_cast<char*>(nullptr));
      // Reached only if exec fails. _exit leaves without running the test program's exit handlers
      // or flushing its copied buffers a second time.
      _exit(127);
    }
    // Waits up to 5 seconds (200 * 25 ms) and stops early when the mount appears or the program
    // ends, for example in a build without mounting.
    for (int i = 0; i < 200 && !Mounted(dir_) && Alive(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  // A killed program cannot unmount, so the mount can outlive it. It is therefore detached
  // afterwards, with -z so that files still open in it do not prevent this.
  ~Mount() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (Mounted(dir_))
      std::system(("fusermount3 -u -z " + QuoteArg(dir_) + " 2> /dev/null").c_str());
  }
  // waitpid with WNOHANG gives 0 only while the child runs. Once it has ended, the call collects
  // it and stores its status.
  bool Alive() { return pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == 0; }
  // Ctrl-C, or the unmount command: the exit status, -1 when the program did
  // not end by itself.
  int Interrupt(bool byCommand) {
    // No -z here: an ordinary unmount fails while a file in the mount is open, so the caller
    // closes its descriptors first.
    if (byCommand)
      std::system(("fusermount3 -u " + QuoteArg(dir_)).c_str());
    else
      kill(pid_, SIGINT);
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        // Keeps the destructor from signalling a process that is gone. Its test for a positive pid
        // matters, as kill with -1 addresses every process the user may signal.
        pid_ = -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return -1;
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  int status_ = 0;
};

// Opening the device for reading and writing shows that it exists and that this user may use it,
// which containers often do not allow.
bool FuseUsable() {
  const int fd = open("/dev/fuse", O_RDWR);
  if (fd < 0) return false;
  close(fd);
  return Have("fusermount3");
}

TEST_F(Bridges, MountedArchivesReadAsTheirExtractionAndUnmountCleanly) {
  if (!FuseUsable()) GTEST_SKIP() << "/dev/fuse cannot be used here";
  MakeTree();
  for (const char* source : {"a.arc", "m.arc"}) {
    SCOPED_TRACE(source);
    const std::string mnt = P(std::string("mnt-") + source);
    fs::create_directories(F(std::string("mnt-") + source));
    // Lives for one round of the loop. A failed ASSERT returns from the test, and the destructor
    // still ends the program and removes the mount.
    Mount m(P(source), mnt, P(std::string(source) + ".log"));
    if (!Mounted(mnt)) {
      const std::string log = ReadFile(F(std::string(source) + ".log"));
      if (log.find("not in this build") != std::string::npos) GTEST_SKIP() << log;
      FAIL() << "not mounted: " << log;
    }
    EXPECT_EQ(Diff(mnt, P("own")), "");
    // Reads at random offsets, across block boundaries.
    const std::string want = ReadFile(F("own/dir/noise.bin"));
    const int fd = open((mnt + "/dir/noise.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::mt19937 rng(5);
    for (int k = 0; k < 200; ++k) {
      // Offsets run from 0 to 699999 and lengths from 1 to 70000, so some reads pass the end and
      // must come back short: 50000 bytes asked at 690000 give 10000.
      const size_t at = rng() % want.size(), n = 1 + rng() % 70000;
      std::string got(n, '\0');
      const ssize_t r = pread(fd, got.data(), n, static_cast<off_t>(at));
      // An error, -1, turns into a huge size_t here and cannot match the expected length.
      ASSERT_EQ(static_cast<size_t>(r), std::min(n, want.size() - at));
      EXPECT_EQ(got.substr(0, static_cast<size_t>(r)), want.substr(at, static_cast<size_t>(r)));
    }
    // Has to come before Interrupt, since an open file would keep the mount busy.
    close(fd);
    struct stat st {};
    ASSERT_EQ(stat((mnt + "/text.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1588748889);
    EXPECT_EQ(st.st_size, static_cast<off_t>(ReadFile(F("own/text.txt")).size()));
    // The mount is read-only: creating a file in it must fail.
    EXPECT_LT(open((mnt + "/new.txt").c_str(), O_WRONLY | O_CREAT, 0644), 0);
    // A single-file archive is kept from changes while mounted: other
    // programs find it in use. The parts of a multi-part one are not locked.
    const bool single = std::string(source) == "a.arc";
    const Result other = Run({"zip", "export", "--force", P(source), P("other.zip")});
    EXPECT_EQ(other.code, single ? 5 : 0) << other.err;
    // a.arc is ended by SIGINT and m.arc by the unmount command, so both ways out are covered, and
    // each must end with status 0.
    EXPECT_EQ(m.Interrupt(std::string(source) == "m.arc"), 0);
    EXPECT_FALSE(Mounted(mnt));
  }
}

}  // namespace
