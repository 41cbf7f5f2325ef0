// The frame of the tvstd tool: exit codes, failures, the option parser, the
// command table, output files written under a temporary name, and progress.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cleanup.h"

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

// A percentage on standard error, drawn only when it is a terminal.
class ProgressBar {
 public:
  ProgressBar(const Common& common, std::string label);
  ~ProgressBar();
  void Update(int percent);
  void Done();

 private:
  bool active_;
  std::string label_;
  int last_ = -1;
};

// A name from a file (an archive entry) fit for the terminal: control
// characters shown as escapes, so that none reaches the terminal as such.
std::string Printable(const std::string& utf8);

// Prints a warning ("tvstd: warning: ...") unless quiet.
void Warn(const Common& common, const std::string& message);

}  // namespace tvstd::tool
