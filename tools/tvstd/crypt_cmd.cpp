// tvstd crypt | uncrypt: the file encryption of the component, for files and
// for standard input and output.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "cli.h"
#include "console.h"
#include "crypt/errors.h"
#include "crypt/file_crypt.h"
#include "frame/messages.h"

namespace tvstd::tool {
namespace {

const std::vector<OptionDef> kOptions = {
    {"algorithm", 'a', true}, {"format", 'f', true},     {"output", 'o', true},
    {"password-fd", 0, true}, {"password-env", 0, true}, {"password-file", 0, true},
    {"password", 0, true},    {"force", 0, false},
};

constexpr char kHelp[] =
    "Options:\n"
    "  -a, --algorithm ALG   none (0), byte (1, the default) or rc5 (2)\n"
    "  -f, --format FMT      binary (the default) or text (lines of printable\n"
    "                        characters)\n"
    "  -o, --output FILE     write FILE (written under a temporary name, renamed\n"
    "                        when complete); '-' or none: standard output, written\n"
    "                        as it is made\n"
    "      --force           replace an existing output file; write binary data\n"
    "                        to a terminal\n"
    "Password (asked on the terminal without echo unless one of these is given):\n"
    "      --password-fd N   read the first line of file descriptor N\n"
    "      --password-env NAME  take the value of environment variable NAME\n"
    "      --password-file FILE  read the first line of FILE\n"
    "      --password PASS   on the command line: visible to other users, warns\n"
    "  -v, --verbose         what was written, on standard error\n"
    "INPUT '-' or none reads standard input. -f is --format here, not --force.\n";

// An empty string is what an absent option gives, so it selects the default. Names and numbers are
// both accepted, in lower case only. The last line relies on Fail not returning, as there is no
// value to return after it.
int ParseAlgorithm(const std::string& s) {
  if (s.empty() || s == "1" || s == "byte") return 1;
  if (s == "0" || s == "none") return 0;
  if (s == "2" || s == "rc5") return 2;
  Fail(kExitUsage, "unknown algorithm " + Quote(s) + " (none, byte or rc5)");
}

int ParseFormat(const std::string& s) {
  if (s.empty() || s == "0" || s == "binary") return 0;
  if (s == "1" || s == "text") return 1;
  Fail(kExitUsage, "unknown format " + Quote(s) + " (binary or text)");
}

// Takes the password from the one source given, or from the terminal, and returns it in the form
// the engine takes. The working copy is scrubbed here, and the caller has to scrub the returned
// one.
std::string ReadPassword(const Args& args, const Common& common, bool confirm) {
  // Each Has counts as 0 or 1, so the sum is the number of sources named. Two or more are refused
  // instead of letting one silently win.
  int sources = args.Has("password-fd") + args.Has("password-env") + args.Has("password-file") +
                args.Has("password");
  if (sources > 1) Fail(kExitUsage, "give the password one way only");
  std::string password;
  if (args.Has("password-fd")) {
    // The bounds limit the number to between 0 and 1048576, so the cast to int cannot lose
    // anything.
    const int fd = static_cast<int>(args.Integer("password-fd", 0, 0, 1 << 20));
    if (!ReadLineFromFd(fd, &password))
      Fail(kExitIo, "cannot read the password from file descriptor " + std::to_string(fd));
  } else if (args.Has("password-env")) {
    const std::string name = args.Get("password-env");
    const char* value = std::getenv(name.c_str());
    if (!value) Fail(kExitUsage, "environment variable " + Quote(name) + " is not set");
    password = value;
  } else if (args.Has("password-file")) {
    const std::string path = args.Get("password-file");
    std::FILE* f = OpenFile(path, "rb");
    if (!f) Fail(kExitIo, "cannot open " + Quote(path));
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') password.push_back(static_cast<char>(c));
    std::fclose(f);
    // Drops the carriage return of a file with Windows line ends: "secret\r\n" gives "secret". The
    // loop has already stopped at the newline, so further lines are not read.
    if (!password.empty() && password.back() == '\r') password.pop_back();
  } else if (args.Has("password")) {
    Warn(common,
         "a password on the command line can be seen by other users; use "
         "--password-fd, --password-env or the prompt");
    password = args.Get("password");
  } else {
    if (!ReadSecret("Password: ", &password))
      Fail(kExitUsage, "no terminal to ask the password on; use --password-fd or --password-env");
    // Asked twice only at the prompt and only for encryption, where a typing slip would go
    // unnoticed until the file could not be decrypted.
    if (confirm) {
      std::string again;
      const bool ok = ReadSecret("Password again: ", &again);
      // Compared before the second copy is scrubbed, as scrubbing empties it. Both copies are
      // cleared before Fail leaves the function.
      const bool same = ok && again == password;
      Scrub(again);
      if (!same) {
        Scrub(password);
        Fail(kExitUsage, "the passwords do not match");
      }
    }
  }
  // The flag tells the conversion that the text came from the command line, whose encoding can
  // differ from that of the other sources.
  std::string bytes = EnginePassword(password, args.Has("password"));
  Scrub(password);
  return bytes;
}

// Groups engine errors by who can act on them: wrong use of the options, bad data or password, and
// input/output for the rest, including codes not listed.
int ExitFor(uint32_t error) {
  switch (error) {
    case crypt::kErrNoAlgorithm:
    case crypt::kErrEmptyPassword: return kExitUsage;
    case crypt::kErrDecode:
    case crypt::kErrBadPassword:
    case crypt::kErrInit:
    case crypt::kSilentFailure: return kExitData;
    default: return kExitIo;
  }
}

std::string TextFor(uint32_t error, bool decrypting) {
  if (error == crypt::kSilentFailure) return "input too short to be an encrypted file";
  // When decrypting, this error cannot be pinned on the password alone, so the text names both
  // causes. When encrypting, the built-in message is used.
  if (decrypting && error == crypt::kErrBadPassword) return "wrong password or damaged file";
  const char* text = BuiltinMessage(static_cast<int>(error), 1);
  // A code without a built-in message is still reported, by its number.
  return text ? text : "failed (error " + std::to_string(error) + ")";
}

// Runs both directions. Everything that can be refused from the arguments and the file names is
// checked first, so the user is not asked for a password in vain. Then the input is spooled if
// needed, the engine runs, and the output is committed only after it reports success.
int RunCrypt(const Args& args, const Common& common, bool decrypt) {
  args.Expect(0, 1);
  const int algorithm = ParseAlgorithm(args.Get("algorithm"));
  const int format = ParseFormat(args.Get("format"));
  const std::string input = args.Positional().empty() ? "-" : args.Positional()[0];
  const std::string output = args.Get("output", "-");
  const bool force = args.Has("force");
  const bool toStdout = output == "-";
  // Binary data on a terminal is of no use to anyone and can upset it.
  if (toStdout && !force && IsTerminal(Stream::kOut) && (decrypt ? false : format == 0))
    Fail(kExitUsage,
         "encrypted data not written to a terminal (use -o FILE, --format text or "
         "--force)");
  if (!toStdout && !force && FileExists(output))
    Fail(kExitIo, Quote(output) + " already exists (use --force to replace it)");
  if (input != "-" && !FileExists(input)) Fail(kExitIo, "cannot open " + Quote(input));

  // Descriptor 0 is standard input, so the password line would be taken from the front of the
  // data. Integer is called only when the option is present.
  if (input == "-" && args.Has("password-fd") && args.Integer("password-fd", 0, 0, 1 << 20) == 0)
    Fail(kExitUsage, "standard input cannot carry both the password and the data");

  std::string password;
  // Algorithm 0 uses no password, so nothing is asked and the engine gets an empty string. The
  // last argument asks for confirmation when encrypting only.
  if (algorithm != 0) {
    password = ReadPassword(args, common, !decrypt);
    if (password.empty()) Fail(kExitUsage, "empty passwords are not allowed");
  }

  // Standard input passes through a private temporary file: the engine reads
  // files, and the sum comes before the cipher text.
  std::optional<TempFile> spooled;
  std::string source = input;
  if (input == "-") {
    // The temporary file belongs to the optional, which lives to the end of the function, so it is
    // still there while the engine reads it.
    spooled.emplace();
    SpoolStdin(spooled->path());
    source = spooled->path();
  }
  std::unique_ptr<OutputFile> file;
  if (!toStdout) file = std::make_unique<OutputFile>(output);

  // Converted only now, because the path may have been replaced by that of the spooled input,
  // which the engine also needs in its own code page.
  source = EngineName(source);
  uint32_t error = 0;
  uint64_t written = 0;  // bytes of the result, for -v
  // Two ways to run the engine. Binary format into a named file lets the engine write the file
  // itself; standard output or the text format goes through a sink. With a named file both ways
  // write to its temporary name.
  if (toStdout || format != 0) {
    // Standard output gets the result as it is made (no temporary copy), and
    // the text form is encoded on the way (no intermediate file): the sink
    // forms of the engine.
    std::FILE* sinkFile = toStdout ? stdout : OpenFile(file->temp(), "wb");
    if (!sinkFile) Fail(kExitIo, "cannot write " + Quote(output));
    bool wrote = true;
    const crypt::ByteSink sink = [&](const uint8_t* data, size_t length) {
      // A short write makes the sink return false and is kept in "wrote", so that it can be
      // reported as an output error instead of whatever code the engine returns.
      wrote = std::fwrite(data, 1, length, sinkFile) == length;
      written += length;
      return wrote;
    };
    error =
        decrypt
            ? crypt::UncryptFileToSink(source.c_str(), sink, password.c_str(), algorithm, format)
            : crypt::CryptFileToSink(source.c_str(), sink, password.c_str(), algorithm, format);
    // Buffered data may fail to reach the disk only at this point, so the result counts as a write
    // error. Standard output is flushed but left open, as main flushes it again before it exits.
    const bool closed = toStdout ? std::fflush(stdout) == 0 : std::fclose(sinkFile) == 0;
    // Cleared before any of the checks below can leave the function.
    Scrub(password);
    if (!wrote || !closed)
      Fail(kExitIo, "cannot write " + (toStdout ? std::string("standard output") : Quote(output)));
  } else {
    const std::string target = EngineName(file->temp());
    error = decrypt ? crypt::UncryptFile(source.c_str(), target.c_str(), password.c_str(),
                                         algorithm, format)
                    : crypt::CryptFile(source.c_str(), target.c_str(), password.c_str(), algorithm,
                                       format);
    Scrub(password);
  }
  // Leaves before Commit, so a failed run does not replace the output file.
  if (error != 0) Fail(ExitFor(error), TextFor(error, decrypt));
  std::error_code ec;
  // The size is taken while the file still has its temporary name. It replaces the sink's count,
  // which stays 0 when the engine wrote the file itself.
  if (file) written = std::filesystem::file_size(PathOf(file->temp()), ec);
  if (file) file->Commit(true);
  if (common.verbose && !common.quiet)
    std::fprintf(stderr, "%s %s -> %s (%llu bytes)\n", decrypt ? "decrypted" : "encrypted",
                 input == "-" ? "standard input" : input.c_str(),
                 toStdout ? "standard output" : output.c_str(),
                 static_cast<unsigned long long>(ec ? 0 : written));
  return kExitOk;
}

}  // namespace

std::vector<Command> CryptCommands() {
  return {
      {"crypt", "[OPTIONS] [INPUT]", "Encrypt a file or standard input with a password.", kHelp,
       kOptions, [](const Args& a, const Common& c) { return RunCrypt(a, c, false); }},
      {"uncrypt", "[OPTIONS] [INPUT]",
       "Decrypt a file or standard input; a wrong password is detected.", kHelp, kOptions,
       [](const Args& a, const Common& c) { return RunCrypt(a, c, true); }},
  };
}

}  // namespace tvstd::tool
