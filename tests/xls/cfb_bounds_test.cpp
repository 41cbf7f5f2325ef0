// The compound-file reader's reads and memory follow the file's real size,
// whatever count of FAT sectors its header claims.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "frame/bytes.h"
#include "xls/cfb.h"

using namespace tvstd;
using namespace tvstd::xls;

namespace {

// A version 3 file of `size` bytes, mostly zeros (as a sparse file reads),
// whose header claims `fatSectors` FAT sectors and whose DIFAT sectors, at
// the start, name them all: sectors after the DIFAT in order.
class ClaimingSource : public ByteSource {
 public:
  ClaimingSource(uint64_t size, uint32_t fatSectors) : size_(size), fatSectors_(fatSectors) {
    difatSectors_ = (fatSectors - 109 + 126) / 127;
    std::memcpy(header_, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    StoreLe16(header_ + 24, 0x3E);
    StoreLe16(header_ + 26, 3);
    StoreLe16(header_ + 28, 0xFFFE);
    StoreLe16(header_ + 30, 9);
    StoreLe16(header_ + 32, 6);
    StoreLe32(header_ + 44, fatSectors);
    StoreLe32(header_ + 48, difatSectors_);  // the directory: the first FAT sector
    StoreLe32(header_ + 56, 4096);
    StoreLe32(header_ + 60, 0xFFFFFFFE);
    StoreLe32(header_ + 64, 0);
    StoreLe32(header_ + 68, 0);  // the DIFAT starts at sector 0
    StoreLe32(header_ + 72, difatSectors_);
    for (uint32_t i = 0; i < 109; ++i) StoreLe32(header_ + 76 + 4 * i, difatSectors_ + i);
  }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buffer, size_t count) override {
    if (offset > size_ || count > size_ - offset) return false;
    read_ += count;
    auto* out = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < count; ++i) out[i] = ByteAt(offset + i);
    return true;
  }
  uint64_t BytesRead() const { return read_; }

 private:
  uint8_t ByteAt(uint64_t offset) const {
    if (offset < 512) return header_[offset];
    const uint64_t sector = offset / 512 - 1, within = offset % 512;
    if (sector >= difatSectors_) return 0;
    const uint32_t slot = static_cast<uint32_t>(within / 4);
    const uint32_t value = slot == 127
                               ? (sector + 1 < difatSectors_ ? uint32_t(sector + 1) : 0xFFFFFFFEu)
                               : difatSectors_ + 109 + uint32_t(sector) * 127 + slot;
    return static_cast<uint8_t>(value >> (8 * (within % 4)));
  }

  uint64_t size_;
  uint32_t fatSectors_;
  uint32_t difatSectors_;
  uint8_t header_[512] = {};
  uint64_t read_ = 0;
};

}  // namespace

TEST(CompoundFileBounds, ClaimedFatSectorsDoNotSizeTheRead) {
  // 516 MB, nearly all of it holes, claiming a FAT of 1,000,000 sectors (a FAT
  // that large would describe 128 times the file).
  const uint64_t size = uint64_t{516} << 20;
  ClaimingSource source(size, 1000000);
  std::vector<uint8_t> out;
  EXPECT_EQ(ReadCompoundStream(source, {u"Workbook"}, &out), CfbResult::kNotCompound);
  // The FAT the file needs: one 512-byte sector per 128 sectors, 4 MB here.
  EXPECT_LT(source.BytesRead(), uint64_t{8} << 20);
}
