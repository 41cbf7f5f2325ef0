// The archive's rollback journal; see journal.h.
#include "archive/journal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_io.h"
#include "frame/bytes.h"

namespace tvstd::archive {
namespace {

constexpr uint8_t kJournalMagic[8] = {'T', 'V', 'Z', 'J', 'R', 'N', 'L', 1};
constexpr uint32_t kHeaderSize = 36;
constexpr uint32_t kAnchorSpan = 4096;
constexpr uint32_t kPiece = 65536;

bool gJournalOn = true;

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// CRC-32 (the common reflected polynomial), continued from `crc`.
uint32_t Crc32(uint32_t crc, const uint8_t* p, size_t n) {
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = kCrcTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// The checksum of the saved bytes, which may be the whole archive: two running
// sums over 64-bit words (the second one of the first, so that order counts),
// at memory speed. Fed in pieces whose lengths are multiples of 8 but the last.
class DataSum {
 public:
  void Add(const uint8_t* p, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) Word(LoadLe64(p + i));
    if (i < n) {
      uint8_t last[8] = {};
      std::memcpy(last, p + i, n - i);
      Word(LoadLe64(last) ^ (uint64_t{n - i} << 59));
    }
  }
  uint32_t Value() const {
    const uint64_t v = a_ ^ (b_ * 0x9E3779B97F4A7C15ull);
    return static_cast<uint32_t>(v ^ (v >> 32));
  }

 private:
  void Word(uint64_t w) {
    a_ += w;
    b_ += a_;
  }
  uint64_t a_ = 0;
  uint64_t b_ = 0;
};

// Positions up to 4 GiB - 1, the most an archive holds.
bool SeekTo(FileStream& s, uint64_t pos) {
  return pos <= 0xFFFFFFFFu && s.Seek(static_cast<int64_t>(pos), 0) == pos;
}

bool ReadAt(FileStream& s, uint64_t pos, uint8_t* out, uint32_t n) {
  return SeekTo(s, pos) && ReadAll(s, out, n);
}

// Checksum of the archive bytes just before `from`, which no change touches.
// The header is left out: its second byte is under the holder's lock.
bool AnchorOf(FileStream& arc, uint64_t from, uint32_t* crc) {
  const uint32_t span = static_cast<uint32_t>(std::min<uint64_t>(from - kDataStart, kAnchorSpan));
  std::vector<uint8_t> buf(span);
  if (!ReadAt(arc, from - span, buf.data(), span)) return false;
  *crc = Crc32(0, buf.data(), span);
  return true;
}

struct Header {
  uint64_t length;
  uint64_t from;
  uint32_t dataSum;
  uint32_t anchorCrc;
};

std::array<uint8_t, kHeaderSize> EncodeHeader(const Header& h, bool complete) {
  std::array<uint8_t, kHeaderSize> b{};
  std::memcpy(b.data(), kJournalMagic, sizeof kJournalMagic);
  if (!complete) return b;
  StoreLe64(b.data() + 8, h.length);
  StoreLe64(b.data() + 16, h.from);
  StoreLe32(b.data() + 24, h.dataSum);
  StoreLe32(b.data() + 28, h.anchorCrc);
  StoreLe32(b.data() + 32, Crc32(0, b.data(), 32));
  return b;
}

// A journal file opened for reading, with its header checked against its own
// checksums and the archive it lies beside.
class JournalReader {
 public:
  JournalState Open(const std::string& archive) {
    const std::string path = JournalPath(archive);
    uint32_t attributes = 0;
    if (!FileGetAttributes(path.c_str(), &attributes)) return JournalState::kNone;
    if (!j_.Open(path.c_str(), kRead)) return JournalState::kForeign;
    const uint64_t size = j_.GetLength();
    uint8_t b[kHeaderSize] = {};
    const uint32_t got = j_.Read(b, kHeaderSize);
    // A dying writer leaves at least an empty file, then the magic.
    const size_t known = std::min<size_t>(got, sizeof kJournalMagic);
    if (size != got && got < kHeaderSize) return JournalState::kForeign;
    if (std::memcmp(b, kJournalMagic, known) != 0) return JournalState::kForeign;
    if (got < kHeaderSize || LoadLe32(b + 32) != Crc32(0, b, 32)) return JournalState::kStale;
    h_.length = LoadLe64(b + 8);
    h_.from = LoadLe64(b + 16);
    h_.dataSum = LoadLe32(b + 24);
    h_.anchorCrc = LoadLe32(b + 28);
    if (h_.from < kDataStart || h_.from > h_.length || size != kHeaderSize + (h_.length - h_.from))
      return JournalState::kStale;
    // The saved bytes must be whole.
    std::vector<uint8_t> buf(kPiece);
    DataSum sum;
    for (uint64_t left = h_.length - h_.from; left > 0;) {
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, kPiece));
      if (!ReadAll(j_, buf.data(), n)) return JournalState::kStale;
      sum.Add(buf.data(), n);
      left -= n;
    }
    if (sum.Value() != h_.dataSum) return JournalState::kStale;
    // And belong to this archive: the bytes before the offset are the same.
    auto arc = NewStream();
    uint32_t anchor = 0;
    if (!arc->Open(archive.c_str(), kReadShared) || arc->GetLength() < h_.from ||
        !AnchorOf(*arc, h_.from, &anchor) || anchor != h_.anchorCrc)
      return JournalState::kForeign;
    return JournalState::kHot;
  }

  // Writes the saved bytes back and restores the length.
  bool PlayBack(const std::string& archive) {
    auto arc = NewStream();
    if (!arc->Open(archive.c_str(), kReadWriteShared)) return false;
    if (!SeekTo(j_, kHeaderSize) || !SeekTo(*arc, h_.from)) return false;
    std::vector<uint8_t> buf(kPiece);
    for (uint64_t left = h_.length - h_.from; left > 0;) {
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, kPiece));
      if (!ReadAll(j_, buf.data(), n) || !WriteAll(*arc, buf.data(), n)) return false;
      left -= n;
    }
    if (h_.length > 0xFFFFFFFFu || !arc->SetLength(h_.length)) return false;
    return arc->Flush();
  }

  void Close() { j_.Close(); }

 private:
  FileStream j_;
  Header h_{};
};

// Takes the journal away once the archive no longer needs it. A journal that
// cannot be deleted is emptied, which leaves it stale.
bool Discard(const std::string& archive) {
  const std::string path = JournalPath(archive);
  if (FileDelete(path.c_str())) return true;
  FileHandle h = kNoFileHandle;
  if (!FileOpen(path.c_str(), kFileRead | kFileWrite, &h)) return false;
  const bool emptied = FileTruncate(h, 0) && FileFlush(h);
  FileClose(h);
  return emptied;
}

}  // namespace

std::string JournalPath(const std::string& archive) { return archive + "-journal"; }

void SetJournalForMeasurement(bool on) { gJournalOn = on; }

JournalState InspectJournal(const std::string& archive) {
  JournalReader r;
  return r.Open(archive);
}

bool RecoverJournal(const std::string& archive) {
  JournalReader r;
  switch (r.Open(archive)) {
    case JournalState::kNone: return true;
    case JournalState::kForeign: return false;
    case JournalState::kStale: r.Close(); return Discard(archive);
    case JournalState::kHot: break;
  }
  if (!r.PlayBack(archive)) return false;
  r.Close();
  return Discard(archive);
}

void ForgetJournal(const std::string& archive) {
  JournalReader r;
  const JournalState state = r.Open(archive);
  r.Close();
  if (state == JournalState::kHot || state == JournalState::kStale)
    FileDelete(JournalPath(archive).c_str());
}

ArchiveChange::~ArchiveChange() {
  if (active_) RollBack();
}

bool ArchiveChange::Begin(uint64_t from) {
  if (active_) return false;
  if (!gJournalOn) return true;
  // What an earlier change left behind is settled first; a file of that name
  // that is not ours is never overwritten.
  if (!RecoverJournal(archive_)) return false;
  auto arc = NewStream();
  if (!arc->Open(archive_.c_str(), kReadShared)) return false;
  Header h{};
  h.length = arc->GetLength();
  h.from = from;
  if (from < kDataStart || from > h.length || !AnchorOf(*arc, from, &h.anchorCrc)) return false;

  const std::string path = JournalPath(archive_);
  FileHandle j = kNoFileHandle;
  if (!FileCreateNew(path.c_str(), kFileRead | kFileWrite, &j)) return false;
  auto written = [&]() {
    const auto blank = EncodeHeader(h, false);
    if (!FileWrite(j, blank.data(), kHeaderSize) || !SeekTo(*arc, from)) return false;
    std::vector<uint8_t> buf(kPiece);
    DataSum sum;
    for (uint64_t left = h.length - from; left > 0;) {
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, kPiece));
      if (!ReadAll(*arc, buf.data(), n) || !FileWrite(j, buf.data(), n)) return false;
      sum.Add(buf.data(), n);
      left -= n;
    }
    h.dataSum = sum.Value();
    const auto full = EncodeHeader(h, true);
    // The journal's name is made durable with its bytes: a power cut after
    // the archive starts changing must find it.
    return FileSeek(j, 0, 0) && FileWrite(j, full.data(), kHeaderSize) && FileFlush(j) &&
           SyncFolderOf(path.c_str());
  }();
  FileClose(j);
  if (!written) {
    FileDelete(path.c_str());
    return false;
  }
  active_ = true;
  return true;
}

bool ArchiveChange::Commit() {
  if (!active_) return true;
  if (Discard(archive_)) {
    active_ = false;
    return true;
  }
  RollBack();
  return false;
}

bool ArchiveChange::RollBack() {
  if (!active_) return true;
  active_ = !RecoverJournal(archive_) && !RecoverJournal(archive_);
  return !active_;
}

}  // namespace tvstd::archive
