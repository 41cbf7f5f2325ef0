// What the shell functions need from the system: saving a shell link, the
// Start-menu programs and desktop folders, the Program Manager, opening a
// document with its program, and the host's own program file.
#pragma once

#include <cstdint>
#include <string>

#include "util/shortcut.h"

namespace tvstd::util {

// Saves the link as `file`; on failure the system's error code becomes the
// thread's last error.
bool SaveShellLink(const ShellLink& link, const std::string& file);
// Location 1: the programs folder; 2: the desktop; with a trailing backslash.
// Empty for any other location or when the system has none.
std::string ShortcutBaseFolder(int location);
// Sends one command to the Program Manager; false when it cannot be reached.
bool ProgramManagerCommand(const std::string& command);
// Opens the file with its associated program in the given directory.
bool OpenDocument(const std::string& file, const std::string& directory);
// The running program's own file.
std::string HostProgramPath();

}  // namespace tvstd::util
