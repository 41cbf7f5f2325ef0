// Names between the component's archives (Windows-1252, '\' between folders)
// and other tools' (UTF-8, '/').
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tvstd::tool {

// A path given on the command line or read from another archive, made
// relative with '/' between its parts: a leading '/', drive or "./" goes,
// empty and "." parts go, and a ".." part is refused (kExitData, naming it).
std::string RelativeName(const std::string& path);
// Whether a name read from another tool's archive stays below the folder it
// is extracted to (nothing absolute, no drive, no "..").
bool StaysInside(const std::string& path);
// UTF-8 into the ANSI code page; a character it cannot hold is refused
// (kExitData) by name.
std::string AnsiName(const std::string& utf8);
// Unix time of a file time (100 ns since 1601) and back.
int64_t UnixFromFileTime(uint64_t fileTime);
uint64_t FileTimeFromUnix(int64_t unixTime);
// A file's modification time as Unix time.
int64_t ModifiedUnix(const std::filesystem::path& p);
void SetModifiedUnix(const std::filesystem::path& p, int64_t t);

}  // namespace tvstd::tool
