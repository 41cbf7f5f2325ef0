// The zone store used directly: designation, growth and spill, index, search,
// sort and browse.
#include "memzone/store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "memzone/spill.h"

namespace tvstd {
namespace {

namespace fs = std::filesystem;

// Items over bytes the test keeps alive.
struct Items {
  Item Long(int32_t v) { return Make(kTagLong, &v, 4); }
  Item Real(double v) { return Make(kTagDouble, &v, 8); }
  // The size counts the ending NUL, so an empty text is an item of one byte, not of zero.
  Item Text(const std::string& s) { return Make(kTagBytes, s.c_str(), s.size() + 1); }
  // Copies the bytes to a block of its own on the heap. The returned item points into that block
  // and stays valid until this object is destroyed, even when the list of blocks reallocates. The
  // size is narrowed to 16 bits, so n must not exceed 65535.
  Item Make(uint8_t tag, const void* p, size_t n) {
    auto* block = new std::vector<uint8_t>(static_cast<const uint8_t*>(p),
                                           static_cast<const uint8_t*>(p) + n);
    blocks.emplace_back(block);
    return Item{tag, static_cast<uint16_t>(n), block->data()};
  }
  std::vector<std::unique_ptr<std::vector<uint8_t>>> blocks;
};

// Copies the bytes out because item data need not be aligned for an int32_t. The item must hold at
// least 4 bytes.
int32_t AsLong(const Item& it) {
  int32_t v;
  std::memcpy(&v, it.data, 4);
  return v;
}
// The scan for the NUL stops at the item's size, so a text without one is not read past its end.
std::string AsText(const Item& it) {
  return std::string(reinterpret_cast<const char*>(it.data),
                     strnlen(reinterpret_cast<const char*>(it.data), it.size));
}

class ZoneStore : public ::testing::Test {
 protected:
  // The object's address keeps the folder names of fixtures that are alive at the same time apart.
  // The spill path must end with the separator, and the folder must exist before a zone spills.
  void SetUp() override {
    ZoneStoreInit(&inst_);
    dir_ = fs::temp_directory_path() /
           ("tvstd-zones-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(dir_);
    std::string d = dir_.string() + kSpillSeparator;
    std::snprintf(inst_.zoneTempPath, sizeof inst_.zoneTempPath, "%s", d.c_str());
  }
  // The zones are released first, because the folder can only be empty once their spill files are
  // gone. Every test of this fixture therefore also checks for leftover files.
  void TearDown() override {
    ZoneStoreRelease(&inst_);
    EXPECT_TRUE(fs::is_empty(dir_)) << "spill files left behind";
    fs::remove_all(dir_);
  }
  // Walks the zone from first to last and so moves its position: afterwards the zone stands past
  // the last element. Read current or the flags before calling this.
  std::vector<int32_t> LongKeys(Zone* z) {
    std::vector<int32_t> out;
    Item k, v;
    for (bool ok = ZoneFirst(&inst_, z, &k, &v); ok; ok = ZoneNext(&inst_, z, &k, &v))
      out.push_back(AsLong(k));
    return out;
  }
  // Counts every entry in the folder, which works because the fixture puts nothing there but spill
  // files.
  size_t SpillFiles() {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }

  TvInstanceRecord inst_{};
  fs::path dir_;
  Items items_;
};

TEST_F(ZoneStore, NamesAreCutAndUpperCased) {
  Zone* z = ZoneCreate(&inst_, "abcdefghijklmnopqrstuvwxyz");
  ASSERT_NE(z, nullptr);
  EXPECT_STREQ(z->name, "ABCDEFGHIJKLMNOPQRST");
  // The name looked for is cut to 20 characters and upper-cased just like the stored one, so the
  // trailing "zzz" is ignored.
  EXPECT_EQ(ZoneFind(&inst_, "ABCDEFGHIJKLMNOPQRSTzzz"), z);
  EXPECT_EQ(ZoneFind(&inst_, "abcdefghijklmnopqrst"), z);
  EXPECT_EQ(ZoneFind(&inst_, ""), z);  // the current zone
  // A null name stands for the default zone, which does not exist yet; an empty name stands for
  // the current one.
  EXPECT_EQ(ZoneFind(&inst_, nullptr), nullptr);
  Zone* again = ZoneCreate(&inst_, "AbcdefghijklmnopqrsT");  // replaces it
  // The unary plus passes a copy of the field to the macro, which would otherwise bind a reference
  // to the record's member.
  EXPECT_EQ(+inst_.zoneCount, 1);
  EXPECT_EQ(ZoneFind(&inst_, "abcdefghijklmnopqrst"), again);
  Zone* def = ZoneForAdd(&inst_, nullptr);
  EXPECT_STREQ(def->name, "TVMEMDEF");
  EXPECT_EQ(+inst_.zoneDefault, reinterpret_cast<tv_addr_t>(def));
  EXPECT_EQ(ZoneForAdd(&inst_, "NOPE"), nullptr);
  ZoneDelete(&inst_, def);
  EXPECT_EQ(+inst_.zoneDefault, 0u);
  // Deleting the default zone leaves no zone current, although the zone created before it still
  // exists.
  EXPECT_EQ(+inst_.zoneCurrent, 0u);
}

// Without the numeric option the order is the empty text, then numbers by value, then other texts
// by unsigned bytes. With it a text counts as its leading number, so "" is 0 there and comes after
// -5 instead of before it.
TEST_F(ZoneStore, CompareTable) {
  Items it;
  struct Case {
    Item a, b;
    bool numeric;
    int expect;
  } cases[] = {
      {it.Text("10"), it.Long(9), false, 1},  // texts after numbers
      {it.Long(9), it.Text("10"), false, -1},
      {it.Text("10"), it.Long(9), true, 1},  // by value
      {it.Long(9), it.Text("10"), true, -1},
      {it.Text("5"), it.Long(9), true, -1},
      {it.Text("5"), it.Long(9), false, 1},
      {it.Text(""), it.Text("a"), false, -1},  // the empty string first
      {it.Text(""), it.Long(-5), false, -1},
      {it.Long(-5), it.Text(""), true, 1},
      {it.Text(""), it.Text(""), false, 0},
      {it.Text("ab"), it.Text("abc"), false, -1},
      {it.Text("\xE9"), it.Text("z"), false, 1},  // unsigned bytes
      {it.Text("B"), it.Text("a"), false, -1},
      {it.Real(2.5), it.Long(3), false, -1},
      {it.Real(3), it.Long(3), false, 0},
      {it.Text("  -7.5x"), it.Real(-7.5), true, 0},
      {it.Text("abc"), it.Long(0), true, 0},  // no leading number: 0
  };
  // The results are compared exactly, so CompareItems has to return -1, 0 or 1 and not just a
  // value of the right sign.
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(CompareItems(cases[i].a, cases[i].b, cases[i].numeric), cases[i].expect) << i;
}

TEST_F(ZoneStore, SortOrdersAndResort) {
  Zone* z = ZoneCreate(&inst_, "S");
  for (int32_t k : {3, 1, 2}) ASSERT_TRUE(ZoneAdd(&inst_, z, items_.Long(k), items_.Long(k * 10)));
  // ZoneSort answers 1 when it has put the elements in the order asked for and 0 when the zone was
  // already marked as being in it.
  EXPECT_EQ(ZoneSort(&inst_, z, 1, false), 1);
  // A sort leaves the zone without a position: out is set and current is 0, so a caller has to
  // position again before using the current element.
  EXPECT_EQ(z->out, 1);
  EXPECT_EQ(z->current, 0);
  EXPECT_EQ(LongKeys(z), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(ZoneSort(&inst_, z, 7, false), 0);  // any non-zero order is ascending
  EXPECT_EQ(ZoneSort(&inst_, z, 0, false), 1);  // reversed
  EXPECT_EQ(LongKeys(z), (std::vector<int32_t>{3, 2, 1}));
  ASSERT_TRUE(ZoneAdd(&inst_, z, items_.Long(0), items_.Long(0)));  // clears sorted
  // The elements already stand as 3, 2, 1, 0 here, yet the answer is 1: it depends on the sorted
  // mark that the add cleared, not on a look at the keys.
  EXPECT_EQ(ZoneSort(&inst_, z, 0, false), 1);
  EXPECT_EQ(LongKeys(z), (std::vector<int32_t>{3, 2, 1, 0}));
}

TEST_F(ZoneStore, SortMixesTextsAndNumbersByTheOption) {
  Zone* z = ZoneCreate(&inst_, "M");
  // Each value is the element's insertion number, so the lists below show where every key went
  // whatever its type.
  ZoneAdd(&inst_, z, items_.Text("10"), items_.Long(0));
  ZoneAdd(&inst_, z, items_.Long(9), items_.Long(1));
  ZoneAdd(&inst_, z, items_.Text("5"), items_.Long(2));
  ZoneAdd(&inst_, z, items_.Text(""), items_.Long(3));
  auto values = [&] {
    std::vector<int32_t> out;
    Item k, v;
    for (bool ok = ZoneFirst(&inst_, z, &k, &v); ok; ok = ZoneNext(&inst_, z, &k, &v))
      out.push_back(AsLong(v));
    return out;
  };
  ASSERT_EQ(ZoneSort(&inst_, z, 1, false), 1);
  // Both numbers and texts keep their own order: "10" comes before "5" because texts compare by
  // bytes, and '1' is below '5'.
  EXPECT_EQ(values(), (std::vector<int32_t>{3, 1, 0, 2}));  // "", 9, "10", "5"
  // The add clears the sorted mark, so the next sort has work to do. Both sorts use order 1, and
  // this test does not tell whether a changed option alone would be enough.
  ZoneAdd(&inst_, z, items_.Long(100), items_.Long(4));
  ASSERT_EQ(ZoneSort(&inst_, z, 1, true), 1);
  EXPECT_EQ(values(), (std::vector<int32_t>{3, 2, 1, 0, 4}));  // "", "5", 9, "10", 100
}

TEST_F(ZoneStore, LargeSortMatchesTheComparison) {
  Zone* z = ZoneCreate(&inst_, "L");
  uint32_t x = 12345;
  for (int i = 0; i < 5000; ++i) {
    x = x * 1103515245u + 12345u;
    // 5000 keys are drawn from 0 to 999, so repeated keys are certain and the search below has
    // runs of equal keys to deal with.
    ZoneAdd(&inst_, z, items_.Long(static_cast<int32_t>(x % 1000)), items_.Long(i));
  }
  ASSERT_EQ(ZoneSort(&inst_, z, 1, false), 1);
  std::vector<int32_t> keys = LongKeys(z);
  ASSERT_EQ(keys.size(), 5000u);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  // Binary search finds the first of equal keys.
  Item v;
  ASSERT_TRUE(ZoneSearchKey(&inst_, z, items_.Long(keys[2500]), &v));
  // current counts from 1, so the element found is keys[current - 1] and the one before it is
  // keys[current - 2]. The next check holds if there is no earlier element or if it has another
  // key.
  EXPECT_EQ(keys[z->current - 1], keys[2500]);
  EXPECT_TRUE(z->current == 1 || keys[z->current - 2] != keys[2500]);
  ASSERT_EQ(ZoneSort(&inst_, z, 0, false), 1);
  std::vector<int32_t> desc = LongKeys(z);
  ASSERT_TRUE(ZoneSearchKey(&inst_, z, items_.Long(keys[100]), &v));
  EXPECT_EQ(desc[z->current - 1], keys[100]);
  EXPECT_TRUE(z->current == 1 || desc[z->current - 2] != keys[100]);
  // 5000 is above every stored key, so the search runs off one end of the descending order. A
  // failed search clears found and sets out.
  EXPECT_FALSE(ZoneSearchKey(&inst_, z, items_.Long(5000), &v));
  EXPECT_EQ(z->found, 0);
  EXPECT_EQ(z->out, 1);
}

// After a sort, a search gives the first element equal to the key, in both
// orders, for every key there and for keys below, between and above them;
// the same after a deletion and a re-sort. Texts of many lengths with many
// repeats; browsing sees the records in order.
TEST_F(ZoneStore, SortedSearchFindsTheFirstEqualElement) {
  Zone* z = ZoneCreate(&inst_, "S");
  uint32_t x = 777;
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) {
    x = x * 1103515245u + 12345u;
    // 3000 elements share 700 stems, which gives many repeats. Every 500th text gets 300 more
    // characters, so short and long records are mixed.
    std::string t = "k" + std::to_string(x % 700);
    if (i % 500 == 0) t += std::string(300, 'z');
    texts.push_back(t);
    ASSERT_TRUE(ZoneAdd(&inst_, z, items_.Text(t), items_.Long(i)));
  }
  // Takes the order seen by browsing as the truth and works out by a plain linear search where
  // each probe should be found. It assumes no direction, so it serves ascending, descending and
  // unsorted zones alike.
  auto check = [&](const char* what) {
    SCOPED_TRACE(what);
    std::vector<std::string> order;
    std::vector<int32_t> values;
    Item k, v;
    for (bool ok = ZoneFirst(&inst_, z, &k, &v); ok; ok = ZoneNext(&inst_, z, &k, &v)) {
      order.push_back(AsText(k));
      values.push_back(AsLong(v));
    }
    ASSERT_EQ(order.size(), z->Count());
    std::vector<std::string> probes = order;
    for (const char* absent : {"", "a", "k", "k10x", "k5", "zzz", "k699zz"})
      probes.push_back(absent);
    for (const std::string& key : probes) {
      // For an absent key std::find gives the end, so first equals order.size(), and that is the
      // case in which the zone's search has to fail.
      const size_t first =
          static_cast<size_t>(std::find(order.begin(), order.end(), key) - order.begin());
      const bool found = ZoneSearchKey(&inst_, z, items_.Text(key), &v);
      ASSERT_EQ(found, first < order.size()) << key;
      if (!found) continue;
      ASSERT_EQ(z->current, static_cast<int32_t>(first + 1)) << key;
      ASSERT_EQ(AsLong(v), values[first]) << key;
      ASSERT_EQ(z->found, 1);
      // A successful search leaves the zone ready for browsing, so ZoneNext goes on from the hit
      // and may fail only when the hit is the last element.
      ASSERT_TRUE(ZoneNext(&inst_, z, &k, &v) || first + 1 == order.size());
    }
  };
  ASSERT_EQ(ZoneSort(&inst_, z, 1, false), 1);
  check("ascending");
  ASSERT_EQ(ZoneSort(&inst_, z, 0, false), 1);
  check("descending, reversed");
  // Each deletion moves the later positions down. After the first two, 2998 elements remain, so
  // the third one removes the last. This covers the start, the middle and the end.
  for (int32_t p : {1, 1500, 2998}) ASSERT_TRUE(ZoneDeleteAt(&inst_, z, p));
  check("after deletions");
  Item k, v;
  ASSERT_TRUE(ZoneRead(&inst_, z, 10, &k, &v));
  ASSERT_TRUE(ZoneModify(&inst_, z, 10, items_.Text("k0"), items_.Long(-1)));
  // The zone was already descending, so an answer of 1 shows that the modification cleared the
  // sorted mark.
  ASSERT_EQ(ZoneSort(&inst_, z, 0, false), 1);
  check("descending, sorted anew");
  ASSERT_EQ(ZoneSort(&inst_, z, 1, false), 1);
  // This leaves a "k0" out of its place and the zone no longer sorted. The search must still give
  // the first "k0" by position.
  ASSERT_TRUE(ZoneAdd(&inst_, z, items_.Text("k0"), items_.Long(-2)));
  check("an element added after the sort");
}

TEST_F(ZoneStore, UnsortedSearchForAnAbsentKey) {
  Zone* z = ZoneCreate(&inst_, "U");
  for (int32_t k : {5, 9, 7}) ZoneAdd(&inst_, z, items_.Long(k), items_.Long(k));
  Item v;
  EXPECT_FALSE(ZoneSearchKey(&inst_, z, items_.Long(6), &v));
  EXPECT_EQ(z->found, 0);
  EXPECT_EQ(z->out, 1);
  EXPECT_EQ(z->browsing, 0);
  ASSERT_TRUE(ZoneSearchKey(&inst_, z, items_.Long(7), &v));
  EXPECT_EQ(AsLong(v), 7);
  EXPECT_EQ(z->current, 3);
  // ZoneSearchValue answers a position, or -1 for no match, and does not move the zone: current is
  // still 3 from the key search. Here 9 is the second value added.
  EXPECT_EQ(ZoneSearchValue(&inst_, z, items_.Long(9)), 2);
  EXPECT_EQ(ZoneSearchValue(&inst_, z, items_.Real(9)), -1);  // tag must match
  EXPECT_EQ(z->current, 3);
}

TEST_F(ZoneStore, BrowseFlags) {
  Zone* z = ZoneCreate(&inst_, "B");
  Item k, v;
  // No browsing has been started, so ZoneNext fails without setting out.
  EXPECT_FALSE(ZoneNext(&inst_, z, &k, &v));  // not browsing: nothing happens
  EXPECT_EQ(z->out, 0);
  for (int32_t i = 1; i <= 3; ++i) ZoneAdd(&inst_, z, items_.Long(i), items_.Long(i));
  ASSERT_TRUE(ZoneLast(&inst_, z, &k, &v));
  EXPECT_FALSE(ZoneNext(&inst_, z, &k, &v));
  EXPECT_EQ(z->afterLast, 1);
  EXPECT_EQ(z->out, 1);
  ASSERT_TRUE(ZonePrevious(&inst_, z, &k, &v));  // after last: acts as Last
  EXPECT_EQ(z->current, 3);
  ASSERT_TRUE(ZonePrevious(&inst_, z, &k, &v));
  ASSERT_TRUE(ZonePrevious(&inst_, z, &k, &v));
  EXPECT_EQ(AsLong(k), 1);
  EXPECT_FALSE(ZonePrevious(&inst_, z, &k, &v));
  EXPECT_EQ(z->beforeFirst, 1);
  ASSERT_TRUE(ZoneNext(&inst_, z, &k, &v));  // before first: acts as First
  EXPECT_EQ(z->current, 1);
  // Positions outside the zone are refused but still recorded: 0 sets beforeFirst, and 4, one past
  // the three elements, sets afterLast.
  EXPECT_FALSE(ZonePosition(z, 0));
  EXPECT_EQ(z->beforeFirst, 1);
  EXPECT_FALSE(ZonePosition(z, 4));
  EXPECT_EQ(z->afterLast, 1);
  EXPECT_TRUE(ZonePosition(z, 2));
  EXPECT_EQ(z->current, 2);
  EXPECT_EQ(z->found, 1);
  EXPECT_FALSE(ZoneDeleteAt(&inst_, z, 9));
  EXPECT_EQ(z->afterLast, 1);
  EXPECT_TRUE(ZoneDeleteAt(&inst_, z, 1));
  // current stays 2 but now designates another element: key 3 has moved down from position 3 to
  // take the place of key 2.
  EXPECT_EQ(z->current, 2);  // deletion leaves the position
  EXPECT_EQ(LongKeys(z), (std::vector<int32_t>{2, 3}));
  // The new key has another type and size than the old one, and the element must keep its position
  // and be counted once.
  ASSERT_TRUE(ZoneModify(&inst_, z, 2, items_.Text("x"), items_.Long(30)));
  ASSERT_TRUE(ZoneRead(&inst_, z, 2, &k, &v));
  EXPECT_EQ(AsText(k), "x");
  EXPECT_EQ(z->Count(), 2u);
  EXPECT_FALSE(ZoneModify(&inst_, z, 3, items_.Long(1), items_.Long(1)));
}

TEST_F(ZoneStore, NewElementFillsRoomLeftInAnEarlyIndexBlock) {
  Zone* z = ZoneCreate(&inst_, "I");
  // The positions expected below imply 16000 entries to an index block, so the last of these
  // elements opens a second block.
  for (int32_t i = 1; i <= 16001; ++i)
    ASSERT_TRUE(ZoneAdd(&inst_, z, items_.Long(i), items_.Long(i)));
  ASSERT_TRUE(ZoneDeleteAt(&inst_, z, 5));
  ASSERT_TRUE(ZoneAdd(&inst_, z, items_.Long(-1), items_.Long(-1)));
  Item k, v;
  ASSERT_TRUE(ZoneRead(&inst_, z, 16000, &k, &v));
  // The deletion left the first block with 15999 entries. The new element takes the free entry at
  // its end, position 16000, and so comes before key 16001 instead of after it.
  EXPECT_EQ(AsLong(k), -1);
  ASSERT_TRUE(ZoneRead(&inst_, z, 16001, &k, &v));
  EXPECT_EQ(AsLong(k), 16001);
}

// Positions are looked up through a table of block starts: a deletion or an
// add after earlier reads must move every later position.
TEST_F(ZoneStore, PositionsFollowDeletionsAndAddsAfterReads) {
  Zone* z = ZoneCreate(&inst_, "P");
  // 32001 is twice 16000 plus one, so the elements spread over three index blocks and the shifts
  // below have to reach past the second one.
  for (int32_t i = 1; i <= 32001; ++i)
    ASSERT_TRUE(ZoneAdd(&inst_, z, items_.Long(i), items_.Long(i)));
  auto keyAt = [&](int32_t p) {
    Item k, v;
    // 0 stands for a failed read, which is unambiguous because no key in this test is 0.
    return ZoneRead(&inst_, z, p, &k, &v) ? AsLong(k) : 0;
  };
  // These reads come before the deletion on purpose: block starts computed for them would give
  // wrong positions afterwards if they were kept.
  EXPECT_EQ(keyAt(16001), 16001);
  EXPECT_EQ(keyAt(32001), 32001);
  ASSERT_TRUE(ZoneDeleteAt(&inst_, z, 5));
  EXPECT_EQ(keyAt(5), 6);
  EXPECT_EQ(keyAt(16000), 16001);
  EXPECT_EQ(keyAt(32000), 32001);
  EXPECT_EQ(keyAt(32001), 0);
  ASSERT_TRUE(ZoneAdd(&inst_, z, items_.Long(-1), items_.Long(-1)));
  EXPECT_EQ(keyAt(16000), -1);
  EXPECT_EQ(keyAt(16001), 16001);
  EXPECT_EQ(keyAt(32001), 32001);
  ASSERT_EQ(ZoneSort(&inst_, z, 1, false), 1);
  std::vector<int32_t> keys = LongKeys(z);
  ASSERT_EQ(keys.size(), 32001u);
  EXPECT_EQ(keys.front(), -1);
  // The sorted keys start -1, 1, 2, 3, 4, 6, since 5 was deleted.
  EXPECT_EQ(keys[5], 6);
  EXPECT_EQ(keys.back(), 32001);
  Item v;
  ASSERT_TRUE(ZoneSearchKey(&inst_, z, items_.Long(20000), &v));
  EXPECT_EQ(AsLong(v), 20000);
  // Key 20000 is back at position 20000: the added -1 moves it up by one and the missing 5 moves
  // it down by one.
  EXPECT_EQ(z->current, 20000);
}

TEST_F(ZoneStore, RecordSizeLimit) {
  Zone* z = ZoneCreate(&inst_, "R");
  std::string big(65524 - 5, 'x');  // key "big" text + 4-byte value = 65524 bytes
  Item key = items_.Make(kTagBytes, big.c_str(), big.size() + 1);
  EXPECT_TRUE(ZoneAdd(&inst_, z, key, items_.Long(1)));
  std::string bigger = big + 'x';
  Item key2 = items_.Make(kTagBytes, bigger.c_str(), bigger.size() + 1);
  // One byte more, 65521 + 4 = 65525, is refused and adds nothing. The key's own size still fits
  // in 16 bits, so it is the size of the whole record that counts.
  EXPECT_FALSE(ZoneAdd(&inst_, z, key2, items_.Long(1)));
  EXPECT_EQ(z->Count(), 1u);
  // 65535 is the 65524 bytes of key and value plus 11 bytes that the record itself takes.
  EXPECT_EQ(z->largestRecord, 65535u);
}

TEST_F(ZoneStore, GrowthLimitsPerZoneAndInstance) {
  inst_.zoneGrowthLimitZone = 2;
  inst_.zoneGrowthLimitInstance = 3;
  std::string pad(1000, 'p');
  Zone* a = ZoneCreate(&inst_, "A");
  Zone* b = ZoneCreate(&inst_, "B");
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(ZoneAdd(&inst_, a, items_.Long(i), items_.Text(pad)));
    ASSERT_TRUE(ZoneAdd(&inst_, b, items_.Long(i), items_.Text(pad)));
  }
  // The zones fill in step with A one add ahead, so A grows first, then B, then A again. That uses
  // up the three growths of the instance, and B has to spill after one although its own limit is
  // two.
  EXPECT_EQ(a->growths, 2);
  EXPECT_EQ(b->growths, 1);
  EXPECT_EQ(+inst_.zoneGrowths, 3);
  EXPECT_GT(a->countInFile, 0u);
  EXPECT_GT(b->countInFile, 0u);
  EXPECT_EQ(SpillFiles(), 2u);
  ZoneDelete(&inst_, a);
  // Deleting a zone gives its growths back to the instance: 3 - 2 = 1.
  EXPECT_EQ(+inst_.zoneGrowths, 1);
  EXPECT_EQ(SpillFiles(), 1u);
  // A zone that spills never grows again, even with room in the limits.
  ASSERT_TRUE(ZoneAdd(&inst_, b, items_.Long(1), items_.Text(pad)));
  EXPECT_EQ(b->growths, 1);
}

TEST_F(ZoneStore, SpilledZoneSearchesSortsAndBrowses) {
  inst_.zoneGrowthLimitZone = 1;
  Zone* z = ZoneCreate(&inst_, "BIG");
  const int n = 20000;
  uint32_t x = 7;
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) {
    x = x * 1664525u + 1013904223u;
    char key[17];
    // 8 hex digits, 7 decimal digits and the NUL take 16 of the 17 bytes. The index at the end
    // makes every key unique, which the position check after the sort depends on.
    std::snprintf(key, sizeof key, "%08X%07d", x, i);
    keys.emplace_back(key);
    ASSERT_TRUE(ZoneAdd(&inst_, z, items_.Text(key), items_.Long(i)));
  }
  EXPECT_GT(z->countInFile, z->countInArea);
  EXPECT_EQ(SpillFiles(), 1u);
  Item k, v;
  ASSERT_TRUE(ZoneSearchKey(&inst_, z, items_.Text(keys[n - 3]), &v));
  EXPECT_EQ(AsLong(v), n - 3);
  // A modification lands in the file too and keeps the counts right.
  ASSERT_TRUE(ZoneModify(&inst_, z, 1, items_.Text(keys[0]), items_.Long(-1)));
  ASSERT_EQ(ZoneSort(&inst_, z, 1, false), 1);
  // std::string compares char as unsigned bytes, the same order the zone uses for texts.
  std::sort(keys.begin(), keys.end());
  std::vector<std::string> seen;
  for (bool ok = ZoneFirst(&inst_, z, &k, &v); ok; ok = ZoneNext(&inst_, z, &k, &v))
    seen.push_back(AsText(k));
  EXPECT_EQ(seen, keys);
  ASSERT_TRUE(ZoneSearchKey(&inst_, z, items_.Text(keys[12345]), &v));
  EXPECT_EQ(z->current, 12346);
  // Deleting from the last position down keeps the remaining positions unchanged. Both counters
  // must reach 0, so each deletion has to be charged to the place its record was in.
  for (int p = z->Count(); p >= 1; --p) ASSERT_TRUE(ZoneDeleteAt(&inst_, z, p));
  EXPECT_EQ(z->countInArea, 0u);
  EXPECT_EQ(z->countInFile, 0u);
}

TEST_F(ZoneStore, SpillFileThatCannotBeCreated) {
  inst_.zoneGrowthLimitZone = 0;
  // The folder is never made, so no spill file can be created in it and adds can succeed only
  // while the area has room.
  std::string missing = (dir_ / "missing").string() + kSpillSeparator;
  std::snprintf(inst_.zoneTempPath, sizeof inst_.zoneTempPath, "%s", missing.c_str());
  Zone* z = ZoneCreate(&inst_, "F");
  std::string pad(1000, 'p');
  int stored = 0;
  while (ZoneAdd(&inst_, z, items_.Long(stored), items_.Text(pad))) ++stored;
  EXPECT_GT(stored, 60);
  EXPECT_EQ(z->Count(), static_cast<uint32_t>(stored));
  EXPECT_EQ(z->spill, kNoSpill);
  Item k, v;
  // The last add that succeeded is still readable after the failed one. Keys start at 0 and
  // positions at 1, hence stored - 1.
  ASSERT_TRUE(ZoneRead(&inst_, z, stored, &k, &v));
  EXPECT_EQ(AsLong(k), stored - 1);
}

TEST_F(ZoneStore, ReleaseDeletesEveryZoneAndSpillFile) {
  inst_.zoneGrowthLimitInstance = 0;
  std::string pad(4000, 'p');
  for (const char* name : {"ONE", "TWO"}) {
    Zone* z = ZoneCreate(&inst_, name);
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(ZoneAdd(&inst_, z, items_.Long(i), items_.Text(pad)));
  }
  Item k, v;
  // A read is what makes the instance allocate its read buffer, so there is one for the release to
  // free.
  ZoneRead(&inst_, ZoneFind(&inst_, "ONE"), 1, &k, &v);
  EXPECT_NE(+inst_.zoneReadBuffer, 0u);
  EXPECT_EQ(SpillFiles(), 2u);
  // TearDown releases the same record again, so a release has to leave it in a state that a second
  // one accepts.
  ZoneStoreRelease(&inst_);
  EXPECT_EQ(SpillFiles(), 0u);
  EXPECT_EQ(+inst_.zoneFirst, 0u);
  EXPECT_EQ(+inst_.zoneReadBuffer, 0u);
}

// With the numeric option a text stands for its leading decimal number; words
// that a real parser reads as infinity or not-a-number have none and count 0.
TEST_F(ZoneStore, TextWithoutLeadingDigitsIsZeroWithTheNumericOption) {
  Items it;
  struct Case {
    Item a, b;
    int expect;
  } cases[] = {
      {it.Text("Information"), it.Long(5), -1},
      {it.Text("inf"), it.Long(0), 0},
      {it.Text("NaN"), it.Long(-1), 1},
      {it.Text("nancy"), it.Long(1), -1},
      {it.Text("-inf"), it.Long(0), 0},
      {it.Text(".5x"), it.Real(0.5), 0},
      {it.Text("-.5"), it.Real(-0.5), 0},
      {it.Text("12abc"), it.Long(12), 0},
      {it.Text("."), it.Long(0), 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(CompareItems(cases[i].a, cases[i].b, true), cases[i].expect) << i;

  // In a sort such a text goes among the zeros, not after every number.
  Zone* z = ZoneCreate(&inst_, "N");
  ASSERT_TRUE(ZoneAdd(&inst_, z, items_.Long(7), items_.Long(0)));
  ASSERT_TRUE(ZoneAdd(&inst_, z, items_.Text("Infini"), items_.Long(1)));
  ASSERT_TRUE(ZoneAdd(&inst_, z, items_.Long(-3), items_.Long(2)));
  ASSERT_EQ(ZoneSort(&inst_, z, 1, true), 1);
  std::vector<int32_t> order;
  Item k, v;
  for (bool ok = ZoneFirst(&inst_, z, &k, &v); ok; ok = ZoneNext(&inst_, z, &k, &v))
    order.push_back(AsLong(v));
  EXPECT_EQ(order, (std::vector<int32_t>{2, 1, 0}));  // -3, "Infini" (0), 7
}

// Names that differ only in the case of accented letters of the ANSI code page
// designate the same zone.
TEST_F(ZoneStore, AccentedNamesAreUpperCased) {
  // A hex escape takes in every hex digit that follows, and it ends here only because 'r' is not
  // one.
  EXPECT_EQ(ZoneNormalName("op\xE9rations"), "OP\xC9RATIONS");
  // The case distance is not the same for all letters: E0 becomes C0, but FF becomes 9F and 9A
  // becomes 8A. F7 and DF stay as they are.
  EXPECT_EQ(ZoneNormalName("\xE0\xE7\xF7\xFF\x9A\x9C\x9E\xDF"), "\xC0\xC7\xF7\x9F\x8A\x8C\x8E\xDF");
  Zone* z = ZoneCreate(&inst_, "Op\xE9rations");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(ZoneFind(&inst_, "OP\xC9RATIONS"), z);
  EXPECT_EQ(ZoneFind(&inst_, "op\xE9rations"), z);
}

// An add to the current zone when none is current goes to "TVMEMDEF" and keeps
// the elements it already holds.
TEST_F(ZoneStore, EmptyNameAddWithoutCurrentZoneKeepsTheDefaultZone) {
  Zone* def = ZoneForAdd(&inst_, nullptr);
  ASSERT_NE(def, nullptr);
  ASSERT_TRUE(ZoneAdd(&inst_, def, items_.Long(1), items_.Long(10)));
  Zone* other = ZoneCreate(&inst_, "OTHER");
  ZoneDelete(&inst_, other);  // leaves no current zone
  ASSERT_EQ(ZoneFind(&inst_, ""), nullptr);

  Zone* z = ZoneForAdd(&inst_, "");
  ASSERT_EQ(z, ZoneFind(&inst_, nullptr));
  ASSERT_TRUE(ZoneAdd(&inst_, z, items_.Long(2), items_.Long(20)));
  // Creating a zone under an existing name replaces it, so a count of 2 shows that the default
  // zone was found again and not created anew.
  EXPECT_EQ(z->Count(), 2u);
  EXPECT_EQ(ZoneFind(&inst_, ""), z);  // made current
  EXPECT_EQ(+inst_.zoneCount, 1);
}

TEST_F(ZoneStore, EmptyNameAddWithoutAnyZoneCreatesTheDefaultZone) {
  Zone* z = ZoneForAdd(&inst_, "");
  ASSERT_NE(z, nullptr);
  EXPECT_STREQ(z->name, kDefaultZoneName);
  // The new zone is made current as well, so a later empty name finds it.
  EXPECT_EQ(ZoneFind(&inst_, ""), z);
}

}  // namespace
}  // namespace tvstd
