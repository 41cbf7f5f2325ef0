// Sorting zones whose records mostly lie in the spill file, within a bounded
// amount of memory: the order (ties, mixed tags, both options, both
// directions) is the one the quicksort gives over the whole keys held in
// memory, whatever the sort's budget for spilled keys; and the heap the sort
// takes follows the number of elements, not the size of their keys.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "memzone/spill.h"
#include "memzone/store.h"
#include "support/counting_heap.h"

namespace tvstd {
namespace {

namespace fs = std::filesystem;

// An element as the test keeps it: its key and its number (the value).
struct Element {
  uint8_t tag;
  std::vector<uint8_t> key;
  int32_t id;
};

// The sort as it has always been done, over whole keys held in memory: the
// quicksort over index positions with its median-of-position pivot and its
// insertion sort for ranges of at most 7.
std::vector<int32_t> ModelSort(std::vector<Element> e, bool numeric, bool ascending) {
  auto item = [&](size_t i) {
    return Item{e[i].tag, static_cast<uint16_t>(e[i].key.size()), e[i].key.data()};
  };
  auto cmp = [&](size_t a, size_t b) { return CompareItems(item(a), item(b), numeric); };
  struct Range {
    size_t lo, hi;
  };
  std::vector<Range> stack;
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
      Range left{lo, j}, right{j + 1, hi};
      bool leftLarger = left.hi - left.lo > right.hi - right.lo;
      stack.push_back(leftLarger ? left : right);
      Range next = leftLarger ? right : left;
      lo = next.lo;
      hi = next.hi;
    }
    for (size_t k = lo + 1; k < hi; ++k)
      for (size_t m = k; m > lo && cmp(m - 1, m) > 0; --m) std::swap(e[m - 1], e[m]);
    if (stack.empty()) break;
    lo = stack.back().lo;
    hi = stack.back().hi;
    stack.pop_back();
  }
  std::vector<int32_t> ids;
  for (const Element& x : e) ids.push_back(x.id);
  if (!ascending) std::reverse(ids.begin(), ids.end());
  return ids;
}

std::vector<uint8_t> Text(const std::string& s) {
  std::vector<uint8_t> v(s.begin(), s.end());
  v.push_back(0);
  return v;
}

template <typename T>
std::vector<uint8_t> Bytes(T v) {
  std::vector<uint8_t> b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

// Kinds of zone content.
enum class Keys {
  kRandomTexts,   // large texts, a few repeated
  kSharedPrefix,  // large texts sharing their first thousand bytes
  kAlikeWindows,  // texts that differ only far beyond their first bytes
  kMixed,         // every tag, special numbers, empty and numeric texts
};

std::vector<Element> MakeKeys(Keys kind, int n, uint32_t seed) {
  std::mt19937 gen(seed);
  auto letters = [&](size_t len) {
    std::string s;
    for (size_t i = 0; i < len; ++i) s += static_cast<char>('a' + gen() % 26);
    return s;
  };
  std::vector<Element> out;
  for (int i = 0; i < n; ++i) {
    Element e{kTagBytes, {}, i};
    switch (kind) {
      case Keys::kRandomTexts:
        // One key in eight repeats an earlier one: ties with distinct values.
        if (i > 8 && gen() % 8 == 0) {
          e.key = out[gen() % out.size()].key;
        } else {
          e.key = Text(letters(4) + std::string(1200 + gen() % 600, 'x') + letters(3));
        }
        break;
      case Keys::kSharedPrefix:
        e.key =
            Text(std::string(1000, 'p') + letters(2) + std::string(gen() % 700, 'q') + letters(1));
        break;
      case Keys::kAlikeWindows:
        // A short text keeps the shared bytes to none, so that every other
        // pair is alike in its first eight bytes.
        e.key = i == 0 ? Text("Z")
                       : Text(std::string(gen() % 2 ? 900 : 1300, 'm') + letters(2) +
                              std::string(gen() % 3 ? 0 : 200, 'n'));
        break;
      case Keys::kMixed:
        switch (i % 12) {
          case 0: e = {kTagLong, Bytes(static_cast<int32_t>(gen() % 200) - 100), i}; break;
          case 1: e = {kTagDouble, Bytes(static_cast<double>(gen() % 200) / 4 - 25), i}; break;
          case 2: {
            const double special[] = {std::numeric_limits<double>::quiet_NaN(), -0.0, 0.0,
                                      std::numeric_limits<double>::infinity()};
            e = {kTagDouble, Bytes(special[gen() % 4]), i};
            break;
          }
          case 3: {
            // Bytes of other forms: 1, 2, 4, 8 bytes stand for numbers, others for 0.
            const size_t sizes[] = {1, 2, 4, 8, 3, 12};
            std::vector<uint8_t> b(sizes[gen() % 6]);
            for (auto& c : b) c = static_cast<uint8_t>(gen() % 4);
            e = {kTagOther, b, i};
            break;
          }
          case 4: e = {kTagBytes, i % 24 ? Text("") : std::vector<uint8_t>{}, i}; break;
          case 5: e = {kTagShort, Bytes(static_cast<int16_t>(gen() % 9)), i}; break;
          case 6: e = {kTagText, Text(letters(1) + std::string(1500, 'x')), i}; break;
          case 7: {
            const char* numbers[] = {"12abc", " -3.5", "Information", ".5", "7", "1e3x"};
            e.key = Text(std::string(numbers[gen() % 6]) + std::string(gen() % 1500, 'y'));
            break;
          }
          default: e.key = Text(letters(1) + std::string(800 + gen() % 800, 'z')); break;
        }
        break;
    }
    out.push_back(std::move(e));
  }
  return out;
}

class BoundedSort : public ::testing::Test {
 protected:
  void SetUp() override {
    ZoneStoreInit(&inst_);
    // All but the first data area's worth of records go to the spill file.
    inst_.zoneGrowthLimitZone = 0;
    dir_ = fs::temp_directory_path() /
           ("tvstd-zonesort-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(dir_);
    std::string d = dir_.string() + kSpillSeparator;
    std::snprintf(inst_.zoneTempPath, sizeof inst_.zoneTempPath, "%s", d.c_str());
  }
  void TearDown() override {
    SetZoneSortBudget(0);
    ZoneStoreRelease(&inst_);
    EXPECT_TRUE(fs::is_empty(dir_)) << "spill files left behind";
    fs::remove_all(dir_);
  }

  // A zone holding the elements. With rewrite, a few elements added between
  // them are deleted and every third one is stored again, so that the spill
  // file holds records no position points at and the index is not in file
  // order.
  Zone* Fill(const std::vector<Element>& elements, bool rewrite) {
    Zone* z = ZoneCreate(&inst_, "SORT");
    if (!z) return nullptr;
    const int32_t dropped = -1;
    const Item droppedValue{kTagLong, 4, reinterpret_cast<const uint8_t*>(&dropped)};
    for (size_t i = 0; i < elements.size(); ++i) {
      if (!ZoneAdd(&inst_, z, KeyOf(elements[i]), ValueOf(elements[i]))) return nullptr;
      if (rewrite && i % 7 == 3 && !ZoneAdd(&inst_, z, KeyOf(elements[i]), droppedValue))
        return nullptr;
    }
    if (rewrite) {
      for (auto p = static_cast<int32_t>(z->Count()); p >= 1; --p) {
        Item k, v;
        if (!ZoneRead(&inst_, z, p, &k, &v)) return nullptr;
        if (std::memcmp(v.data, &dropped, 4) == 0 && !ZoneDeleteAt(&inst_, z, p)) return nullptr;
      }
      for (size_t i = 0; i < elements.size(); i += 3)
        if (!ZoneModify(&inst_, z, static_cast<int32_t>(i + 1), KeyOf(elements[i]),
                        ValueOf(elements[i])))
          return nullptr;
    }
    return z->Count() == elements.size() ? z : nullptr;
  }
  static Item KeyOf(const Element& e) {
    return Item{e.tag, static_cast<uint16_t>(e.key.size()), e.key.data()};
  }
  static Item ValueOf(const Element& e) {
    return Item{kTagLong, 4, reinterpret_cast<const uint8_t*>(&e.id)};
  }

  std::vector<int32_t> Ids(Zone* z) {
    std::vector<int32_t> out;
    Item k, v;
    for (bool ok = ZoneFirst(&inst_, z, &k, &v); ok; ok = ZoneNext(&inst_, z, &k, &v)) {
      int32_t id;
      std::memcpy(&id, v.data, 4);
      out.push_back(id);
    }
    return out;
  }

  TvInstanceRecord inst_{};
  fs::path dir_;
};

TEST_F(BoundedSort, OrderIsTheWholeKeySortWhateverTheBudget) {
  struct Case {
    Keys keys;
    bool numeric;
    bool rewrite;
  };
  const Case cases[] = {
      {Keys::kRandomTexts, false, false}, {Keys::kRandomTexts, false, true},
      {Keys::kSharedPrefix, false, true}, {Keys::kAlikeWindows, false, false},
      {Keys::kMixed, false, true},        {Keys::kMixed, true, true},
      {Keys::kRandomTexts, true, false},
  };
  uint32_t seed = 1;
  for (const Case& c : cases) {
    const std::vector<Element> elements = MakeKeys(c.keys, 1500, seed++);
    for (int32_t order : {1, 0}) {
      const std::vector<int32_t> want = ModelSort(elements, c.numeric, order != 0);
      // The default budget, then one that holds no more than two keys.
      for (uint32_t budget : {0u, 1u}) {
        SCOPED_TRACE("kind " + std::to_string(static_cast<int>(c.keys)) + " numeric " +
                     std::to_string(c.numeric) + " rewrite " + std::to_string(c.rewrite) +
                     " order " + std::to_string(order) + " budget " + std::to_string(budget));
        SetZoneSortBudget(budget);
        Zone* z = Fill(elements, c.rewrite);
        ASSERT_NE(z, nullptr);
        ASSERT_GT(z->countInFile, z->Count() * 9 / 10);
        ASSERT_EQ(ZoneSort(&inst_, z, order, c.numeric), 1);
        EXPECT_EQ(Ids(z), want);
        EXPECT_EQ(z->countInFile + z->countInArea, elements.size());
        // Sorted again the other way: the order reversed.
        ASSERT_EQ(ZoneSort(&inst_, z, order ? 0 : 1, c.numeric), 1);
        EXPECT_EQ(Ids(z), std::vector<int32_t>(want.rbegin(), want.rend()));
        ZoneDelete(&inst_, z);
      }
    }
  }
}

TEST_F(BoundedSort, HeapFollowsTheElementsNotTheirKeys) {
  const int n = 4000;
  const std::vector<Element> elements = MakeKeys(Keys::kRandomTexts, n, 77);
  size_t keyBytes = 0;
  for (const Element& e : elements) keyBytes += e.key.size();
  const std::vector<int32_t> want = ModelSort(elements, false, true);
  for (uint32_t budget : {0u, 65536u}) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    SetZoneSortBudget(budget);
    Zone* z = Fill(elements, true);
    ASSERT_NE(z, nullptr);
    const int64_t before = ::tvstd::testing::MarkHeapPeak();
    ASSERT_EQ(ZoneSort(&inst_, z, 1, false), 1);
    const auto heap = static_cast<size_t>(::tvstd::testing::gHeapPeak - before);
    const size_t held = ZoneSortHeldBytes();
    EXPECT_EQ(Ids(z), want);
    // The spilled bytes held stay within the budget (and two more keys); the
    // rest is a few words for each element.
    const size_t budgetBytes = budget ? budget : size_t{1} << 20;
    EXPECT_LE(held, budgetBytes + 2 * 1900);
    EXPECT_LE(heap, 32 * size_t{n} + held + 65536);
    if (budget) {
      EXPECT_LT(heap, keyBytes / 20);
    }
    ZoneDelete(&inst_, z);
  }
}

TEST_F(BoundedSort, SpillFileGoneLeavesTheIndexAsItWas) {
  const std::vector<Element> elements = MakeKeys(Keys::kAlikeWindows, 600, 5);
  Zone* z = Fill(elements, false);
  ASSERT_NE(z, nullptr);
  std::vector<uint32_t> offsets;
  for (IndexBlock* b = z->index; b; b = b->next)
    offsets.insert(offsets.end(), b->offsets, b->offsets + b->count);
  SpillDiscard(z->spill, z->spillPath);
  z->spill = kNoSpill;
  z->spillPath.clear();
  EXPECT_EQ(ZoneSort(&inst_, z, 1, false), 0);
  EXPECT_FALSE(z->sorted);
  std::vector<uint32_t> after;
  for (IndexBlock* b = z->index; b; b = b->next)
    after.insert(after.end(), b->offsets, b->offsets + b->count);
  EXPECT_EQ(after, offsets);
}

}  // namespace
}  // namespace tvstd
