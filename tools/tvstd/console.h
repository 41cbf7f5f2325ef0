// What the tool needs from the console, one implementation per platform.
#pragma once

#include <string>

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
// File and entry names as the engines take them, in the ANSI code page, from
// the names of the command line and the file system, and back. POSIX systems
// hold UTF-8 there and the engines Windows-1252 (the file layer maps it back to
// UTF-8); on Windows both are the ANSI code page already.
std::string EngineName(const std::string& utf8);
std::string NativeName(const std::string& engine);
// A password as the engines take it: bytes of the ANSI code page, as the
// component's callers give it (on POSIX systems the command line, the
// terminal, the environment and files give UTF-8).
std::string EnginePassword(const std::string& text);

}  // namespace tvstd::tool
