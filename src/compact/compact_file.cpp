// Compacted files; see compact_file.h.
#include "compact/compact_file.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "compact/lh5.h"
#include "compact/lzw.h"
#include "compact/ui.h"
#include "fileio/fileio.h"
#include "frame/bytes.h"

namespace tvstd::compact {
namespace {

std::atomic<bool> g_stop{false};

constexpr uint32_t kCoderChunk = 8448;  // source bytes per read while coding
constexpr uint32_t kCopyChunk = 8192;   // stored copies
// Decoded output goes to the file in pieces of up to this much: every write
// of the file layer costs a few system calls, which at 8 KiB a piece took a
// fifth of a decompaction's time. The bytes written are the same.
constexpr uint32_t kDecodedChunk = 65536;
constexpr size_t kInputBuffer = 65536;  // decoder input
constexpr size_t kOldChunk = 32000;     // older format input
constexpr uint32_t kCompareChunk = 8000;
constexpr uint32_t kReportInterval = 500;  // ms between progress reports
constexpr uint16_t kShareMode = kFileShareAll;

const char kMethodLh5[] = "-lh5-";
const char kMethodLh0[] = "-lh0-";

// Owns one handle and cannot be copied, so no handle is closed twice. Close resets the member,
// which lets code close early, before a rename or delete, and still leave the destructor to cover
// the other return paths.
struct File {
  FileHandle h = kNoFileHandle;
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { Close(); }
  void Close() {
    if (h != kNoFileHandle) FileClose(h);
    h = kNoFileHandle;
  }
};

// Progress to the window active when the operation started (or else the
// call's progress window), at most every
// 500 ms, with the thread's messages dispatched after each report; the stop
// flag is cleared before and read after.
class Progress {
 public:
  Progress() : ui_(CurrentCompactUi()), window_(ProgressTarget(ui_)) {}
  // False when a stop was requested during the report.
  bool Report(uint64_t done, uint64_t total) {
    uint32_t now = ui_.Ticks();
    if (reported_ && now - last_ < kReportInterval) return true;
    reported_ = true;
    last_ = now;
    uint64_t pct = total ? std::min<uint64_t>(100, done * 100 / total) : 100;
    g_stop = false;
    if (window_) ui_.SendProgress(window_, static_cast<int>(pct));
    ui_.DispatchPending();
    return !g_stop;
  }
  void Done() {
    if (window_) ui_.SendProgress(window_, 100);
  }
  CompactUi& Ui() { return ui_; }

 private:
  CompactUi& ui_;
  tv_addr_t window_;
  bool reported_ = false;
  uint32_t last_ = 0;
};

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y && std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

// Whether two path texts name the same file (case-insensitively, also once
// made absolute).
bool SameFile(const char* a, const char* b) {
  if (EqualNoCase(a, b)) return true;
  char fa[kMaxPath + 1], fb[kMaxPath + 1];
  // If either path cannot be made absolute, the two count as different files.
  return FullPathName(a, fa, sizeof fa) && FullPathName(b, fb, sizeof fb) && EqualNoCase(fa, fb);
}

// Reads at `pos`. A read the system refuses because the bytes are locked
// (error 5 or 33, or no code at all) takes "M" for the first byte and reads
// the rest from the next offset: a database engine keeps its first byte
// locked while the file is open.
bool ReadUnlocked(FileHandle h, uint32_t pos, uint8_t* buf, uint32_t count, uint32_t* got) {
  if (FileRead(h, buf, count, got)) return true;
  uint32_t err = FileLastError();
  if (err != kErrAccessDenied && err != kErrLockViolation && err != kErrNone) return false;
  buf[0] = 'M';
  uint32_t rest = 0;
  // With a 1000-byte file whose first byte is locked, the read at 0 fails, the retry from offset 1
  // yields 999 bytes, and the caller is told 1000. The caller must pass the handle's current
  // position as `pos`, or the retry would resume at the wrong place.
  if (!FileSeek(h, static_cast<int32_t>(pos + 1), 0) || !FileRead(h, buf + 1, count - 1, &rest))
    return false;
  *got = rest + 1;
  return true;
}

// The source copied over the destination from its start, the destination cut
// to the copied length. Only the very first read takes the locked-byte rule.
bool StoredCopy(FileHandle in, FileHandle out, std::vector<uint8_t>& buf) {
  // Both files are rewound because the coder has already moved them: the source has been partly or
  // fully read, and the destination holds a header and perhaps coded bytes.
  if (!FileSeek(in, 0, 0) || !FileSeek(out, 0, 0)) return false;
  uint32_t total = 0;
  for (bool first = true;; first = false) {
    uint32_t got = 0;
    bool ok = first ? ReadUnlocked(in, 0, buf.data(), kCopyChunk, &got)
                    : FileRead(in, buf.data(), kCopyChunk, &got);
    if (!ok) return false;
    if (got == 0) break;
    if (!FileWrite(out, buf.data(), got)) return false;
    total += got;
  }
  // The destination may already be longer than the copy. A 100-byte source, for instance, leaves
  // the rest of the 284-byte header behind it until this cut.
  return FileTruncate(out, total);
}

// Buffered reads of the compacted file.
class InputBuffer {
 public:
  InputBuffer(FileHandle h, size_t size) : h_(h), buf_(size) {}
  // Bytes copied (short at the end), or -1 on a read failure.
  long Read(uint8_t* dst, size_t n) {
    size_t done = 0;
    while (done < n) {
      // The file is read again only when the buffer is used up, so small requests such as the
      // one-byte marker and the header after it are normally served by a single file read. End of
      // file leaves the loop with what has been copied so far.
      if (pos_ == len_) {
        uint32_t got = 0;
        if (!FileRead(h_, buf_.data(), static_cast<uint32_t>(buf_.size()), &got)) return -1;
        if (got == 0) break;
        pos_ = 0;
        len_ = got;
      }
      size_t k = std::min(n - done, len_ - pos_);
      std::memcpy(dst + done, buf_.data() + pos_, k);
      pos_ += k;
      done += k;
    }
    return static_cast<long>(done);
  }

 private:
  FileHandle h_;
  std::vector<uint8_t> buf_;
  size_t pos_ = 0, len_ = 0;
};

enum class Method { kNone, kLh5, kLh0 };

// The method field compared as a NUL-terminated text, letter case ignored.
Method MethodOf(const uint8_t* header) {
  // The field is six bytes, five characters and a NUL. The length limit keeps the scan inside it,
  // and a field without the NUL gives six characters and matches neither method.
  std::string m(reinterpret_cast<const char*>(header),
                strnlen(reinterpret_cast<const char*>(header), 6));
  if (EqualNoCase(m, kMethodLh5)) return Method::kLh5;
  if (EqualNoCase(m, kMethodLh0)) return Method::kLh0;
  return Method::kNone;
}

// The part after the last separator.
std::string FileNamePart(const std::string& path) {
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Free bytes of the file system that holds (or will hold) path, which need
// not be its drive's root's: -1 when it cannot be measured.
int64_t FreeBytesFor(const char* path) {
  uint64_t bytes = 0;
  if (!PathFreeBytes(path, &bytes)) return -1;
  return static_cast<int64_t>(std::min<uint64_t>(bytes, INT64_MAX));
}

int16_t WriteFailure(const char* destination) {
  return FreeBytesFor(destination) >= 5 ? kCompactBadSource : kCompactDiskFull;
}

// The older format, read from the start of the file.
int16_t DecodeOld(const char* source, const std::string& destination, const OldHeader& header,
                  Progress& progress) {
  std::string input = source, output = destination;
  bool inPlace = destination.empty() || SameFile(source, destination.c_str());
  if (inPlace) {
    input = SplitPath(source, kPartDrive | kPartDirectory | kPartName) + ".$$$";
    output = source;
    if (!FileRename(source, input.c_str())) return kCompactDestination;
  }
  // A failure leaves the compacted file where it was.
  auto restore = [&]() {
    if (inPlace) FileRename(input.c_str(), source);
  };
  const int64_t free = FreeBytesFor(output.c_str());
  if (free - 2048 < static_cast<int64_t>(header.storedSize)) {
    restore();
    return kCompactBadSource;
  }
  File in, out;
  if (!FileOpen(input.c_str(), kFileRead | kShareMode, &in.h)) {
    restore();
    return kCompactSourceOpen;
  }
  if (!FileSeek(in.h, static_cast<int32_t>(kOldHeaderSize), 0)) {
    in.Close();
    restore();
    return kCompactBadSource;
  }
  if (!FileCreate(output.c_str(), kFileRead | kFileWrite | kShareMode, &out.h)) {
    in.Close();
    restore();
    return kCompactDestination;
  }
  uint32_t writeError = kErrNone;
  PullFn pull = [&](uint8_t* buf, size_t cap) -> long {
    uint32_t got = 0;
    if (!FileRead(in.h, buf, static_cast<uint32_t>(std::min(cap, kOldChunk)), &got)) return -1;
    return static_cast<long>(got);
  };
  PushFn push = [&](const uint8_t* p, size_t n) {
    if (FileWrite(out.h, p, static_cast<uint32_t>(n))) return true;
    writeError = FileLastError();
    return false;
  };
  CodecStatus st = LzwDecode(pull, push, header.outputSize);
  if (st == CodecStatus::kOk) {
    LocalDateTime t{};
    if (FileGetTime(in.h, &t)) FileSetTime(out.h, t);
    in.Close();
    out.Close();
    if (inPlace) FileDelete(input.c_str());
    progress.Done();
    return kCompactOk;
  }
  in.Close();
  out.Close();
  FileDelete(output.c_str());
  restore();
  if (st == CodecStatus::kSinkFailed)
    return writeError == kErrDiskFull ? kCompactDiskFull : kCompactDestination;
  return kCompactBadSource;
}

// A file of no recognised compacted format: the older one, or a stored copy.
int16_t DecodeOther(const char* source, const std::string& destination, Progress& progress) {
  uint8_t head[kOldHeaderSize];
  long got = -1;
  {
    // The inner scope closes this handle before DecodeOld may rename the file or FileCopy reads
    // it.
    File in;
    if (!FileOpen(source, kFileRead | kShareMode, &in.h)) return kCompactSourceOpen;
    InputBuffer ib(in.h, kOldHeaderSize);
    got = ib.Read(head, sizeof head);
  }
  OldHeader old{};
  if (got == static_cast<long>(sizeof head) && ParseOldHeader(head, sizeof head, &old))
    return DecodeOld(source, destination, old, progress);
  // With no destination, or the source itself as destination, a stored copy is already where it
  // belongs, and the call succeeds without touching it.
  if (!destination.empty() && !SameFile(source, destination.c_str())) {
    if (!FileCopy(source, destination.c_str()))
      return FileLastError() == kErrDiskFull ? kCompactDiskFull : kCompactDestination;
  }
  progress.Done();
  return kCompactOk;
}

// A compaction killed midway, or stopped by a full disk, leaves a header
// still holding zero sizes with part of the coded bytes after it: taken at
// its word, that file would decode to nothing and be reported a success. The
// file must hold every byte its header announces, and a coded file the two
// zero bytes written last, where the header puts them (the first two coded
// bytes, a block's symbol count, are never both zero). Bytes after that are
// allowed: a compacted file may sit inside a larger one. The handle is left
// where it was.
bool HoldsWhatHeaderSays(FileHandle h, uint32_t offset, Method method, uint32_t packed,
                         uint32_t original) {
  uint32_t size = 0, pos = 0;
  if (!FileGetSize(h, &size) || !FileSeek(h, 0, 1, &pos)) return false;
  const uint64_t body = uint64_t{offset} + 1 + kHeaderSize;
  if (method == Method::kLh0) return size >= body + original;
  if (size < body + packed + kTrailerSize) return false;
  uint8_t trailer[kTrailerSize] = {1, 1};
  uint32_t got = 0;
  bool ok = FileSeek(h, static_cast<int32_t>(body + packed), 0) &&
            FileRead(h, trailer, sizeof trailer, &got) && got == sizeof trailer &&
            trailer[0] == 0 && trailer[1] == 0;
  return FileSeek(h, static_cast<int32_t>(pos), 0) && ok;
}

// Hides the background on every way out of the function, exceptions included. While `ui` is null
// nothing was shown and the destructor does nothing.
struct BackgroundScope {
  CompactUi* ui = nullptr;
  uintptr_t token = 0;
  ~BackgroundScope() {
    if (ui) ui->HideBackground(token);
  }
};

int16_t DecompactImpl(const char* source, const char* dest, uint32_t offset, int language) {
  Progress progress;
  std::string destination = dest ? dest : "";
  while (!destination.empty() && destination.back() == ' ') destination.pop_back();

  File in;
  if (!FileOpen(source, kFileRead | kShareMode, &in.h)) return kCompactSourceOpen;
  if (offset && !FileSeek(in.h, static_cast<int32_t>(offset), 0)) return kCompactBadSource;
  InputBuffer ib(in.h, kInputBuffer);
  uint8_t header[1 + kHeaderSize];
  long got = ib.Read(header, 1);
  if (got < 0) return kCompactBadSource;
  if (got == 1) got = ib.Read(header + 1, kHeaderSize);
  if (got < 0) return kCompactBadSource;
  // An empty or short file has no header: it is a stored copy like any other.
  Method method = got == static_cast<long>(kHeaderSize) ? MethodOf(header + 1) : Method::kNone;
  if (method == Method::kNone) {
    in.Close();
    return DecodeOther(source, destination, progress);
  }
  const uint32_t packed = LoadLe32(header + 7), original = LoadLe32(header + 11);
  std::string stored(reinterpret_cast<const char*>(header + 15),
                     strnlen(reinterpret_cast<const char*>(header + 15), kPathField));
  std::string output;
  if (destination.empty())
    output = stored;
  else if (destination.back() == '\\' || destination.back() == ':')
    output = destination + FileNamePart(stored);
  else
    output = destination;
  // Writing over the compacted file itself would destroy what is being read.
  if (output.empty() || SameFile(source, output.c_str())) return kCompactDestination;
  if (!HoldsWhatHeaderSays(in.h, offset, method, packed, original)) return kCompactBadSource;

  BackgroundScope background;
  if (std::strstr(source, "TV553VS.DLL") || std::strstr(source, "TV551VS.DLL")) {
    background.ui = &progress.Ui();
    background.token = progress.Ui().ShowBackground(language);
  }

  File out;
  if (!FileCreate(output.c_str(), kFileWrite | kShareMode, &out.h)) return kCompactDestination;
  bool stopped = false;
  uint32_t writeError = kErrNone;
  bool writeFailed = false;
  uint64_t produced = 0;
  PushFn push = [&](const uint8_t* p, size_t n) {
    while (n) {
      uint32_t k = static_cast<uint32_t>(std::min<size_t>(n, kDecodedChunk));
      if (!FileWrite(out.h, p, k)) {
        writeFailed = true;
        writeError = FileLastError();
        return false;
      }
      p += k;
      n -= k;
      produced += k;
      if (!progress.Report(produced, original)) {
        stopped = true;
        return false;
      }
    }
    return true;
  };
  // The coded bytes end where the header says.
  uint64_t left = method == Method::kLh5 ? packed : original;
  PullFn pull = [&](uint8_t* buf, size_t cap) -> long {
    size_t want = static_cast<size_t>(std::min<uint64_t>(cap, left));
    long r = ib.Read(buf, want);
    if (r > 0) left -= static_cast<uint64_t>(r);
    return r;
  };
  CodecStatus st;
  if (method == Method::kLh5) {
    st = Lh5Decode(pull, push, original);
  } else {
    st = CodecStatus::kOk;
    std::vector<uint8_t> buf(kCopyChunk);
    while (produced < original) {
      long r = pull(buf.data(), buf.size());
      if (r <= 0) {
        st = r < 0 ? CodecStatus::kSourceFailed : CodecStatus::kCorrupt;
        break;
      }
      if (!push(buf.data(), static_cast<size_t>(r))) {
        st = CodecStatus::kSinkFailed;
        break;
      }
    }
  }
  if (st == CodecStatus::kOk) {
    LocalDateTime t{};
    if (FileGetTime(in.h, &t)) FileSetTime(out.h, t);
    out.Close();
    in.Close();
    progress.Done();
    return kCompactOk;
  }
  out.Close();
  in.Close();
  FileDelete(output.c_str());
  if (stopped) return kCompactStopped;
  if (writeFailed) return writeError == kErrDiskFull ? kCompactDiskFull : kCompactDestination;
  return kCompactBadSource;
}

int16_t CompactImpl(const char* source, const char* destination) {
  Progress progress;
  File in, out;
  if (!FileOpen(source, kFileRead | kShareMode, &in.h)) return kCompactSourceOpen;
  uint32_t size = 0;
  FileGetSize(in.h, &size);
  // Creating the destination would empty the source.
  if (SameFile(source, destination)) return kCompactDestination;
  if (!FileCreate(destination, kFileWrite | kShareMode, &out.h)) return kCompactDestination;
  std::vector<uint8_t> copyBuf;
  try {
    copyBuf.resize(kCopyChunk);
  } catch (const std::bad_alloc&) {
    return kCompactMemory;
  }

  uint8_t header[1 + kHeaderSize] = {};
  header[0] = kMarker;
  std::memcpy(header + 1, kMethodLh5, sizeof kMethodLh5);
  std::strncpy(reinterpret_cast<char*>(header + 15), source, kPathField - 1);
  auto fail = [&]() {
    in.Close();
    out.Close();
    return WriteFailure(destination);
  };
  if (!FileWrite(out.h, header, sizeof header)) return fail();

  uint64_t readTotal = 0, coded = 0;
  bool stopped = false, gaveUp = false, readFailed = false, writeFailed = false;
  PullFn pull = [&](uint8_t* buf, size_t cap) -> long {
    uint32_t want = static_cast<uint32_t>(std::min<size_t>(cap, kCoderChunk)), got = 0;
    if (!ReadUnlocked(in.h, static_cast<uint32_t>(readTotal), buf, want, &got)) {
      readFailed = true;
      return -1;
    }
    readTotal += got;
    if (got && !progress.Report(readTotal, size)) {
      stopped = true;
      return -1;
    }
    return static_cast<long>(got);
  };
  PushFn push = [&](const uint8_t* p, size_t n) {
    coded += n;
    if (coded + kHeaderSize >= readTotal) {
      gaveUp = true;
      return false;
    }
    if (!FileWrite(out.h, p, static_cast<uint32_t>(n))) {
      writeFailed = true;
      return false;
    }
    return true;
  };
  CodecStatus st;
  try {
    st = Lh5Encode(pull, push);
  } catch (const std::bad_alloc&) {
    in.Close();
    out.Close();
    return kCompactMemory;
  }
  if (stopped) {
    in.Close();
    out.Close();
    FileDelete(destination);
    return kCompactStopped;
  }
  if (readFailed || writeFailed) return fail();
  if (st == CodecStatus::kOk && coded + kHeaderSize >= readTotal) gaveUp = true;
  if (gaveUp) {
    if (!StoredCopy(in.h, out.h, copyBuf)) return fail();
  } else {
    uint8_t sizes[8];
    StoreLe32(sizes, static_cast<uint32_t>(coded));
    StoreLe32(sizes + 4, static_cast<uint32_t>(readTotal));
    static const uint8_t kZeros[kTrailerSize] = {};
    if (!FileSeek(out.h, 7, 0) || !FileWrite(out.h, sizes, sizeof sizes) ||
        !FileSeek(out.h, 0, 2) || !FileWrite(out.h, kZeros, sizeof kZeros))
      return fail();
  }
  LocalDateTime t{};
  if (FileGetTime(in.h, &t)) FileSetTime(out.h, t);
  in.Close();
  out.Close();
  progress.Done();
  return kCompactOk;
}

// Reads the first header bytes of a file for the size queries.
int32_t QuerySize(const char* path, bool compacted) {
  File in;
  if (!FileOpen(path, kFileRead | kShareMode, &in.h)) return -1;
  uint8_t header[1 + kHeaderSize];
  InputBuffer ib(in.h, sizeof header);
  long got = ib.Read(header, sizeof header);
  if (got == static_cast<long>(sizeof header) && MethodOf(header + 1) != Method::kNone)
    return static_cast<int32_t>(compacted ? LoadLe32(header + 7) + kCompactOverhead
                                          : LoadLe32(header + 11));
  OldHeader old{};
  if (got >= static_cast<long>(kOldHeaderSize) && ParseOldHeader(header, kOldHeaderSize, &old))
    return static_cast<int32_t>(compacted ? old.storedSize : old.outputSize);
  return -2;
}

}  // namespace

void RequestStop() { g_stop = true; }

int16_t CompactFile(const char* source, const char* destination) {
  if (!source) return kCompactSourceOpen;
  try {
    // A missing destination is one that cannot be created, once the source
    // has been opened.
    return CompactImpl(source, destination ? destination : "");
  } catch (const std::bad_alloc&) {
    return kCompactMemory;
  }
}

int16_t DecompactFile(const char* source, const char* destination, uint32_t offset, int language) {
  if (!source) return kCompactSourceOpen;
  try {
    return DecompactImpl(source, destination, offset, language);
  } catch (const std::bad_alloc&) {
    return kCompactMemory;
  }
}

int32_t CompactedSize(const char* path) { return path ? QuerySize(path, true) : -1; }
int32_t OriginalSize(const char* path) { return path ? QuerySize(path, false) : -1; }

int16_t CompareFiles(const char* file1, const char* file2) {
  if (!file1 || !file2) return -1;
  // Identical path texts are answered without opening anything, so even a path that does not exist
  // equals itself.
  if (std::strcmp(file1, file2) == 0) return 0;
  File a, b;
  if (!FileOpen(file1, kFileRead | kShareMode, &a.h)) return -1;
  if (!FileOpen(file2, kFileRead | kShareMode, &b.h)) return -2;
  std::unique_ptr<uint8_t[]> ba(new (std::nothrow) uint8_t[kCompareChunk + 1]);
  std::unique_ptr<uint8_t[]> bb(new (std::nothrow) uint8_t[kCompareChunk + 1]);
  if (!ba || !bb) return -3;
  while (true) {
    uint32_t ga = 0, gb = 0;
    if (!FileRead(a.h, ba.get(), kCompareChunk, &ga)) ga = 0;
    if (!FileRead(b.h, bb.get(), kCompareChunk, &gb)) gb = 0;
    if (ga != gb || std::memcmp(ba.get(), bb.get(), ga) != 0) return 1;
    // A block shorter than 8000 bytes marks the end of both files, as the counts were just found
    // equal. Two equal files of 16000 bytes take a third round, which reads 0 bytes and ends here.
    if (ga < kCompareChunk) return 0;
  }
}

}  // namespace tvstd::compact
