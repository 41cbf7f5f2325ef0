// tvstd: reads and writes the component's file formats from the shell.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cleanup.h"
#include "cli.h"
#include "console.h"
#include "fileio/fileio.h"

#ifndef TVSTD_TOOL_VERSION
// Used when the build defines no version. It has to be a string literal, as it is joined to
// neighbouring literals at compile time.
#define TVSTD_TOOL_VERSION "0"
#endif

using namespace tvstd::tool;

namespace {

constexpr char kExitText[] =
    "Exit status:\n"
    "  0  success\n"
    "  1  bad usage (unknown command or option, missing operand)\n"
    "  2  data error (damaged input, wrong password, unsafe entry name)\n"
    "  3  input/output error (a file cannot be opened, read or written)\n"
    "  4  compare only: the files differ\n"
    "  5  zip only: the archive is in use by another program\n";

constexpr char kFilesText[] =
    "Output files:\n"
    "  A new output is written under a temporary name beside it\n"
    "  (.NAME.PID-RANDOM.tmp) and renamed when complete. An existing output that is\n"
    "  a symbolic link has the file it names replaced; a device or a pipe is\n"
    "  written to, never replaced. Interrupted by SIGINT, SIGTERM or SIGHUP, the\n"
    "  tool removes its temporary files; those of a run killed outright are removed\n"
    "  by the next run that writes in the same place.\n";

constexpr char kExamplesText[] =
    "Examples:\n"
    "  tvstd zip create -r backup.arc docs      archive a folder (alias: tvstd a)\n"
    "  tvstd l backup.arc 'docs/*.txt'          list some entries\n"
    "  tvstd x backup.arc -d out                extract everything below out\n"
    "  tvstd x backup.arc docs/a.txt -o -       one entry to standard output\n"
    "  tvstd zip add -u backup.arc docs/a.txt   replace it when the file is newer\n"
    "  tvstd zip create -r --case-twins rename inc.arc /usr/include\n"
    "                                           keep names that differ in case only\n"
    "  tvstd zip split --size 1440K backup.arc disk.arc   parts for floppies\n"
    "  tvstd compact report.txt                 writes report.txt.cmp\n"
    "  tar c docs | tvstd compact - > docs.tar.cmp\n"
    "  tvstd crypt --password-env PW -o notes.enc notes.txt\n"
    "  tvstd uncrypt --password-env PW notes.enc | less\n"
    "  tvstd xls dump --format json --sheet-titles book.xls\n";

constexpr char kEnvironmentText[] =
    "Environment:\n"
    "  TMPDIR (TMP, TEMP on Windows)  where standard input and output are staged\n"
    "                        and archives are tested; the folder must hold a copy\n"
    "  The password of crypt and uncrypt may come from a variable named with\n"
    "  --password-env. No other variable changes what the tool does.\n";

// Built once, on first use, and not changed afterwards, so the pointers that FindCommand returns
// stay valid until the program ends.
const std::vector<Command>& AllCommands() {
  static const std::vector<Command> commands = [] {
    std::vector<Command> all;
    // Each family function returns a fresh vector that lives as long as the inner loop, so its
    // commands can be moved out. This order is also the order of the help and the manual page.
    for (auto family : {CryptCommands, XlsCommands, CompactCommands, ZipCommands})
      for (auto& c : family()) all.push_back(std::move(c));
    for (auto& c : all) {
      // Added here for every command, so the families list only their own options.
      c.options.push_back({"quiet", 'q', false});
      c.options.push_back({"verbose", 'v', false});
      c.options.push_back({"help", 'h', false});
    }
    return all;
  }();
  return commands;
}

// The name must match in full, both words where there are two, as in "zip add". Returns null when
// there is no such command.
const Command* FindCommand(const std::string& name) {
  for (const auto& c : AllCommands())
    if (c.name == name) return &c;
  return nullptr;
}

std::string CommandHelp(const Command& c) {
  std::string s = "Usage: tvstd " + c.name + " " + c.synopsis + "\n" + c.summary + "\n";
  if (!c.help.empty()) s += "\n" + c.help;
  s += "\nCommon options:\n"
       "  -q, --quiet           no progress bar, no warnings\n"
       "  -v, --verbose         say what is done, file by file\n"
       "  -h, --help            show this help and exit\n";
  return s;
}

std::string MainHelp() {
  std::string s =
      "Usage: tvstd [--quiet] COMMAND [OPTIONS] [OPERANDS]\n"
      "Reads and writes the component's file formats: archives, compacted files,\n"
      "encrypted files and legacy workbooks.\n\nCommands:\n";
  for (const auto& c : AllCommands()) {
    std::string line = "  " + c.name;
    // Pads the name to 18 columns so the summaries line up: "  compact" has 9 characters and gets
    // 9 spaces. A longer name is not cut and is still followed by the one space added below.
    if (line.size() < 18) line.resize(18, ' ');
    s += line + " " + c.summary + "\n";
  }
  s += "\nAs archivers have them: tvstd a (zip add), x (extract), l (list), t (test),\n"
       "d (delete), also after 'zip'. Options may come before the command.\n";
  s += "\n'tvstd COMMAND --help' describes one command.\n"
       "  --version             show the version and exit\n\n";
  s += std::string(kFilesText) + "\n" + kExitText + "\n" + kExamplesText;
  return s;
}

// roff needs a leading dot or quote escaped and backslashes doubled.
std::string RoffLines(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    std::string esc;
    for (char ch : line) {
      // "\e" prints a backslash and "\-" a real minus sign, so that options can be copied from the
      // page as they are typed.
      if (ch == '\\')
        esc += "\\e";
      else if (ch == '-')
        esc += "\\-";
      else
        esc += ch;
    }
    // The zero-width "\&" makes the line start with something other than a control character:
    // ".cmp" becomes "\&.cmp" and is printed instead of being run as a request.
    if (!esc.empty() && (esc[0] == '.' || esc[0] == '\'')) esc = "\\&" + esc;
    out += esc + "\n";
    // Steps over the newline. A last line without one gets one, so the request that follows the
    // text always starts on its own line.
    start = end + 1;
  }
  return out;
}

// A section's text without its own heading line, which the page gives.
std::string Body(const std::string& text) { return text.substr(text.find('\n') + 1); }

// Builds the page from the same command table and texts as the help, so a new command or option
// text shows up in both. The .nf and .fi pairs turn line filling off around texts whose columns
// must be kept.
std::string ManPage() {
  std::string s = ".TH TVSTD 1 \"\" \"tvstd " TVSTD_TOOL_VERSION "\" \"User Commands\"\n";
  s += ".SH NAME\ntvstd \\- read and write the component's file formats\n";
  s += ".SH SYNOPSIS\n.B tvstd\n[\\-\\-quiet] COMMAND [OPTIONS] [OPERANDS]\n";
  s += ".SH DESCRIPTION\nReads and writes archives, compacted files, encrypted files and "
       "legacy workbooks from the shell.\n.SH COMMANDS\n";
  for (const auto& c : AllCommands()) {
    s += ".SS \"" + c.name + "\"\n.nf\n" + RoffLines("tvstd " + c.name + " " + c.synopsis) +
         ".fi\n" + RoffLines(c.summary);
    if (!c.help.empty()) s += ".PP\n.nf\n" + RoffLines(c.help) + ".fi\n";
  }
  s += ".SH FILES\n.nf\n" + RoffLines(Body(kFilesText)) + ".fi\n";
  s += ".SH ENVIRONMENT\n.nf\n" + RoffLines(Body(kEnvironmentText)) + ".fi\n";
  s += ".SH \"EXIT STATUS\"\n.nf\n" + RoffLines(Body(kExitText)) + ".fi\n";
  s += ".SH EXAMPLES\n.nf\n" + RoffLines(Body(kExamplesText)) + ".fi\n";
  s += ".SH \"SEE ALSO\"\n.BR tvhost (1),\n.BR gzip (1),\n.BR unzip (1)\n";
  return s;
}

// The one-letter commands of archivers (7z, lha): tvstd a, x, l, t, d, also
// after "zip".
const char* Alias(const std::string& word) {
  // Null means the word is no alias and is to be used as it stands.
  if (word == "a") return "add";
  if (word == "x") return "extract";
  if (word == "l") return "list";
  if (word == "t") return "test";
  if (word == "d") return "delete";
  return nullptr;
}

int Usage(const std::string& where, const std::string& message) {
  // The strings built for the two names are temporaries that live until the call returns, so their
  // c_str pointers are valid throughout. With an empty "where" the line starts with plain
  // "tvstd:".
  std::fprintf(stderr, "tvstd%s: %s\nTry 'tvstd%s --help' for more information.\n",
               where.empty() ? "" : (" " + where).c_str(), message.c_str(),
               where.empty() ? "" : (" " + where).c_str());
  return kExitUsage;
}

// The synopses of one family ("zip", "xls").
std::string FamilyUsage(const std::string& family) {
  std::string s;
  for (const auto& c : AllCommands())
    if (c.name.rfind(family + " ", 0) == 0) s += "  tvstd " + c.name + " " + c.synopsis + "\n";
  return "Usage:\n" + s;
}

// Rewrites the words into one standard form, answers help and version requests, then finds the
// command and runs it. The rewriting steps depend on their order: leading options are taken out
// first, then aliases are expanded, and only then is the command's name read.
int Run(std::vector<std::string> argv) {
  Common common;
  // Options before the command (tvstd -q zip ..., tvstd zip -r create ...)
  // are the command's: they move after it.
  std::vector<std::string> early;
  auto takeEarly = [&](size_t at) {
    // The index does not advance, because erasing a word brings the next one into its place. The
    // scan stops at a word without a dash, at "-" and "--", and at the help, version and manual
    // requests, which are answered below.
    while (at < argv.size() && argv[at].size() > 1 && argv[at][0] == '-' && argv[at] != "--" &&
           argv[at] != "--help" && argv[at] != "-h" && argv[at] != "--version" &&
           argv[at] != "--man") {
      early.push_back(argv[at]);
      argv.erase(argv.begin() + static_cast<long>(at));
    }
  };
  takeEarly(0);
  if (argv.empty() && !early.empty()) {
    // Only options were given. The common ones are valid without knowing the command, so the
    // command is what is missing; any other is reported as unknown.
    const bool known =
        early[0] == "-q" || early[0] == "--quiet" || early[0] == "-v" || early[0] == "--verbose";
    return Usage("", known ? "missing command" : "unknown option " + Quote(early[0]));
  }
  if (argv.empty()) return Usage("", "missing command");
  if (const char* full = Alias(argv[0])) {
    // The alias becomes two words: "x backup.arc" turns into "zip extract backup.arc".
    argv[0] = full;
    argv.insert(argv.begin(), "zip");
  }
  // Options between the family and its subcommand are removed before argv[1] is tested for an
  // alias. In "zip -r a" the -r goes first, and then "a" becomes "add".
  if (argv[0] == "zip" || argv[0] == "xls") takeEarly(1);
  if (argv[0] == "zip" && argv.size() > 1)
    if (const char* full = Alias(argv[1])) argv[1] = full;
  const std::string first = argv[0];
  if (first == "--help" || first == "-h" || first == "help") {
    if (first == "help" && argv.size() > 1) {
      std::string name = argv[1];
      // Lets help follow the short names too: "help x" describes "zip extract". A family name
      // alone lists its synopses, and "help zip add" is joined into one name below.
      if (const char* full = Alias(name)) name = std::string("zip ") + full;
      if (argv.size() == 2 && (name == "zip" || name == "xls")) {
        std::fputs(FamilyUsage(name).c_str(), stdout);
        return kExitOk;
      }
      if (argv.size() > 2) name += " " + argv[2];
      const Command* c = FindCommand(name);
      if (!c) return Usage("", "unknown command " + Quote(name));
      std::fputs(CommandHelp(*c).c_str(), stdout);
      return kExitOk;
    }
    std::fputs(MainHelp().c_str(), stdout);
    return kExitOk;
  }
  if (first == "--version") {
    std::puts("tvstd " TVSTD_TOOL_VERSION);
    return kExitOk;
  }
  if (first == "--man") {
    std::fputs(ManPage().c_str(), stdout);
    return kExitOk;
  }
  // The other words with a leading dash have been moved or answered by now, so this is reached by
  // "--" in the command's place.
  if (first.size() > 1 && first[0] == '-') return Usage("", "unknown option " + Quote(first));

  std::string name = first;
  // Counts the words that make up the command's name, one or two, so that the operands can be
  // taken from behind them.
  size_t used = 1;
  if (first == "zip" || first == "xls") {
    if (argv.size() < 2 || argv[1] == "--help" || argv[1] == "-h") {
      if (argv.size() < 2) return Usage("", "missing " + first + " subcommand");
      std::fputs(FamilyUsage(first).c_str(), stdout);
      return kExitOk;
    }
    name += " " + argv[1];
    used = 2;
  }
  const Command* command = FindCommand(name);
  if (!command) return Usage("", "unknown command " + Quote(name));

  // Early options go in front of the remaining words. From "tvstd -q zip -r create a.arc docs" the
  // name is "zip create" and the rest is "-q -r a.arc docs".
  std::vector<std::string> rest = early;
  rest.insert(rest.end(), argv.begin() + static_cast<long>(used), argv.end());
  try {
    Args args(rest, command->options);
    // Help is answered before the command runs, so it does not need the operands to be given.
    if (args.Has("help")) {
      std::fputs(CommandHelp(*command).c_str(), stdout);
      return kExitOk;
    }
    if (args.Has("quiet")) common.quiet = true;
    if (args.Has("verbose")) common.verbose = true;
    return command->run(args, common);
  } catch (const Failure& f) {
    // Usage errors get the hint about --help and name the command. Other failures print the
    // message alone and keep the status they carry.
    if (f.code == kExitUsage) return Usage(command->name, f.message);
    std::fprintf(stderr, "tvstd %s: %s\n", command->name.c_str(), f.message.c_str());
    return f.code;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The standard streams are switched before anything is read or written, as data may pass through
  // them unchanged. The file layer is started before the command runs and is ended after the last
  // flush.
  SetBinaryStdio();
  InstallInterruptCleanup();
  std::vector<std::string> args = Arguments(argc, argv);
  // A program can be started with an empty argument list, so the program name is removed only if
  // it is there.
  if (!args.empty()) args.erase(args.begin());
  tvstd::FileLayerInit();
  int code;
  try {
    code = Run(std::move(args));
  } catch (const std::bad_alloc&) {
    std::fputs("tvstd: out of memory\n", stderr);
    code = kExitIo;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tvstd: %s\n", e.what());
    code = kExitIo;
  }
  // A full disk or a closed pipe may show only when the buffer is flushed, so an otherwise
  // successful run must still be able to fail here. An earlier error keeps its own status.
  if (std::fflush(stdout) != 0 && code == kExitOk) {
    std::fputs("tvstd: cannot write standard output\n", stderr);
    code = kExitIo;
  }
  tvstd::FileLayerTerm();
  return code;
}
