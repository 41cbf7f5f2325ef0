#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform.h"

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
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) + "/.tvhost_history" : std::string();
}
bool gHistoryLoaded = false;
}  // namespace

bool ReadInteractiveLine(const char* prompt, std::string* line) {
  if (!gHistoryLoaded) {
    gHistoryLoaded = true;
    std::string path = HistoryPath();
    if (!path.empty()) read_history(path.c_str());
  }
  char* text = readline(prompt);
  if (!text) return false;
  *line = text;
  if (*text) add_history(text);
  std::free(text);
  return true;
}

void EndInteractive() {
  std::string path = HistoryPath();
  if (gHistoryLoaded && !path.empty()) {
    write_history(path.c_str());
    history_truncate_file(path.c_str(), 1000);
  }
}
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
#endif

}  // namespace tvhost
