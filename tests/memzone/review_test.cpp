// Zone store cases found in review.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "memzone/store.h"

namespace tvstd {
namespace {

struct Items {
  Item Long(int32_t v) { return Make(kTagLong, &v, 4); }
  Item Real(double v) { return Make(kTagDouble, &v, 8); }
  Item Text(const std::string& s) { return Make(kTagBytes, s.c_str(), s.size() + 1); }
  Item Make(uint8_t tag, const void* p, size_t n) {
    blocks.push_back(std::make_unique<std::vector<uint8_t>>(static_cast<const uint8_t*>(p),
                                                            static_cast<const uint8_t*>(p) + n));
    return Item{tag, static_cast<uint16_t>(n), blocks.back()->data()};
  }
  std::vector<std::unique_ptr<std::vector<uint8_t>>> blocks;
};

int32_t AsLong(const Item& it) {
  int32_t v;
  std::memcpy(&v, it.data, 4);
  return v;
}

class ZoneReview : public ::testing::Test {
 protected:
  void SetUp() override { ZoneStoreInit(&inst_); }
  void TearDown() override { ZoneStoreRelease(&inst_); }
  TvInstanceRecord inst_{};
  Items items_;
};

// With the numeric option a text stands for its leading decimal number; words
// that a real parser reads as infinity or not-a-number have none and count 0.
TEST_F(ZoneReview, TextWithoutLeadingDigitsIsZeroWithTheNumericOption) {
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
TEST_F(ZoneReview, AccentedNamesAreUpperCased) {
  EXPECT_EQ(ZoneNormalName("op\xE9rations"), "OP\xC9RATIONS");
  EXPECT_EQ(ZoneNormalName("\xE0\xE7\xF7\xFF\x9A\x9C\x9E\xDF"), "\xC0\xC7\xF7\x9F\x8A\x8C\x8E\xDF");
  Zone* z = ZoneCreate(&inst_, "Op\xE9rations");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(ZoneFind(&inst_, "OP\xC9RATIONS"), z);
  EXPECT_EQ(ZoneFind(&inst_, "op\xE9rations"), z);
}

// An add to the current zone when none is current goes to "TVMEMDEF" and keeps
// the elements it already holds.
TEST_F(ZoneReview, EmptyNameAddWithoutCurrentZoneKeepsTheDefaultZone) {
  Zone* def = ZoneForAdd(&inst_, nullptr);
  ASSERT_NE(def, nullptr);
  ASSERT_TRUE(ZoneAdd(&inst_, def, items_.Long(1), items_.Long(10)));
  Zone* other = ZoneCreate(&inst_, "OTHER");
  ZoneDelete(&inst_, other);  // leaves no current zone
  ASSERT_EQ(ZoneFind(&inst_, ""), nullptr);

  Zone* z = ZoneForAdd(&inst_, "");
  ASSERT_EQ(z, ZoneFind(&inst_, nullptr));
  ASSERT_TRUE(ZoneAdd(&inst_, z, items_.Long(2), items_.Long(20)));
  EXPECT_EQ(z->Count(), 2u);
  EXPECT_EQ(ZoneFind(&inst_, ""), z);  // made current
  EXPECT_EQ(+inst_.zoneCount, 1);
}

TEST_F(ZoneReview, EmptyNameAddWithoutAnyZoneCreatesTheDefaultZone) {
  Zone* z = ZoneForAdd(&inst_, "");
  ASSERT_NE(z, nullptr);
  EXPECT_STREQ(z->name, kDefaultZoneName);
  EXPECT_EQ(ZoneFind(&inst_, ""), z);
}

}  // namespace
}  // namespace tvstd
