// The frame of the tvstd tool: exit codes, failures, the option parser, the
// command table, output files written under a temporary name, and progress.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cleanup.h"
#include "progress_meter.h"

namespace tvstd::tool {

// Exit codes, documented in the manual page.
enum ExitCode : int {
  kExitOk = 0,
  kExitUsage = 1,   // bad command line
  kExitData = 2,    // damaged or unexpected input (wrong password, bad archive...)
  kExitIo = 3,      // a file could not be opened, read or written
  kExitDiffer = 4,  // compare: the files differ
  kExitBusy = 5,    // zip: the archive is in use by another program
};

// Thrown to end a command: the code and the one-line message (without the
// "tvstd CMD: " prefix, which the dispatcher adds).
struct Failure {
  int code;
  std::string message;
};
[[noreturn]] void Fail(int code, const std::string& message);
// "'path'" quoted for messages.
std::string Quote(const std::string& s);

// Options a command accepts.
struct OptionDef {
  std::string longName;  // without "--"
  char shortName;        // 0 when none
  bool takesValue;
};

class Args {
 public:
  // Parses argv; unknown options, missing values and values given to flags are
  // usage failures. "--" ends the options; "-" alone is a positional.
  Args(const std::vector<std::string>& argv, const std::vector<OptionDef>& defs);

  bool Has(const std::string& name) const { return values_.count(name) != 0; }
  // The last value given, or fallback.
  std::string Get(const std::string& name, const std::string& fallback = "") const;
  const std::vector<std::string>& All(const std::string& name) const;
  const std::vector<std::string>& Positional() const { return positional_; }
  // Positional count checks (usage failures).
  void Expect(size_t min, size_t max = SIZE_MAX) const;
  // An integer option in [min, max] (usage failure otherwise).
  long long Integer(const std::string& name, long long fallback, long long min,
                    long long max) const;

 private:
  std::map<std::string, std::vector<std::string>> values_;
  std::vector<std::string> positional_;
};

// Options every command has.
struct Common {
  bool quiet = false;
  bool verbose = false;  // -v: say what is done, file by file
};

struct Command {
  std::string name;      // "crypt", "zip create"
  std::string synopsis;  // after "tvstd NAME "
  std::string summary;   // one line
  std::string help;      // the options and notes, already laid out
  std::vector<OptionDef> options;
  std::function<int(const Args&, const Common&)> run;
};

// The commands of each family, registered by main.
std::vector<Command> CryptCommands();
std::vector<Command> XlsCommands();
std::vector<Command> CompactCommands();
std::vector<Command> ZipCommands();

// An output file written under a temporary name beside its target and renamed
// over it only by Commit, so that a failure never leaves a half-written file.
// A target that is not a regular file is never replaced: a link to a file has
// the file it names replaced, and a device or a pipe is written through once
// the result is complete.
class OutputFile {
 public:
  explicit OutputFile(std::string target);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& temp() const { return temp_; }
  const std::string& target() const { return target_; }
  // Renames the temporary file to the target (replacing it when overwrite).
  void Commit(bool overwrite);

 private:
  std::string target_;
  std::string replaced_;  // the file the rename replaces; empty: written through
  std::string temp_;
  Tracked tracked_;
  bool committed_ = false;
};

// A temporary file in the system's temporary directory, created empty and
// readable by the current user only (it may hold plain text), removed at the
// end.
class TempFile {
 public:
  TempFile();
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  Tracked tracked_;
};

// The tool keeps names in UTF-8 on every system; these give the path of one
// and the UTF-8 text of a path.
std::filesystem::path PathOf(const std::string& utf8);
std::string TextOf(const std::filesystem::path& path);

// The name part of temporary names: the process id and a random part, so
// that a later run can tell a dead run's leftovers.
std::string UniqueName();

// Copies all of standard input into path, or path to standard output.
void SpoolStdin(const std::string& path);
void CopyToStdout(const std::string& path);
bool FileExists(const std::string& path);
void RemoveFile(const std::string& path);

// Standard input and output as files, for the engines, which work on files.
// "-" names the standard stream; any other name is a file.
inline bool IsStdio(const std::string& name) { return name == "-"; }

// An input operand: a file as it is, or standard input ("-") copied into a
// private temporary file first.
class InputFile {
 public:
  explicit InputFile(const std::string& operand);
  // The file to read (UTF-8).
  const std::string& path() const { return path_; }
  bool fromStdin() const { return spooled_ != nullptr; }
  // The operand for messages ("standard input" for "-").
  const std::string& shown() const { return shown_; }

 private:
  std::unique_ptr<TempFile> spooled_;
  std::string path_;
  std::string shown_;
};

// An output operand: a file written under a temporary name and renamed when
// complete (OutputFile), or standard output ("-") written from a private
// temporary file once the result is complete, so that a failure never sends
// half a result down a pipe.
class OutputTarget {
 public:
  // binary: refuse a terminal as standard output unless forced (what it
  // names: "compacted data", "an archive"...). An existing file is refused
  // unless forced.
  OutputTarget(const std::string& operand, bool force, const char* binaryWhat = nullptr);
  // Where the engine writes (UTF-8).
  const std::string& path() const;
  bool toStdout() const { return direct_ != nullptr; }
  const std::string& shown() const { return shown_; }
  // Puts the result in place.
  void Commit();

 private:
  std::unique_ptr<TempFile> direct_;
  std::unique_ptr<OutputFile> file_;
  std::string shown_;
};

// Refuses binary data on a terminal unless forced.
void RefuseTerminal(bool force, const std::string& what);

// A byte count with an optional suffix K, M or G (powers of 1024; "1440K",
// "100M", also written "KB", "KiB"), in [min, max]; a usage failure
// otherwise.
uint64_t ParseSize(const std::string& text, const std::string& option, uint64_t min, uint64_t max);

// The bar on standard error (only when it is a terminal, not quiet, and the
// work lasts more than half a second): share done, bytes, rate, time left.
class ProgressBar {
 public:
  // total: the bytes of the whole work (0 when unknown: percentages only).
  ProgressBar(const Common& common, std::string label, uint64_t total = 0);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  // Percent of the whole work.
  void Update(int percent);
  // Bytes of the whole work done (with a known total).
  void Bytes(uint64_t done);
  void Done();

 private:
  void Draw(uint64_t done);
  bool active_;
  uint64_t total_;
  std::unique_ptr<tvstd::progress::Meter> meter_;
  std::chrono::steady_clock::time_point start_;
};

// A name from a file (an archive entry) fit for the terminal: control
// characters shown as escapes, so that none reaches the terminal as such.
std::string Printable(const std::string& utf8);

// The first character of a UTF-8 name that the engines' code page cannot
// hold, described for a message ("'\xC5\xBF' (U+017F)"), or "" when every
// character can be written.
std::string UnencodableCharacter(const std::string& utf8);

// Prints a warning ("tvstd: warning: ...") unless quiet.
void Warn(const Common& common, const std::string& message);

}  // namespace tvstd::tool
