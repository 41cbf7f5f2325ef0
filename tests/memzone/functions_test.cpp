// The MEM_ routines through call contexts, on an instance made by the entry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "euro/currency.h"
#include "frame/context.h"
#include "frame/routines.h"
#include "support/call_frame.h"

namespace tvstd {
namespace {

using tvstd::testing::CallFrame;

// Calls the MEM_ routines as a host would, with one call frame for each call, and checks the
// result, its type and the error message. State lives in the instance record that DLL_bCommande
// creates in SetUp and releases in TearDown, so zones and the current element last from one frame
// to the next within a test. Calls that name no zone use a default one, which adding a value
// brings into being. A routine returning 0 has failed with an error, while a returned 1 may still
// carry a false or -1 answer in the frame.
class MemFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    // The create command writes the address of the new record into this variable, whose own
    // address is passed as the last argument.
    tv_addr_t slot = 0;
    ASSERT_EQ(DLL_bCommande(TV_CMD_CREATE, 0, reinterpret_cast<tv_addr_t>(&slot)), 1);
    inst_ = reinterpret_cast<TvInstanceRecord*>(slot);
    // The unary plus hands the macro a copy of the value, where the bare field would be bound by
    // reference.
    ASSERT_EQ(+inst_->zoneIndexBlockSize, 64020);
    ASSERT_EQ(+inst_->zoneGrowthLimitInstance, 128);
    ASSERT_EQ(+inst_->zoneGrowthLimitZone, 64);
    // The message text compared later depends on this language setting.
    DLL_bCommande(TV_CMD_LANGUAGE, 1, reinterpret_cast<tv_addr_t>(inst_));
  }
  void TearDown() override {
    EXPECT_EQ(DLL_bCommande(TV_CMD_RELEASE, reinterpret_cast<tv_addr_t>(inst_), 0), 1);
  }
  // The overload number tells the routine which arguments follow. For MEM_bMemAjoute, 0 is a
  // value, 1 a key and a value, and 2 a zone, a key and a value. With TV_R_ANY the routine sets
  // the result type itself.
  CallFrame Make(int overload, uint8_t resultType = TV_R_ANY) {
    return CallFrame(*inst_, overload, resultType, 299);
  }

  // True only if the call went through and the routine also answered true.
  bool Add(const char* zone, int32_t key, const char* value) {
    CallFrame c = Make(2, TV_R_BOOL);
    c.StrZ(zone).Int(key).StrZ(value);
    return c.Call(&MEM_bMemAjoute) == 1 && c.Short() == 1;
  }
  // The new zone becomes the current one, which later calls with an empty name rely on.
  bool Create(const char* zone) {
    CallFrame c = Make(0, TV_R_BOOL);
    c.StrZ(zone);
    return c.Call(&MEM_bMemCree) == 1 && c.Short() == 1;
  }

  TvInstanceRecord* inst_ = nullptr;
};

TEST_F(MemFunctions, AddOneValueThenSeekAndCount) {
  CallFrame add = Make(0, TV_R_BOOL);
  add.Int(5);
  ASSERT_EQ(add.Call(&MEM_bMemAjoute), 1);
  EXPECT_EQ(add.Short(), 1);
  CallFrame seek = Make(0);
  seek.Int(5);
  ASSERT_EQ(seek.Call(&MEM_bMemRecherche), 1);
  // The type follows the stored value: an integer was added, so a long comes back.
  EXPECT_EQ(seek.ResultType(), TV_R_LONG);
  EXPECT_EQ(seek.Long(), 5);
  CallFrame count = Make(0, TV_R_LONG);
  ASSERT_EQ(count.Call(&MEM_bMemOccurrence), 1);
  EXPECT_EQ(count.Long(), 1);
  CallFrame found = Make(0, TV_R_BOOL);
  ASSERT_EQ(found.Call(&MEM_bMemTrouve), 1);
  EXPECT_EQ(found.Short(), 1);
}

TEST_F(MemFunctions, UnknownZoneIsMessage84NamingIt) {
  CallFrame c = Make(2, TV_R_BOOL);
  c.StrZ("Z").Int(1).StrZ("a");
  EXPECT_EQ(c.Call(&MEM_bMemAjoute), 0);
  EXPECT_EQ(c.ErrorId(), 84u);
  EXPECT_EQ(c.ErrorText(), "Memory zone Z has not been created (use the function 'MemCreate').");
  // These routines fail on an unknown zone, whereas MEM_bMemExiste below answers 0 without an
  // error.
  for (TvRoutine r : {&MEM_bMemOccurrence, &MEM_bMemPremier, &MEM_bMemTrouve}) {
    CallFrame q = Make(1);
    q.StrZ("nothere");
    EXPECT_EQ(q.Call(r), 0);
    EXPECT_EQ(q.ErrorId(), 84u);
  }
  CallFrame exist = Make(0, TV_R_BOOL);
  exist.StrZ("Z");
  ASSERT_EQ(exist.Call(&MEM_bMemExiste), 1);
  EXPECT_EQ(exist.Short(), 0);
}

TEST_F(MemFunctions, AnswersWithoutTheDefaultZone) {
  CallFrame add = Make(0, TV_R_BOOL);
  add.Int(1);
  ASSERT_EQ(add.Call(&MEM_bMemAjoute), 1);
  CallFrame del = Make(0, TV_R_BOOL);
  ASSERT_EQ(del.Call(&MEM_bMemSupprimeTout), 1);
  EXPECT_EQ(del.Short(), 1);
  // The first deletion removed the default zone itself, so the second finds nothing and answers 0.
  CallFrame again = Make(0, TV_R_BOOL);
  ASSERT_EQ(again.Call(&MEM_bMemSupprimeTout), 1);
  EXPECT_EQ(again.Short(), 0);
  // Without the default zone these calls still succeed, each with its own answer for "nothing
  // there".
  struct Case {
    TvRoutine routine;
    uint8_t type;
    int32_t expect;
  } cases[] = {
      {&MEM_bMemOccurrence, TV_R_LONG, -1},
      {&MEM_bMemEnCours, TV_R_LONG, -1},
      {&MEM_bMemEnDehors, TV_R_BOOL, 1},
      {&MEM_bMemTrouve, TV_R_BOOL, 0},
  };
  for (const Case& k : cases) {
    CallFrame c = Make(0, k.type);
    ASSERT_EQ(c.Call(k.routine), 1);
    EXPECT_EQ(k.type == TV_R_LONG ? c.Long() : c.Short(), k.expect);
  }
  CallFrame first = Make(0);
  ASSERT_EQ(first.Call(&MEM_bMemPremier), 1);
  EXPECT_EQ(first.ResultType(), TV_R_STRING);
  EXPECT_EQ(first.String(), "");
  // A search in an unknown zone answers -1 and raises no message 84, unlike the routines tested
  // above.
  CallFrame seek = Make(2, TV_R_ANY);
  seek.StrZ("GONE").StrZ("a").Int(0);
  ASSERT_EQ(seek.Call(&MEM_bMemRecherche), 1);
  EXPECT_EQ(seek.Long(), -1);
}

TEST_F(MemFunctions, SearchByValueAnswersThePosition) {
  ASSERT_TRUE(Create("Z"));
  ASSERT_TRUE(Add("Z", 1, "a"));
  ASSERT_TRUE(Add("Z", 2, "b"));
  CallFrame c = Make(2);
  // The last argument chooses the search: 0 looks for a value and answers its position, 1 looks
  // for a key and answers its value.
  c.StrZ("Z").StrZ("b").Int(0);
  ASSERT_EQ(c.Call(&MEM_bMemRecherche), 1);
  EXPECT_EQ(c.Long(), 2);
  CallFrame key = Make(2);
  // The lower-case name finds zone Z, so case does not matter in zone names.
  key.StrZ("z").Int(1).Int(1);
  ASSERT_EQ(key.Call(&MEM_bMemRecherche), 1);
  EXPECT_EQ(key.String(), "a");
}

TEST_F(MemFunctions, NextBeforeBrowsingChangesNothing) {
  ASSERT_TRUE(Create("Z"));
  ASSERT_TRUE(Add("Z", 1, "a"));
  CallFrame next = Make(1);
  next.StrZ("Z");
  // No element is current yet, so there is nothing to step from: the answer is empty and the
  // current position stays 0.
  ASSERT_EQ(next.Call(&MEM_bMemSuivant), 1);
  EXPECT_EQ(next.String(), "");
  CallFrame cur = Make(1, TV_R_LONG);
  cur.StrZ("Z");
  ASSERT_EQ(cur.Call(&MEM_bMemEnCours), 1);
  EXPECT_EQ(cur.Long(), 0);
}

TEST_F(MemFunctions, SortThenBrowseAndResort) {
  ASSERT_TRUE(Create("S"));
  // Each value is 11 times its key, so the order of the values also shows the order of the keys.
  for (int32_t k : {3, 1, 2}) ASSERT_TRUE(Add("S", k, std::to_string(k * 11).c_str()));
  // Order 1 sorts upwards and 0 downwards. The answer is 0 when the zone is already sorted that
  // way, as the repeated call shows.
  auto sort = [&](int32_t order) {
    CallFrame c = Make(2, TV_R_BOOL);
    c.StrZ("S").Int(order);
    EXPECT_EQ(c.Call(&MEM_bMemTri), 1);
    return c.Short();
  };
  auto browse = [&] {
    std::vector<std::string> out;
    CallFrame first = Make(1);
    first.StrZ("S");
    first.Call(&MEM_bMemPremier);
    // An empty string marks the end, so this loop works only for zones without empty values.
    for (std::string v = first.String(); !v.empty();) {
      out.push_back(v);
      CallFrame next = Make(1);
      next.StrZ("S");
      next.Call(&MEM_bMemSuivant);
      v = next.String();
    }
    return out;
  };
  EXPECT_EQ(sort(1), 1);
  EXPECT_EQ(browse(), (std::vector<std::string>{"11", "22", "33"}));
  EXPECT_EQ(sort(1), 0);
  EXPECT_EQ(sort(0), 1);
  EXPECT_EQ(browse(), (std::vector<std::string>{"33", "22", "11"}));
  CallFrame last = Make(1);
  last.StrZ("S");
  ASSERT_EQ(last.Call(&MEM_bMemDernier), 1);
  EXPECT_EQ(last.String(), "11");
  CallFrame prev = Make(1);
  prev.StrZ("S");
  ASSERT_EQ(prev.Call(&MEM_bMemPrecedent), 1);
  EXPECT_EQ(prev.String(), "22");
  CallFrame key = Make(1);
  key.StrZ("S");
  ASSERT_EQ(key.Call(&MEM_bMemValCle), 1);
  EXPECT_EQ(key.ResultType(), TV_R_LONG);
  // Last gave 11 and previous gave 22, so the current element is the one with key 2.
  EXPECT_EQ(key.Long(), 2);
}

TEST_F(MemFunctions, ValuesComeBackByTag) {
  CallFrame add1 = Make(1, TV_R_BOOL);
  add1.StrZ("k1").Float(2.5f);  // converted to an 8-byte real
  ASSERT_EQ(add1.Call(&MEM_bMemAjoute), 1);
  CallFrame add2 = Make(1, TV_R_BOOL);
  add2.StrZ("k2").Money("-3.25");
  ASSERT_EQ(add2.Call(&MEM_bMemAjoute), 1);
  CallFrame add3 = Make(1, TV_R_BOOL);
  add3.Int16(-7).Int16(-8);  // converted to 32-bit integers
  ASSERT_EQ(add3.Call(&MEM_bMemAjoute), 1);
  struct Case {
    int32_t position;
    uint8_t type;
    double value;
  } cases[] = {{1, TV_R_REAL, 2.5}, {2, TV_R_REAL, -3.25}, {3, TV_R_LONG, -8}};
  for (const Case& k : cases) {
    CallFrame get = Make(0);
    get.Int(k.position);
    ASSERT_EQ(get.Call(&MEM_bMemRecupere), 1);
    EXPECT_EQ(get.ResultType(), k.type) << k.position;
    // The getter must match the type, because a money or float value comes back as a real and an
    // Int16 as a long.
    EXPECT_DOUBLE_EQ(k.type == TV_R_REAL ? get.Real() : get.Long(), k.value) << k.position;
  }
  CallFrame seek = Make(0);
  // The 16-bit key is widened for the search as it was when added, so the two match.
  seek.Int16(-7);
  ASSERT_EQ(seek.Call(&MEM_bMemRecherche), 1);
  EXPECT_EQ(seek.Long(), -8);
  CallFrame pos = Make(0);
  pos.Int(1);
  // Positioning answers the element's value and also makes it current, which the key call below
  // depends on.
  ASSERT_EQ(pos.Call(&MEM_bMemPositionne), 1);
  EXPECT_DOUBLE_EQ(pos.Real(), 2.5);
  CallFrame key = Make(0);
  ASSERT_EQ(key.Call(&MEM_bMemValCle), 1);
  EXPECT_EQ(key.ResultType(), TV_R_STRING);
  EXPECT_EQ(key.String(), "k1");
}

TEST_F(MemFunctions, KeyOfNoCurrentElementIsMessage88) {
  CallFrame none = Make(0);
  EXPECT_EQ(none.Call(&MEM_bMemValCle), 0);
  EXPECT_EQ(none.ErrorId(), 88u);
  ASSERT_TRUE(Create("E"));
  ASSERT_TRUE(Add("E", 1, "a"));
  // The zone holds an element, but adding it did not make it current, so the error is the same as
  // with no zone at all.
  CallFrame nocur = Make(1);
  nocur.StrZ("E");
  EXPECT_EQ(nocur.Call(&MEM_bMemValCle), 0);
  EXPECT_EQ(nocur.ErrorId(), 88u);
}

TEST_F(MemFunctions, DeleteModifyAndTheEmptyName) {
  ASSERT_TRUE(Create("D"));
  for (int32_t k : {1, 2, 3}) ASSERT_TRUE(Add("", k, "v"));  // the current zone
  CallFrame pos = Make(1);
  pos.StrZ("D").Int(2);
  ASSERT_EQ(pos.Call(&MEM_bMemPositionne), 1);
  CallFrame del = Make(0, TV_R_BOOL);
  del.StrZ("D");
  // Deletes the current element, number 2, and the third moves up. Two are left, so position 3 is
  // now out of range and answers 0.
  ASSERT_EQ(del.Call(&MEM_bMemSupprime), 1);
  EXPECT_EQ(del.Short(), 1);
  CallFrame delOut = Make(1, TV_R_BOOL);
  delOut.StrZ("D").Int(3);
  ASSERT_EQ(delOut.Call(&MEM_bMemSupprime), 1);
  EXPECT_EQ(delOut.Short(), 0);
  CallFrame mod = Make(1, TV_R_BOOL);
  // After the zone come the new key, the new value and the position of the element to replace.
  mod.StrZ("D").Int(9).StrZ("nine").Int(2);
  ASSERT_EQ(mod.Call(&MEM_bMemModifie), 1);
  EXPECT_EQ(mod.Short(), 1);
  CallFrame get = Make(1);
  get.StrZ("D").Int(2);
  ASSERT_EQ(get.Call(&MEM_bMemRecupere), 1);
  EXPECT_EQ(get.String(), "nine");
  CallFrame count = Make(1, TV_R_LONG);
  count.StrZ("");
  ASSERT_EQ(count.Call(&MEM_bMemOccurrence), 1);
  EXPECT_EQ(count.Long(), 2);
  ASSERT_TRUE(Create("OTHER"));
  CallFrame all = Make(1, TV_R_BOOL);
  // "*" stands for all zones, so both D and OTHER go.
  all.StrZ("*");
  ASSERT_EQ(all.Call(&MEM_bMemSupprimeTout), 1);
  EXPECT_EQ(all.Short(), 1);
  EXPECT_EQ(+inst_->zoneCount, 0);
  CallFrame exist = Make(0, TV_R_BOOL);
  // With no zone left, the empty name has no current zone to refer to.
  exist.StrZ("");
  ASSERT_EQ(exist.Call(&MEM_bMemExiste), 1);
  EXPECT_EQ(exist.Short(), 0);
}

TEST_F(MemFunctions, UnknownOverloadsAnswerZero) {
  for (TvRoutine r : {&MEM_bMemCree, &MEM_bMemExiste}) {
    // These two routines know overload 0, so 1 is refused before any argument is needed; the frame
    // carries none.
    CallFrame c = Make(1);
    EXPECT_EQ(c.Call(r), 0);
  }
  CallFrame c = Make(3);
  EXPECT_EQ(c.Call(&MEM_bMemAjoute), 0);
  CallFrame d = Make(4);
  EXPECT_EQ(d.Call(&MEM_bMemTri), 0);
}

}  // namespace
}  // namespace tvstd
