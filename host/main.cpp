// tvhost: loads the component and runs T-Langage calls from scripts, from the
// command line or typed at a prompt.
#include <cerrno>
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
#include "screenshot.h"
#include "script.h"
#include "text.h"
#include "tvstd/abi.h"
#include "wording.h"

namespace {

// Exit statuses.
constexpr int kFailed = 1;   // a statement failed (a host error, or a routine's under --strict)
// Outranks kFailed: main sets kFailed only while the status is still 0.
constexpr int kTrouble = 2;  // bad usage, or a component or script that cannot be had

// For Stdin, text is just the name shown as the source.
struct Source {
  enum Kind { Expression, File, Stdin } kind;
  std::string text;  // the expression, or the file's path
};

// Sources keep their command line order and run in it. An empty component means the default path,
// an empty screenshot none.
struct Options {
  std::string component;
  int language = -1;  // -1: leave the component's default
  std::string messageFile;
  bool strict = false;
  bool progress = false;
  bool echo = false;
  std::string screenshot;
  std::vector<Source> sources;
};

// Language of the host's own messages, set by PreferLanguage before the options are parsed so that
// usage errors already use it. The component is told its language separately, through
// Options::language.
tvhost::Lang gLang = tvhost::Lang::Fr;

// Returns the exit status so that main can return the call directly; it is used only before the
// component is loaded, when there is nothing to release.
int Usage(const std::string& error) {
  std::fprintf(stderr, "tvhost: %s\n%s", error.c_str(),
               tvhost::Say(gLang, tvhost::Msg::Usage).c_str());
  return kTrouble;
}

int Needs(const std::string& option, const char* what) {
  return Usage(tvhost::Say(gLang, tvhost::Msg::OptionNeedsValue, {option, what}));
}

// Runs the lines of one source; numbers continue from *number. False when
// quit was asked for.
bool RunSource(tvhost::Session& session, std::istream& in, int* number) {
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    ++*number;
    // A UTF-8 byte order mark is dropped from the first line of each source only.
    if (first && line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    first = false;
    // A failing line does not stop the source; main reads the error counts from the session
    // afterwards.
    session.RunLine(line, *number);
    if (session.QuitRequested()) return false;
  }
  return true;
}

// The language asked for (the last --lang), looked at before anything is
// said.
void PreferLanguage(const std::vector<std::string>& args) {
  for (size_t i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == "-e" || args[i] == "--component" || args[i] == "--message-file" ||
        args[i] == "--screenshot") {
      // Without this skip, the text in "-e --lang" would be taken for an option.
      ++i;  // a value, whatever it says
    } else if (args[i] == "--lang") {
      // Any value but "en" selects French here; main refuses the invalid ones later.
      gLang = args[i + 1] == "en" ? tvhost::Lang::En : tvhost::Lang::Fr;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  tvhost::PrepareOutput();
  std::vector<std::string> args = tvhost::Utf8Arguments(argc, argv);
  PreferLanguage(args);
  Options opt;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves the loop's own index, so the value is not read again as an option; false when the
    // option is the last argument.
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    std::string v;
    if (a == "-h" || a == "--help") {
      std::fputs(tvhost::Say(gLang, tvhost::Msg::Usage).c_str(), stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("tvhost %s\n", TVHOST_VERSION);
      return 0;
    } else if (a == "-e") {
      if (!value(&v)) return Needs(a, "EXPR");
      opt.sources.push_back({Source::Expression, v});
    } else if (a == "-") {
      opt.sources.push_back({Source::Stdin, "<stdin>"});
    } else if (a == "--component") {
      if (!value(&opt.component)) return Needs(a, "PATH");
    } else if (a == "--lang") {
      if (!value(&v)) return Needs(a, "fr|en");
      if (v == "fr") {
        opt.language = 0;
      } else if (v == "en") {
        opt.language = 1;
      } else {
        return Usage(tvhost::Say(gLang, tvhost::Msg::LangTakes, {v}));
      }
    } else if (a == "--message-file") {
      if (!value(&opt.messageFile)) return Needs(a, "PATH");
    } else if (a == "--strict") {
      opt.strict = true;
    } else if (a == "--echo") {
      opt.echo = true;
    } else if (a == "--screenshot") {
      if (!value(&opt.screenshot)) return Needs(a, "FILE.png");
    } else if (a == "--progress") {
      // A lone "-" was taken above as standard input. A file whose name starts with a dash must be
      // given as a path such as ./-name.
      opt.progress = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage(tvhost::Say(gLang, tvhost::Msg::UnknownOption, {a}));
    } else {
      opt.sources.push_back({Source::File, a});
    }
  }
  if (opt.component.empty()) opt.component = tvhost::DefaultComponentPath();

  std::string warnings;
  // The variable replaces the built-in list as a whole, even when it is set but empty. Warnings do
  // not stop the run.
  tvhost::InitRateTable(
      std::getenv("TVHOST_RATES") ? std::getenv("TVHOST_RATES") : "DKK=7.46,GBP=0.70,SEK=9.40",
      &warnings);
  if (!warnings.empty()) std::fputs(warnings.c_str(), stderr);

  tvhost::LoadedLibrary lib;
  std::string error;
  if (!tvhost::LoadComponent(opt.component, &lib, &error)) {
    std::fprintf(stderr, "tvhost: %s\n", error.c_str());
    return kTrouble;
  }
  TvEntry entry = lib.entry;

  // A different version is only reported, and the run goes on.
  uint32_t version = 0;
  if (!entry(TV_CMD_VERSION, 0, reinterpret_cast<tv_addr_t>(&version)) || version != 5)
    std::fprintf(stderr, "tvhost: component interface version %u (expected 5)\n", version);

  tv_addr_t instance = 0;
  if (!entry(TV_CMD_CREATE, tvhost::HostModule(), reinterpret_cast<tv_addr_t>(&instance)) ||
      !instance) {
    std::fprintf(stderr, "tvhost: %s\n", tvhost::Say(gLang, tvhost::Msg::NoInstance).c_str());
    tvhost::UnloadComponent(&lib);
    return kTrouble;
  }

  TvHostDescription desc{};
  desc.hostModule = tvhost::HostModule();
  entry(TV_CMD_DESCRIBE, 0, reinterpret_cast<tv_addr_t>(&desc));

  if (opt.language >= 0) entry(TV_CMD_LANGUAGE, static_cast<tv_addr_t>(opt.language), instance);
  // Kept in a local because the component is handed the address of its characters.
  std::string messageFile = tvhost::Utf8ToCp1252(opt.messageFile);
  if (!messageFile.empty())
    entry(TV_CMD_LANGUAGE, reinterpret_cast<tv_addr_t>(messageFile.c_str()), instance);

  // The session lives in the block below so that it is destroyed before the instance is released
  // and the library unloaded.
  int status = 0;
  {
    tvhost::Session session(entry, instance, reinterpret_cast<tv_addr_t>(lib.handle), desc, stdout);
    session.SetLanguage(gLang);
    session.SetEcho(opt.echo);
    session.SetQuoteStrings(opt.echo);
    void* component = lib.handle;
    // Captures the handle by value; gLang is read at the time of the capture.
    session.SetScreenshot([component](const std::string& path, std::string* message) {
      return tvhost::SaveScreenshot(component, path, gLang, message);
    });
    const tv_addr_t progress = tvhost::OpenProgressWindow(lib.handle, opt.progress);
    session.SetProgressWindow(progress);
    if (tvhost::StdinIsTerminal()) tvhost::AnswerMessageBoxesOnTerminal(lib.handle);

    // Worked out before standard input is added as a source: with no sources, a terminal gets the
    // prompt and piped input is run as a script.
    const bool prompt = opt.sources.empty() && tvhost::StdinIsTerminal();
    if (opt.sources.empty() && !prompt) opt.sources.push_back({Source::Stdin, "<stdin>"});
    // Lines of the -e expressions count on from one to the next, as one
    // program.
    int expressionLine = 0;
    // Cleared when a source asks to quit, which skips the remaining ones.
    bool go = true;
    for (const Source& s : opt.sources) {
      if (!go) break;
      int line = 0;
      if (s.kind == Source::Expression) {
        session.SetSourceName("-e");
        std::istringstream in(s.text);
        go = RunSource(session, in, &expressionLine);
      } else if (s.kind == Source::Stdin) {
        session.SetSourceName(s.text);
        go = RunSource(session, std::cin, &line);
      } else {
        // The path is UTF-8 on every system (Windows included).
        std::ifstream in(std::filesystem::path(std::u8string(s.text.begin(), s.text.end())),
                         std::ios::binary);
        if (!in) {
          std::fprintf(
              stderr, "tvhost: %s\n",
              tvhost::Say(gLang, tvhost::Msg::CannotOpen, {s.text, std::strerror(errno)}).c_str());
          // The other sources still run, but the exit status stays at trouble.
          status = kTrouble;
          continue;
        }
        session.SetSourceName(s.text);
        go = RunSource(session, in, &line);
      }
    }
    // Copied before the prompt loop, so lines typed there leave them as they are.
    const int hostErrors = session.HostErrors();
    const int routineErrors = session.RoutineErrors();
    if (prompt) {
      // At the prompt mistakes are the user's to see, not the exit status's.
      session.SetSourceName("");
      session.SetQuoteStrings(true);
      tvhost::SetCompletionWords(session.CompletionWords());
      std::string line;
      int number = 0;
      // Quit is tested first, so no further line is read after it.
      while (!session.QuitRequested() && tvhost::ReadInteractiveLine("tv> ", &line))
        session.RunLine(line, ++number);
      tvhost::EndInteractive();
      // At end of input the cursor is still on the prompt's line; after quit the user has already
      // ended it.
      if (!session.QuitRequested()) std::fputc('\n', stdout);
    }
    // Taken after all the sources and the prompt, even after quit, and before the progress window
    // is closed.
    if (!opt.screenshot.empty()) {
      std::string message;
      if (!tvhost::SaveScreenshot(lib.handle, opt.screenshot, gLang, &message)) {
        std::fprintf(stderr, "tvhost: %s\n",
                     tvhost::Say(gLang, tvhost::Msg::ScreenshotFailed, {message}).c_str());
        if (status == 0) status = kFailed;
      }
    }
    // A host error always fails the run, a routine's error only under --strict; neither replaces a
    // status already set.
    if (status == 0 && (hostErrors > 0 || (opt.strict && routineErrors > 0))) status = kFailed;
    tvhost::CloseProgressWindow(progress);
  }

  // The entry point lives in the library, so the instance is released before unloading.
  entry(TV_CMD_RELEASE, instance, 0);
  std::fflush(stdout);
  tvhost::UnloadComponent(&lib);
  return status;
}
