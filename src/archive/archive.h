// The archive engine: the per-instance table of open archives and the
// operations on them (single-file and multi-part). Operations answer a small
// code: 0 success, otherwise one of the codes below. All file access goes
// through FileStream and the path helpers of the file layer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "archive/format.h"
#include "fileio/fileio.h"

namespace tvstd::archive {

enum Code : int {
  kOk = 0,
  kNotFound = 1,
  kAccessDenied = 2,
  kDamaged = 3,
  kPartMissing = 4,  // also: the archive could not be reopened
  kCannotWrite = 5,
  kOutOfOrder = 6,
  kAlreadyPresent = 7,
  kSelfAdd = 8,
  kSingleOnly = 9,  // forbidden on a single-file archive
  kMultiOnly = 10,  // forbidden on a multi-part archive
  kReadOnly = 11,
  kBadPartSize = 12,
  kNameInUse = 13,
  kNoSuchArchive = 14,
  kUnsafeName = 15,  // only with normalised names: a ".." component
};

// Path modes (entry names and extraction) and open modes.
enum : int { kPathNone = 0, kPathDrive = 1, kPathDirectory = 2, kPathName = 4, kPathExt = 8 };
enum : int { kOpenRead = 0, kOpenWrite = 1, kOpenCreate = 2 };

constexpr uint32_t kDefaultPartSize = 1457660;
constexpr uint32_t kCopyPiece = 32768;

// Percentage done of a long operation (empty: no reports).
using Progress = std::function<void(int percent)>;
// Asks for the medium holding part `number` (1-based); true to retry.
using InsertPrompt =
    std::function<bool(int number, const std::string& archive, const std::string& entry)>;

// An entry chosen by name (ignoring case) or by 1-based position.
struct EntryRef {
  static EntryRef Name(std::string n) { return EntryRef{false, 0, std::move(n)}; }
  static EntryRef Index(int32_t i) { return EntryRef{true, i, {}}; }
  bool byIndex = false;
  int32_t index = 0;
  std::string name;
};

// Where an extracted entry goes: into a directory (empty: the current
// directory of the current drive), or by path mode (0 current directory,
// 1 the stored name itself, 2 the stored directory below the current one,
// 3 the name alone, relative).
struct Destination {
  static Destination Directory(std::string d) { return Destination{true, std::move(d), 0}; }
  static Destination Mode(int m) { return Destination{false, {}, m}; }
  bool toDirectory = true;
  std::string directory;
  int pathMode = 0;
};

// A file whose entry name an entry has already, ignoring case, and what the
// adding does about it (see Archive::SetCaseTwinPolicy).
struct NameClash {
  std::string source;    // the file being added
  std::string name;      // the entry name it would take
  std::string existing;  // the entry that has it
  std::string renamed;   // the free name offered for kRename: NAME~1.EXT, ~2...
};
enum class ClashAnswer { kRefuse, kSkip, kRename };
using CaseTwinPolicy = std::function<ClashAnswer(const NameClash&)>;

// The entry name AddFile gives a source under a path mode. Normalised names
// (the command-line tool's) are relative and use '\' alone: the drive
// (unless the mode keeps it), the leading separators (unless the mode keeps
// the drive), "." components and doubled separators go, and a ".." component
// answers kUnsafeName.
int EntryNameFor(const std::string& source, int pathMode, bool normalised, std::string* name);

struct AddWork;
class ArchiveChange;

class Archive {
 public:
  explicit Archive(std::string path);
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  const std::string& path() const { return path_; }
  bool multiPart() const { return multi_; }
  bool writable() const { return writable_; }
  const std::vector<ArchiveEntry>& entries() const { return entries_; }
  uint32_t partSize() const { return partSize_; }
  uint32_t reserve() const { return reserve_; }
  uint32_t partCount() const { return partCount_; }
  const std::string& currentFile() const { return current_; }
  bool locked() const { return locked_; }
  // After a failed Attach: whether another program holds the archive (the
  // code is then kDamaged, as the lock hides the archive's bytes).
  bool inUse() const { return inUse_; }

  // Reads header and directory. A single-file archive is locked for as long
  // as it stays attached, and a change that died half way through is rolled
  // back first; an archive whose lock cannot be taken is not read at all.
  int Attach(bool writable);
  void Detach();

  // How AddFile names entries (EntryNameFor); the component's routines keep
  // the names SplitPath gives.
  void SetNormalisedNames(bool on) { normalised_ = on; }
  // Asked when a new entry's name is taken (ignoring case) instead of
  // answering kAlreadyPresent: refuse (kAlreadyPresent), skip the file (kOk,
  // nothing added) or add it under clash.renamed. None: refuse.
  void SetCaseTwinPolicy(CaseTwinPolicy policy) { twinPolicy_ = std::move(policy); }

  int AddFile(const std::string& source, int pathMode, const Progress& progress, bool rewrite);
  // Whether an entry of `length` bytes named with `nameSize` bytes keeps the
  // format's 32-bit fields in range: the entry below 4 GiB and the archive,
  // its blocks counted at their largest, at most 4 GiB - 1. AddFile answers
  // kCannotWrite, before writing anything, for an entry that does not fit.
  bool Fits(uint64_t length, size_t nameSize) const;
  int AddDirectory(const std::string& directory, bool recursive, int pathMode,
                   const Progress& progress);
  int Extract(const EntryRef& ref, const Destination& dest, const InsertPrompt& prompt,
              const Progress& progress);
  int ExtractAll(const Destination& dest, const InsertPrompt& prompt, const Progress& progress);
  // Extract with the place chosen by the caller: the entry's bytes go to the
  // file at target itself (its folder must exist), whatever the entry's name;
  // a directory entry makes the directory target. For a program that writes
  // each entry under a temporary name beside its final one.
  int ExtractFile(const EntryRef& ref, const std::string& target, const InsertPrompt& prompt,
                  const Progress& progress);
  int Delete(const EntryRef& ref);
  int DeleteAll();
  int Rename(const EntryRef& ref, const std::string& newName);
  int Find(const std::string& pattern, bool exact, int32_t first, int32_t* index) const;
  std::string List() const;
  int Info(const EntryRef& ref, bool detail, std::string* out) const;
  int EntrySize(const EntryRef& ref, bool stored, uint32_t* out) const;
  uint64_t Size(bool stored) const;
  int PathPart(int32_t index, unsigned parts, std::string* out) const;

  int PartsNeeded(uint32_t partSize, uint32_t reserve, uint32_t* count) const;
  // Split and merge; a multi-disk split leaves the archive detached (the
  // caller removes it from its table).
  int Split(const std::string& destination, uint32_t partSize, const InsertPrompt& prompt,
            bool multiDisk, uint32_t reserve);
  int Merge(const std::string& destination, const InsertPrompt& prompt);

  // Position of the first data byte of entry i in the single-file layout.
  uint64_t DataOffset(size_t i) const;
  uint64_t DataEnd() const { return DataOffset(entries_.size()); }

 private:
  int Resolve(const EntryRef& ref) const;  // index into entries_, or -1
  // Whether an entry has this name, ignoring case (an index kept on the side,
  // rebuilt after any change of the directory but an append).
  bool HasName(const std::string& name) const;
  void NamesChanged() { namesValid_ = offsetsValid_ = false; }
  int RemoveDirectoryFromFile();
  // Ends a change begun with a journal: made final when the file holds the
  // in-memory directory (`written`), otherwise rolled back together with the
  // directory in memory (`before`). Answers whether the change stands.
  bool FinishChange(ArchiveChange& change, bool written, std::vector<ArchiveEntry> before);
  bool WriteDirectoryToFile();
  bool TryWriteDirectory();
  void Lock();
  void Unlock();
  // The first free name NAME~n.EXT for a name that is taken.
  std::string TwinName(const std::string& name) const;
  int AddOne(const std::string& source, int pathMode, const Progress& progress);
  // One folder of a walk (and, recursive, those below it): entries go to the
  // directory in memory only, which the walk writes back once.
  int AddDirectoryLevel(const std::string& directory, bool recursive, int pathMode,
                        const Progress& progress);
  int DestinationPath(const ArchiveEntry& e, const Destination& dest, std::string* out) const;
  int ExtractAt(size_t idx, const std::string& target, const InsertPrompt& prompt,
                const Progress& progress);
  int MakePart(const std::string& destination, uint32_t partSize, uint32_t i, uint32_t n,
               uint32_t reserve, bool move);
  int JoinPart(FileStream& part, const std::string& destination, uint32_t i);

  std::string path_;
  bool multi_ = false;
  bool writable_ = false;
  bool attached_ = false;
  std::vector<ArchiveEntry> entries_;
  uint32_t partSize_ = 0;
  uint32_t reserve_ = 0;
  uint32_t partCount_ = 1;
  std::string current_;
  std::unique_ptr<FileStream> lock_;
  bool locked_ = false;
  bool inUse_ = false;
  mutable std::unordered_set<std::string> upperNames_;
  mutable bool namesValid_ = false;
  mutable std::vector<uint64_t> offsets_;  // DataOffset of entries 0..n
  mutable bool offsetsValid_ = false;
  std::unique_ptr<uint8_t[]> piece_;      // Extract's copy buffer, kept between entries
  std::unique_ptr<AddWork> work_;         // codec and buffers of AddFile, kept between files
  bool batch_ = false;                    // inside AddDirectory's walk
  std::unique_ptr<FileStream> appender_;  // the walk's stream onto the archive
  bool normalised_ = false;
  CaseTwinPolicy twinPolicy_;
};

// The open archives of one instance, by the name the program chose (compared
// exactly). Destroying the table closes every archive in it.
class ArchiveTable {
 public:
  int Create(const std::string& name, const std::string& path);
  int Open(const std::string& name, const std::string& path, int mode);
  int Close(const std::string& name);
  // nullptr when the name is unknown.
  Archive* Get(const std::string& name);
  // Split through the table, which forgets an archive a multi-disk split closed.
  int Split(const std::string& name, const std::string& destination, uint32_t partSize,
            const InsertPrompt& prompt, bool multiDisk, uint32_t reserve);
  size_t size() const { return archives_.size(); }

 private:
  std::unordered_map<std::string, std::unique_ptr<Archive>> archives_;
};

// Letter case folding of the system's ANSI code page (Windows-1252).
std::string UpperAnsi(std::string s);
bool SameIgnoringCase(const std::string& a, const std::string& b);
// False for an entry name that could lead an extraction out of its
// destination: a ".." component or a drive beyond the leading one.
bool EntryNameIsSafe(const std::string& name);

// Local calendar time of a file time (100 ns since 1601, UTC).
struct LocalTimeParts {
  int year, month, day, hour, minute, second;
};
LocalTimeParts FileTimeToLocalParts(uint64_t fileTime);

}  // namespace tvstd::archive
