// The handle table, the last error and the handle- and path-level operations
// of the file access layer. The system calls themselves are reached through
// the table of primitives of os.h.
#include "fileio/fileio.h"

#include <cctype>
#include <cstring>

#include "fileio/os.h"

namespace tvstd {
namespace {

// Ends a list in either direction. 0 cannot serve for this because it is the index of a real slot.
constexpr uint16_t kNoLink = 0xFFFF;

// Each slot sits in one of two doubly linked lists, free or used, joined by table indices. Its
// system handle is kNoOsHandle while it is free, and that is how a stale handle is recognised.
struct Slot {
  uint16_t next;
  uint16_t previous;
  fsos::OsHandle system;
};

// The table lives in static storage; the reference count decides when it is
// (re)initialised and when what is still open gets closed.
struct HandleTable {
  Slot slots[kFileHandleSlots];
  uint16_t freeHead;
  uint16_t usedHead;
  // Static storage starts as zeros, which would read as links to slot 0, so the table must be
  // reset before its first use.
  bool ready;
};

HandleTable gTable;
// Counts FileLayerInit calls not yet matched by FileLayerTerm.
int gReferences = 0;
uint32_t gLastError = 0;

// A sharing violation is recorded as file not found, so callers of FileLastError cannot tell the
// two apart.
void SetError(uint32_t code) {
  gLastError = code == kErrSharingViolation ? kErrFileNotFound : code;
}

// Every slot free, in order, so that the first handles given out are 2, 3, ...
void ResetTable() {
  // The system handles are overwritten without being closed; whoever resets a table with open
  // files has to close them first, as FileLayerTerm does.
  for (size_t i = 0; i < kFileHandleSlots; ++i) {
    gTable.slots[i].system = fsos::kNoOsHandle;
    gTable.slots[i].previous = i == 0 ? kNoLink : static_cast<uint16_t>(i - 1);
    gTable.slots[i].next = i + 1 == kFileHandleSlots ? kNoLink : static_cast<uint16_t>(i + 1);
  }
  gTable.freeHead = 0;
  gTable.usedHead = kNoLink;
  gTable.ready = true;
}

// Builds the table on demand, so a file can be opened even before FileLayerInit has been called.
HandleTable& Table() {
  if (!gTable.ready) ResetTable();
  return gTable;
}

// The head passed in must belong to the list that holds the slot, since it changes when the slot
// is the first one. In 0, 1, 2, removing 1 joins 0 to 2, and removing 0 makes 1 the head.
void Unlink(uint16_t& head, uint16_t index) {
  Slot& s = gTable.slots[index];
  if (s.previous != kNoLink)
    gTable.slots[s.previous].next = s.next;
  else
    head = s.next;
  if (s.next != kNoLink) gTable.slots[s.next].previous = s.previous;
  s.next = s.previous = kNoLink;
}

// The slot must already be unlinked, because its old links are overwritten. As FileCreate takes
// slots from the front, the slot closed last is the first to be given out again.
void PushFront(uint16_t& head, uint16_t index) {
  Slot& s = gTable.slots[index];
  s.previous = kNoLink;
  s.next = head;
  if (head != kNoLink) gTable.slots[head].previous = index;
  head = index;
}

// Slot index of a valid handle, or -1.
int SlotOf(FileHandle h) {
  if (h < kFirstFileHandle || h > kLastFileHandle) return -1;
  // Going through Table() matters here: before a reset the slots hold zeros, not kNoOsHandle.
  HandleTable& t = Table();
  int index = h - kFirstFileHandle;
  return t.slots[index].system == fsos::kNoOsHandle ? -1 : index;
}

// Callers that get kNoOsHandle return false without recording anything, so the last error still
// describes an earlier operation.
fsos::OsHandle SystemOf(FileHandle h) {
  int index = SlotOf(h);
  return index < 0 ? fsos::kNoOsHandle : gTable.slots[index].system;
}

// Result of a system step: records its code and answers whether it succeeded.
bool Done(uint32_t code) {
  // Success is recorded as well and clears an older error.
  SetError(code);
  return code == kErrNone;
}

// Text that does not fit is cut and still terminated: "abcdef" into 4 bytes gives "abc". A size of
// 0 writes nothing.
void CopyText(char* out, size_t size, const char* text) {
  if (!size) return;
  size_t n = std::strlen(text);
  if (n > size - 1) n = size - 1;
  std::memcpy(out, text, n);
  out[n] = '\0';
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

// ---------------------------------------------------------------------------

CriticalErrorScope::CriticalErrorScope() : previous_(fsos::SuppressCriticalErrors()) {}
// Each scope puts back the mode it found, so scopes can nest, as when TempFileName or
// FileIsRegular calls reach another function with its own scope.
CriticalErrorScope::~CriticalErrorScope() { fsos::RestoreErrorMode(previous_); }

bool FileLayerInit(int) {
  // A table already in use is kept: files opened before the first FileLayerInit stay valid.
  if (gReferences++ == 0 && (!gTable.ready || gTable.usedHead == kNoLink)) ResetTable();
  return true;
}

bool FileLayerTerm() {
  // A surplus call is refused, which keeps the count from going below zero.
  if (gReferences <= 0) return false;
  if (--gReferences == 0) {
    // The table goes away: what is still open is closed with it.
    for (uint16_t i = gTable.usedHead; i != kNoLink;) {
      // The slots are not unlinked one by one, because ResetTable rebuilds both lists afterwards.
      // The close results are dropped, so the last error stays as it was.
      uint16_t next = gTable.slots[i].next;
      fsos::Close(gTable.slots[i].system);
      i = next;
    }
    ResetTable();
  }
  return true;
}

uint32_t FileLastError() { return gLastError; }

namespace {

// Opens through the primitives (mode as they take it) into a free slot.
bool OpenSlot(const char* path, uint16_t mode, FileHandle* out) {
  if (out) *out = kNoFileHandle;
  if (!path || !out) return false;
  HandleTable& t = Table();
  if (t.freeHead == kNoLink) return false;
  if (mode & kFileShareAll) mode |= kFileShareRead | kFileShareWrite;
  fsos::OsHandle system = fsos::kNoOsHandle;
  uint32_t code;
  {
    CriticalErrorScope quiet;
    code = fsos::Open(path, mode, &system);
  }
  if (!Done(code)) return false;
  uint16_t index = t.freeHead;
  Unlink(t.freeHead, index);
  PushFront(t.usedHead, index);
  t.slots[index].system = system;
  *out = static_cast<FileHandle>(index + kFirstFileHandle);
  return true;
}

}  // namespace

bool FileCreate(const char* path, uint16_t mode, FileHandle* out) {
  return OpenSlot(path, static_cast<uint16_t>(mode & ~(fsos::kOsCreateNew | fsos::kOsNoLink)), out);
}

bool FileCreateNew(const char* path, uint16_t mode, FileHandle* out) {
  return OpenSlot(
      path,
      static_cast<uint16_t>((mode & ~(kFileMustExist | fsos::kOsNoLink)) | fsos::kOsCreateNew),
      out);
}

bool FileCreateNoLink(const char* path, uint16_t mode, FileHandle* out) {
  return OpenSlot(path, static_cast<uint16_t>((mode & ~fsos::kOsCreateNew) | fsos::kOsNoLink), out);
}

// Shares all of FileCreate's handling and adds only the demand that the file already exists.
bool FileOpen(const char* path, uint16_t mode, FileHandle* out) {
  return FileCreate(path, static_cast<uint16_t>(mode | kFileMustExist), out);
}

bool FileRead(FileHandle h, void* buffer, uint32_t count, uint32_t* read) {
  if (read) *read = 0;
  fsos::OsHandle s = SystemOf(h);
  if (s == fsos::kNoOsHandle) return false;
  auto* bytes = static_cast<uint8_t*>(buffer);
  uint32_t total = 0;
  uint32_t code = 0;
  // A pending operation or signal is no failure: read the rest.
  for (int tries = 0; tries < 10000; ++tries) {
    uint32_t done = 0;
    // Each retry continues behind the bytes already read and asks only for the remainder.
    code = fsos::Read(s, bytes + total, count - total, &done);
    total += done;
    // Any other code ends the loop, success included, so a short read at the end of the file is
    // not repeated. If the tries run out, the last code stands as the error.
    if (code != 997 && code != 162) break;
  }
  SetError(code);
  // The two ways of calling treat a short read differently. With 60 bytes left and 100 asked for,
  // a caller passing `read` gets true and 60; one passing nullptr gets false, although the last
  // error is kErrNone.
  if (read) {
    *read = total;
    return code == kErrNone;
  }
  return code == kErrNone && total == count;
}

bool FileWrite(FileHandle h, const void* buffer, uint32_t count) {
  fsos::OsHandle s = SystemOf(h);
  if (s == fsos::kNoOsHandle) return false;
  // An empty write with a buffer succeeds without a system call. With a null buffer, even a count
  // of 0 goes on to fsos::Write.
  if (count == 0 && buffer) return Done(kErrNone);
  uint32_t done = 0;
  uint32_t code = fsos::Write(s, buffer, count, &done);
  // A write that reports success but stores fewer bytes than asked counts as a full disk.
  if (code == kErrNone && done != count) code = kErrDiskFull;
  return Done(code);
}

bool FileSeek(FileHandle h, int32_t offset, int origin, uint32_t* newPosition) {
  uint64_t position = 0;
  if (!FileSeek64(h, offset, origin, &position)) return false;
  if (position > 0xFFFFFFFFu) return Done(kErrInvalidParameter);
  if (newPosition) *newPosition = static_cast<uint32_t>(position);
  return true;
}

bool FileSeek64(FileHandle h, int64_t offset, int origin, uint64_t* newPosition) {
  if (origin < 0 || origin > 2) return false;
  fsos::OsHandle s = SystemOf(h);
  if (s == fsos::kNoOsHandle) return false;
  uint64_t position = 0;
  if (!Done(fsos::Seek(s, offset, origin, &position))) return false;
  if (newPosition) *newPosition = position;
  return true;
}

bool FileClose(FileHandle h) {
  int index = SlotOf(h);
  if (index < 0) return false;
  HandleTable& t = gTable;
  uint32_t code = fsos::Close(t.slots[index].system);
  // The slot is given back even when the system close fails, so the handle is invalid afterwards
  // in either case; only the return value and the last error show the failure.
  t.slots[index].system = fsos::kNoOsHandle;
  Unlink(t.usedHead, static_cast<uint16_t>(index));
  PushFront(t.freeHead, static_cast<uint16_t>(index));
  return Done(code);
}

bool FileLock(FileHandle h, uint32_t offset, uint32_t length) {
  fsos::OsHandle s = SystemOf(h);
  if (s == fsos::kNoOsHandle) return false;
  return Done(fsos::Lock(s, offset, length));
}

bool FileUnlock(FileHandle h, uint32_t offset, uint32_t length) {
  fsos::OsHandle s = SystemOf(h);
  if (s == fsos::kNoOsHandle) return false;
  return Done(fsos::Unlock(s, offset, length));
}

bool FileTruncate(FileHandle h, uint64_t length) {
  fsos::OsHandle s = SystemOf(h);
  if (s == fsos::kNoOsHandle) return false;
  if (length > static_cast<uint64_t>(INT64_MAX)) return Done(kErrInvalidParameter);
  uint64_t position = 0;
  if (!Done(fsos::Seek(s, static_cast<int64_t>(length), 0, &position))) return false;
  return Done(fsos::SetEnd(s));
}

bool FileFlush(FileHandle h) {
  fsos::OsHandle s = SystemOf(h);
  if (s == fsos::kNoOsHandle) return false;
  return Done(fsos::Flush(s));
}

bool FileGetSize(FileHandle h, uint32_t* size) {
  fsos::OsHandle s = SystemOf(h);
  if (s == fsos::kNoOsHandle || !size) return false;
  uint64_t value = 0;
  if (!Done(fsos::Size(s, &value))) return false;
  *size = static_cast<uint32_t>(value);
  return true;
}

bool FileGetSize64(FileHandle h, uint64_t* size) {
  fsos::OsHandle s = SystemOf(h);
  if (s == fsos::kNoOsHandle || !size) return false;
  return Done(fsos::Size(s, size));
}

bool FileGetTime(FileHandle h, LocalDateTime* out) {
  fsos::OsHandle s = SystemOf(h);
  if (s == fsos::kNoOsHandle || !out) return false;
  uint64_t ft = 0;
  if (!Done(fsos::GetWriteTime(s, &ft))) return false;
  // Done records the code and returns false here, so a failed conversion is reported like a failed
  // system call.
  if (!fsos::UtcToLocal(ft, out)) return Done(kErrInvalidParameter);
  return true;
}

bool FileSetTime(FileHandle h, const LocalDateTime& value) {
  fsos::OsHandle s = SystemOf(h);
  if (s == fsos::kNoOsHandle) return false;
  uint64_t ft = 0;
  LocalDateTime current{};
  {
    CriticalErrorScope quiet;
    if (!Done(fsos::GetWriteTime(s, &ft))) return false;
  }
  if (!fsos::UtcToLocal(ft, &current)) return Done(kErrInvalidParameter);
  // A year of 0xFFFF keeps the file's date, and month and day are then ignored; an hour of 0xFFFF
  // does the same for the time.
  bool keepDate = value.year == 0xFFFF;
  bool keepTime = value.hour == 0xFFFF;
  // Nothing is written in this case, but the handle has already proved readable by the query
  // above.
  if (keepDate && keepTime) return Done(kErrNone);
  LocalDateTime t = current;
  if (!keepDate) {
    t.year = value.year;
    t.month = value.month;
    t.day = value.day;
  }
  if (!keepTime) {
    t.hour = value.hour;
    t.minute = value.minute;
    t.second = value.second;
  }
  // DOS date and time: two-second resolution, fields cut to their bit widths.
  auto date = static_cast<uint16_t>((t.year - 1980) * 512 + t.month * 32 + t.day);
  // For 2024-03-15 13:45:31 the date is 44 * 512 + 3 * 32 + 15 = 22639 and the time 13 * 2048 + 45
  // * 32 + 15 = 28079. Unpacked below, the seconds come back as 30.
  auto time = static_cast<uint16_t>(t.hour * 2048 + t.minute * 32 + t.second / 2);
  LocalDateTime packed{
      static_cast<uint16_t>((date >> 9) + 1980), static_cast<uint16_t>((date >> 5) & 15),
      static_cast<uint16_t>(date & 31),          static_cast<uint16_t>(time >> 11),
      static_cast<uint16_t>((time >> 5) & 63),   static_cast<uint16_t>((time & 31) * 2)};
  // The bit widths allow more than a calendar does: month up to 15, hour up to 31, minute up to
  // 63, second up to 62. A day too large for its month is left to LocalToUtc.
  if (packed.month < 1 || packed.month > 12 || packed.day < 1 || packed.hour > 23 ||
      packed.minute > 59 || packed.second > 59)
    return Done(kErrInvalidParameter);
  uint64_t utc = 0;
  if (!fsos::LocalToUtc(packed, &utc)) return Done(kErrInvalidParameter);
  CriticalErrorScope quiet;
  return Done(fsos::SetWriteTime(s, utc));
}

bool FileSetTimes(FileHandle h, uint64_t creation, uint64_t lastAccess, uint64_t lastWrite) {
  fsos::OsHandle s = SystemOf(h);
  if (s == fsos::kNoOsHandle) return false;
  CriticalErrorScope quiet;
  return Done(fsos::SetHandleTimes(s, creation, lastAccess, lastWrite));
}

// ---------------------------------------------------------------------------

bool FileDelete(const char* path) {
  if (!path) return false;
  CriticalErrorScope quiet;
  return Done(fsos::Delete(path));
}

bool FileRename(const char* oldPath, const char* newPath) {
  if (!oldPath || !newPath) return false;
  CriticalErrorScope quiet;
  return Done(fsos::Rename(oldPath, newPath));
}

bool FileReplace(const char* oldPath, const char* newPath) {
  if (!oldPath || !newPath) return false;
  CriticalErrorScope quiet;
  return Done(fsos::Replace(oldPath, newPath));
}

bool FileCopy(const char* source, const char* destination) {
  if (!source || !destination) return false;
  CriticalErrorScope quiet;
  // The source must be readable while others may read it.
  fsos::OsHandle probe = fsos::kNoOsHandle;
  // When the probe fails, its code becomes the last error and the destination has not been
  // touched.
  if (!Done(fsos::Open(source, kFileRead | kFileShareRead | kFileMustExist, &probe))) return false;
  fsos::Close(probe);
  if (!Done(fsos::Copy(source, destination))) return false;
  // The copy is given the archive bit alone, whatever attributes the source has. If this step
  // fails the function returns false although the copy exists.
  return Done(fsos::SetAttributes(destination, kAttrArchive));
}

bool FileGetAttributes(const char* path, uint32_t* attributes) {
  if (!path || !attributes) return false;
  CriticalErrorScope quiet;
  return Done(fsos::GetAttributes(path, attributes));
}

bool FileSetAttributes(const char* path, uint32_t attributes) {
  if (!path) return false;
  // Other bits are dropped without an error. Directory and hidden together pass on hidden;
  // directory alone leaves nothing and becomes kAttrNormal.
  uint32_t bits = attributes & (kAttrArchive | kAttrHidden | kAttrReadOnly | kAttrSystem);
  CriticalErrorScope quiet;
  return Done(fsos::SetAttributes(path, bits ? bits : kAttrNormal));
}

bool FileIsRegular(const char* path) {
  uint32_t a = 0;
  return FileGetAttributes(path, &a) && !(a & (kAttrDirectory | kAttrVolume | kAttrDevice));
}

bool PathIsLink(const char* path) {
  if (!path) return false;
  bool link = false;
  CriticalErrorScope quiet;
  return Done(fsos::LinkStatus(path, &link)) && link;
}

int32_t FileRegularSize(const char* path) {
  if (!path) return -1;
  fsos::PathStatus st{};
  CriticalErrorScope quiet;
  if (!Done(fsos::Status(path, &st))) return -1;
  if (st.attributes & (kAttrDirectory | kAttrVolume | kAttrDevice)) return -1;
  return static_cast<int32_t>(st.size);
}

int64_t FileRegularSize64(const char* path) {
  if (!path) return -1;
  fsos::PathStatus st{};
  CriticalErrorScope quiet;
  if (!Done(fsos::Status(path, &st))) return -1;
  if (st.attributes & (kAttrDirectory | kAttrVolume)) return -1;
  return st.size > static_cast<uint64_t>(INT64_MAX) ? -1 : static_cast<int64_t>(st.size);
}

bool DirCreate(const char* path) {
  if (!path) return false;
  CriticalErrorScope quiet;
  return Done(fsos::CreateDir(path));
}

bool DirRemove(const char* path) {
  if (!path) return false;
  CriticalErrorScope quiet;
  return Done(fsos::RemoveDir(path));
}

bool FileGetStatus(const char* path, FileStatus* out) {
  if (!path || !out) return false;
  char full[kMaxPath + 1];
  if (!FullPathName(path, full, sizeof full)) return false;
  size_t n = std::strlen(full);
  // "C:\dir\" is looked up as "C:\dir"; a root keeps its backslash.
  if (n > 1 && IsSeparator(full[n - 1]) && !(n == 3 && full[1] == ':') && full[n - 2] != '\\')
    full[n - 1] = '\0';
  fsos::PathStatus st{};
  {
    CriticalErrorScope quiet;
    if (!Done(fsos::Status(full, &st))) return false;
  }
  // The record is filled only after both the path and the query have succeeded, so a failed call
  // leaves it unchanged.
  out->creationTime = st.creationTime;
  out->lastAccessTime = st.lastAccessTime;
  out->lastWriteTime = st.lastWriteTime;
  out->size = static_cast<uint32_t>(st.size);
  // A file with no attribute but kAttrNormal is therefore reported as 0.
  out->attributes = st.attributes & ~kAttrNormal;
  CopyText(out->path, sizeof out->path, full);
  return true;
}

bool FileSetStatus(const char* path, const FileStatus& status) {
  if (!path) return false;
  CriticalErrorScope quiet;
  // The times cannot be written while the read-only bit is set.
  uint32_t current = 0;
  if (fsos::GetAttributes(path, &current) == kErrNone && (current & kAttrReadOnly)) {
    uint32_t writable = current & ~(kAttrReadOnly | kAttrDirectory | kAttrNormal);
    fsos::SetAttributes(path, writable ? writable : kAttrNormal);
  }
  bool timesOk =
      Done(fsos::SetTimes(path, status.creationTime, status.lastAccessTime, status.lastWriteTime));
  uint32_t code = timesOk ? kErrNone : gLastError;
  bool attrsOk = FileApplyAttributes(path, status.attributes);
  if (!timesOk && attrsOk) SetError(code);
  return timesOk && attrsOk;
}

bool FileApplyHandleAttributes(FileHandle h, uint32_t attributes) {
  fsos::OsHandle s = SystemOf(h);
  if (s == fsos::kNoOsHandle) return false;
  uint32_t bits = attributes & ~(kAttrDirectory | kAttrNormal | kAttrVolume);
  return Done(fsos::SetHandleAttributes(s, bits ? bits : kAttrNormal));
}

bool FileApplyAttributes(const char* path, uint32_t attributes) {
  if (!path) return false;
  CriticalErrorScope quiet;
  uint32_t bits = attributes & ~(kAttrDirectory | kAttrNormal | kAttrVolume);
  return Done(fsos::SetAttributes(path, bits ? bits : kAttrNormal));
}

// ---------------------------------------------------------------------------
// Searches.

namespace {

// The directory bit selects directories instead of files, not in addition to them: with it only
// directories match, without it none do.
bool MaskMatches(uint32_t attributes, uint16_t mask) {
  if (attributes & kAttrDirectory) return (mask & kAttrDirectory) != 0;
  if (mask & kAttrDirectory) return false;
  // Bit 1 admits hidden files and bit 2 system files; bit 0 makes no difference. With mask 2 a
  // hidden file fits, but one that is both hidden and system does not; mask 6 admits both.
  switch (mask & 7) {
    case 0:
    case 1: return !(attributes & (kAttrHidden | kAttrSystem));
    case 2:
    case 3: return !(attributes & kAttrSystem);
    case 4:
    case 5: return !(attributes & kAttrHidden);
    default: return true;
  }
}

void Fill(FindRecord* record, const fsos::FindData& d) {
  // A write time that cannot be converted gives a zeroed time and does not reject the entry.
  if (!fsos::UtcToLocal(d.lastWriteTime, &record->time)) record->time = LocalDateTime{};
  record->attributes = static_cast<uint16_t>(d.attributes & 0x37);
  record->size = static_cast<uint32_t>(d.size);
  CopyText(record->name, sizeof record->name, d.name.c_str());
  CopyText(record->shortName, sizeof record->shortName,
           d.shortName.empty() ? d.name.c_str() : d.shortName.c_str());
}

// Moves the search on until an entry fits; closes it at the end.
bool NextMatching(FindRecord* record, fsos::FindData& d, uint32_t code) {
  auto search = static_cast<fsos::SearchHandle>(record->search);
  for (;;) {
    // `code` and `d` arrive from the caller's own find step and are tested before another fetch,
    // so the first entry found is not skipped. At the end the search is closed at once and the
    // code that ended it becomes the last error.
    if (code != kErrNone) {
      fsos::FindClose(search);
      record->search = kSearchClosed;
      SetError(code);
      return false;
    }
    // Every name that begins with a dot is passed over: "." and "..", but also a file such as
    // ".profile".
    if (!d.name.empty() && d.name[0] != '.' && MaskMatches(d.attributes, record->mask)) {
      Fill(record, d);
      SetError(kErrNone);
      return true;
    }
    code = fsos::FindNext(search, &d);
  }
}

char PatternDrive(const char* pattern) {
  const char* colon = std::strchr(pattern, ':');
  // Without a letter before the colon the current drive counts, numbered from 1 for A, so 3 gives
  // 'C'. A pattern such as "d:*.txt" gives 'D'.
  if (!colon || colon == pattern) return static_cast<char>('A' + DriveCurrent() - 1);
  return static_cast<char>(std::toupper(static_cast<unsigned char>(colon[-1])));
}

}  // namespace

bool FileFindFirst(const char* pattern, FindRecord* record, uint16_t mask) {
  if (!pattern || !record) return false;
  record->mask = mask;
  record->search = 0;
  // These two masks ask for the volume label, a single result with no system search behind it.
  // `search` stays 0, so FileFindNext and FileFindClose both return false for this record.
  if (mask == 8 || mask == 9) {
    char label[kMaxPath + 1];
    if (!VolumeLabel(PatternDrive(pattern), label, sizeof label)) return false;
    record->time = LocalDateTime{};
    record->attributes = mask;
    record->size = 0;
    CopyText(record->name, sizeof record->name, label);
    CopyText(record->shortName, sizeof record->shortName, label);
    return true;
  }
  CriticalErrorScope quiet;
  fsos::FindData d;
  fsos::SearchHandle search = 0;
  if (!Done(fsos::FindFirst(pattern, &d, &search))) return false;
  record->search = search;
  return NextMatching(record, d, kErrNone);
}

bool FileFindNext(FindRecord* record) {
  if (!record || record->mask == 8 || record->mask == 9) return false;
  // Rejects a record whose search never started or has already reached its end; the last error is
  // not changed.
  if (record->search == 0 || record->search == kSearchClosed) return false;
  CriticalErrorScope quiet;
  fsos::FindData d;
  uint32_t code = fsos::FindNext(static_cast<fsos::SearchHandle>(record->search), &d);
  return NextMatching(record, d, code);
}

bool FileFindClose(FindRecord* record) {
  if (!record || record->search == 0) return false;
  // NextMatching closes an exhausted search itself, so closing it again is accepted as success
  // without a second system call.
  if (record->search == kSearchClosed) return true;
  fsos::FindClose(static_cast<fsos::SearchHandle>(record->search));
  record->search = kSearchClosed;
  return true;
}

bool VolumeLabel(char drive, char* out, size_t outSize) {
  if (!out || !outSize) return false;
  // Cleared first, so the caller has an empty string if the query fails.
  out[0] = '\0';
  char root[4] = {drive, ':', '\\', '\0'};
  std::string label;
  CriticalErrorScope quiet;
  if (!Done(fsos::VolumeLabel(root, &label))) return false;
  CopyText(out, outSize, label.c_str());
  return true;
}

// ---------------------------------------------------------------------------
// Drives and disks.

int DriveCurrent() { return fsos::CurrentDrive(); }

bool DriveSetCurrent(int drive) {
  CriticalErrorScope quiet;
  return Done(fsos::SetCurrentDrive(drive));
}

bool DriveCurrentDir(int drive, char* buffer, size_t size) {
  if (!buffer || !size) return false;
  std::string dir;
  CriticalErrorScope quiet;
  if (!Done(fsos::CurrentDir(drive, &dir))) return false;
  // A directory that does not fit is refused, not cut, and the buffer is left as it was.
  if (dir.size() + 1 > size) return Done(kErrInvalidParameter);
  CopyText(buffer, size, dir.c_str());
  return true;
}

bool DriveRootExists(char letter) {
  CriticalErrorScope quiet;
  // Only the answer is returned; the last error is not updated.
  return fsos::DriveRootExists(letter);
}

namespace {

bool Figures(const char* path, const char* password, uint32_t figures[4], bool* badDrive) {
  *badDrive = false;
  const char* p = path ? path : "";
  CriticalErrorScope quiet;
  if (IsSeparator(p[0]) && IsSeparator(p[1])) {
    // \\server\share\ : up to the backslash after the share name.
    std::string root;
    int separators = 0;
    for (const char* c = p; *c; ++c) {
      // The fourth separator ends the root: "\\server\share\dir" stops after "share", and the
      // backslash is added again below. Forward slashes become backslashes on the way.
      if (IsSeparator(*c) && ++separators == 4) break;
      root += IsSeparator(*c) ? '\\' : *c;
    }
    root += '\\';
    if (Done(fsos::DiskFree(root.c_str(), figures))) return true;
    // When the share cannot be queried directly, it is connected for a moment to the first unused
    // letter from E on. Bit 0 stands for A, so E is bit 4.
    uint32_t used = fsos::LogicalDrives();
    for (char letter = 'E'; letter <= 'Z'; ++letter) {
      if (used & (1u << (letter - 'A'))) continue;
      char drive[3] = {letter, ':', '\0'};
      std::string share = root.substr(0, root.size() - 1);
      // Only one free letter is tried; a failed connection ends the attempt. The share name is
      // passed without its closing backslash.
      if (!Done(fsos::ConnectShare(drive, share.c_str(), password ? password : ""))) return false;
      char letterRoot[4] = {letter, ':', '\\', '\0'};
      // The result is recorded before disconnecting, whose outcome is ignored, so the last error
      // describes the query.
      bool ok = Done(fsos::DiskFree(letterRoot, figures));
      fsos::DisconnectShare(drive);
      return ok;
    }
    // No letter was free; the last error is still that of the direct query.
    return false;
  }
  char letter;
  // "c:\x" gives 'C', while an empty path or one without a colon gives the current drive. With a
  // colon further on, the first character is taken as it stands, without conversion to upper case.
  if (p[0] && p[1] == ':')
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
  else if (!p[0] || !std::strchr(p, ':'))
    letter = static_cast<char>('A' + DriveCurrent() - 1);
  else
    letter = p[0];
  if (letter < 'A' || letter > 'Z') {
    *badDrive = true;
    return false;
  }
  char root[4] = {letter, ':', '\\', '\0'};
  return Done(fsos::DiskFree(root, figures));
}

}  // namespace

bool DiskInfo(const char* path, const char* password, int kind, double* out) {
  if (out) *out = -1.0;
  uint32_t f[4] = {};
  bool badDrive = false;
  if (!Figures(path, password, f, &badDrive)) return false;
  // Held as doubles so that the products do not wrap at 32 bits: 8 sectors of 512 bytes and
  // 2000000 clusters make 8192000000 bytes.
  double sectorsPerCluster = f[0], bytesPerSector = f[1], freeClusters = f[2], totalClusters = f[3];
  double value = -1.0;
  switch (kind) {
    case 0: value = bytesPerSector * freeClusters * sectorsPerCluster; break;
    case 1: value = bytesPerSector * totalClusters * sectorsPerCluster; break;
    case 2: value = bytesPerSector; break;
    case 3: value = sectorsPerCluster; break;
    case 4: value = totalClusters; break;
    // An unknown kind still returns true, with −1 as the value.
    default: break;
  }
  if (out) *out = value;
  return true;
}

bool DiskQuery(const char* root, uint32_t figures[4]) {
  if (!root || !figures) return false;
  CriticalErrorScope quiet;
  return Done(fsos::DiskFree(root, figures));
}

bool SyncFolderOf(const char* path) {
  if (!path) return false;
  char full[kMaxPath + 1];
  if (!FullPathName(path, full, sizeof full)) return false;
  const std::string folder = SplitPath(full, kPartDrive | kPartDirectory);
  CriticalErrorScope quiet;
  return Done(fsos::SyncDir(folder.c_str()));
}

bool PathFreeBytes(const char* path, uint64_t* bytes) {
  if (!path || !bytes) return false;
  char full[kMaxPath + 1];
  if (!FullPathName(path, full, sizeof full)) return false;
  const std::string drive = SplitPath(full, kPartDrive);
  std::string folder = SplitPath(full, kPartDrive | kPartDirectory);
  if (folder.size() <= drive.size()) folder = drive + '\\';
  CriticalErrorScope quiet;
  for (;;) {
    if (Done(fsos::FreeSpace(folder.c_str(), bytes))) return true;
    // Up one level: "C:\a\b\" becomes "C:\a\"; the root is the last try.
    if (folder.size() <= drive.size() + 1) return false;
    const size_t cut = folder.find_last_of("\\/", folder.size() - 2);
    if (cut == std::string::npos || cut < drive.size()) return false;
    folder.resize(cut + 1);
  }
}

bool FullPathName(const char* path, char* out, size_t outSize) {
  if (!path || !out || !outSize) return false;
  std::string full;
  if (!Done(fsos::FullPath(path, &full))) return false;
  // The limit of kMaxPath holds even for a larger buffer, and a path that is too long is refused,
  // not cut.
  if (full.size() > kMaxPath || full.size() + 1 > outSize) return Done(kErrFilenameTooLong);
  CopyText(out, outSize, full.c_str());
  return true;
}

bool NativePath(const char* path, std::string* out) {
  // Reports failure by its return value alone, without recording an error.
  return path && out && fsos::NativePath(path, out);
}

bool LayerPath(const char* native, std::string* out) {
  return native && out && fsos::LayerPath(native, out);
}

bool FileTimeToLocal(uint64_t fileTime, LocalDateTime* out) {
  return out && fsos::UtcToLocal(fileTime, out);
}

bool LocalToFileTime(const LocalDateTime& local, uint64_t* fileTime) {
  return fileTime && fsos::LocalToUtc(local, fileTime);
}

bool TempDirectory(char* out, size_t outSize) {
  if (!out || !outSize) return false;
  out[0] = '\0';
  std::string dir;
  if (!Done(fsos::TempDir(&dir))) return false;
  if (dir.size() + 1 > outSize) return Done(kErrFilenameTooLong);
  CopyText(out, outSize, dir.c_str());
  return true;
}

bool TempFileName(const char* directory, const char* prefix, char* out, size_t outSize) {
  if (!directory || !out || !outSize) return false;
  out[0] = '\0';
  std::string name;
  {
    CriticalErrorScope quiet;
    if (!Done(fsos::TempFile(directory, prefix ? prefix : "", &name))) return false;
  }
  if (name.size() + 1 > outSize) {
    // The caller never learns this name, so the file has to be removed here. FileDelete records
    // its own result, which is why the too-long error is set after it.
    FileDelete(name.c_str());
    return Done(kErrFilenameTooLong);
  }
  CopyText(out, outSize, name.c_str());
  return true;
}

}  // namespace tvstd
