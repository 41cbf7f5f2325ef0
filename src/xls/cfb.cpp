// Compound file reader; see cfb.h.
#include "xls/cfb.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "frame/bytes.h"

namespace tvstd::xls {
namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
// The header itself lists this many table sectors: 109 ids of 4 bytes from byte 76 end exactly at
// 512.
constexpr uint32_t kHeaderDifatCount = 109;
constexpr uint32_t kMiniSectorSize = 64;
constexpr uint32_t kMiniCutoff = 4096;
constexpr size_t kDirEntrySize = 128;

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

struct Damaged {};  // thrown inside the reader, turned into kNotCompound

class Reader {
 public:
  explicit Reader(ByteSource& source) : source_(source), fileSize_(source.Size()) {}

  CfbResult Run(std::initializer_list<std::u16string_view> names, std::vector<uint8_t>* out) {
    if (!ReadHeader()) return CfbResult::kNotCompound;
    LoadFat();
    LoadDirectory();
    uint32_t entry = FindEntry(names);
    if (entry == kNoStream) return CfbResult::kNoStream;
    ReadEntry(entry, out);
    return CfbResult::kOk;
  }

 private:
  void Check(bool ok) {
    if (!ok) throw Damaged{};
  }

  bool ReadHeader() {
    if (fileSize_ < 512 || !source_.ReadAt(0, header_, sizeof header_)) return false;
    if (std::memcmp(header_, kSignature, sizeof kSignature) != 0) return false;
    uint16_t major = LoadLe16(header_ + 26);
    uint16_t shift = LoadLe16(header_ + 30);
    if (LoadLe16(header_ + 28) != 0xFFFE) return false;
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12))) return false;
    if (LoadLe16(header_ + 32) != 6 || LoadLe32(header_ + 56) != kMiniCutoff) return false;
    version4_ = major == 4;
    sectorSize_ = 1u << shift;
    if (fileSize_ <= sectorSize_) return false;
    // Sector n starts at (n + 1) * sector size; a last sector cut short by the
    // writer still counts and reads as zeros past the end of the file.
    uint64_t sectors = (fileSize_ - sectorSize_ + sectorSize_ - 1) / sectorSize_;
    sectorCount_ = static_cast<uint32_t>(std::min<uint64_t>(sectors, 0xFFFFFFF0u));
    used_.assign(sectorCount_, false);
    return true;
  }

  // The buffer must hold a full sector. In a 1300-byte file with 512-byte sectors, sector 1 starts
  // at 1024, so 276 bytes are read and the other 236 set to zero.
  void ReadSector(uint32_t n, uint8_t* buffer) {
    Check(n < sectorCount_);
    uint64_t offset = (static_cast<uint64_t>(n) + 1) * sectorSize_;
    size_t count = static_cast<size_t>(std::min<uint64_t>(sectorSize_, fileSize_ - offset));
    Check(source_.ReadAt(offset, buffer, count));
    std::memset(buffer + count, 0, sectorSize_ - count);
  }

  // Marks sector n as belonging to one structure; a second claim means two
  // chains share it, or one chain loops.
  void Claim(uint32_t n) {
    Check(n < sectorCount_ && !used_[n]);
    used_[n] = true;
  }

  // Only the FAT sectors that describe sectors of the file are read: the
  // header may claim up to one FAT sector per sector (128 times what the
  // file needs), and the claim must not size the reader's memory. An entry
  // past them would name a sector the file does not have anyway.
  void LoadFat() {
    const uint32_t claimed = LoadLe32(header_ + 44);
    Check(claimed <= sectorCount_);
    const uint32_t perSector = sectorSize_ / 4;
    const uint32_t fatSectors = std::min(claimed, (sectorCount_ + perSector - 1) / perSector);
    std::vector<uint32_t> ids;
    ids.reserve(fatSectors);
    for (uint32_t i = 0; i < kHeaderDifatCount && ids.size() < fatSectors; ++i)
      ids.push_back(LoadLe32(header_ + 76 + 4 * i));
    uint32_t perDifat = sectorSize_ / 4 - 1;
    uint32_t difat = LoadLe32(header_ + 68);
    std::vector<uint8_t> buffer(sectorSize_);
    while (ids.size() < fatSectors) {
      Claim(difat);
      ReadSector(difat, buffer.data());
      for (uint32_t i = 0; i < perDifat && ids.size() < fatSectors; ++i)
        ids.push_back(LoadLe32(buffer.data() + 4 * i));
      difat = LoadLe32(buffer.data() + 4 * perDifat);
    }
    fat_.resize(static_cast<size_t>(fatSectors) * (sectorSize_ / 4));
    for (size_t i = 0; i < ids.size(); ++i) {
      Claim(ids[i]);
      ReadSector(ids[i], buffer.data());
      for (uint32_t k = 0; k < sectorSize_ / 4; ++k)
        fat_[i * (sectorSize_ / 4) + k] = LoadLe32(buffer.data() + 4 * k);
    }
  }

  // The sectors of the chain starting at start, claimed. Only the first
  // `needed` need to exist; the chain must still end properly.
  std::vector<uint32_t> Chain(uint32_t start) {
    std::vector<uint32_t> chain;
    for (uint32_t s = start; s != kEndOfChain;) {
      // The table may cover fewer sectors than the file has, so the index is tested here and the
      // file's own limit in Claim. A start equal to kEndOfChain gives an empty chain.
      Check(s < fat_.size());
      Claim(s);
      chain.push_back(s);
      s = fat_[s];
    }
    return chain;
  }

  std::vector<uint8_t> ReadChain(const std::vector<uint32_t>& chain, uint64_t size) {
    Check(size <= static_cast<uint64_t>(chain.size()) * sectorSize_);
    std::vector<uint8_t> data(static_cast<size_t>(size));
    // A run of consecutive sectors is one read, straight into place; as for a
    // single sector, what lies past the end of the file reads as zeros.
    for (size_t i = 0; i * sectorSize_ < data.size();) {
      size_t k = 1;
      while (i + k < chain.size() && (i + k) * sectorSize_ < data.size() &&
             chain[i + k] == chain[i] + k)
        ++k;
      Check(chain[i + k - 1] < sectorCount_);
      const size_t at = i * sectorSize_;
      const size_t bytes = std::min<size_t>(k * sectorSize_, data.size() - at);
      const uint64_t offset = (static_cast<uint64_t>(chain[i]) + 1) * sectorSize_;
      const auto count = static_cast<size_t>(
          std::min<uint64_t>(bytes, fileSize_ > offset ? fileSize_ - offset : 0));
      Check(source_.ReadAt(offset, data.data() + at, count));
      i += k;
    }
    return data;
  }

  void LoadDirectory() {
    std::vector<uint32_t> chain = Chain(LoadLe32(header_ + 48));
    Check(!chain.empty());
    directory_ = ReadChain(chain, static_cast<uint64_t>(chain.size()) * sectorSize_);
    entryCount_ = static_cast<uint32_t>(directory_.size() / kDirEntrySize);
    Check(Entry(0)[66] == 5);  // the root storage
  }

  const uint8_t* Entry(uint32_t id) const { return directory_.data() + id * kDirEntrySize; }

  uint64_t EntrySize(const uint8_t* e) const {
    // Version 3 files may carry garbage in the high half.
    return version4_ ? LoadLe64(e + 120) : LoadLe32(e + 120);
  }

  static bool NameIs(const uint8_t* e, std::u16string_view name) {
    uint16_t bytes = LoadLe16(e + 64);
    if (bytes < 2 || bytes > 64 || bytes % 2) return false;
    size_t length = bytes / 2 - 1;
    if (length != name.size()) return false;
    for (size_t i = 0; i < length; ++i) {
      char16_t a = static_cast<char16_t>(LoadLe16(e + 2 * i));
      char16_t b = name[i];
      if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
      if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - 32);
      if (a != b) return false;
    }
    return true;
  }

  // Walks the whole tree of the root's children (every entry once: a second
  // visit is a cycle) and returns the stream named by the first name found.
  uint32_t FindEntry(std::initializer_list<std::u16string_view> names) {
    std::vector<bool> seen(entryCount_, false);
    std::vector<uint32_t> pending;
    std::vector<uint32_t> streams;
    uint32_t child = LoadLe32(Entry(0) + 76);
    if (child != kNoStream) pending.push_back(child);
    seen[0] = true;
    while (!pending.empty()) {
      uint32_t id = pending.back();
      pending.pop_back();
      Check(id < entryCount_ && !seen[id]);
      seen[id] = true;
      const uint8_t* e = Entry(id);
      uint8_t type = e[66];
      Check(type == 1 || type == 2);
      if (type == 2) streams.push_back(id);
      for (uint32_t link : {LoadLe32(e + 68), LoadLe32(e + 72)})
        if (link != kNoStream) pending.push_back(link);
    }
    for (std::u16string_view name : names)
      for (uint32_t id : streams)
        if (NameIs(Entry(id), name)) return id;
    return kNoStream;
  }

  void ReadEntry(uint32_t id, std::vector<uint8_t>* out) {
    const uint8_t* e = Entry(id);
    uint64_t size = EntrySize(e);
    Check(size <= fileSize_);
    if (size == 0) {
      out->clear();
      return;
    }
    if (size >= kMiniCutoff) {
      *out = ReadChain(Chain(LoadLe32(e + 116)), size);
      return;
    }
    // Small streams live in the mini stream, addressed through the mini FAT.
    const uint8_t* root = Entry(0);
    uint64_t miniSize = EntrySize(root);
    Check(miniSize <= fileSize_);
    std::vector<uint8_t> mini = ReadChain(Chain(LoadLe32(root + 116)), miniSize);
    std::vector<uint8_t> miniFatBytes = [&] {
      std::vector<uint32_t> chain = Chain(LoadLe32(header_ + 60));
      return ReadChain(chain, static_cast<uint64_t>(chain.size()) * sectorSize_);
    }();
    size_t miniFatCount = miniFatBytes.size() / 4;
    size_t miniSectors = mini.size() / kMiniSectorSize;
    std::vector<bool> miniUsed(miniSectors, false);
    out->assign(static_cast<size_t>(size), 0);
    size_t at = 0;
    for (uint32_t m = LoadLe32(e + 116); at < out->size();) {
      Check(m < miniSectors && m < miniFatCount && !miniUsed[m]);
      miniUsed[m] = true;
      size_t n = std::min<size_t>(kMiniSectorSize, out->size() - at);
      std::memcpy(out->data() + at, mini.data() + size_t(m) * kMiniSectorSize, n);
      at += n;
      m = LoadLe32(miniFatBytes.data() + 4 * size_t(m));
    }
  }

  // Held by reference, so the source must outlive the reader.
  ByteSource& source_;
  uint64_t fileSize_;
  uint8_t header_[512];
  bool version4_ = false;
  uint32_t sectorSize_ = 512;
  uint32_t sectorCount_ = 0;
  // One flag per sector, shared by the table sectors and the ordinary chains; mini sectors have a
  // separate set in ReadEntry.
  std::vector<bool> used_;
  std::vector<uint32_t> fat_;
  std::vector<uint8_t> directory_;
  uint32_t entryCount_ = 0;
};

}  // namespace

// On any result but kOk the output is left empty. Running out of memory is reported as
// kNotCompound, the same as damage.
CfbResult ReadCompoundStream(ByteSource& source, std::initializer_list<std::u16string_view> names,
                             std::vector<uint8_t>* out) {
  try {
    Reader reader(source);
    CfbResult result = reader.Run(names, out);
    if (result != CfbResult::kOk) out->clear();
    return result;
  } catch (const Damaged&) {
  } catch (const std::bad_alloc&) {
  }
  out->clear();
  return CfbResult::kNotCompound;
}

}  // namespace tvstd::xls
