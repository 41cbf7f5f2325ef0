// Memory zones: named, ordered lists of typed keys and values kept per
// instance. Records are appended to a growable data area and, once it cannot
// grow, to a spill file; a chain of index blocks gives each position its
// record. The zone chain and the counters live in the instance record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tvstd/abi.h"

namespace tvstd {

// Tags of stored keys and values.
enum : uint8_t {
  kTagBytes = 'B',   // strings and byte strings, with their terminator when given
  kTagLong = 'L',    // 32-bit integer
  kTagDouble = 'D',  // 8-byte real (or bytes of a form nothing converts)
  kTagShort = 'E',   // 16-bit integer (given back, never made here)
  kTagOther = 'F',   // bytes of the other forms
  kTagText = 'T',    // compared as text (never made here)
};

constexpr uint32_t kAreaStep = 65536;
constexpr uint16_t kIndexEntries = 16000;
constexpr uint16_t kIndexBlockSize = 20 + 4 * kIndexEntries;  // 64020
constexpr uint16_t kGrowthLimitInstance = 128;
constexpr uint16_t kGrowthLimitZone = 64;
constexpr size_t kZoneNameMax = 20;
constexpr uint32_t kRecordMax = 65535;           // L + 4
constexpr uint32_t kItemsMax = kRecordMax - 11;  // key and value bytes together
constexpr intptr_t kNoSpill = -1;
extern const char kDefaultZoneName[];  // "TVMEMDEF"

// A key or a value: its tag and bytes (not owned).
struct Item {
  uint8_t tag = 0;
  uint16_t size = 0;
  const uint8_t* data = nullptr;
};

struct IndexBlock {
  uint16_t count;
  IndexBlock* next;
  uint32_t offsets[kIndexEntries];
};

struct Zone {
  char name[kZoneNameMax + 1] = {};
  std::string spillPath;
  uint8_t* area = nullptr;
  uint32_t areaSize = 0;
  uint32_t usedInArea = 0;
  IndexBlock* index = nullptr;
  // The non-empty index blocks in chain order and the position (from 1) of
  // each one's first entry; cleared whenever a block's count changes and
  // rebuilt on the next lookup of a position.
  std::vector<IndexBlock*> blockAt;
  std::vector<uint32_t> blockFirst;
  // Every block before this one is full (nullptr: start from the first).
  IndexBlock* roomFrom = nullptr;
  // After a text-order sort of a zone held in memory: the keys at positions
  // 1, 1 + kFenceStep, 1 + 2 kFenceStep... copied side by side, where a
  // search takes its first steps: each its tag, size (2 bytes), a free byte,
  // its record's offset (4 bytes) and its bytes, in fenceStride bytes.
  // Dropped by any change of the elements.
  std::vector<uint8_t> fenceBytes;
  uint32_t fenceStride = 0;
  // Where each fence's record lies in the area: the records of a sorted zone
  // with fences stand there in position order, one after the other.
  std::vector<uint32_t> fenceOffsets;
  uint32_t fenceCount = 0;  // the count they were taken at
  intptr_t spill = kNoSpill;
  uint32_t usedInFile = 0;
  uint16_t growths = 0;
  uint32_t countInArea = 0;
  uint32_t countInFile = 0;
  uint32_t largestRecord = 0;
  bool sorted = false;
  int32_t sortOrder = 0;
  int32_t current = 0;
  int16_t found = 0, out = 0, beforeFirst = 0, afterLast = 0, browsing = 0;
  bool cannotGrow = false;
  Zone* next = nullptr;

  uint32_t Count() const { return countInArea + countInFile; }
};

// Module hooks' work.
void ZoneStoreInit(TvInstanceRecord* inst);
void ZoneStoreRelease(TvInstanceRecord* inst);

// A zone name as stored: cut to 20 characters, upper case.
std::string ZoneNormalName(const char* name);
// Designation: nullptr means "TVMEMDEF", "" the current zone, any other name
// its zone. nullptr when there is none.
Zone* ZoneFind(TvInstanceRecord* inst, const char* name);
// Creates the zone (deleting one of the same name) and makes it current.
Zone* ZoneCreate(TvInstanceRecord* inst, const char* name);
// The zone an add goes to, made current; created when missing for the absent
// name (which then also becomes the default zone) or the empty one.
Zone* ZoneForAdd(TvInstanceRecord* inst, const char* name);
void ZoneDelete(TvInstanceRecord* inst, Zone* zone);
void ZoneDeleteAll(TvInstanceRecord* inst);

// Appends an element; false when it cannot be stored (too large, no memory, or
// the spill file failed).
bool ZoneAdd(TvInstanceRecord* inst, Zone* zone, const Item& key, const Item& value);
// Stores the new record and points position p at it.
bool ZoneModify(TvInstanceRecord* inst, Zone* zone, int32_t p, const Item& key, const Item& value);
bool ZoneDeleteAt(TvInstanceRecord* inst, Zone* zone, int32_t p);

// Reads the element at p into the instance's read buffer and sets the browse
// flags; key and value then point into that buffer (valid until the next read).
bool ZoneRead(TvInstanceRecord* inst, Zone* zone, int32_t p, Item* key, Item* value);

// Search by key; on success *value is the element's value (in the read buffer).
bool ZoneSearchKey(TvInstanceRecord* inst, Zone* zone, const Item& key, Item* value);
// Position of the first element whose value has the same tag and bytes, or −1.
int32_t ZoneSearchValue(TvInstanceRecord* inst, Zone* zone, const Item& value);

bool ZoneFirst(TvInstanceRecord* inst, Zone* zone, Item* key, Item* value);
bool ZoneLast(TvInstanceRecord* inst, Zone* zone, Item* key, Item* value);
bool ZoneNext(TvInstanceRecord* inst, Zone* zone, Item* key, Item* value);
bool ZonePrevious(TvInstanceRecord* inst, Zone* zone, Item* key, Item* value);
bool ZonePosition(Zone* zone, int32_t p);

// 1 sorted (or reversed), 0 already in that order or out of memory.
int ZoneSort(TvInstanceRecord* inst, Zone* zone, int32_t order, bool numeric);

// The bytes of spilled records a sort holds at once, beyond its sixteen bytes
// for each element (and eight more while it reads the keys): at most this budget (0 sets the
// default of 1 MB), and never less than two keys. ZoneSortHeldBytes is what the last sort held.
void SetZoneSortBudget(uint32_t bytes);
size_t ZoneSortHeldBytes();

// Key order: −1, 0 or 1.
int CompareItems(const Item& a, const Item& b, bool numeric);
// The number an item stands for in comparisons and in real results.
double ItemNumber(const Item& item);

}  // namespace tvstd
