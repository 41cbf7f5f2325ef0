// Shortcuts: the split of a command line into target and arguments, the
// target's working directory, and shell link files in their binary format
// (written where the system has no shell link object, read back by tests and
// tools).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvstd::util {

struct CommandLine {
  std::string target;
  std::optional<std::string> arguments;  // absent when there are none
};

// A leading double quote delimits the target (to the next quote, else the end);
// the arguments are everything after that quote. Otherwise the target ends at
// the first blank searched from the second character and the arguments are what
// follows the blanks.
CommandLine SplitCommandLine(std::string_view line);

// The target up to its last backslash, keeping it after a colon ("C:\");
// absent when the target has no backslash.
std::optional<std::string> WorkingDirectoryOf(std::string_view target);

struct ShellLink {
  std::string target;  // local path, ANSI
  std::optional<std::string> arguments;
  std::optional<std::string> workingDirectory;
  std::optional<std::string> iconLocation;
  int32_t iconIndex = 0;
  uint32_t showCommand = 1;
};

// A shell link file: header, link information with the local base path, then
// the working directory, argument and icon strings (UTF-16).
std::vector<uint8_t> EncodeShellLink(const ShellLink& link);
// Reads what EncodeShellLink writes (and the same fields of other link files);
// false for a damaged or foreign file.
bool DecodeShellLink(const uint8_t* data, size_t size, ShellLink& out);

}  // namespace tvstd::util
