// The memory zone store.
#include "memzone/store.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "memzone/spill.h"

namespace tvstd {

const char kDefaultZoneName[] = "TVMEMDEF";

namespace {

// Record layout: L (4), 0x20, key tag, key size (2), key, value tag, value size
// (2), value; L = key size + value size + 7 and the record takes L + 4 bytes.
constexpr uint32_t kRecordOverhead = 11;
constexpr uint8_t kRecordMark = 0x20;

template <typename T>
T Load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

Zone* FirstZone(TvInstanceRecord* inst) { return reinterpret_cast<Zone*>(inst->zoneFirst); }
void SetFirst(TvInstanceRecord* inst, Zone* z) { inst->zoneFirst = reinterpret_cast<tv_addr_t>(z); }
Zone* DefaultZone(TvInstanceRecord* inst) { return reinterpret_cast<Zone*>(inst->zoneDefault); }
Zone* CurrentZone(TvInstanceRecord* inst) { return reinterpret_cast<Zone*>(inst->zoneCurrent); }
void SetDefault(TvInstanceRecord* inst, Zone* z) {
  inst->zoneDefault = reinterpret_cast<tv_addr_t>(z);
}
void SetCurrent(TvInstanceRecord* inst, Zone* z) {
  inst->zoneCurrent = reinterpret_cast<tv_addr_t>(z);
}

// Parses one record (total bytes at p); false when it is not well formed.
bool ParseRecord(const uint8_t* p, uint32_t total, Item* key, Item* value) {
  if (total < kRecordOverhead) return false;
  Item k{p[5], Load<uint16_t>(p + 6), p + 8};
  if (8u + k.size + 3u > total) return false;
  const uint8_t* v = p + 8 + k.size;
  Item val{v[0], Load<uint16_t>(v + 1), v + 3};
  if (kRecordOverhead + k.size + val.size != total) return false;
  if (key) *key = k;
  if (value) *value = val;
  return true;
}

std::vector<uint8_t> BuildRecord(const Item& key, const Item& value) {
  uint32_t l = uint32_t{key.size} + value.size + 7;
  std::vector<uint8_t> r(l + 4);
  std::memcpy(r.data(), &l, 4);
  r[4] = kRecordMark;
  r[5] = key.tag;
  std::memcpy(&r[6], &key.size, 2);
  if (key.size) std::memcpy(&r[8], key.data, key.size);
  uint8_t* v = &r[8 + key.size];
  v[0] = value.tag;
  std::memcpy(v + 1, &value.size, 2);
  if (value.size) std::memcpy(v + 3, value.data, value.size);
  return r;
}

constexpr uint32_t kFenceStep = 16;

void ForgetFences(Zone* z) {
  z->fenceStride = 0;
  z->fenceBytes.clear();
  z->fenceBytes.shrink_to_fit();
  z->fenceOffsets.clear();
  z->fenceOffsets.shrink_to_fit();
  z->fenceCount = 0;
}

void ForgetBlockStarts(Zone* z) {
  z->blockAt.clear();
  z->blockFirst.clear();
}

bool LearnBlockStarts(Zone* z) {
  try {
    uint32_t first = 1;
    for (IndexBlock* b = z->index; b; b = b->next) {
      if (!b->count) continue;
      z->blockAt.push_back(b);
      z->blockFirst.push_back(first);
      first += b->count;
    }
    return true;
  } catch (const std::bad_alloc&) {
    ForgetBlockStarts(z);
    return false;
  }
}

// The index slot of position p (1-based, within the count). Walking the chain
// for every lookup would make a browse or a series of searches cost the square
// of the count, so the block is found in the table of block starts.
uint32_t* Slot(Zone* z, uint32_t p) {
  if (z->blockFirst.empty() && !LearnBlockStarts(z)) {
    for (IndexBlock* b = z->index; b; b = b->next) {
      if (p <= b->count) return p ? &b->offsets[p - 1] : nullptr;
      p -= b->count;
    }
    return nullptr;
  }
  auto it = std::upper_bound(z->blockFirst.begin(), z->blockFirst.end(), p);
  if (it == z->blockFirst.begin()) return nullptr;
  const auto i = static_cast<size_t>(it - z->blockFirst.begin()) - 1;
  const uint32_t k = p - z->blockFirst[i];
  return k < z->blockAt[i]->count ? &z->blockAt[i]->offsets[k] : nullptr;
}

// The first position, in index order, whose record offset satisfies match;
// 0 when none does.
template <typename Match>
uint32_t ScanPositions(Zone* z, Match match) {
  uint32_t p = 0;
  for (IndexBlock* b = z->index; b; b = b->next)
    for (uint16_t k = 0; k < b->count; ++k) {
      ++p;
      if (match(b->offsets[k])) return p;
    }
  return 0;
}

// The first block with room for one more entry, chaining a new one when all
// are full. The walk starts where the previous add found room: only a deletion
// makes room in an earlier block, and it sends the next walk back to the start.
IndexBlock* BlockWithRoom(Zone* z) {
  IndexBlock* last = nullptr;
  for (IndexBlock* b = z->roomFrom ? z->roomFrom : z->index; b; b = b->next) {
    if (b->count < kIndexEntries) return z->roomFrom = b;
    last = b;
  }
  auto* fresh = static_cast<IndexBlock*>(std::calloc(1, sizeof(IndexBlock)));
  if (!fresh) return nullptr;
  if (last)
    last->next = fresh;
  else
    z->index = fresh;
  return z->roomFrom = fresh;
}

bool InFile(const Zone* z, uint32_t offset) { return offset >= z->areaSize; }

// A record length L that a record can have (the smallest holds two empty items).
bool PlausibleLength(uint32_t l) { return l >= kRecordOverhead - 4 && l <= kRecordMax - 4; }

// The bytes of the record at offset: in the area directly, or read from the
// spill file into scratch.
bool LoadRecord(Zone* z, uint32_t offset, std::vector<uint8_t>& scratch, const uint8_t** rec,
                uint32_t* total) {
  if (!InFile(z, offset)) {
    if (z->usedInArea < 4 || offset > z->usedInArea - 4) return false;
    uint32_t l = Load<uint32_t>(z->area + offset);
    if (!PlausibleLength(l) || l + 4 > z->usedInArea - offset) return false;
    *rec = z->area + offset;
    *total = l + 4;
    return true;
  }
  if (z->spill == kNoSpill) return false;  // the file is gone
  uint32_t at = offset - z->areaSize;
  uint32_t l;
  if (z->usedInFile < 4 || at > z->usedInFile - 4 || !SpillRead(z->spill, at, &l, 4)) return false;
  if (!PlausibleLength(l) || l + 4 > z->usedInFile - at) return false;
  scratch.resize(l + 4);
  std::memcpy(scratch.data(), &l, 4);
  if (!SpillRead(z->spill, at + 4, scratch.data() + 4, l)) return false;
  *rec = scratch.data();
  *total = l + 4;
  return true;
}

// Room for total more bytes in the area, growing it when the limits allow.
bool AreaRoom(TvInstanceRecord* inst, Zone* z, uint32_t total) {
  if (z->usedInArea + total <= z->areaSize) return true;
  if (z->cannotGrow || z->growths >= inst->zoneGrowthLimitZone ||
      inst->zoneGrowths >= inst->zoneGrowthLimitInstance || z->spill != kNoSpill)
    return false;
  auto* bigger = static_cast<uint8_t*>(std::realloc(z->area, z->areaSize + kAreaStep));
  if (!bigger) {
    z->cannotGrow = true;
    return false;
  }
  std::memset(bigger + z->areaSize, 0, kAreaStep);
  z->area = bigger;
  z->usedInArea = z->areaSize;  // the old tail stays empty
  z->areaSize += kAreaStep;
  ++z->growths;
  ++inst->zoneGrowths;
  return true;
}

bool EnsureSpill(TvInstanceRecord* inst, Zone* z) {
  if (z->spill != kNoSpill) return true;
  if (!inst->zoneTempPath[0]) {
    std::string dir;
    if (!SpillTempDirectory(&dir) || dir.size() >= sizeof inst->zoneTempPath) return false;
    std::memcpy(inst->zoneTempPath, dir.c_str(), dir.size() + 1);
  }
  std::string dir(inst->zoneTempPath, strnlen(inst->zoneTempPath, sizeof inst->zoneTempPath - 1));
  if (dir.empty() || (dir.back() != '\\' && dir.back() != kSpillSeparator)) dir += kSpillSeparator;
  intptr_t h = kNoSpill;
  std::string path;
  if (!SpillCreate(dir, &path, &h)) return false;
  z->spill = h;
  z->spillPath = path;
  z->usedInFile = 0;
  return true;
}

void DropSpill(Zone* z) {
  if (z->spill != kNoSpill || !z->spillPath.empty()) SpillDiscard(z->spill, z->spillPath);
  z->spill = kNoSpill;
  z->spillPath.clear();
}

// Stores a record in the area or the spill file; *offset is its index offset.
bool StoreRecord(TvInstanceRecord* inst, Zone* z, const std::vector<uint8_t>& rec,
                 uint32_t* offset) {
  const auto total = static_cast<uint32_t>(rec.size());
  if (AreaRoom(inst, z, total)) {
    std::memcpy(z->area + z->usedInArea, rec.data(), total);
    *offset = z->usedInArea;
    z->usedInArea += total;
    return true;
  }
  bool created = z->spill == kNoSpill;
  if (!EnsureSpill(inst, z)) return false;
  if (uint64_t{z->areaSize} + z->usedInFile + total > UINT32_MAX ||
      !SpillWrite(z->spill, z->usedInFile, rec.data(), total)) {
    // A file made for this record goes; one that already holds elements stays,
    // so that a failed write loses nothing but the record being added.
    if (created || z->countInFile == 0) DropSpill(z);
    return false;
  }
  *offset = z->areaSize + z->usedInFile;
  z->usedInFile += total;
  return true;
}

void SetReadFlags(Zone* z, bool ok, int32_t p) {
  z->found = ok;
  z->out = !ok;
  z->beforeFirst = !ok && p < 1;
  z->afterLast = !ok && p > static_cast<int64_t>(z->Count());
}

bool InRange(const Zone* z, int32_t p) { return p >= 1 && static_cast<uint32_t>(p) <= z->Count(); }

// The leading decimal number of a text (0 if none).
double LeadingNumber(const Item& it) {
  if (!it.data || it.size == 0) return 0;
  const char* s = reinterpret_cast<const char*>(it.data);
  const char* end = s + it.size;
  const char* nul = static_cast<const char*>(std::memchr(s, '\0', it.size));
  if (nul) end = nul;
  while (s < end && (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r')) ++s;
  bool neg = false;
  if (s < end && (*s == '+' || *s == '-')) neg = *s++ == '-';
  // Only digits (or a point and a digit) start a number: the real parser would
  // also read the words "inf" and "nan", so that a text such as "Information"
  // stood for infinity instead of 0.
  const auto digit = [&](const char* c) { return c < end && *c >= '0' && *c <= '9'; };
  if (!digit(s) && !(s < end && *s == '.' && digit(s + 1))) return 0;
  double d = 0;
  auto r = std::from_chars(s, end, d, std::chars_format::general);
  if (r.ec != std::errc() && r.ec != std::errc::result_out_of_range) return 0;
  return neg ? -d : d;
}

int Sign(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

bool IsNumberTag(uint8_t t) { return t == kTagDouble || t == kTagLong || t == kTagOther; }

void FreeZone(Zone* z) {
  DropSpill(z);
  std::free(z->area);
  for (IndexBlock* b = z->index; b;) {
    IndexBlock* n = b->next;
    std::free(b);
    b = n;
  }
  delete z;
}

// One element as the sort sees it: its key's tag and size and, instead of
// the key's bytes, the number the key stands for (numbers, and texts under the
// numeric option) or eight of its bytes (texts), from the first one in which
// some texts of the zone differ. Sixteen bytes whatever the key's size, so
// that sorting costs a few times the index however large the records are.
struct SortEntry {
  uint32_t offset;
  uint16_t size;
  uint8_t tag;
  uint8_t bytes[8];
};

double NumberOf(const SortEntry& e) { return Load<double>(e.bytes); }

void Reverse(std::vector<uint32_t>& v) { std::reverse(v.begin(), v.end()); }

std::vector<uint32_t> AllOffsets(Zone* z) {
  std::vector<uint32_t> v;
  v.reserve(z->Count());
  for (IndexBlock* b = z->index; b; b = b->next)
    v.insert(v.end(), b->offsets, b->offsets + b->count);
  return v;
}

void WriteOffsets(Zone* z, const std::vector<uint32_t>& v) {
  size_t i = 0;
  for (IndexBlock* b = z->index; b; b = b->next)
    for (uint16_t k = 0; k < b->count; ++k) b->offsets[k] = v[i++];
}

// Lays the records of the data area out in index order, once a sort has put
// the index in key order: a browse then reads the area front to back, and the
// last steps of a binary search stay within a few neighbouring records,
// instead of every read landing anywhere in a large area (a cache miss each,
// so that the time grew far faster than the count). The area keeps its size
// and its end of use (records are added where they would have been), and the
// spill file is left as it is. Nothing changes (false) when memory for the
// copy cannot be had or a record does not look whole.
bool PackArea(Zone* z) {
  if (z->usedInArea == 0 || !z->area) return false;
  std::vector<uint32_t> moved;
  try {
    moved.reserve(z->Count());
  } catch (const std::bad_alloc&) {
    return false;
  }
  auto* fresh = static_cast<uint8_t*>(std::calloc(1, z->areaSize));
  if (!fresh) return false;
  uint32_t at = 0;
  for (IndexBlock* b = z->index; b; b = b->next)
    for (uint16_t k = 0; k < b->count; ++k) {
      const uint32_t offset = b->offsets[k];
      if (InFile(z, offset)) {
        moved.push_back(offset);
        continue;
      }
      const uint32_t l =
          z->usedInArea >= 4 && offset <= z->usedInArea - 4 ? Load<uint32_t>(z->area + offset) : 0;
      if (!PlausibleLength(l) || l + 4 > z->usedInArea - offset || l + 4 > z->usedInArea - at) {
        std::free(fresh);
        return false;
      }
      std::memcpy(fresh + at, z->area + offset, l + 4);
      moved.push_back(at);
      at += l + 4;
    }
  std::free(z->area);
  z->area = fresh;
  WriteOffsets(z, moved);
  return true;
}

// The fences of a sorted zone whose records are all in memory, when their
// keys take no more than a quarter of the area; none otherwise.
void LearnFences(Zone* z) {
  ForgetFences(z);
  const uint32_t count = z->Count();
  if (z->countInFile || count < 4 * kFenceStep) return;
  try {
    std::vector<uint8_t> scratch;
    std::vector<Item> keys;
    size_t widest = 0;
    uint32_t p = 0;
    for (IndexBlock* b = z->index; b; b = b->next)
      for (uint16_t k = 0; k < b->count; ++k, ++p) {
        if (p % kFenceStep) continue;
        const uint8_t* rec;
        uint32_t total;
        Item key;
        if (!LoadRecord(z, b->offsets[k], scratch, &rec, &total) ||
            !ParseRecord(rec, total, &key, nullptr))
          return ForgetFences(z);
        keys.push_back(key);
        z->fenceOffsets.push_back(b->offsets[k]);
        widest = std::max<size_t>(widest, key.size);
      }
    // A stride of a power of two keeps an entry within as few cache lines
    // as it can.
    size_t stride = 4;
    while (stride < 8 + widest) stride *= 2;
    if (stride * keys.size() > z->areaSize / 4) return ForgetFences(z);
    z->fenceBytes.assign(stride * keys.size(), 0);
    for (size_t i = 0; i < keys.size(); ++i) {
      uint8_t* e = z->fenceBytes.data() + i * stride;
      e[0] = keys[i].tag;
      std::memcpy(e + 1, &keys[i].size, 2);
      std::memcpy(e + 4, &z->fenceOffsets[i], 4);
      if (keys[i].size) std::memcpy(e + 8, keys[i].data, keys[i].size);
    }
    z->fenceStride = static_cast<uint32_t>(stride);
    z->fenceCount = count;
  } catch (const std::bad_alloc&) {
    ForgetFences(z);
  }
}

// The quicksort over index positions: an explicit stack of pending ranges,
// median-of-position pivot, insertion sort for ranges of at most 7.
template <typename Compare>
void QuickSort(std::vector<SortEntry>& e, Compare compare) {
  auto cmp = [&](size_t a, size_t b) { return compare(e[a], e[b]); };
  struct Range {
    size_t lo, hi;
  };
  Range stack[64];
  int top = 0;
  size_t lo = 0, hi = e.size();
  for (;;) {
    while (hi - lo > 7) {
      size_t mid = lo + (hi - lo) / 2;
      std::swap(e[mid], e[lo]);
      if (cmp(lo, hi - 1) > 0) std::swap(e[lo], e[hi - 1]);
      size_t i = lo, j = hi - 1;
      for (;;) {
        while (cmp(++i, lo) < 0)
          if (i == hi - 1) break;
        while (cmp(--j, lo) > 0)
          if (j == lo) break;
        if (i >= j) break;
        std::swap(e[i], e[j]);
      }
      std::swap(e[lo], e[j]);
      // Push the larger part, go on with the smaller.
      Range left{lo, j}, right{j + 1, hi};
      bool leftLarger = left.hi - left.lo > right.hi - right.lo;
      stack[top++] = leftLarger ? left : right;
      Range next = leftLarger ? right : left;
      lo = next.lo;
      hi = next.hi;
    }
    for (size_t k = lo + 1; k < hi; ++k)
      for (size_t m = k; m > lo && cmp(m - 1, m) > 0; --m) std::swap(e[m - 1], e[m]);
    if (top == 0) break;
    --top;
    lo = stack[top].lo;
    hi = stack[top].hi;
  }
}

constexpr uint32_t kDefaultSortBudget = 1u << 20;
uint32_t gSortBudget = kDefaultSortBudget;
size_t gSortHeld = 0;

bool IsText(uint8_t tag) { return tag == kTagBytes || tag == kTagText; }

// Walks the spill file's records in file order, a budget's worth of bytes per
// read, and hands use the index (in wanted) and key of each record whose file
// offset is in wanted (ascending). False when a record is not well formed or
// a wanted offset is not where a record starts. With all set, the walk goes
// to the end of the file, past the last record wanted.
template <typename Use>
bool WalkSpill(Zone* z, const std::vector<uint32_t>& wanted, bool all, std::vector<uint8_t>& buf,
               Use use) {
  const uint32_t chunk = std::max(gSortBudget, uint32_t{1});
  size_t next = 0;
  uint32_t at = 0;
  buf.reserve(std::min(std::max(chunk, kRecordMax), z->usedInFile));
  while (at < z->usedInFile && (all || next < wanted.size())) {
    uint32_t l;
    if (z->usedInFile - at < 4 || !SpillRead(z->spill, at, &l, 4)) return false;
    if (!PlausibleLength(l) || l + 4 > z->usedInFile - at) return false;
    const uint32_t want = std::min(std::max(l + 4, chunk), z->usedInFile - at);
    buf.resize(want);
    gSortHeld = std::max(gSortHeld, buf.capacity());
    if (!SpillRead(z->spill, at, buf.data(), want)) return false;
    uint32_t pos = 0;
    while (pos + 4 <= want) {
      const uint32_t rl = Load<uint32_t>(buf.data() + pos);
      if (!PlausibleLength(rl)) return false;
      const uint32_t rt = rl + 4;
      if (rt > want - pos) break;
      Item key;
      if (!ParseRecord(buf.data() + pos, rt, &key, nullptr)) return false;
      if (next < wanted.size() && wanted[next] < at + pos) return false;
      while (next < wanted.size() && wanted[next] == at + pos) use(next++, key);
      pos += rt;
    }
    at += pos;
  }
  return next == wanted.size();
}

// The sort's view of the keys. Comparisons answer exactly as CompareItems on
// the whole keys: numbers are compared as the numbers they stand for, texts by
// their bytes from the first one in which two of the zone's texts may differ,
// and only two texts alike in those eight bytes need the whole keys: those in
// the area are read in place, spilled ones through a cache of bounded size.
class SortKeys {
 public:
  SortKeys(Zone* z, bool numeric) : z_(z), numeric_(numeric) {}

  bool Load(std::vector<SortEntry>& e) {
    std::vector<uint32_t> spilled;   // entries of spilled records (then in file order)
    std::vector<uint8_t> noScratch;  // area records are read in place
    for (uint32_t i = 0; i < e.size(); ++i) {
      if (InFile(z_, e[i].offset)) {
        spilled.push_back(i);
        continue;
      }
      const uint8_t* rec;
      uint32_t total;
      Item key;
      if (!LoadRecord(z_, e[i].offset, noScratch, &rec, &total) ||
          !ParseRecord(rec, total, &key, nullptr))
        return false;
      Describe(e[i], key);
    }
    // The file is read whenever there is one, so that a sort never succeeds
    // over a damaged file.
    if (z_->spill == kNoSpill || !z_->usedInFile) return spilled.empty();
    std::sort(spilled.begin(), spilled.end(),
              [&](uint32_t a, uint32_t b) { return e[a].offset < e[b].offset; });
    std::vector<uint32_t> at(spilled.size());
    for (size_t k = 0; k < spilled.size(); ++k) at[k] = e[spilled[k]].offset - z_->areaSize;
    std::vector<uint8_t> buf;
    if (!WalkSpill(z_, at, true, buf, [&](size_t k, const Item& key) {
          Describe(e[spilled[k]], key);
          if (!IsText(key.tag)) return;
          largestSpilled_ = std::max(largestSpilled_, uint32_t{key.size});
          ++spilledTexts_;
        }))
      return false;
    final_ = true;
    if (common_ > 0 && !numeric_) {
      // Keep of each text the bytes after those all texts share.
      for (SortEntry& entry : e)
        if (!InFile(z_, entry.offset) && IsText(entry.tag)) Window(entry, AreaKey(entry));
      std::vector<uint32_t> texts, textAt;
      for (size_t k = 0; k < spilled.size(); ++k)
        if (IsText(e[spilled[k]].tag)) {
          texts.push_back(spilled[k]);
          textAt.push_back(at[k]);
        }
      std::vector<uint32_t>().swap(spilled);
      std::vector<uint32_t>().swap(at);
      if (!WalkSpill(z_, textAt, false, buf,
                     [&](size_t k, const Item& key) { Window(e[texts[k]], key); }))
        return false;
    }
    return true;
  }

  // Before the first comparison: the cache's slots, each able to hold the
  // largest spilled text, within the budget.
  void StartComparing() {
    if (numeric_ || !spilledTexts_) return;
    slots_ =
        std::max<size_t>(2, std::min<size_t>(gSortBudget / (largestSpilled_ + 4), spilledTexts_));
  }

  int Compare(const SortEntry& a, const SortEntry& b) {
    double va;
    if (a.tag == kTagBytes) {
      if (a.size == 1) return b.size != 1 ? -1 : 0;  // the empty string first
      if (!numeric_) {
        if (!IsText(b.tag)) return 1;  // texts after numbers
        return CompareTexts(a, b);
      }
      va = NumberOf(a);
    } else {
      va = IsNumberTag(a.tag) ? NumberOf(a) : 0;
    }
    double vb;
    if (b.tag == kTagBytes) {
      if (b.size == 1) return 1;
      if (!numeric_) return -1;  // numbers before texts
      vb = NumberOf(b);
    } else if (IsNumberTag(b.tag)) {
      vb = NumberOf(b);
    } else {
      return 0;
    }
    return Sign(va, vb);
  }

  // A spilled key could not be read during the comparisons.
  bool Failed() const { return failed_; }

  size_t Held() const {
    return cache_.capacity() + slotAt_.capacity() * sizeof(uint32_t) + spare_.capacity();
  }

 private:
  void Describe(SortEntry& e, const Item& key) {
    e.tag = key.tag;
    e.size = key.size;
    std::memset(e.bytes, 0, sizeof e.bytes);
    if (IsNumberTag(key.tag) || (numeric_ && key.tag == kTagBytes)) {
      const double v = key.tag == kTagBytes ? LeadingNumber(key) : ItemNumber(key);
      std::memcpy(e.bytes, &v, sizeof v);
    } else if (!numeric_ && IsText(key.tag)) {
      Share(key);
      Window(e, key);
    }
  }

  // Narrows the bytes every text begins with to those this one has too.
  void Share(const Item& key) {
    if (!anyText_) {
      anyText_ = true;
      shared_.assign(key.data, key.data + key.size);
      common_ = key.size;
      return;
    }
    uint32_t n = std::min<uint32_t>(common_, key.size), i = 0;
    while (i < n && shared_[i] == key.data[i]) ++i;
    common_ = i;
  }

  // The eight bytes after the shared ones, as far as the key has them (the
  // shared bytes are those known so far: the pass over the area and the file
  // keeps the first eight, and a second pass moves past the final ones).
  void Window(SortEntry& e, const Item& key) const {
    const uint32_t from = windowFrom();
    std::memset(e.bytes, 0, sizeof e.bytes);
    if (key.size > from)
      std::memcpy(e.bytes, key.data + from, std::min<uint32_t>(8, key.size - from));
  }
  uint32_t windowFrom() const { return final_ ? common_ : 0; }

  int CompareTexts(const SortEntry& a, const SortEntry& b) {
    const uint32_t from = windowFrom();
    const uint32_t rest = std::min(a.size, b.size) - from;
    const int c = std::memcmp(a.bytes, b.bytes, std::min<uint32_t>(rest, 8));
    if (c) return c < 0 ? -1 : 1;
    if (rest > 8) {
      Item ka, kb;
      if (!WholeKey(a, nullptr, &ka) || !WholeKey(b, &ka, &kb)) {
        failed_ = true;
        return 0;
      }
      return CompareItems(ka, kb, false);
    }
    return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
  }

  Item AreaKey(const SortEntry& e) const { return Item{e.tag, e.size, z_->area + e.offset + 8}; }

  // The whole key of e; other, when given, is a key that must stay where it
  // is (the other side of the comparison).
  bool WholeKey(const SortEntry& e, const Item* other, Item* key) {
    if (!InFile(z_, e.offset)) {
      *key = AreaKey(e);
      return true;
    }
    if (!slots_) return false;
    if (cache_.empty()) {
      // Made on the first need: most sorts never compare two texts whole.
      cache_.resize(slots_ * largestSpilled_);
      slotAt_.assign(slots_, UINT32_MAX);
      spare_.resize(largestSpilled_);
    }
    const uint32_t at = e.offset - z_->areaSize;
    const auto slot = static_cast<size_t>((uint64_t{at} * 0x9E3779B97F4A7C15ull) >> 40) % slots_;
    uint8_t* bytes = cache_.data() + slot * largestSpilled_;
    if (slotAt_[slot] != at) {
      if (other && other->data == bytes) {
        bytes = spare_.data();  // the other side's slot
      } else {
        slotAt_[slot] = UINT32_MAX;
      }
      if (!SpillRead(z_->spill, at + 8, bytes, e.size)) return false;
      if (bytes != spare_.data()) slotAt_[slot] = at;
    }
    *key = Item{e.tag, e.size, bytes};
    return true;
  }

  Zone* z_;
  bool numeric_;
  bool anyText_ = false;
  bool final_ = false;
  bool failed_ = false;
  std::vector<uint8_t> shared_;
  uint32_t common_ = 0;
  uint32_t largestSpilled_ = 0;
  uint32_t spilledTexts_ = 0;
  // The cache: slots of the largest spilled text's size, the file offset of
  // the key each one holds, and room for a key whose slot holds the other
  // side of the comparison.
  size_t slots_ = 0;
  std::vector<uint8_t> cache_;
  std::vector<uint32_t> slotAt_;
  std::vector<uint8_t> spare_;
};

}  // namespace

double ItemNumber(const Item& it) {
  // 'D' and 'F' items hold the bytes of their argument; only a 4-byte or an
  // 8-byte item is a real. A 1- or 2-byte 'F' item (a character, or another
  // small form) stands for its signed integer; any other size for 0.
  switch (it.tag) {
    case kTagLong: return it.size >= 4 ? Load<int32_t>(it.data) : 0;
    case kTagShort: return it.size >= 2 ? Load<int16_t>(it.data) : 0;
    case kTagDouble:
    case kTagOther:
      if (it.size == 8) return Load<double>(it.data);
      if (it.size == 4) return Load<float>(it.data);
      if (it.tag == kTagOther && it.size == 2) return Load<int16_t>(it.data);
      if (it.tag == kTagOther && it.size == 1) return static_cast<int8_t>(it.data[0]);
      return 0;
    default: return 0;
  }
}

int CompareItems(const Item& a, const Item& b, bool numeric) {
  double va = 0;
  if (a.tag == kTagBytes) {
    if (a.size == 1) return b.size != 1 ? -1 : 0;  // the empty string first
    if (!numeric) {
      if (b.tag != kTagBytes && b.tag != kTagText) return 1;  // texts after numbers
      uint16_t n = std::min(a.size, b.size);
      int c = n ? std::memcmp(a.data, b.data, n) : 0;
      if (c) return c < 0 ? -1 : 1;
      return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
    }
    va = LeadingNumber(a);
  } else {
    va = IsNumberTag(a.tag) ? ItemNumber(a) : 0;
  }
  double vb;
  if (b.tag == kTagBytes) {
    if (b.size == 1) return 1;
    if (!numeric) return -1;  // numbers before texts
    vb = LeadingNumber(b);
  } else if (IsNumberTag(b.tag)) {
    vb = ItemNumber(b);
  } else {
    return 0;
  }
  return Sign(va, vb);
}

void ZoneStoreInit(TvInstanceRecord* inst) {
  inst->zoneFirst = inst->zoneDefault = inst->zoneCurrent = inst->zoneReadBuffer = 0;
  std::memset(inst->zoneTempPath, 0, sizeof inst->zoneTempPath);
  inst->zoneIndexBlockSize = kIndexBlockSize;
  inst->zoneCount = 0;
  inst->zoneGrowths = 0;
  inst->zoneGrowthLimitInstance = kGrowthLimitInstance;
  inst->zoneGrowthLimitZone = kGrowthLimitZone;
}

void ZoneStoreRelease(TvInstanceRecord* inst) {
  ZoneDeleteAll(inst);
  std::free(reinterpret_cast<void*>(inst->zoneReadBuffer));
  inst->zoneReadBuffer = 0;
  inst->zoneFirst = inst->zoneDefault = inst->zoneCurrent = 0;
}

std::string ZoneNormalName(const char* name) {
  std::string s(name, strnlen(name, kZoneNameMax));
  // Upper case in the Windows ANSI code page, accented letters included, so
  // that "Opérations" and "OPÉRATIONS" name the same zone.
  for (char& ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
      c = static_cast<unsigned char>(c - 32);
    else if (c == 0x9A || c == 0x9C || c == 0x9E)
      c = static_cast<unsigned char>(c - 16);
    else if (c == 0xFF)
      c = 0x9F;
    ch = static_cast<char>(c);
  }
  return s;
}

Zone* ZoneFind(TvInstanceRecord* inst, const char* name) {
  if (name && !*name) return CurrentZone(inst);
  std::string n = ZoneNormalName(name ? name : kDefaultZoneName);
  for (Zone* z = FirstZone(inst); z; z = z->next)
    if (n == z->name) return z;
  return nullptr;
}

Zone* ZoneCreate(TvInstanceRecord* inst, const char* name) {
  std::string n = ZoneNormalName(name ? name : kDefaultZoneName);
  for (Zone* z = FirstZone(inst); z; z = z->next) {
    if (n == z->name) {
      ZoneDelete(inst, z);
      break;
    }
  }
  auto* z = new (std::nothrow) Zone;
  if (!z) return nullptr;
  z->area = static_cast<uint8_t*>(std::calloc(1, kAreaStep));
  z->index = static_cast<IndexBlock*>(std::calloc(1, sizeof(IndexBlock)));
  if (!z->area || !z->index) {
    FreeZone(z);
    return nullptr;
  }
  std::memcpy(z->name, n.c_str(), n.size() + 1);
  z->areaSize = kAreaStep;
  z->next = FirstZone(inst);
  SetFirst(inst, z);
  ++inst->zoneCount;
  SetCurrent(inst, z);
  return z;
}

Zone* ZoneForAdd(TvInstanceRecord* inst, const char* name) {
  Zone* z = ZoneFind(inst, name);
  // Without a current zone the empty name adds to "TVMEMDEF": the one that
  // exists, since creating it anew would throw its elements away.
  if (!z && name && !*name) z = ZoneFind(inst, nullptr);
  if (!z) {
    if (name && *name) return nullptr;
    z = ZoneCreate(inst, nullptr);
    if (!z) return nullptr;
    if (!name) SetDefault(inst, z);
  }
  SetCurrent(inst, z);
  return z;
}

void ZoneDelete(TvInstanceRecord* inst, Zone* zone) {
  Zone* prev = nullptr;
  for (Zone* z = FirstZone(inst); z; prev = z, z = z->next) {
    if (z != zone) continue;
    if (prev)
      prev->next = zone->next;
    else
      SetFirst(inst, zone->next);
    inst->zoneGrowths = inst->zoneGrowths > zone->growths
                            ? static_cast<uint16_t>(inst->zoneGrowths - zone->growths)
                            : 0;
    if (inst->zoneCount) --inst->zoneCount;
    if (DefaultZone(inst) == zone) SetDefault(inst, nullptr);
    if (CurrentZone(inst) == zone) SetCurrent(inst, nullptr);
    FreeZone(zone);
    return;
  }
}

void ZoneDeleteAll(TvInstanceRecord* inst) {
  while (FirstZone(inst)) ZoneDelete(inst, FirstZone(inst));
}

bool ZoneAdd(TvInstanceRecord* inst, Zone* z, const Item& key, const Item& value) {
  if (uint32_t{key.size} + value.size > kItemsMax) return false;
  try {
    std::vector<uint8_t> rec = BuildRecord(key, value);
    IndexBlock* block = BlockWithRoom(z);
    if (!block) return false;
    uint32_t offset;
    if (!StoreRecord(inst, z, rec, &offset)) return false;
    block->offsets[block->count++] = offset;
    ForgetBlockStarts(z);
    ForgetFences(z);
    if (InFile(z, offset))
      ++z->countInFile;
    else
      ++z->countInArea;
    z->largestRecord = std::max(z->largestRecord, static_cast<uint32_t>(rec.size()));
    z->sorted = false;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool ZoneModify(TvInstanceRecord* inst, Zone* z, int32_t p, const Item& key, const Item& value) {
  if (!InRange(z, p)) {
    SetReadFlags(z, false, p);
    return false;
  }
  if (uint32_t{key.size} + value.size > kItemsMax) return false;
  try {
    std::vector<uint8_t> rec = BuildRecord(key, value);
    uint32_t* slot = Slot(z, static_cast<uint32_t>(p));
    uint32_t offset;
    if (!slot || !StoreRecord(inst, z, rec, &offset)) return false;
    // The counts follow where the record now lies, so that a later deletion
    // takes it from the right one.
    if (InFile(z, *slot) != InFile(z, offset)) {
      if (InFile(z, offset)) {
        --z->countInArea;
        ++z->countInFile;
      } else {
        --z->countInFile;
        ++z->countInArea;
      }
    }
    *slot = offset;
    ForgetFences(z);
    z->largestRecord = std::max(z->largestRecord, static_cast<uint32_t>(rec.size()));
    z->sorted = false;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool ZoneDeleteAt(TvInstanceRecord*, Zone* z, int32_t p) {
  if (!InRange(z, p)) {
    SetReadFlags(z, false, p);
    return false;
  }
  auto left = static_cast<uint32_t>(p);
  for (IndexBlock* b = z->index; b; b = b->next) {
    if (left > b->count) {
      left -= b->count;
      continue;
    }
    uint32_t offset = b->offsets[left - 1];
    std::memmove(&b->offsets[left - 1], &b->offsets[left], (b->count - left) * sizeof(uint32_t));
    --b->count;
    b->offsets[b->count] = 0;
    ForgetBlockStarts(z);
    ForgetFences(z);
    z->roomFrom = nullptr;
    if (InFile(z, offset))
      --z->countInFile;
    else
      --z->countInArea;
    return true;
  }
  return false;
}

// The record into the instance's read buffer, key and value pointing there.
bool CopyOut(TvInstanceRecord* inst, const uint8_t* rec, uint32_t total, Item* key, Item* value) {
  void* buf = std::realloc(reinterpret_cast<void*>(inst->zoneReadBuffer), total);
  if (!buf) return false;
  inst->zoneReadBuffer = reinterpret_cast<tv_addr_t>(buf);
  std::memcpy(buf, rec, total);
  return ParseRecord(static_cast<uint8_t*>(buf), total, key, value);
}

bool ZoneRead(TvInstanceRecord* inst, Zone* z, int32_t p, Item* key, Item* value) {
  if (!InRange(z, p)) {
    SetReadFlags(z, false, p);
    return false;
  }
  const uint32_t* slot = Slot(z, static_cast<uint32_t>(p));
  std::vector<uint8_t> scratch;
  const uint8_t* rec = nullptr;
  uint32_t total = 0;
  bool ok = false;
  try {
    ok = slot && LoadRecord(z, *slot, scratch, &rec, &total);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (ok) ok = CopyOut(inst, rec, total, key, value);
  if (!ok) {
    // The record cannot be had (its spill file is gone): nothing found.
    z->found = 0;
    z->out = 1;
    z->beforeFirst = z->afterLast = 0;
    return false;
  }
  SetReadFlags(z, true, p);
  return true;
}

bool ZoneSearchKey(TvInstanceRecord* inst, Zone* z, const Item& key, Item* value) {
  const uint32_t count = z->Count();
  std::vector<uint8_t> scratch;
  auto keyAt = [&](uint32_t p, Item* k) {
    const uint32_t* slot = Slot(z, p);
    const uint8_t* rec;
    uint32_t total;
    return slot && LoadRecord(z, *slot, scratch, &rec, &total) &&
           ParseRecord(rec, total, k, nullptr);
  };
  uint32_t hit = 0;
  constexpr uint32_t kNoOffset = UINT32_MAX;
  uint32_t hitAt = kNoOffset;  // the hit's record in the area, when the fences found it
  try {
    if (!z->sorted) {
      hit = ScanPositions(z, [&](uint32_t offset) {
        const uint8_t* rec;
        uint32_t total;
        Item k;
        return LoadRecord(z, offset, scratch, &rec, &total) &&
               ParseRecord(rec, total, &k, nullptr) && CompareItems(k, key, false) == 0;
      });
    } else {
      // Ascending for an order other than 0, descending for 0.
      const int dir = z->sortOrder != 0 ? 1 : -1;
      uint32_t lo = 1, hi = count;
      if (z->fenceStride && z->fenceCount == count) {
        const size_t fences = z->fenceOffsets.size();
        auto fence = [&](size_t i) {
          const uint8_t* e = z->fenceBytes.data() + i * z->fenceStride;
          // The search may end reading on from this fence's record: it is
          // asked of the memory while the fences are still being compared.
          __builtin_prefetch(z->area + Load<uint32_t>(e + 4));
          return Item{e[0], Load<uint16_t>(e + 1), e + 8};
        };
        // The first fence not below the key: the first element equal to the
        // key, if there is one, lies after the fence before it and at the
        // latest on it.
        size_t a = 0, b = fences;
        while (a < b) {
          const size_t m = a + (b - a) / 2;
          if (CompareItems(fence(m), key, false) * dir < 0)
            a = m + 1;
          else
            b = m;
        }
        if (a > 0) lo = static_cast<uint32_t>(2 + (a - 1) * kFenceStep);
        if (a < fences) hi = static_cast<uint32_t>(1 + a * kFenceStep);
        // The few elements between stand one after the other in the area,
        // from the record after the fence below (or the first): read in
        // order, the first that is not below the key ends the search, and the
        // one before it is below the key. A record that does not look whole
        // sends the search the usual way.
        uint32_t at = z->fenceOffsets[a > 0 ? a - 1 : 0];
        bool whole = true;
        for (uint32_t p = a > 0 ? lo - 1 : lo; p <= hi; ++p) {
          const uint32_t l = at + 4 <= z->usedInArea ? Load<uint32_t>(z->area + at) : 0;
          Item k;
          if (!PlausibleLength(l) || l + 4 > z->usedInArea - at ||
              !ParseRecord(z->area + at, l + 4, &k, nullptr)) {
            whole = false;
            break;
          }
          if (p >= lo) {
            const int c = CompareItems(k, key, false) * dir;
            if (c >= 0) {
              if (c == 0) {
                hit = p;
                hitAt = at;
              }
              break;
            }
          }
          at += l + 4;
        }
        if (whole) lo = hi + 1;
      }
      while (lo <= hi && !hit) {
        uint32_t mid = lo + (hi - lo) / 2;
        Item k;
        if (!keyAt(mid, &k)) break;
        int c = CompareItems(k, key, false) * dir;
        if (c == 0) {
          hit = mid;
        } else if (c < 0) {
          lo = mid + 1;
        } else {
          if (mid == 1) break;
          hi = mid - 1;
        }
      }
      while (hit > 1 && hitAt == kNoOffset) {
        Item k;
        if (!keyAt(hit - 1, &k) || CompareItems(k, key, false) != 0) break;
        --hit;
      }
    }
  } catch (const std::bad_alloc&) {
    hit = 0;
  }
  Item k;
  bool read = false;
  if (hit && hitAt != kNoOffset) {
    read = CopyOut(inst, z->area + hitAt, Load<uint32_t>(z->area + hitAt) + 4, &k, value);
    if (read) SetReadFlags(z, true, static_cast<int32_t>(hit));
  } else if (hit) {
    read = ZoneRead(inst, z, static_cast<int32_t>(hit), &k, value);
  }
  if (read) {
    z->current = static_cast<int32_t>(hit);
    z->found = 1;
    z->out = z->beforeFirst = z->afterLast = 0;
    z->browsing = 1;
    return true;
  }
  z->found = 0;
  z->out = 1;
  z->beforeFirst = z->afterLast = 0;
  z->browsing = 0;
  return false;
}

int32_t ZoneSearchValue(TvInstanceRecord*, Zone* z, const Item& value) {
  std::vector<uint8_t> scratch;
  try {
    uint32_t p = ScanPositions(z, [&](uint32_t offset) {
      const uint8_t* rec;
      uint32_t total;
      Item v;
      return LoadRecord(z, offset, scratch, &rec, &total) && ParseRecord(rec, total, nullptr, &v) &&
             v.tag == value.tag && v.size == value.size &&
             (v.size == 0 || std::memcmp(v.data, value.data, v.size) == 0);
    });
    if (p) return static_cast<int32_t>(p);
  } catch (const std::bad_alloc&) {
  }
  return -1;
}

bool ZoneFirst(TvInstanceRecord* inst, Zone* z, Item* key, Item* value) {
  bool ok = ZoneRead(inst, z, 1, key, value);
  if (ok) z->current = 1;
  z->browsing = ok;
  return ok;
}

bool ZoneLast(TvInstanceRecord* inst, Zone* z, Item* key, Item* value) {
  auto count = static_cast<int32_t>(z->Count());
  bool ok = ZoneRead(inst, z, count, key, value);
  if (ok) z->current = count;
  z->browsing = ok;
  return ok;
}

bool ZoneNext(TvInstanceRecord* inst, Zone* z, Item* key, Item* value) {
  if (z->browsing != 1) return false;
  if (z->beforeFirst) return ZoneFirst(inst, z, key, value);
  bool ok = ZoneRead(inst, z, z->current + 1, key, value);
  if (ok) ++z->current;
  z->afterLast = z->out = !ok;
  return ok;
}

bool ZonePrevious(TvInstanceRecord* inst, Zone* z, Item* key, Item* value) {
  if (z->browsing != 1) return false;
  if (z->afterLast) return ZoneLast(inst, z, key, value);
  bool ok = ZoneRead(inst, z, z->current - 1, key, value);
  if (ok) --z->current;
  z->beforeFirst = z->out = !ok;
  return ok;
}

bool ZonePosition(Zone* z, int32_t p) {
  if (!InRange(z, p)) {
    SetReadFlags(z, false, p);
    return false;
  }
  z->current = p;
  z->found = 1;
  z->browsing = 1;
  z->out = z->beforeFirst = z->afterLast = 0;
  return true;
}

int ZoneSort(TvInstanceRecord*, Zone* z, int32_t order, bool numeric) {
  const bool ascending = order != 0;
  ForgetFences(z);
  try {
    if (z->sorted) {
      if ((z->sortOrder != 0) == ascending) return 0;
      std::vector<uint32_t> v = AllOffsets(z);
      Reverse(v);
      WriteOffsets(z, v);
    } else {
      gSortHeld = 0;
      std::vector<SortEntry> entries;
      entries.reserve(z->Count());
      for (IndexBlock* b = z->index; b; b = b->next)
        for (uint16_t k = 0; k < b->count; ++k)
          entries.push_back(SortEntry{b->offsets[k], 0, 0, {}});
      SortKeys keys(z, numeric);
      if (!keys.Load(entries)) return 0;
      keys.StartComparing();
      QuickSort(entries,
                [&](const SortEntry& a, const SortEntry& b) { return keys.Compare(a, b); });
      gSortHeld = std::max(gSortHeld, keys.Held());
      if (keys.Failed()) return 0;
      size_t i = 0;
      const size_t n = entries.size();
      for (IndexBlock* b = z->index; b; b = b->next)
        for (uint16_t k = 0; k < b->count; ++k, ++i)
          b->offsets[k] = entries[ascending ? i : n - 1 - i].offset;
      std::vector<SortEntry>().swap(entries);
      // A search compares as texts: only that order lets it start at the
      // fences, and only records laid out in order let it read on from them.
      if (PackArea(z) && !numeric) LearnFences(z);
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  z->current = 0;
  z->found = 0;
  z->out = z->beforeFirst = z->afterLast = 1;
  z->browsing = 0;
  z->sorted = true;
  z->sortOrder = order;
  return 1;
}

void SetZoneSortBudget(uint32_t bytes) { gSortBudget = bytes ? bytes : kDefaultSortBudget; }

size_t ZoneSortHeldBytes() { return gSortHeld; }

}  // namespace tvstd
