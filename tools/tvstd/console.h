// What the tool needs from the console, one implementation per platform.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tvstd::tool {

enum class Stream { kIn, kOut, kErr };

// True when the stream is an interactive terminal.
bool IsTerminal(Stream stream);
// Puts standard input and output in binary mode (nothing to do on POSIX).
void SetBinaryStdio();
// Shows prompt on the terminal and reads one line with echo off. False when
// there is no terminal to ask.
bool ReadSecret(const std::string& prompt, std::string* out);
// Reads the first line (without its end) of file descriptor fd. False when it
// cannot be read.
bool ReadLineFromFd(int fd, std::string* out);
// Creates an empty file only the current user may read (the file must not
// exist yet). False on failure.
bool CreatePrivateFile(const std::string& path);
// Overwrites a string that held a secret before it is released.
void Scrub(std::string& s);
// The command line in UTF-8, program name first (on Windows read in UTF-16 so
// that every name survives).
std::vector<std::string> Arguments(int argc, char** argv);
// fopen for a UTF-8 path.
std::FILE* OpenFile(const std::string& path, const char* mode);
// File and entry names as the engines take them, in the ANSI code page, from
// the tool's UTF-8, and back. On POSIX systems that code page is Windows-1252
// (the file layer maps it to the UTF-8 of the file system).
std::string EngineName(const std::string& utf8);
std::string NativeName(const std::string& engine);
// An engine path for messages, with the system's own separator ('\\' of the
// format's names shown as '/' on POSIX systems).
std::string ShownPath(const std::string& engine);
// A password as the engines take it: bytes of the ANSI code page, as the
// component's callers give it. On POSIX systems every source gives UTF-8; on
// Windows only the command line does.
std::string EnginePassword(const std::string& text, bool fromCommandLine);

}  // namespace tvstd::tool
