#include <dlfcn.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "text.h"

#ifdef TVHOST_READLINE
#include <readline/history.h>
#include <readline/readline.h>
#endif

namespace tvhost {

bool LoadComponent(const std::string& path, LoadedLibrary* out, std::string* error) {
  // Kept mapped after unloading: the component's process-wide state (its
  // desktop, the file layer's table) lives until the process ends.
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!h) {
    // dlerror may return null, hence the fallback text. On either failure *out is left untouched.
    const char* why = dlerror();
    *error = why ? why : ("cannot load " + path);
    return false;
  }
  void* entry = dlsym(h, "DLL_bCommande");
  if (!entry) {
    *error = path + ": no DLL_bCommande export";
    dlclose(h);
    return false;
  }
  out->handle = h;
  out->entry = reinterpret_cast<TvEntry>(entry);
  return true;
}

void UnloadComponent(LoadedLibrary* lib) {
  // Clearing the handle makes a second call harmless.
  if (lib->handle) dlclose(lib->handle);
  lib->handle = nullptr;
  lib->entry = nullptr;
}

tv_addr_t HostModule() {
  // Kept open for the life of the process: the component may ask for it at any
  // call.
  static void* self = dlopen(nullptr, RTLD_NOW);
  return reinterpret_cast<tv_addr_t>(self);
}

std::string DefaultComponentPath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string dir = ".";
  if (n > 0) {
    std::string exe(buf, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    if (slash != std::string::npos) dir = exe.substr(0, slash);
  }
  // Beside the program in the build tree; in an installed tree, in the library
  // folder next to the program's.
  std::string beside = dir + "/libtv553std.so";
  if (access(beside.c_str(), F_OK) == 0) return beside;
  std::string installed = dir + "/" TVHOST_LIBRARY_FROM_BIN "/" TVHOST_LIBRARY_SONAME;
  if (access(installed.c_str(), F_OK) == 0) return installed;
  return beside;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void PrepareOutput() {}

bool StdinIsTerminal() { return isatty(STDIN_FILENO) != 0; }

#ifdef TVHOST_READLINE
namespace {

std::string HistoryPath() {
  if (const char* chosen = std::getenv("TVHOST_HISTORY")) return chosen;
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) + "/.tvhost_history" : std::string();
}

bool gHistoryLoaded = false;
std::vector<std::string> gWords;

// The line the callback interface delivered, and whether one came.
std::string gLine;
bool gGotLine = false;
bool gEof = false;
volatile sig_atomic_t gInterrupted = 0;

void OnInterrupt(int) { gInterrupted = 1; }

void OnLine(char* text) {
  // Removed at once: left installed, readline would show the next prompt
  // before the line has run.
  rl_callback_handler_remove();
  gGotLine = true;
  if (!text) {
    gEof = true;
    return;
  }
  gLine = text;
  std::free(text);
}

// Completion: names that start like the word typed, letter case and accents
// ignored. Never file names, and nothing inside a string.
char* NextWord(const char* text, int state) {
  static size_t next;
  static std::string prefix;
  if (state == 0) {
    next = 0;
    prefix = FoldName(text);
  }
  while (next < gWords.size()) {
    const std::string& w = gWords[next++];
    if (FoldName(w).compare(0, prefix.size(), prefix) == 0) return strdup(w.c_str());
  }
  return nullptr;
}

char** Complete(const char* text, int, int) {
  rl_attempted_completion_over = 1;
  if (rl_completion_quote_character) return nullptr;
  return rl_completion_matches(text, NextWord);
}

void Prepare() {
  if (gHistoryLoaded) return;
  gHistoryLoaded = true;
  std::string path = HistoryPath();
  if (!path.empty()) read_history(path.c_str());
  rl_readline_name = "tvhost";
  rl_attempted_completion_function = Complete;
  rl_basic_word_break_characters = const_cast<char*>(" \t\n\"(),;+-*/=<>");
  rl_completer_quote_characters = const_cast<char*>("\"");
  // Readline leaves the interrupt to us: it only has to forget the line.
  rl_catch_signals = 0;
}

}  // namespace

bool ReadInteractiveLine(const char* prompt, std::string* line) {
  Prepare();
  struct sigaction action {
  }, previous{};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous);  // no SA_RESTART: select wakes up
  gGotLine = false;
  gEof = false;
  gInterrupted = 0;
  rl_callback_handler_install(prompt, OnLine);
  while (!gGotLine) {
    fd_set in;
    FD_ZERO(&in);
    FD_SET(fileno(rl_instream), &in);
    const int r = select(fileno(rl_instream) + 1, &in, nullptr, nullptr, nullptr);
    if (gInterrupted) {
      // Ctrl-C: the line typed so far is dropped, the history stays.
      gInterrupted = 0;
      rl_free_line_state();
      rl_callback_sigcleanup();
      rl_replace_line("", 0);
      std::fputs("^C\n", rl_outstream ? rl_outstream : stdout);
      rl_on_new_line();
      rl_redisplay();
      continue;
    }
    if (r < 0) {
      if (errno == EINTR) continue;
      rl_callback_handler_remove();
      gGotLine = gEof = true;
      break;
    }
    if (r > 0) rl_callback_read_char();
  }

  sigaction(SIGINT, &previous, nullptr);
  if (gEof) return false;
  *line = gLine;
  if (!gLine.empty()) {
    add_history(gLine.c_str());
    // Kept at once: a session that ends badly keeps what it typed.
    const std::string path = HistoryPath();
    if (!path.empty() && append_history(1, path.c_str()) != 0) write_history(path.c_str());
  }
  return true;
}

void EndInteractive() {
  std::string path = HistoryPath();
  if (gHistoryLoaded && !path.empty()) history_truncate_file(path.c_str(), 1000);
}

void SetCompletionWords(std::vector<std::string> words) { gWords = std::move(words); }
#else
bool ReadInteractiveLine(const char* prompt, std::string* line) {
  std::fputs(prompt, stdout);
  std::fflush(stdout);
  line->clear();
  int c;
  while ((c = std::fgetc(stdin)) != EOF && c != '\n') *line += static_cast<char>(c);
  return c != EOF || !line->empty();
}

void EndInteractive() {}

void SetCompletionWords(std::vector<std::string>) {}
#endif

}  // namespace tvhost
