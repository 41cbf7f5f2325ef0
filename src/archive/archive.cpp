// The archive table and the single-file operations; see archive.h.
#include "archive/archive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "archive/archive_io.h"
#include "archive/codec.h"
#include "archive/journal.h"
#include "frame/bytes.h"

namespace tvstd::archive {
namespace {

bool EndsWithSeparator(const std::string& p) {
  return !p.empty() && (p.back() == '\\' || p.back() == '/');
}

bool IsUnc(const std::string& p) {
  return p.size() >= 2 && (p[0] == '\\' || p[0] == '/') && (p[1] == '\\' || p[1] == '/');
}

// Upper-cases one byte by the layout of Windows code page 1252, independent of the locale. Letters
// from 0xE0 lie 32 above their capitals, so 0xE9 becomes 0xC9; 0xF7 is left out because it is the
// division sign. The cases in the switch are letters whose capitals do not follow that distance.
unsigned char UpperChar(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;
  }
}

// Gives an empty string when the directory cannot be had.
std::string CurrentDirectory() {
  char buf[kMaxPath + 1] = {};
  if (!DriveCurrentDir(0, buf, sizeof buf)) return {};
  return buf;
}

void Report(const Progress& progress, int percent) {
  if (progress) progress(percent);
}

// Length of the archive file once `data` more bytes of blocks and `records`
// more bytes of directory are in.
uint64_t LengthWith(const Archive& a, uint64_t data, uint64_t records) {
  return a.DataEnd() + data + DirectorySize(a.entries()) + records + 4;
}

// The most a source of `length` bytes can take in blocks: a chunk that does
// not shrink is stored behind a 5-byte header.
uint64_t MostStored(uint64_t length) {
  return length + (length + kChunkSize - 1) / kChunkSize * kStoredHeader;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Whether a folder of path after its first baseLength characters (the
// destination folder, which may itself be a link) is a link: an entry written
// through one would land wherever the link points, outside the destination.
// Folders that do not exist yet are no links. The last component of a path
// that does not end with a separator (the file) is left to CreateOutput.
bool LinkOnTheWay(const std::string& path, size_t baseLength) {
  for (size_t i = baseLength + 1; i < path.size(); ++i) {
    if (!IsSeparator(path[i])) continue;
    if (IsSeparator(path[i - 1])) continue;
    if (PathIsLink(path.substr(0, i).c_str())) return true;
  }
  return false;
}

// Length of the folder part before a path's last component (a trailing
// separator, as a directory entry has, does not count as one).
size_t FolderLength(const std::string& path) {
  size_t end = path.size();
  while (end > 0 && IsSeparator(path[end - 1])) --end;
  while (end > 0 && !IsSeparator(path[end - 1])) --end;
  return end;
}

// Creates or empties an extracted file itself, never what a link at its path
// points to, and opens it once for the whole extraction, for reading and
// writing and for this handle alone: as nobody else can hold it, its writes
// need no look at other handles' locks.
bool CreateOutput(const std::string& target, FileHandle* out) {
  return FileCreateNoLink(target.c_str(), kFileRead | kFileWrite, out);
}

// Gives a complete output the entry's times through its handle, closes it and
// then gives it the entry's attributes (a read-only one last of all).
void FinishOutput(FileHandle out, const std::string& target, const FileStatus& st) {
  FileSetTimes(out, st.creationTime, st.lastAccessTime, st.lastWriteTime);
  const bool applied = FileApplyHandleAttributes(out, st.attributes);
  FileClose(out);
  if (!applied) FileApplyAttributes(target.c_str(), st.attributes);
}

}  // namespace

// ---------------------------------------------------------------------------
std::string UpperAnsi(std::string s) {
  for (auto& c : s) c = static_cast<char>(UpperChar(static_cast<unsigned char>(c)));
  return s;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperChar(static_cast<unsigned char>(a[i])) != UpperChar(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Decides whether a stored name may be turned into a path. The leading drive is set aside and the
// rest is checked part by part: "docs\a.txt" passes, while "docs\..\a.txt" is refused for its ".."
// part.
bool EntryNameIsSafe(const std::string& name) {
  // Functions taking c_str() would stop at the NUL and see a shorter name than the one checked
  // here.
  if (name.find('\0') != std::string::npos) return false;
  // The drive (a letter or a UNC server and share) may only lead the name.
  std::string rest = name;
  const std::string drive = SplitPath(name.c_str(), kPartDrive);
  // A name that starts with two separators but yields no server and share has no drive to set
  // aside, so it is refused whole.
  if (IsUnc(name) && drive.empty()) return false;
  rest = name.substr(drive.size());
  size_t start = 0;
  // The bound includes rest.size(), so the empty part after a trailing separator is visited too;
  // then start becomes size + 1 and the loop ends. Empty parts are accepted.
  while (start <= rest.size()) {
    size_t end = rest.find_first_of("\\/", start);
    if (end == std::string::npos) end = rest.size();
    const std::string part = rest.substr(start, end - start);
    if (part == ".." || part.find(':') != std::string::npos) return false;
    start = end + 1;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Archive: attaching, the lock, the directory on file.

struct AddWork {
  ChunkCompressor compressor;
};

Archive::Archive(std::string path) : path_(std::move(path)) {}

Archive::~Archive() { Detach(); }

// Looks the name up in a set of upper-cased names that is built on first use. Code that changes
// entry names must call NamesChanged or, as AddFile does, put the new name into the set itself.
bool Archive::HasName(const std::string& name) const {
  if (!namesValid_) {
    upperNames_.clear();
    for (const auto& e : entries_) upperNames_.insert(UpperAnsi(e.name));
    namesValid_ = true;
  }
  return upperNames_.count(UpperAnsi(name)) != 0;
}

// May be called repeatedly: a range already held is not locked twice. Without a lock stream, as
// for a multi-part archive, it does nothing, and a failed lock just leaves locked_ false.
void Archive::Lock() {
  if (lock_ && lock_->IsOpen() && !locked_) locked_ = lock_->LockRange(1, 1);
}

// locked_ makes sure that only a range really obtained is released. It must run while lock_ is
// still open.
void Archive::Unlock() {
  if (lock_ && locked_) lock_->UnlockRange(1, 1);
  locked_ = false;
}

// The range is released before its stream is closed. The entries in memory are left alone; Attach
// clears them itself.
void Archive::Detach() {
  Unlock();
  if (lock_) lock_->Close();
  lock_.reset();
  attached_ = false;
}

int Archive::Attach(bool writable) {
  Detach();
  writable_ = writable;
  entries_.clear();
  NamesChanged();
  inUse_ = false;
  auto s = NewStream();
  if (!s->Open(path_.c_str(), kReadShared)) return kNotFound;
  uint8_t head[13];
  if (!ReadAll(*s, head, 8)) {
    // The byte another program's lock covers cannot be read.
    inUse_ = FileLastError() == kErrLockViolation;
    return kDamaged;
  }
  if (std::memcmp(head, kMagic, kMagicSize) != 0) return kDamaged;
  const uint8_t flag = head[7];
  if (flag & kPartIndexMask) return kOutOfOrder;
  multi_ = (flag & kFlagMultiPart) != 0;
  if (!multi_) {
    partCount_ = 1;
    partSize_ = 0;
    reserve_ = 0;
    lock_ = std::move(s);
    // Whoever holds the lock may be changing the archive: nothing is read
    // without it.
    Lock();
    if (!locked_) {
      inUse_ = true;
      Detach();
      return kDamaged;
    }
    // A change that died half way is undone first; an archive that cannot
    // be put back is not read.
    if (!RecoverJournal(path_) && InspectJournal(path_) == JournalState::kHot) {
      Detach();
      return kDamaged;
    }
  }
  const uint64_t length = multi_ ? s->GetLength() : lock_->GetLength();
  if (multi_) {
    if (!ReadAll(*s, head + 8, 5)) return kDamaged;
    partCount_ = head[8];
    partSize_ = LoadLe32(head + 9);
    // Sizes the layout cannot have would make the part arithmetic divide by
    // nothing or point before the data.
    if (partCount_ == 0 || partSize_ < kMinPartSize || length > partSize_) return kDamaged;
    reserve_ =
        partCount_ > 1 && length != partSize_ ? partSize_ - static_cast<uint32_t>(length) : 0;
  }
  attached_ = true;

  std::vector<uint8_t> dir;
  if (!multi_) {
    if (length < kDataStart + 8) return Detach(), kDamaged;
    uint8_t tail[4];
    if (lock_->Seek(static_cast<int64_t>(length - 4), 0) != length - 4 || !ReadAll(*lock_, tail, 4))
      return Detach(), kDamaged;
    const uint64_t d = LoadLe32(tail);
    if (d < 4 || d > length - kDataStart - 4) return Detach(), kDamaged;
    dir.resize(d);
    if (lock_->Seek(static_cast<int64_t>(length - 4 - d), 0) != length - 4 - d ||
        !ReadAll(*lock_, dir.data(), static_cast<uint32_t>(d)))
      return Detach(), kDamaged;
    NamesChanged();
    if (!ParseDirectory(dir.data(), dir.size(), &entries_)) return Detach(), kDamaged;
    if (DataEnd() > length - 4 - d) return entries_.clear(), Detach(), kDamaged;
  } else {
    // The first part does not say how long its directory is: read it record
    // by record, each length checked against what the part still holds.
    const uint64_t avail = length - kFirstPartHeader;
    dir.resize(4);
    if (!ReadAll(*s, dir.data(), 4)) return kDamaged;
    const uint32_t count = LoadLe32(dir.data());
    if (count > (avail - 4) / kRecordFixed) return kDamaged;
    for (uint32_t i = 0; i < count; ++i) {
      const size_t at = dir.size();
      if (avail - at < kRecordFixed) return kDamaged;
      dir.resize(at + kRecordFixed);
      if (!ReadAll(*s, dir.data() + at, kRecordFixed)) return kDamaged;
      const uint32_t len = LoadLe32(dir.data() + at);
      if (len < kRecordFixed || len - kRecordFixed > avail - dir.size()) return kDamaged;
      dir.resize(at + len);
      if (!ReadAll(*s, dir.data() + at + kRecordFixed, len - kRecordFixed)) return kDamaged;
    }
    NamesChanged();
    if (!ParseDirectory(dir.data(), dir.size(), &entries_)) return kDamaged;
  }
  return kOk;
}

uint64_t Archive::DataOffset(size_t i) const {
  // Offsets are kept for every entry, rebuilt after any change of the
  // directory but an append, which only extends them.
  if (!offsetsValid_ || offsets_.size() > entries_.size() + 1) {
    offsets_.assign(1, kDataStart);
    offsetsValid_ = true;
  }
  const size_t n = std::min(i, entries_.size());
  while (offsets_.size() <= n)
    offsets_.push_back(offsets_.back() + entries_[offsets_.size() - 1].stored);
  return offsets_[n];
}

// Turns a reference into a zero-based index or -1. Positions count from 1, so 3 gives 2, and 0
// gives -1. A name matches without regard to case, and the first of several equal names wins.
int Archive::Resolve(const EntryRef& ref) const {
  if (ref.byIndex) {
    if (ref.index < 1 || static_cast<size_t>(ref.index) > entries_.size()) return -1;
    return ref.index - 1;
  }
  for (size_t i = 0; i < entries_.size(); ++i)
    if (SameIgnoringCase(entries_[i].name, ref.name)) return static_cast<int>(i);
  return -1;
}

// Cuts the directory and its size off the file, leaving the data the
// in-memory directory describes.
int Archive::RemoveDirectoryFromFile() {
  auto s = NewStream();
  if (!s->Open(path_.c_str(), kReadWriteShared)) return kCannotWrite;
  const uint64_t end = DataEnd();
  if (s->GetLength() < end) return kDamaged;
  if (!s->SetLength(end)) return kCannotWrite;
  return kOk;
}

bool Archive::FinishChange(ArchiveChange& change, bool written, std::vector<ArchiveEntry> before) {
  if (written && change.Commit()) return true;
  // Commit rolls back on its own when it cannot delete the journal.
  change.RollBack();
  entries_ = std::move(before);
  NamesChanged();
  return false;
}

// Writes the directory from memory behind the data it describes, first
// cutting off anything beyond that data (a partly written block, an old
// directory). One retry, so that a passing failure does not leave the file
// without its directory.
bool Archive::WriteDirectoryToFile() { return TryWriteDirectory() || TryWriteDirectory(); }

bool Archive::TryWriteDirectory() {
  auto s = NewStream();
  if (!s->Open(path_.c_str(), kReadWriteShared)) return false;
  const uint64_t end = DataEnd();
  if (s->GetLength() < end) return false;
  if (!s->SetLength(end)) return false;
  if (s->Seek(0, 2) != end) return false;
  const auto dir = EncodeDirectory(entries_, true);
  if (!WriteAll(*s, dir.data(), dir.size())) return false;
  return s->Flush();
}

// ---------------------------------------------------------------------------
// Adding.

int Archive::AddFile(const std::string& source, int pathMode, const Progress& progress,
                     bool rewrite) {
  current_.clear();
  if (multi_) return kMultiOnly;
  if (!writable_) return kReadOnly;
  if (SameIgnoringCase(source, path_)) return kSelfAdd;
  std::string entryName;
  if (const int code = EntryNameFor(source, pathMode, normalised_, &entryName); code != kOk)
    return code;
  // A root or "." folder given to be added whole has no name of its own to
  // store.
  if (entryName.empty() && normalised_ && EndsWithSeparator(source)) return kOk;
  if (HasName(entryName)) {
    if (!twinPolicy_) return kAlreadyPresent;
    NameClash clash{source, entryName, {}, TwinName(entryName)};
    const int at = Resolve(EntryRef::Name(entryName));
    if (at >= 0) clash.existing = entries_[static_cast<size_t>(at)].name;
    switch (twinPolicy_(clash)) {
      case ClashAnswer::kSkip: Report(progress, 100); return kOk;
      case ClashAnswer::kRename: entryName = clash.renamed; break;
      default: return kAlreadyPresent;
    }
  }
  current_ = source;

  const bool isDir = EndsWithSeparator(source);
  std::unique_ptr<FileStream> src;
  uint64_t length = 0;
  if (!isDir) {
    if (!FileIsRegular(source.c_str())) return kNotFound;
    src = NewStream();
    if (!src->Open(source.c_str(), kRead)) return kAccessDenied;
    length = src->GetLength();
  } else if (!DirExists(source.c_str())) {
    return kNotFound;
  }
  // What the 32-bit fields cannot hold is refused before the archive is
  // touched.
  if (!Fits(length, entryName.size())) return kCannotWrite;
  // The entry is made from the source's status; without one nothing is
  // written at all.
  FileStatus st{};
  if (!FileGetStatus(source.c_str(), &st)) return kAccessDenied;

  ArchiveChange change(path_);
  if (rewrite) {
    if (!change.Begin(DataEnd())) return kCannotWrite;
    const int code = RemoveDirectoryFromFile();
    if (code != kOk) return FinishChange(change, false, entries_), code;
  }
  auto fail = [&](int code) {
    if (src) src->Close();
    if (rewrite) FinishChange(change, false, entries_);
    return code;
  };

  uint64_t stored = 0;
  if (!isDir) {
    // A walk over a directory appends through one stream, opened by its first file.
    std::unique_ptr<FileStream> own;
    if (!batch_ || !appender_) {
      own = NewStream();
      if (!own->Open(path_.c_str(), kReadWriteShared)) return fail(kCannotWrite);
      if (batch_) appender_ = std::move(own);
    }
    FileStream* const out = batch_ ? appender_.get() : own.get();
    if (out->Seek(0, 2) != DataEnd()) return fail(kCannotWrite);
    if (!work_) work_ = std::make_unique<AddWork>();
    switch (work_->compressor.Run(
        length, [&](uint8_t* chunk, uint32_t n) { return ReadAll(*src, chunk, n); },
        [&](const uint8_t* block, size_t len) { return WriteAll(*out, block, len); },
        [&](uint64_t done, uint64_t chunks) {
          Report(progress, static_cast<int>((done - 1) * 100 / chunks));
        },
        &stored)) {
      case ChunkCompressor::kReadFailed: return fail(kAccessDenied);
      case ChunkCompressor::kWriteFailed: return fail(kCannotWrite);
      case ChunkCompressor::kDone: break;
    }
    if (stored > 0xFFFFFFFFu) return fail(kCannotWrite);
  }
  if (src) src->Close();
  // The times as they are now that the source has been read.
  FileStatus after{};
  if (FileGetStatus(source.c_str(), &after)) st = after;

  ArchiveEntry e;
  e.name = entryName;
  e.size = static_cast<uint32_t>(length);
  e.stored = static_cast<uint32_t>(stored);
  e.creationTime = st.creationTime;
  e.lastWriteTime = st.lastWriteTime;
  e.lastAccessTime = st.lastAccessTime;
  e.attributes = st.attributes & ~kNormalAttribute;
  if (namesValid_) upperNames_.insert(UpperAnsi(e.name));
  entries_.push_back(std::move(e));
  if (rewrite && !FinishChange(change, WriteDirectoryToFile(),
                               std::vector<ArchiveEntry>(entries_.begin(), entries_.end() - 1)))
    return kCannotWrite;
  Report(progress, 100);
  return kOk;
}

int EntryNameFor(const std::string& source, int pathMode, bool normalised, std::string* name) {
  const unsigned parts = (pathMode & 15) | ((pathMode & kPathDrive) ? 14 : 12);
  *name = SplitPath(source.c_str(), parts);
  if (!normalised) return kOk;
  const bool keepRoot = (pathMode & kPathDrive) != 0;
  const std::string drive = keepRoot ? SplitPath(name->c_str(), kPartDrive) : std::string();
  std::string rest = name->substr(drive.size());
  const bool directory = !rest.empty() && (rest.back() == '\\' || rest.back() == '/');
  std::string out = drive;
  if (keepRoot && !rest.empty() && (rest[0] == '\\' || rest[0] == '/')) out += '\\';
  bool first = true;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find_first_of("\\/", start);
    if (end == std::string::npos) end = rest.size();
    const std::string part = rest.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return kUnsafeName;
    if (!first) out += '\\';
    out += part;
    first = false;
  }
  if (directory && !first) out += '\\';
  *name = out;
  return kOk;
}

std::string Archive::TwinName(const std::string& name) const {
  const bool directory = EndsWithSeparator(name);
  const std::string base = directory ? name.substr(0, name.size() - 1) : name;
  const size_t slash = base.find_last_of("\\/");
  const size_t dot = base.rfind('.');
  const size_t cut = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)
                         ? dot
                         : base.size();
  for (int n = 1;; ++n) {
    std::string candidate =
        base.substr(0, cut) + "~" + std::to_string(n) + base.substr(cut) + (directory ? "\\" : "");
    if (!HasName(candidate)) return candidate;
  }
}

bool Archive::Fits(uint64_t length, size_t nameSize) const {
  return length <= kMaxEntrySize &&
         LengthWith(*this, MostStored(length), kRecordFixed + nameSize) <= kMaxArchiveLength;
}

int Archive::AddDirectory(const std::string& directory, bool recursive, int pathMode,
                          const Progress& progress) {
  current_.clear();
  // A path that is no directory answers 1 whatever the archive; the kind and
  // mode are checked before the directory is taken off the file, which a
  // multi-part archive's first part must never have done to it.
  std::string dir = directory;
  if (!EndsWithSeparator(dir)) dir += '\\';
  if (!DirExists(dir.c_str())) return kNotFound;
  if (multi_) return kMultiOnly;
  if (!writable_) return kReadOnly;
  // One change for the whole walk: a process that dies in it leaves the
  // archive as it was before it. The directory comes off the file once and
  // goes back once, at the end, with one flush, however many folders the walk
  // holds; a file that fails stops the walk and keeps what was added before
  // it, as the directory in memory does.
  ArchiveChange change(path_);
  if (!change.Begin(DataEnd())) return kCannotWrite;
  std::vector<ArchiveEntry> before = entries_;
  int code = RemoveDirectoryFromFile();
  if (code != kOk) return FinishChange(change, false, std::move(before)), code;
  batch_ = true;
  code = AddDirectoryLevel(directory, recursive, pathMode, progress);
  batch_ = false;
  appender_.reset();
  const bool written = WriteDirectoryToFile();
  if (!FinishChange(change, written, std::move(before)) && code == kOk) return kCannotWrite;
  return code;
}

int Archive::AddDirectoryLevel(const std::string& directory, bool recursive, int pathMode,
                               const Progress& progress) {
  std::string dir = directory;
  if (!EndsWithSeparator(dir)) dir += '\\';
  if (!DirExists(dir.c_str())) return kNotFound;

  int failed = kOk;
  bool anyFile = false;
  FindRecord rec{};
  const std::string pattern = dir + "*.*";
  for (bool ok = FileFindFirst(pattern.c_str(), &rec, 0x27); ok; ok = FileFindNext(&rec)) {
    anyFile = true;
    failed = AddFile(dir + rec.name, pathMode, progress, false);
    if (failed != kOk) break;
  }
  FileFindClose(&rec);
  // A directory entry is known by its path alone: under the path modes that
  // keep none, an empty directory has nothing to store.
  if (!anyFile && (pathMode & (kPathDrive | kPathDirectory)))
    failed = AddFile(dir, pathMode, progress, false);
  if (failed != kOk) return failed;

  if (recursive) {
    std::vector<std::string> subdirs;
    FindRecord sub{};
    for (bool ok = FileFindFirst(pattern.c_str(), &sub, 0x30); ok; ok = FileFindNext(&sub))
      subdirs.push_back(dir + sub.name);
    FileFindClose(&sub);
    for (const auto& s : subdirs) {
      const int code = AddDirectoryLevel(s, true, pathMode, progress);
      if (code != kOk) return code;
    }
  }
  return kOk;
}

// ---------------------------------------------------------------------------
// Reading entries back. A block source hands out the raw bytes of the data
// stream by their offset in the single-file layout; the reader takes one
// block at a time (header first, so it never reads past the block) and
// decodes it into its window.

namespace {

class RawSource {
 public:
  virtual ~RawSource() = default;
  // Reads count bytes at data offset pos; false when they cannot all be had.
  virtual bool ReadAt(uint64_t pos, uint8_t* out, uint32_t count) = 0;
};

// Reads through the archive's own held handle when it has one (which never
// reads the locked byte), else through a handle of its own.
class SingleFileSource : public RawSource {
 public:
  explicit SingleFileSource(FileStream* held) : s_(held) {}
  bool Open(const std::string& path) {
    if (s_ && s_->IsOpen()) return true;
    own_ = NewStream();
    s_ = own_.get();
    return own_->Open(path.c_str(), kRead);
  }
  bool ReadAt(uint64_t pos, uint8_t* out, uint32_t count) override {
    if (s_->Seek(static_cast<int64_t>(pos), 0) != pos) return false;
    return ReadAll(*s_, out, count);
  }

 private:
  FileStream* s_;
  std::unique_ptr<FileStream> own_;
};

class MultiPartSource : public RawSource {
 public:
  MultiPartSource(const Archive& a, const InsertPrompt& prompt, const std::string& entry)
      : path_(a.path()),
        dirSize_(DirectorySize(a.entries())),
        reserve_(a.reserve()),
        partSize_(a.partSize()),
        parts_(a.partCount()),
        prompt_(prompt),
        entry_(entry) {}

  bool ReadAt(uint64_t pos, uint8_t* out, uint32_t count) override {
    return ReadAcrossParts(pos, out, count, dirSize_, reserve_, partSize_, parts_,
                           [this](uint32_t k) { return OpenPart(k) ? s_.get() : nullptr; });
  }

 private:
  // Opens part k, counted from 0, unless it is the one already open. The stream is tested first
  // because current_ is 0 even before any part has been opened.
  bool OpenPart(uint32_t k) {
    if (s_ && current_ == k) return true;
    // Replaces the previous part's stream before the user may be asked for another disk.
    s_ = NewStream();
    const std::string name = PartName(path_, static_cast<int>(k));
    // Tries again for as long as the prompt answers yes. Without a prompt the first failure is
    // final. The prompt is told the part number counted from 1.
    while (!s_->Open(name.c_str(), kRead)) {
      if (!prompt_ || !prompt_(static_cast<int>(k) + 1, path_, entry_)) {
        // Dropping the unopened stream keeps a later call for the same part from taking it for an
        // open one.
        s_.reset();
        return false;
      }
    }
    current_ = k;
    return true;
  }

  std::string path_;
  uint64_t dirSize_;
  uint32_t reserve_;
  uint32_t partSize_;
  uint32_t parts_;
  InsertPrompt prompt_;
  std::string entry_;
  std::unique_ptr<FileStream> s_;
  uint32_t current_ = 0;
};

class EntryReader {
 public:
  EntryReader(RawSource& source, uint64_t offset, uint32_t stored)
      : src_(source),
        offset_(offset),
        left_(stored),
        raw_(new uint8_t[kBlockCapacity]),
        window_(new uint8_t[kBlockCapacity]) {}

  // Decodes the next block; false at the end or on damage.
  bool Refill() {
    have_ = used_ = 0;
    if (ended_) return false;
    ended_ = true;  // until this refill has given bytes
    if (left_ < kStoredHeader) return false;
    // What is left of the entry fits in the buffer (a small file's one block):
    // one read; otherwise the header first, so as not to read past the block.
    const bool whole = left_ <= kBlockCapacity;
    if (!src_.ReadAt(offset_, raw_.get(), whole ? left_ : kStoredHeader)) return false;
    uint64_t len = BlockLength(raw_.get(), kStoredHeader);
    if (len == 0) return false;
    len = std::min<uint64_t>({len, left_, kBlockCapacity});
    if (!whole && !src_.ReadAt(offset_ + kStoredHeader, raw_.get() + kStoredHeader,
                               static_cast<uint32_t>(len - kStoredHeader)))
      return false;
    codec_.SetInput(raw_.get(), len);
    codec_.SetOutput(window_.get(), kBlockCapacity);
    have_ = codec_.Decompress();
    offset_ += len;
    left_ -= static_cast<uint32_t>(len);
    ended_ = have_ == 0;
    return have_ > 0;
  }

  // Returns less than count only at the end of the entry or on damage; the caller tells these
  // apart by the entry's size. With 10 bytes left in the window, a request for 25 takes them,
  // refills and goes on for the other 15.
  uint32_t Read(uint8_t* out, uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
      if (used_ == have_ && !Refill()) break;
      const size_t n = std::min<size_t>(count - done, have_ - used_);
      std::memcpy(out + done, window_.get() + used_, n);
      used_ += n;
      done += static_cast<uint32_t>(n);
    }
    return done;
  }

 private:
  RawSource& src_;
  // Offset of the next block in the single-file layout; it moves on with left_.
  uint64_t offset_;
  // Stored bytes of the entry not yet consumed.
  uint32_t left_;
  std::unique_ptr<uint8_t[]> raw_;
  std::unique_ptr<uint8_t[]> window_;
  // The window's decoded bytes from used_ up to have_ are still to be handed out; equal values
  // mean it is empty.
  size_t have_ = 0;
  size_t used_ = 0;
  bool ended_ = false;
  BlockCodec codec_;
};

}  // namespace

int Archive::DestinationPath(const ArchiveEntry& e, const Destination& dest,
                             std::string* out) const {
  const char* name = e.name.c_str();
  const std::string file = SplitPath(name, kPartName | kPartExtension);
  const std::string dirPart = SplitPath(name, kPartDirectory);
  // Nothing below the destination folder may be a link, and the folders are
  // checked before any of them is made: a folder made through a link is
  // already a write outside. When the entry names its own folder (mode 1) or
  // goes straight into the current one, only the entry itself is below it; a
  // file is refused by CreateOutput, a directory entry here.
  if (dest.toDirectory) {
    std::string d = dest.directory.empty() ? CurrentDirectory() : dest.directory;
    if (!EndsWithSeparator(d)) d += '\\';
    const size_t base = d.size();
    size_t skip = 0;
    while (skip < dirPart.size() && (dirPart[skip] == '\\' || dirPart[skip] == '/')) ++skip;
    d += dirPart.substr(skip);
    if (LinkOnTheWay(d, base)) return kAccessDenied;
    if (!MakePath(d.c_str())) return kAccessDenied;
    *out = d + file;
    return kOk;
  }
  switch (dest.pathMode & 3) {
    case 0: {
      std::string d = CurrentDirectory();
      if (!EndsWithSeparator(d)) d += '\\';
      *out = d + file;
      return kOk;
    }
    case 2: {
      std::string d = CurrentDirectory();
      while (EndsWithSeparator(d)) d.pop_back();
      const size_t base = d.size();
      if (dirPart.empty() || (dirPart[0] != '\\' && dirPart[0] != '/')) d += '\\';
      d += dirPart;
      if (LinkOnTheWay(d, base)) return kAccessDenied;
      if (!MakePath(d.c_str())) return kAccessDenied;
      *out = d + file;
      return kOk;
    }
    case 1:
      if (file.empty() && LinkOnTheWay(e.name, FolderLength(e.name))) return kAccessDenied;
      if (!MakePath(SplitPath(name, kPartDrive | kPartDirectory).c_str())) return kAccessDenied;
      *out = e.name;
      return kOk;
    default: *out = file; return kOk;
  }
}

int Archive::Extract(const EntryRef& ref, const Destination& dest, const InsertPrompt& prompt,
                     const Progress& progress) {
  current_.clear();
  const int idx = Resolve(ref);
  if (idx < 0) return kNotFound;
  const ArchiveEntry e = entries_[idx];
  // Entry names come from the archive file, which anyone may have written.
  if (!EntryNameIsSafe(e.name)) return kNotFound;
  std::string target;
  int code = DestinationPath(e, dest, &target);
  if (code != kOk) return code;
  return ExtractAt(static_cast<size_t>(idx), target, prompt, progress);
}

int Archive::ExtractFile(const EntryRef& ref, const std::string& target, const InsertPrompt& prompt,
                         const Progress& progress) {
  current_.clear();
  const int idx = Resolve(ref);
  if (idx < 0) return kNotFound;
  return ExtractAt(static_cast<size_t>(idx), target, prompt, progress);
}

int Archive::ExtractAt(size_t idx, const std::string& target, const InsertPrompt& prompt,
                       const Progress& progress) {
  const ArchiveEntry e = entries_[idx];
  current_ = target;

  FileStatus st{};
  st.creationTime = e.creationTime;
  st.lastAccessTime = e.lastAccessTime;
  st.lastWriteTime = e.lastWriteTime;
  st.attributes = e.attributes;

  if (e.size == 0 && (e.attributes & kDirectoryAttribute)) {
    if (!MakePath(target.c_str())) return kAccessDenied;
    FileSetStatus(target.c_str(), st);
    return kOk;
  }
  FileHandle out = kNoFileHandle;
  if (e.size == 0) {
    if (!CreateOutput(target, &out)) return kAccessDenied;
    FinishOutput(out, target, st);
    return kOk;
  }

  std::unique_ptr<RawSource> source;
  if (multi_) {
    source = std::make_unique<MultiPartSource>(*this, prompt, e.name);
  } else {
    auto single = std::make_unique<SingleFileSource>(lock_.get());
    if (!single->Open(path_)) return kCannotWrite;
    source = std::move(single);
  }
  EntryReader reader(*source, DataOffset(idx), e.stored);
  if (!reader.Refill()) return kDamaged;
  if (!CreateOutput(target, &out)) return kAccessDenied;
  if (!piece_) piece_.reset(new uint8_t[kCopyPiece]);
  uint64_t written = 0;
  bool writeFailed = false;
  while (written < e.size) {
    const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(kCopyPiece, e.size - written));
    const uint32_t got = reader.Read(piece_.get(), want);
    if (got == 0) break;
    if (!FileWrite(out, piece_.get(), got)) {
      writeFailed = true;
      break;
    }
    written += got;
    Report(progress, static_cast<int>(written * 100 / e.size));
  }
  Report(progress, 100);
  // A short file stamped with the entry's times would pass for the entry.
  if (writeFailed || written != e.size) {
    FileClose(out);
    FileDelete(target.c_str());
    return writeFailed ? kAccessDenied : kDamaged;
  }
  FinishOutput(out, target, st);
  return kOk;
}

// Stops at the first failure and keeps what has been extracted; current_ then names the target at
// fault, if one had been worked out. An empty archive gives kOk.
int Archive::ExtractAll(const Destination& dest, const InsertPrompt& prompt,
                        const Progress& progress) {
  for (size_t i = 1; i <= entries_.size(); ++i) {
    const int code = Extract(EntryRef::Index(static_cast<int32_t>(i)), dest, prompt, progress);
    if (code != kOk) return code;
  }
  return kOk;
}

// ---------------------------------------------------------------------------
// Removing and renaming.

int Archive::Delete(const EntryRef& ref) {
  current_.clear();
  if (multi_) return kMultiOnly;
  if (!writable_) return kReadOnly;
  const int idx = Resolve(ref);
  if (idx < 0) return kNotFound;
  const uint64_t s = DataOffset(idx);
  const uint64_t e = s + entries_[idx].stored;
  const uint64_t end = DataEnd();

  // The journal keeps everything from the entry's start on, which is all the
  // move below overwrites: it is the one copy made, private and beside the
  // archive. The data after the entry then moves down over it in place.
  ArchiveChange change(path_);
  if (!change.Begin(s)) return kAccessDenied;
  std::vector<ArchiveEntry> before = entries_;
  {
    auto from = NewStream();
    auto to = NewStream();
    if (!from->Open(path_.c_str(), kReadWriteShared) ||
        !to->Open(path_.c_str(), kReadWriteShared) || to->Seek(static_cast<int64_t>(s), 0) != s ||
        !CopyRange(*from, e, end, *to, ShortSource::kFails)) {
      from.reset();
      to.reset();
      FinishChange(change, false, std::move(before));
      return kAccessDenied;
    }
  }
  entries_.erase(entries_.begin() + idx);
  NamesChanged();
  if (!FinishChange(change, WriteDirectoryToFile(), std::move(before))) return kCannotWrite;
  return kOk;
}

int Archive::DeleteAll() {
  current_.clear();
  if (multi_) return kMultiOnly;
  if (!writable_) return kReadOnly;
  // First an empty directory takes the place of the last eight bytes, under
  // the journal: the archive is then empty, its old data unreferenced. Then
  // the empty directory is written behind the header and the file cut after
  // it; every state on the way is a valid empty archive.
  const uint8_t empty[8] = {0, 0, 0, 0, kEmptyDirectorySize, 0, 0, 0};
  uint64_t length = 0;
  {
    auto arc = NewStream();
    if (!arc->Open(path_.c_str(), kReadWriteShared)) return kAccessDenied;
    length = arc->GetLength();
  }
  if (length < kDataStart + sizeof empty) return kDamaged;
  ArchiveChange change(path_);
  if (!change.Begin(length - sizeof empty)) return kAccessDenied;
  bool written = false;
  {
    auto arc = NewStream();
    written = arc->Open(path_.c_str(), kReadWriteShared) &&
              arc->Seek(static_cast<int64_t>(length - sizeof empty), 0) == length - sizeof empty &&
              WriteAll(*arc, empty, sizeof empty) && arc->Flush();
  }
  if (!FinishChange(change, written, entries_)) return kAccessDenied;
  entries_.clear();
  NamesChanged();
  auto arc = NewStream();
  if (arc->Open(path_.c_str(), kReadWriteShared) && arc->Seek(kDataStart, 0) == kDataStart &&
      WriteAll(*arc, empty, sizeof empty) && arc->SetLength(kDataStart + sizeof empty))
    arc->Flush();
  return kOk;
}

int Archive::Rename(const EntryRef& ref, const std::string& newName) {
  // A name is looked up before anything else; a position only after the
  // archive has been found changeable.
  if (!ref.byIndex && Resolve(ref) < 0) return kNotFound;
  if (multi_) return kMultiOnly;
  if (!writable_) return kReadOnly;
  const int idx = Resolve(ref);
  if (idx < 0) return kNotFound;
  // A longer name grows the directory, which must still end by 4 GiB - 1.
  if (newName.size() > entries_[idx].name.size() &&
      LengthWith(*this, 0, newName.size() - entries_[idx].name.size()) > kMaxArchiveLength)
    return kCannotWrite;
  ArchiveChange change(path_);
  if (!change.Begin(DataEnd())) return kCannotWrite;
  int code = RemoveDirectoryFromFile();
  if (code != kOk) return FinishChange(change, false, entries_), code;
  std::vector<ArchiveEntry> before = entries_;
  entries_[idx].name = newName;
  NamesChanged();
  if (!FinishChange(change, WriteDirectoryToFile(), std::move(before))) return kCannotWrite;
  return kOk;
}

// ---------------------------------------------------------------------------
// Queries.

int Archive::Find(const std::string& pattern, bool exact, int32_t first, int32_t* index) const {
  *index = -1;
  // A start of 0 is an error, while a start out of range or a search without a match gives kOk
  // with *index at -1. Callers must therefore look at the index, not just at the code.
  if (first == 0) return kNotFound;
  if (first < 0 || static_cast<size_t>(first) > entries_.size()) return kOk;
  const std::string p = UpperAnsi(pattern);
  for (size_t i = static_cast<size_t>(first) - 1; i < entries_.size(); ++i) {
    const std::string n = UpperAnsi(entries_[i].name);
    // Both sides are upper-cased, so case does not count. Without exact, a part of the name is
    // enough, and an empty pattern matches the entry at first.
    if (exact ? n == p : n.find(p) != std::string::npos) {
      *index = static_cast<int32_t>(i + 1);
      return kOk;
    }
  }
  return kOk;
}

// Each name ends with CR LF, the last one too; an archive without entries gives an empty string.
std::string Archive::List() const {
  std::string out;
  for (const auto& e : entries_) out += e.name + "\r\n";
  return out;
}

int Archive::Info(const EntryRef& ref, bool detail, std::string* out) const {
  out->clear();
  const int idx = Resolve(ref);
  if (idx < 0) return kNotFound;
  const ArchiveEntry& e = entries_[idx];
  char buf[64];
  // Sizes are unsigned fields: 2 GiB and more read as what they are.
  std::snprintf(buf, sizeof buf, "\t%u\t%u", static_cast<unsigned>(e.size),
                static_cast<unsigned>(e.stored));
  *out = e.name + buf;
  if (detail) {
    for (uint64_t t : {e.creationTime, e.lastAccessTime, e.lastWriteTime}) {
      const LocalTimeParts p = FileTimeToLocalParts(t);
      std::snprintf(buf, sizeof buf, "\t%04i%02i%02i\t%02i%02i%02i", p.year, p.month, p.day, p.hour,
                    p.minute, p.second);
      *out += buf;
    }
    std::snprintf(buf, sizeof buf, "\t%i", static_cast<int>(e.attributes));
    *out += buf;
  }
  return kOk;
}

// On kNotFound *out keeps its former value.
int Archive::EntrySize(const EntryRef& ref, bool stored, uint32_t* out) const {
  const int idx = Resolve(ref);
  if (idx < 0) return kNotFound;
  *out = stored ? entries_[idx].stored : entries_[idx].size;
  return kOk;
}

uint64_t Archive::Size(bool stored) const {
  uint64_t total = 0;
  for (const auto& e : entries_) total += stored ? e.stored : e.size;
  // The stored total also counts the directory and the headers. Three parts add 8 * 3 + 5 = 29
  // bytes, the 5 being the first part's count and part size; a single file adds 12, its 8-byte
  // header and the 4-byte directory size.
  if (stored) total += DirectorySize(entries_) + (multi_ ? 8ull * partCount_ + 5 : 12);
  return total;
}

int Archive::PathPart(int32_t index, unsigned parts, std::string* out) const {
  out->clear();
  const int idx = Resolve(EntryRef::Index(index));
  if (idx < 0) return kNotFound;
  *out = SplitPath(entries_[idx].name.c_str(), parts);
  return kOk;
}

// ---------------------------------------------------------------------------
// The table.

Archive* ArchiveTable::Get(const std::string& name) {
  // The table keeps ownership: the pointer is good until the archive is closed under that name, or
  // split with multiDisk.
  auto it = archives_.find(name);
  return it == archives_.end() ? nullptr : it->second.get();
}

namespace {

// Whether another program holds the archive at path open.
bool HeldElsewhere(const std::string& path) {
  auto s = NewStream();
  if (!s->Open(path.c_str(), kReadShared)) return false;
  if (!s->LockRange(1, 1)) return true;
  s->UnlockRange(1, 1);
  return false;
}

}  // namespace

int ArchiveTable::Create(const std::string& name, const std::string& path) {
  if (Get(name)) return kNameInUse;
  // An archive in use is not emptied under its holder.
  if (HeldElsewhere(path)) return kDamaged;
  if (!WriteEmptyArchive(path)) return kAccessDenied;
  ForgetJournal(path);
  return Open(name, path, kOpenWrite);
}

int ArchiveTable::Open(const std::string& name, const std::string& path, int mode) {
  if (Get(name)) return kNameInUse;
  auto a = std::make_unique<Archive>(path);
  int code = a->Attach((mode & kOpenWrite) != 0);
  // Only a path where nothing exists is given a new archive: a file that
  // exists but cannot be opened is never truncated.
  uint32_t attributes = 0;
  if (code == kNotFound && (mode & kOpenCreate) && !FileGetAttributes(path.c_str(), &attributes)) {
    if (!WriteEmptyArchive(path)) return kAccessDenied;
    code = a->Attach(true);
  }
  if (code != kOk) return code;
  archives_[name] = std::move(a);
  return kOk;
}

int ArchiveTable::Close(const std::string& name) {
  auto it = archives_.find(name);
  if (it == archives_.end()) return kNoSuchArchive;
  // Destroying the archive detaches it, which releases the lock and closes its stream.
  archives_.erase(it);
  return kOk;
}

int ArchiveTable::Split(const std::string& name, const std::string& destination, uint32_t partSize,
                        const InsertPrompt& prompt, bool multiDisk, uint32_t reserve) {
  Archive* a = Get(name);
  if (!a) return kNoSuchArchive;
  const int code = a->Split(destination, partSize, prompt, multiDisk, reserve);
  // Erasing destroys the archive, so a must not be used after this; the name is then free for
  // another archive.
  if (code == kOk && multiDisk) archives_.erase(name);
  return code;
}

}  // namespace tvstd::archive
