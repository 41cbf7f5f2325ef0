// The MEM_ routines through call contexts, on an instance made by the entry.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "euro/currency.h"
#include "frame/context.h"
#include "frame/routines.h"

namespace tvstd {
namespace {

class Call {
 public:
  Call(TvInstanceRecord* inst, int overload, uint8_t resultType) {
    ctx_.overload = static_cast<int16_t>(overload);
    ctx_.resultType = resultType;
    ctx_.resultBuffer = reinterpret_cast<tv_addr_t>(result_);
    ctx_.resultCapacity = sizeof result_ - 1;
    ctx_.instance = reinterpret_cast<tv_addr_t>(inst);
    Add(nullptr, 0, 0);
  }
  // The host gives error texts back with command 9.
  ~Call() { DLL_bCommande(TV_CMD_RELEASE_RECORD, 0, reinterpret_cast<tv_addr_t>(&ctx_.error)); }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  // A string argument (declared 0x08, or "any" with runtime type 15).
  Call& Text(const char* s) { return Add(s, std::strlen(s) + 1, TV_T_STRING); }
  Call& Int(int32_t v) { return Add(&v, 4, TV_T_LONG); }
  Call& Short(int16_t v) { return Add(&v, 2, TV_T_SHORT); }
  Call& Float(float v) { return Add(&v, 4, TV_T_FLOAT); }
  Call& Money(const char* text) {
    Currency c;
    CurrencyFromText(text, &c);
    uint8_t b[10];
    c.ToBytes(b);
    return Add(b, 10, TV_T_CURRENCY);
  }

  int Run(TvRoutine routine) {
    ctx_.argCount = static_cast<int16_t>(values_.size() - 1);
    ctx_.argValues = reinterpret_cast<tv_addr_t>(values_.data());
    ctx_.argTypes = reinterpret_cast<tv_addr_t>(types_.data());
    ctx_.argSizes = reinterpret_cast<tv_addr_t>(sizes_.data());
    ctx_.argFlags = reinterpret_cast<tv_addr_t>(flags_.data());
    return routine(&ctx_);
  }
  uint8_t Type() const { return ctx_.resultType; }
  std::string Str() const { return std::string(result_, ctx_.resultLength); }
  int32_t Long() const {
    int32_t v;
    std::memcpy(&v, result_, 4);
    return v;
  }
  int16_t Bool() const {
    int16_t v;
    std::memcpy(&v, result_, 2);
    return v;
  }
  double Real() const {
    double v;
    std::memcpy(&v, result_, 8);
    return v;
  }
  uint32_t Message() const { return ctx_.lastMessageId; }
  std::string ErrorText() const {
    if (!ctx_.error.items) return {};
    TvErrorItem item;
    std::memcpy(&item, reinterpret_cast<const void*>(ctx_.error.items), sizeof item);
    return reinterpret_cast<const char*>(item.text);
  }
  TvCallContext& Ctx() { return ctx_; }

 private:
  Call& Add(const void* p, size_t n, uint8_t type) {
    buffers_.emplace_back(std::max<size_t>(n, 16), '\0');  // room for in-place conversion
    if (p) std::memcpy(buffers_.back().data(), p, n);
    values_.push_back(p ? buffers_.back().data() : nullptr);
    types_.push_back(type);
    sizes_.push_back(static_cast<uint16_t>(n));
    flags_.push_back(0);
    return *this;
  }
  TvCallContext ctx_{};
  char result_[300] = {};
  std::deque<std::string> buffers_;
  std::vector<void*> values_;
  std::vector<uint8_t> types_;
  std::vector<uint16_t> sizes_;
  std::vector<uint8_t> flags_;
};

class MemFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    tv_addr_t slot = 0;
    ASSERT_EQ(DLL_bCommande(TV_CMD_CREATE, 0, reinterpret_cast<tv_addr_t>(&slot)), 1);
    inst_ = reinterpret_cast<TvInstanceRecord*>(slot);
    ASSERT_EQ(+inst_->zoneIndexBlockSize, 64020);
    ASSERT_EQ(+inst_->zoneGrowthLimitInstance, 128);
    ASSERT_EQ(+inst_->zoneGrowthLimitZone, 64);
    DLL_bCommande(TV_CMD_LANGUAGE, 1, reinterpret_cast<tv_addr_t>(inst_));
  }
  void TearDown() override {
    EXPECT_EQ(DLL_bCommande(TV_CMD_RELEASE, reinterpret_cast<tv_addr_t>(inst_), 0), 1);
  }
  Call Make(int overload, uint8_t resultType = TV_R_ANY) {
    return Call(inst_, overload, resultType);
  }

  bool Add(const char* zone, int32_t key, const char* value) {
    Call c = Make(2, TV_R_BOOL);
    c.Text(zone).Int(key).Text(value);
    return c.Run(&MEM_bMemAjoute) == 1 && c.Bool() == 1;
  }
  bool Create(const char* zone) {
    Call c = Make(0, TV_R_BOOL);
    c.Text(zone);
    return c.Run(&MEM_bMemCree) == 1 && c.Bool() == 1;
  }

  TvInstanceRecord* inst_ = nullptr;
};

TEST_F(MemFunctions, AddOneValueThenSeekAndCount) {
  Call add = Make(0, TV_R_BOOL);
  add.Int(5);
  ASSERT_EQ(add.Run(&MEM_bMemAjoute), 1);
  EXPECT_EQ(add.Bool(), 1);
  Call seek = Make(0);
  seek.Int(5);
  ASSERT_EQ(seek.Run(&MEM_bMemRecherche), 1);
  EXPECT_EQ(seek.Type(), TV_R_LONG);
  EXPECT_EQ(seek.Long(), 5);
  Call count = Make(0, TV_R_LONG);
  ASSERT_EQ(count.Run(&MEM_bMemOccurrence), 1);
  EXPECT_EQ(count.Long(), 1);
  Call found = Make(0, TV_R_BOOL);
  ASSERT_EQ(found.Run(&MEM_bMemTrouve), 1);
  EXPECT_EQ(found.Bool(), 1);
}

TEST_F(MemFunctions, UnknownZoneIsMessage84NamingIt) {
  Call c = Make(2, TV_R_BOOL);
  c.Text("Z").Int(1).Text("a");
  EXPECT_EQ(c.Run(&MEM_bMemAjoute), 0);
  EXPECT_EQ(c.Message(), 84u);
  EXPECT_EQ(c.ErrorText(), "Memory zone Z has not been created (use the function 'MemCreate').");
  for (TvRoutine r : {&MEM_bMemOccurrence, &MEM_bMemPremier, &MEM_bMemTrouve}) {
    Call q = Make(1);
    q.Text("nothere");
    EXPECT_EQ(q.Run(r), 0);
    EXPECT_EQ(q.Message(), 84u);
  }
  Call exist = Make(0, TV_R_BOOL);
  exist.Text("Z");
  ASSERT_EQ(exist.Run(&MEM_bMemExiste), 1);
  EXPECT_EQ(exist.Bool(), 0);
}

TEST_F(MemFunctions, AnswersWithoutTheDefaultZone) {
  Call add = Make(0, TV_R_BOOL);
  add.Int(1);
  ASSERT_EQ(add.Run(&MEM_bMemAjoute), 1);
  Call del = Make(0, TV_R_BOOL);
  ASSERT_EQ(del.Run(&MEM_bMemSupprimeTout), 1);
  EXPECT_EQ(del.Bool(), 1);
  Call again = Make(0, TV_R_BOOL);
  ASSERT_EQ(again.Run(&MEM_bMemSupprimeTout), 1);
  EXPECT_EQ(again.Bool(), 0);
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
    Call c = Make(0, k.type);
    ASSERT_EQ(c.Run(k.routine), 1);
    EXPECT_EQ(k.type == TV_R_LONG ? c.Long() : c.Bool(), k.expect);
  }
  Call first = Make(0);
  ASSERT_EQ(first.Run(&MEM_bMemPremier), 1);
  EXPECT_EQ(first.Type(), TV_R_STRING);
  EXPECT_EQ(first.Str(), "");
  Call seek = Make(2, TV_R_ANY);
  seek.Text("GONE").Text("a").Int(0);
  ASSERT_EQ(seek.Run(&MEM_bMemRecherche), 1);
  EXPECT_EQ(seek.Long(), -1);
}

TEST_F(MemFunctions, SearchByValueAnswersThePosition) {
  ASSERT_TRUE(Create("Z"));
  ASSERT_TRUE(Add("Z", 1, "a"));
  ASSERT_TRUE(Add("Z", 2, "b"));
  Call c = Make(2);
  c.Text("Z").Text("b").Int(0);
  ASSERT_EQ(c.Run(&MEM_bMemRecherche), 1);
  EXPECT_EQ(c.Long(), 2);
  Call key = Make(2);
  key.Text("z").Int(1).Int(1);
  ASSERT_EQ(key.Run(&MEM_bMemRecherche), 1);
  EXPECT_EQ(key.Str(), "a");
}

TEST_F(MemFunctions, NextBeforeBrowsingChangesNothing) {
  ASSERT_TRUE(Create("Z"));
  ASSERT_TRUE(Add("Z", 1, "a"));
  Call next = Make(1);
  next.Text("Z");
  ASSERT_EQ(next.Run(&MEM_bMemSuivant), 1);
  EXPECT_EQ(next.Str(), "");
  Call cur = Make(1, TV_R_LONG);
  cur.Text("Z");
  ASSERT_EQ(cur.Run(&MEM_bMemEnCours), 1);
  EXPECT_EQ(cur.Long(), 0);
}

TEST_F(MemFunctions, SortThenBrowseAndResort) {
  ASSERT_TRUE(Create("S"));
  for (int32_t k : {3, 1, 2}) ASSERT_TRUE(Add("S", k, std::to_string(k * 11).c_str()));
  auto sort = [&](int32_t order) {
    Call c = Make(2, TV_R_BOOL);
    c.Text("S").Int(order);
    EXPECT_EQ(c.Run(&MEM_bMemTri), 1);
    return c.Bool();
  };
  auto browse = [&] {
    std::vector<std::string> out;
    Call first = Make(1);
    first.Text("S");
    first.Run(&MEM_bMemPremier);
    for (std::string v = first.Str(); !v.empty();) {
      out.push_back(v);
      Call next = Make(1);
      next.Text("S");
      next.Run(&MEM_bMemSuivant);
      v = next.Str();
    }
    return out;
  };
  EXPECT_EQ(sort(1), 1);
  EXPECT_EQ(browse(), (std::vector<std::string>{"11", "22", "33"}));
  EXPECT_EQ(sort(1), 0);
  EXPECT_EQ(sort(0), 1);
  EXPECT_EQ(browse(), (std::vector<std::string>{"33", "22", "11"}));
  Call last = Make(1);
  last.Text("S");
  ASSERT_EQ(last.Run(&MEM_bMemDernier), 1);
  EXPECT_EQ(last.Str(), "11");
  Call prev = Make(1);
  prev.Text("S");
  ASSERT_EQ(prev.Run(&MEM_bMemPrecedent), 1);
  EXPECT_EQ(prev.Str(), "22");
  Call key = Make(1);
  key.Text("S");
  ASSERT_EQ(key.Run(&MEM_bMemValCle), 1);
  EXPECT_EQ(key.Type(), TV_R_LONG);
  EXPECT_EQ(key.Long(), 2);
}

TEST_F(MemFunctions, ValuesComeBackByTag) {
  Call add1 = Make(1, TV_R_BOOL);
  add1.Text("k1").Float(2.5f);  // converted to an 8-byte real
  ASSERT_EQ(add1.Run(&MEM_bMemAjoute), 1);
  Call add2 = Make(1, TV_R_BOOL);
  add2.Text("k2").Money("-3.25");
  ASSERT_EQ(add2.Run(&MEM_bMemAjoute), 1);
  Call add3 = Make(1, TV_R_BOOL);
  add3.Short(-7).Short(-8);  // converted to 32-bit integers
  ASSERT_EQ(add3.Run(&MEM_bMemAjoute), 1);
  struct Case {
    int32_t position;
    uint8_t type;
    double value;
  } cases[] = {{1, TV_R_REAL, 2.5}, {2, TV_R_REAL, -3.25}, {3, TV_R_LONG, -8}};
  for (const Case& k : cases) {
    Call get = Make(0);
    get.Int(k.position);
    ASSERT_EQ(get.Run(&MEM_bMemRecupere), 1);
    EXPECT_EQ(get.Type(), k.type) << k.position;
    EXPECT_DOUBLE_EQ(k.type == TV_R_REAL ? get.Real() : get.Long(), k.value) << k.position;
  }
  Call seek = Make(0);
  seek.Short(-7);
  ASSERT_EQ(seek.Run(&MEM_bMemRecherche), 1);
  EXPECT_EQ(seek.Long(), -8);
  Call pos = Make(0);
  pos.Int(1);
  ASSERT_EQ(pos.Run(&MEM_bMemPositionne), 1);
  EXPECT_DOUBLE_EQ(pos.Real(), 2.5);
  Call key = Make(0);
  ASSERT_EQ(key.Run(&MEM_bMemValCle), 1);
  EXPECT_EQ(key.Type(), TV_R_STRING);
  EXPECT_EQ(key.Str(), "k1");
}

TEST_F(MemFunctions, KeyOfNoCurrentElementIsMessage88) {
  Call none = Make(0);
  EXPECT_EQ(none.Run(&MEM_bMemValCle), 0);
  EXPECT_EQ(none.Message(), 88u);
  ASSERT_TRUE(Create("E"));
  ASSERT_TRUE(Add("E", 1, "a"));
  Call nocur = Make(1);
  nocur.Text("E");
  EXPECT_EQ(nocur.Run(&MEM_bMemValCle), 0);
  EXPECT_EQ(nocur.Message(), 88u);
}

TEST_F(MemFunctions, DeleteModifyAndTheEmptyName) {
  ASSERT_TRUE(Create("D"));
  for (int32_t k : {1, 2, 3}) ASSERT_TRUE(Add("", k, "v"));  // the current zone
  Call pos = Make(1);
  pos.Text("D").Int(2);
  ASSERT_EQ(pos.Run(&MEM_bMemPositionne), 1);
  Call del = Make(0, TV_R_BOOL);
  del.Text("D");
  ASSERT_EQ(del.Run(&MEM_bMemSupprime), 1);
  EXPECT_EQ(del.Bool(), 1);
  Call delOut = Make(1, TV_R_BOOL);
  delOut.Text("D").Int(3);
  ASSERT_EQ(delOut.Run(&MEM_bMemSupprime), 1);
  EXPECT_EQ(delOut.Bool(), 0);
  Call mod = Make(1, TV_R_BOOL);
  mod.Text("D").Int(9).Text("nine").Int(2);
  ASSERT_EQ(mod.Run(&MEM_bMemModifie), 1);
  EXPECT_EQ(mod.Bool(), 1);
  Call get = Make(1);
  get.Text("D").Int(2);
  ASSERT_EQ(get.Run(&MEM_bMemRecupere), 1);
  EXPECT_EQ(get.Str(), "nine");
  Call count = Make(1, TV_R_LONG);
  count.Text("");
  ASSERT_EQ(count.Run(&MEM_bMemOccurrence), 1);
  EXPECT_EQ(count.Long(), 2);
  ASSERT_TRUE(Create("OTHER"));
  Call all = Make(1, TV_R_BOOL);
  all.Text("*");
  ASSERT_EQ(all.Run(&MEM_bMemSupprimeTout), 1);
  EXPECT_EQ(all.Bool(), 1);
  EXPECT_EQ(+inst_->zoneCount, 0);
  Call exist = Make(0, TV_R_BOOL);
  exist.Text("");
  ASSERT_EQ(exist.Run(&MEM_bMemExiste), 1);
  EXPECT_EQ(exist.Bool(), 0);
}

TEST_F(MemFunctions, UnknownOverloadsAnswerZero) {
  for (TvRoutine r : {&MEM_bMemCree, &MEM_bMemExiste}) {
    Call c = Make(1);
    EXPECT_EQ(c.Run(r), 0);
  }
  Call c = Make(3);
  EXPECT_EQ(c.Run(&MEM_bMemAjoute), 0);
  Call d = Make(4);
  EXPECT_EQ(d.Run(&MEM_bMemTri), 0);
}

}  // namespace
}  // namespace tvstd
