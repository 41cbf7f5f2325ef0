// tvhost: loads the component and runs T-Langage calls from scripts, from the
// command line or typed at a prompt.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "message_box.h"
#include "platform.h"
#include "progress.h"
#include "rates.h"
#include "script.h"
#include "text.h"
#include "tvstd/abi.h"

namespace {

const char kUsage[] =
    "usage: tvhost [options] [script.tl ...]\n"
    "  -e EXPR              run the statements EXPR (may be repeated)\n"
    "  --component PATH     the component to load (default: the one beside tvhost)\n"
    "  --lang fr|en         language of the component's messages (default fr)\n"
    "  --message-file PATH  read the component's messages from this file first\n"
    "  --strict             exit with status 1 when a statement failed\n"
    "  --progress           draw the progress of long operations on standard error\n"
    "                       even when it is not a terminal\n"
    "  -h, --help           this text\n"
    "Without scripts or -e, statements are read from standard input (a prompt\n"
    "with line editing when it is a terminal).\n"
    "Setting: TVHOST_RATES=\"DKK=7.46,GBP=0.70,SEK=9.40\" gives the euro rates of the\n"
    "currencies without an irrevocable one (any code of the table may be set).\n";

// Filled from the command line by main. An empty component is replaced by the default path, and an
// empty messageFile sends nothing to the component.
struct Options {
  std::string component;
  int language = -1;  // -1: leave the component's default
  std::string messageFile;
  bool strict = false;
  bool progress = false;
  std::vector<std::string> expressions;
  std::vector<std::string> scripts;
};

// Returns the exit status for main to pass on, so a bad option ends the program before the
// component is loaded.
int Usage(const std::string& error) {
  std::fprintf(stderr, "tvhost: %s\n%s", error.c_str(), kUsage);
  return 2;
}

// Runs the lines of one source; true when every statement succeeded.
bool RunSource(tvhost::Session& session, std::istream& in) {
  bool ok = true;
  std::string line;
  int number = 0;
  bool first = true;
  while (std::getline(in, line)) {
    ++number;
    // A UTF-8 byte order mark is dropped from the first line only, as it would otherwise become
    // part of the first statement.
    if (first && line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    first = false;
    // A failed line is remembered but does not stop the source; the lines after it still run.
    if (!session.RunLine(line, number)) ok = false;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  tvhost::PrepareOutput();
  std::vector<std::string> args = tvhost::Utf8Arguments(argc, argv);
  Options opt;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the option and moves i onto it, so the loop does not read it again
    // as an option or script. False when the option is the last argument. The reference a keeps
    // naming the option itself.
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    std::string v;
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "-e") {
      if (!value(&v)) return Usage("-e needs an expression");
      opt.expressions.push_back(v);
    } else if (a == "--component") {
      if (!value(&opt.component)) return Usage("--component needs a path");
    } else if (a == "--lang") {
      if (!value(&v)) return Usage("--lang needs fr or en");
      if (v == "fr") {
        opt.language = 0;
      } else if (v == "en") {
        opt.language = 1;
      } else {
        return Usage("--lang takes fr or en, not " + v);
      }
    } else if (a == "--message-file") {
      if (!value(&opt.messageFile)) return Usage("--message-file needs a path");
    } else if (a == "--strict") {
      opt.strict = true;
    } else if (a == "--progress") {
      opt.progress = true;
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" does not come here: the size test lets it through as a script path.
      return Usage("unknown option " + a);
    } else {
      opt.scripts.push_back(a);
    }
  }
  if (opt.component.empty()) opt.component = tvhost::DefaultComponentPath();

  std::string warnings;
  // When TVHOST_RATES is set, it is passed instead of the default list, not merged with it here.
  // Warnings are printed and the run goes on.
  tvhost::InitRateTable(
      std::getenv("TVHOST_RATES") ? std::getenv("TVHOST_RATES") : "DKK=7.46,GBP=0.70,SEK=9.40",
      &warnings);
  if (!warnings.empty()) std::fputs(warnings.c_str(), stderr);

  tvhost::LoadedLibrary lib;
  std::string error;
  if (!tvhost::LoadComponent(opt.component, &lib, &error)) {
    std::fprintf(stderr, "tvhost: %s\n", error.c_str());
    return 2;
  }
  TvEntry entry = lib.entry;

  uint32_t version = 0;
  // A failed call or another version is only reported; the run continues.
  if (!entry(TV_CMD_VERSION, 0, reinterpret_cast<tv_addr_t>(&version)) || version != 5)
    std::fprintf(stderr, "tvhost: component interface version %u (expected 5)\n", version);

  tv_addr_t instance = 0;
  // Both the result and the handle are checked. The library is already loaded at this point, so
  // this exit has to unload it.
  if (!entry(TV_CMD_CREATE, tvhost::HostModule(), reinterpret_cast<tv_addr_t>(&instance)) ||
      !instance) {
    std::fprintf(stderr, "tvhost: the component refused to create an instance\n");
    tvhost::UnloadComponent(&lib);
    return 2;
  }

  TvHostDescription desc{};
  desc.hostModule = tvhost::HostModule();
  entry(TV_CMD_DESCRIBE, 0, reinterpret_cast<tv_addr_t>(&desc));

  // The same command serves two purposes: here its argument is the number 0 or 1, below it is the
  // address of a file name. With -1 no language is sent.
  if (opt.language >= 0) entry(TV_CMD_LANGUAGE, static_cast<tv_addr_t>(opt.language), instance);
  // The path arrives in UTF-8 and is converted to code page 1252 for the component. The string is
  // a local of main, so the pointer passed below stays valid until after the instance is released.
  std::string messageFile = tvhost::Utf8ToCp1252(opt.messageFile);
  if (!messageFile.empty())
    entry(TV_CMD_LANGUAGE, reinterpret_cast<tv_addr_t>(messageFile.c_str()), instance);

  int status = 0;
  {
    // The enclosing block destroys the session before TV_CMD_RELEASE ends the instance it was
    // given.
    tvhost::Session session(entry, instance, reinterpret_cast<tv_addr_t>(lib.handle), desc, stdout);
    const tv_addr_t progress = tvhost::OpenProgressWindow(lib.handle, opt.progress);
    session.SetProgressWindow(progress);
    // Where the host answers the boxes itself, it reads the replies from standard input; without
    // this test, piped script lines could be taken as replies.
    if (tvhost::StdinIsTerminal()) tvhost::AnswerMessageBoxesOnTerminal(lib.handle);
    bool ok = true;
    for (const std::string& e : opt.expressions) {
      std::istringstream in(e);
      // RunSource stands to the left of && so that it runs even after an earlier source failed.
      // The expressions run before the scripts, wherever they stood on the command line.
      ok = RunSource(session, in) && ok;
    }
    for (const std::string& path : opt.scripts) {
      // The path is UTF-8 on every system (Windows included).
      std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())),
                       std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "tvhost: cannot open %s\n", path.c_str());
        // A script that cannot be opened does not keep the next ones from running, but the status
        // stays 2, with or without --strict.
        status = 2;
        continue;
      }
      ok = RunSource(session, in) && ok;
    }
    if (opt.expressions.empty() && opt.scripts.empty()) {
      if (tvhost::StdinIsTerminal()) {
        std::string line;
        // Numbering runs on through the whole prompt session, whereas RunSource starts again at 1
        // for each source.
        int number = 0;
        while (tvhost::ReadInteractiveLine("tv> ", &line)) session.RunLine(line, ++number);
        tvhost::EndInteractive();
        std::fputc('\n', stdout);
      } else {
        ok = RunSource(session, std::cin) && ok;
      }
    }
    // Status 1 is set only over 0, so it does not hide the 2 of a script that could not be opened.
    if (!ok && opt.strict && status == 0) status = 1;
    tvhost::CloseProgressWindow(progress);
  }

  entry(TV_CMD_RELEASE, instance, 0);
  std::fflush(stdout);
  tvhost::UnloadComponent(&lib);
  return status;
}
