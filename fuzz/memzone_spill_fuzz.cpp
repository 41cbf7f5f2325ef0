// Spill file contents read back by a zone: the input supplies the file's bytes
// and the index entries that point into it, and the zone is read, searched,
// sorted and browsed over them. Nothing may read or write out of bounds.
//
// Input: byte 0 = number of file elements (mod 33); then 4 bytes per element,
// its offset in the file; then one option byte (bit 0 numeric, bit 1 order);
// the rest is the spill file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "memzone/spill.h"
#include "memzone/store.h"

using namespace tvstd;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t k = data[0] % 33;
  if (size < 2 + 4 * size_t{k}) return 0;
  TvInstanceRecord inst{};
  ZoneStoreInit(&inst);
  inst.zoneGrowthLimitZone = 0;
  Zone* z = ZoneCreate(&inst, "FUZZ");
  std::string big(65514, 'a');  // a record of 65530 bytes
  int32_t one = 1;
  Item bigKey{kTagBytes, static_cast<uint16_t>(big.size() + 1),
              reinterpret_cast<const uint8_t*>(big.c_str())};
  Item num{kTagLong, 4, reinterpret_cast<const uint8_t*>(&one)};
  // The first record fills the area, the second opens the spill file.
  if (!z || !ZoneAdd(&inst, z, bigKey, num) || !ZoneAdd(&inst, z, num, num) ||
      z->spill == kNoSpill) {
    __builtin_trap();  // the set-up itself must spill
  }
  const uint8_t* offsets = data + 1;
  const uint8_t options = data[1 + 4 * k];
  const uint8_t* file = offsets + 4 * k + 1;
  const auto fileSize = static_cast<uint32_t>(size - (file - data));
  if (fileSize && !SpillWrite(z->spill, 0, file, fileSize)) {
    ZoneStoreRelease(&inst);
    return 0;
  }
  z->usedInFile = fileSize;
  z->index->count = static_cast<uint16_t>(1 + k);
  for (uint32_t i = 0; i < k; ++i) {
    uint32_t off;
    std::memcpy(&off, offsets + 4 * i, 4);
    z->index->offsets[1 + i] = z->areaSize + off;
  }
  z->countInArea = 1;
  z->countInFile = k;

  Item key, value;
  for (uint32_t p = 0; p <= z->Count() + 1; ++p)
    ZoneRead(&inst, z, static_cast<int32_t>(p), &key, &value);
  ZoneSearchKey(&inst, z, num, &value);
  ZoneSearchValue(&inst, z, num);
  ZoneSort(&inst, z, options & 2, options & 1);
  ZoneSearchKey(&inst, z, num, &value);
  for (bool ok = ZoneFirst(&inst, z, &key, &value); ok; ok = ZoneNext(&inst, z, &key, &value)) {
  }
  ZoneSort(&inst, z, !(options & 2), options & 1);
  ZoneDeleteAt(&inst, z, 2);
  ZoneAdd(&inst, z, num, num);
  ZoneModify(&inst, z, 1, num, num);
  ZoneStoreRelease(&inst);
  return 0;
}
