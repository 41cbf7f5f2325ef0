// Cutting a single-file archive into parts and joining the parts back.
#include <algorithm>
#include <cstring>
#include <thread>

#include "archive/archive.h"
#include "archive/archive_io.h"
#include "archive/journal.h"
#include "frame/bytes.h"

namespace tvstd::archive {
namespace {

constexpr uint32_t kMaxParts = 128;  // distinct indices in the flag byte

std::string FullPath(const std::string& p) {
  char buf[kMaxPath + 1] = {};
  // A path that cannot be resolved is kept as given, so the comparisons that use it still have
  // something to compare.
  return FullPathName(p.c_str(), buf, sizeof buf) ? std::string(buf) : p;
}

bool IsUncPath(const std::string& p) {
  return p.size() >= 2 && (p[0] == '\\' || p[0] == '/') && (p[1] == '\\' || p[1] == '/');
}

}  // namespace

int Archive::PartsNeeded(uint32_t partSize, uint32_t reserve, uint32_t* count) const {
  *count = 0;
  // Sizes below the minimum leave the count at 0.
  if (partSize < kMinPartSize) return kBadPartSize;
  uint64_t stored = 0;
  for (const auto& e : entries_) stored += e.stored;
  // The qualifier picks the free function; the bare name would find this member instead.
  const uint64_t n = archive::PartsNeeded(stored, DirectorySize(entries_), reserve, partSize);
  *count = static_cast<uint32_t>(std::min<uint64_t>(n, 0xFFFFFFFFu));
  return kOk;
}

int Archive::Split(const std::string& destination, uint32_t partSize, const InsertPrompt& prompt,
                   bool multiDisk, uint32_t reserve) {
  if (IsUncPath(destination)) return kNotFound;
  if (partSize < kMinPartSize) return kBadPartSize;
  if (multi_) return kMultiOnly;
  uint32_t n = 0;
  PartsNeeded(partSize, reserve, &n);
  // The part index has seven bits and the count one byte.
  if (n > kMaxParts) return kBadPartSize;
  // A part written over the archive itself would destroy what it copies.
  const std::string self = FullPath(path_);
  for (uint32_t k = 0; k < n; ++k)
    if (SameIgnoringCase(FullPath(PartName(destination, static_cast<int>(k))), self))
      return kAccessDenied;
  for (uint32_t k = n; k >= 1; --k) {
    // The room that counts is on the file system that will hold the part,
    // which need not be the one of its drive's root (a mount point, a
    // folder mapped elsewhere).
    const std::string where = FullPath(destination);
    uint64_t room = 0;
    while (!IsUncPath(where) && (!PathFreeBytes(where.c_str(), &room) || room < partSize)) {
      if (!prompt || !prompt(static_cast<int>(k), path_, destination)) return kDamaged;
    }
    std::this_thread::yield();
    const int code = MakePart(destination, partSize, k - 1, n, reserve, multiDisk);
    if (code != kOk) return code;
  }
  if (multiDisk) Detach();
  return kOk;
}

int Archive::MakePart(const std::string& destination, uint32_t partSize, uint32_t i, uint32_t n,
                      uint32_t reserve, bool move) {
  if (multi_) return kMultiOnly;
  if (partSize < kMinPartSize) return kBadPartSize;
  if (i >= n) return kOutOfOrder;
  const uint64_t d = DirectorySize(entries_);
  if (partSize <= reserve + kFirstPartHeader + d) reserve = 0;
  const bool copy = !move;
  // A copy leaves the archive as it was, even when the process dies half way.
  ArchiveChange change(path_);
  if (copy && !change.Begin(DataEnd())) return kAccessDenied;
  if (copy || i == n - 1) {
    const int code = RemoveDirectoryFromFile();
    if (code != kOk) {
      if (copy) FinishChange(change, false, entries_);
      return code;
    }
  }
  auto fail = [&](int code) {
    if (copy) FinishChange(change, WriteDirectoryToFile(), entries_);
    return code;
  };

  const uint64_t end = DataEnd();
  const uint64_t room = partSize - 8u - (i == 0 ? 5 + d + reserve : 0);
  const uint64_t start = i == 0 ? kDataStart
                                : kDataStart + (partSize - (kFirstPartHeader + reserve + d)) +
                                      uint64_t{partSize - 8u} * (i - 1);
  {
    auto part = NewStream();
    const std::string name = PartName(destination, static_cast<int>(i));
    if (!part->Open(name.c_str(), kCreateReadWrite)) return fail(kAccessDenied);
    std::vector<uint8_t> head(kMagic, kMagic + kMagicSize);
    ByteWriter w(head);
    w.U8(static_cast<uint8_t>(kFlagMultiPart + i));
    if (i == 0) {
      w.U8(static_cast<uint8_t>(n));
      w.Le32(partSize);
      const auto dir = EncodeDirectory(entries_, false);
      w.Bytes(dir.data(), dir.size());
    }
    if (!WriteAll(*part, head.data(), head.size())) return fail(kAccessDenied);
    auto arc = NewStream();
    if (!arc->Open(path_.c_str(), kReadWriteShared)) return fail(kAccessDenied);
    if (start < end &&
        !CopyRange(*arc, start, std::min(end, start + room), *part, ShortSource::kEndsCopy))
      return fail(kAccessDenied);
    if (!part->Flush()) return fail(kAccessDenied);
  }
  if (copy) {
    if (!FinishChange(change, WriteDirectoryToFile(), entries_)) return kAccessDenied;
    return kOk;
  }
  if (i >= 1) {
    auto arc = NewStream();
    if (!arc->Open(path_.c_str(), kReadWriteShared) || !arc->SetLength(std::min(start, end)))
      return kAccessDenied;
    return kOk;
  }
  Detach();
  if (!FileDelete(path_.c_str())) return kAccessDenied;
  return kOk;
}

int Archive::Merge(const std::string& destination, const InsertPrompt& prompt) {
  if (!multi_) return kSingleOnly;
  if (destination == path_ || SameIgnoringCase(FullPath(destination), FullPath(path_)))
    return kAccessDenied;
  // The joined archive is a single file, held to 4 GiB - 1 like any other:
  // parts that add up to more are refused before the destination is made.
  if (DataEnd() + DirectorySize(entries_) + 4 > kMaxArchiveLength) return kCannotWrite;
  for (uint32_t i = 0; i < partCount_; ++i) {
    const std::string name = PartName(path_, static_cast<int>(i));
    auto part = NewStream();
    while (!part->Open(name.c_str(), kRead)) {
      if (!prompt || !prompt(static_cast<int>(i) + 1, path_, destination)) return kPartMissing;
    }
    const int code = JoinPart(*part, destination, i);
    if (code != kOk) return code;
  }
  return kOk;
}

int Archive::JoinPart(FileStream& part, const std::string& destination, uint32_t i) {
  uint8_t flag = 0;
  if (i >= 1) {
    auto d = NewStream();
    if (!d->Open(destination.c_str(), kReadShared)) return kAccessDenied;
    if (d->Seek(7, 0) != 7 || d->Read(&flag, 1) != 1) return kDamaged;
    if ((flag & kPartIndexMask) != i) return kOutOfOrder;
  }
  uint8_t head[8];
  if (part.Read(head, 8) != 8) return kDamaged;
  if ((head[7] & kPartIndexMask) != i) return kPartMissing;

  auto out = NewStream();
  if (!out->Open(destination.c_str(), i == 0 ? kCreateReadWrite : kReadWriteShared))
    return kAccessDenied;
  if (i == 0 && !WriteAll(*out, kMagic, kMagicSize)) return kAccessDenied;
  // The flag byte names the part expected next until the last one is in.
  const uint8_t next = i + 1 < partCount_ ? static_cast<uint8_t>(i + 1) : 0;
  if (out->Seek(7, 0) != 7 || !WriteAll(*out, &next, 1)) return kAccessDenied;
  const uint64_t from = i == 0 ? kFirstPartHeader + DirectorySize(entries_) : 8;
  const uint64_t partEnd = part.GetLength();
  if (out->Seek(0, 2) < 8 || !CopyRange(part, from, partEnd, *out, ShortSource::kEndsCopy))
    return kAccessDenied;
  if (i + 1 == partCount_) {
    const auto dir = EncodeDirectory(entries_, true);
    if (!WriteAll(*out, dir.data(), dir.size())) return kAccessDenied;
  }
  if (!out->Flush()) return kAccessDenied;
  return kOk;
}

}  // namespace tvstd::archive
