// Stream work shared by the archive operations; see archive_io.h.
#include "archive/archive_io.h"

#include <algorithm>
#include <vector>

#include "archive/archive.h"
#include "archive/format.h"

namespace tvstd::archive {

// Turns FileStream's partial reads and writes into plain success or failure, and builds the range
// copy, the read across parts and the empty archive on that. Streams are used at their current
// position unless a function seeks first. A false answer may come after some bytes have already
// moved.
std::unique_ptr<FileStream> NewStream() { return std::make_unique<FileStream>(); }

bool WriteAll(FileStream& s, const void* data, size_t count) {
  if (count == 0) return true;
  // Success is judged by how far the position moved, so the stream must report its position
  // truthfully.
  const uint64_t before = s.GetPosition();
  s.Write(data, static_cast<uint32_t>(count));
  return s.GetPosition() == before + count;
}

bool ReadAll(FileStream& s, void* data, uint32_t count) { return s.Read(data, count) == count; }

bool ReadAcrossParts(uint64_t pos, uint8_t* out, uint32_t count, uint64_t directorySize,
                     uint32_t reserve, uint32_t partSize, uint32_t parts,
                     const std::function<FileStream*(uint32_t part)>& openPart) {
  PartLocation loc = LocateInParts(pos, directorySize, reserve, partSize);
  while (count > 0) {
    // Running past the last part gives null, which also ends the walk when the remaining parts
    // hold nothing.
    FileStream* s = loc.part < parts ? openPart(loc.part) : nullptr;
    if (!s) return false;
    const uint64_t length = s->GetLength();
    if (loc.offset >= length) {
      // Data goes on after the first 8 bytes of the next part. With 30 bytes wanted at offset 990
      // of a 1,000-byte part, 10 come from here and 20 from offset 8 of the next.
      ++loc.part;
      loc.offset = 8;
      continue;
    }
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, length - loc.offset));
    if (s->Seek(static_cast<int64_t>(loc.offset), 0) != loc.offset || !ReadAll(*s, out, n))
      return false;
    out += n;
    count -= n;
    loc.offset += n;
  }
  return true;
}

bool CopyRange(FileStream& src, uint64_t from, uint64_t to, FileStream& dst,
               ShortSource shortSource) {
  std::vector<uint8_t> buf(kCopyPiece);
  // Only src is positioned; dst is written from wherever the caller left it.
  if (src.Seek(static_cast<int64_t>(from), 0) != from) return false;
  for (uint64_t pos = from; pos < to;) {
    const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(kCopyPiece, to - pos));
    const uint32_t got = src.Read(buf.data(), want);
    if (got != want && shortSource == ShortSource::kFails) return false;
    // Under kEndsCopy this still answers true, so the result does not tell the caller that the
    // range was cut short.
    if (got == 0) break;
    if (!WriteAll(dst, buf.data(), got)) return false;
    pos += got;
  }
  return true;
}

bool WriteEmptyArchive(const std::string& path) {
  auto s = NewStream();
  const auto bytes = EmptyArchiveBytes();
  if (!s->Open(path.c_str(), kCreateReadWrite)) return false;
  if (WriteAll(*s, bytes.data(), bytes.size())) return true;
  // A full disk: what was made is no archive and must not stay behind as one.
  s->Close();
  FileDelete(path.c_str());
  return false;
}

}  // namespace tvstd::archive
