// What the host needs from the operating system: loading the component, its own
// module handle, where it lives, and the terminal.
#pragma once

#include <string>
#include <vector>

#include "tvstd/abi.h"

namespace tvhost {

struct LoadedLibrary {
  void* handle = nullptr;  // dlopen handle or HMODULE
  TvEntry entry = nullptr;
};

// Loads the library and finds DLL_bCommande; false with a message on failure.
bool LoadComponent(const std::string& path, LoadedLibrary* out, std::string* error);
void UnloadComponent(LoadedLibrary* lib);

// The handle of the host program itself, in which the component looks up the
// rate-table export: dlopen(nullptr) on POSIX, GetModuleHandle(NULL) on Windows.
tv_addr_t HostModule();

// The component built beside this executable.
std::string DefaultComponentPath();

// Program arguments in UTF-8.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Sets up standard output to carry UTF-8 bytes unchanged.
void PrepareOutput();
bool StdinIsTerminal();

// Interactive line reading with editing and history where the system offers it
// (the history file is TVHOST_HISTORY, else ~/.tvhost_history; an empty
// TVHOST_HISTORY keeps none). Ctrl-C abandons the line being typed and asks
// for a new one. False at end of input.
bool ReadInteractiveLine(const char* prompt, std::string* line);
void EndInteractive();
// The words Tab completes at the prompt (where line editing offers it).
void SetCompletionWords(std::vector<std::string> words);

}  // namespace tvhost
