// The euro routines through a call context, over a rate table the test hosts.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "euro/currency.h"
#include "euro/host_symbol.h"
#include "frame/context.h"
#include "frame/hooks.h"
#include "frame/routines.h"
#include "system/desktop.h"

namespace tvstd {
namespace {

// A call with its argument arrays; arguments are added in order from 1.
class Call {
 public:
  Call(TvInstanceRecord* inst, int overload, uint8_t resultType) {
    ctx_.overload = static_cast<int16_t>(overload);
    ctx_.resultType = resultType;
    ctx_.resultBuffer = reinterpret_cast<tv_addr_t>(result_);
    ctx_.resultCapacity = sizeof result_ - 1;
    ctx_.instance = reinterpret_cast<tv_addr_t>(inst);
    values_.push_back(nullptr);
    types_.push_back(0);
    sizes_.push_back(0);
    flags_.push_back(0);
  }
  // The host gives error texts back with command 9.
  ~Call() { DLL_bCommande(TV_CMD_RELEASE_RECORD, 0, reinterpret_cast<tv_addr_t>(&ctx_.error)); }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  Call& Long(int32_t v) { return Add(&v, 4, TV_T_LONG); }
  Call& Money(const char* text, char flag = 0) {
    Currency c;
    CurrencyFromText(text, &c);
    uint8_t b[10];
    c.ToBytes(b);
    return Add(b, 10, TV_T_CURRENCY, flag);
  }
  Call& Text(const char* s) { return Add(s, std::strlen(s) + 1, TV_T_STRING); }
  Call& Window(tv_addr_t w) { return Add(&w, sizeof w, 0); }

  int Run(TvRoutine routine) {
    ctx_.argCount = static_cast<int16_t>(values_.size() - 1);
    ctx_.argValues = reinterpret_cast<tv_addr_t>(values_.data());
    ctx_.argTypes = reinterpret_cast<tv_addr_t>(types_.data());
    ctx_.argSizes = reinterpret_cast<tv_addr_t>(sizes_.data());
    ctx_.argFlags = reinterpret_cast<tv_addr_t>(flags_.data());
    return routine(&ctx_);
  }
  std::string MoneyResult() const { return CurrencyToText(Currency::FromBytes(result_)); }
  std::string MoneyArg(int i) const { return CurrencyToText(Currency::FromBytes(values_[i])); }
  int16_t ShortResult() const {
    int16_t v;
    std::memcpy(&v, result_, 2);
    return v;
  }
  double RealResult() const {
    double v;
    std::memcpy(&v, result_, 8);
    return v;
  }
  std::string StringResult() const { return std::string(result_, ctx_.resultLength); }
  uint32_t Message() const { return ctx_.lastMessageId; }
  uint8_t Flag(int i) const { return flags_[i]; }
  uint8_t ResultType() const { return ctx_.resultType; }
  TvCallContext* Context() { return &ctx_; }

 private:
  Call& Add(const void* p, size_t n, uint8_t type, char flag = 0) {
    buffers_.emplace_back(std::max<size_t>(n, 16), '\0');
    std::memcpy(buffers_.back().data(), p, n);
    values_.push_back(buffers_.back().data());
    types_.push_back(type);
    sizes_.push_back(static_cast<uint16_t>(n));
    flags_.push_back(static_cast<uint8_t>(flag));
    return *this;
  }
  TvCallContext ctx_{};
  char result_[256] = {};
  std::deque<std::string> buffers_;
  std::vector<void*> values_;
  std::vector<uint8_t> types_;
  std::vector<uint16_t> sizes_;
  std::vector<uint8_t> flags_;
};

// The host side: sixteen currencies in the usual order.
struct HostTable {
  uint32_t rates[16] = {1000000,  6559570, 1936270000, 40339900, 40339900, 1955830,
                        13760300, 7460000, 166386000,  787564,   2203710,  200482000,
                        700000,   9000000, 340750000,  5945730};
  char names[16][8] = {"EUR", "FRF", "ITL", "BEF", "LUF", "DEM", "ATS", "DKK",
                       "ESP", "IEP", "NLG", "PTE", "GBP", "SEK", "GRD", "FIM"};
  TvRateTable table{};
};

HostTable* gHost = nullptr;
int gExportCalls = 0;
bool gExportAnswersZero = false;

tv_addr_t RateExport() {
  ++gExportCalls;
  return gExportAnswersZero ? 0 : reinterpret_cast<tv_addr_t>(&gHost->table);
}

void* FakeLookup(tv_addr_t, const char* name) {
  return std::strcmp(name, TVSTD_RATE_EXPORT) == 0 ? reinterpret_cast<void*>(&RateExport) : nullptr;
}

class EuroFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.table.rates = reinterpret_cast<tv_addr_t>(host_.rates);
    host_.table.names = reinterpret_cast<tv_addr_t>(host_.names);
    host_.table.count = 16;
    host_.table.defaultView = 1;
    host_.table.defaultMemory = 0;
    gHost = &host_;
    gExportCalls = 0;
    gExportAnswersZero = false;
    SetHostSymbolLookup(&FakeLookup);
    ASSERT_TRUE(EuroModuleCreate(&inst_));
  }
  void TearDown() override { SetHostSymbolLookup(nullptr); }

  Call Make(int overload, uint8_t resultType) { return Call(&inst_, overload, resultType); }

  HostTable host_;
  TvInstanceRecord inst_{};
};

TEST_F(EuroFunctions, ToEuroRoundsAndWritesTheLoss) {
  Call c = Make(3, TV_R_CURRENCY);
  c.Money("100").Long(1).Long(2).Money("99", 0);
  ASSERT_EQ(c.Run(&EURO_bVersEuro), 1);
  EXPECT_EQ(c.MoneyResult(), "15.240000");
  EXPECT_EQ(c.MoneyArg(4), "0.030000");
  EXPECT_EQ(c.Flag(4), TV_FLAG_OUTPUT);
  EXPECT_EQ(c.ResultType(), TV_R_CURRENCY);
}

TEST_F(EuroFunctions, ConversionTable) {
  struct Case {
    TvRoutine routine;
    int overload;
    const char* amount;
    std::vector<int32_t> ints;
    const char* result;
  } cases[] = {
      {&EURO_bVersEuro, 0, "100", {}, "15.240000"},      // currency 1, 2 decimals
      {&EURO_bVersEuro, 2, "100", {1, 6}, "15.244902"},  // no rounding
      {&EURO_bVersEuro, 2, "100", {1, 9}, "15.244902"},
      {&EURO_bVersEuro, 2, "100", {1, -3}, "15.000000"},  // negative counts as 0
      {&EURO_bVersEuro, 2, "-100", {1, 2}, "-15.240000"},
      {&EURO_bVersEuro, 1, "12.345", {0}, "12.350000"},   // euro: rounding only
      {&EURO_bVersEuro, 1, "100", {65535}, "15.240000"},  // default display currency
      {&EURO_bVersEuro, 1, "100", {-1}, "15.240000"},
      {&EURO_bVersDevise, 2, "15.24", {1, 2}, "99.970000"},
      {&EURO_bVersDevise, 2, "1", {2, 0}, "1936.000000"},
      {&EURO_bChangeDevise, 1, "100", {1, 5, 2}, "29.820000"},
      {&EURO_bChangeDevise, 1, "100", {3, 4, 2}, "100.000000"},  // equal rates
  };
  for (const Case& k : cases) {
    Call c = Make(k.overload, TV_R_CURRENCY);
    c.Money(k.amount);
    for (int32_t v : k.ints) c.Long(v);
    ASSERT_EQ(c.Run(k.routine), 1) << k.amount;
    EXPECT_EQ(c.MoneyResult(), k.result) << k.amount << " overload " << k.overload;
  }
}

TEST_F(EuroFunctions, ChangeCurrencyLossGoesBackThroughBothRates) {
  Call c = Make(2, TV_R_CURRENCY);
  c.Money("100").Long(1).Long(5).Long(2).Money("0");
  ASSERT_EQ(c.Run(&EURO_bChangeDevise), 1);
  EXPECT_EQ(c.MoneyResult(), "29.820000");
  EXPECT_EQ(c.MoneyArg(5), "-0.010000");  // 100 − 100.011953
  EXPECT_EQ(c.Flag(5), TV_FLAG_OUTPUT);
}

TEST_F(EuroFunctions, ConstantLossIsNotMarked) {
  Call c = Make(3, TV_R_CURRENCY);
  c.Money("100").Long(1).Long(2).Money("0", TV_FLAG_CONSTANT);
  ASSERT_EQ(c.Run(&EURO_bVersEuro), 1);
  EXPECT_EQ(c.Flag(4), TV_FLAG_CONSTANT);
}

TEST_F(EuroFunctions, InvalidCurrencyIsMessage90) {
  for (int32_t index : {16, 65534, 70000, -2}) {
    Call c = Make(1, TV_R_CURRENCY);
    c.Money("1").Long(index);
    EXPECT_EQ(c.Run(&EURO_bVersEuro), 0) << index;
    EXPECT_EQ(c.Message(), 90u) << index;
  }
  host_.table.count = 0;  // no currencies: every index is invalid
  Call c = Make(0, TV_R_REAL);
  EXPECT_EQ(c.Run(&EURO_bTauxDeChange), 0);
  EXPECT_EQ(c.Message(), 90u);
}

TEST_F(EuroFunctions, RateTableIsObtainedOnceOrMessage89) {
  Call a = Make(0, TV_R_REAL);
  ASSERT_EQ(a.Run(&EURO_bTauxDeChange), 1);
  EXPECT_DOUBLE_EQ(a.RealResult(), 6.55957);
  Call b = Make(1, TV_R_REAL);
  b.Long(2);
  ASSERT_EQ(b.Run(&EURO_bTauxDeChange), 1);
  EXPECT_DOUBLE_EQ(b.RealResult(), 1936.27);
  EXPECT_EQ(gExportCalls, 1);
  EXPECT_EQ(+inst_.euroRatesObtained, 1);
  EXPECT_EQ(+inst_.euroRateTable, reinterpret_cast<tv_addr_t>(&host_.table));

  TvInstanceRecord fresh{};
  ASSERT_TRUE(EuroModuleCreate(&fresh));
  gExportAnswersZero = true;
  Call zero(&fresh, 0, TV_R_REAL);
  EXPECT_EQ(zero.Run(&EURO_bTauxDeChange), 0);
  EXPECT_EQ(zero.Message(), 89u);
  EXPECT_EQ(+fresh.euroRatesObtained, 0);

  SetHostSymbolLookup(nullptr);  // the system lookup, and a host that gave no module
  TvHostDescription d{};
  ASSERT_EQ(DLL_bCommande(TV_CMD_DESCRIBE, 0, reinterpret_cast<tv_addr_t>(&d)), 1);
  Call none(&fresh, 0, TV_R_SHORT);
  EXPECT_EQ(none.Run(&EURO_bDeviseMemoire), 0);
  EXPECT_EQ(none.Message(), 89u);
}

TEST_F(EuroFunctions, DefaultCurrencies) {
  Call set = Make(1, TV_R_SHORT);
  set.Long(5);
  ASSERT_EQ(set.Run(&EURO_bDeviseMemoire), 1);
  EXPECT_EQ(set.ShortResult(), 0);  // the value before the change
  EXPECT_EQ(+host_.table.defaultMemory, 5);
  Call out = Make(1, TV_R_SHORT);
  out.Long(99);
  ASSERT_EQ(out.Run(&EURO_bDeviseMemoire), 1);
  EXPECT_EQ(out.ShortResult(), 5);
  EXPECT_EQ(+host_.table.defaultMemory, 5);
  Call view = Make(0, TV_R_SHORT);
  ASSERT_EQ(view.Run(&EURO_bDeviseAffichage), 1);
  EXPECT_EQ(view.ShortResult(), 1);
}

TEST_F(EuroFunctions, Names) {
  Call def = Make(0, TV_R_STRING);
  ASSERT_EQ(def.Run(&EURO_bNomDevise), 1);
  EXPECT_EQ(def.StringResult(), "FRF");
  Call dflt = Make(1, TV_R_STRING);
  dflt.Long(65535);
  EXPECT_EQ(dflt.Run(&EURO_bNomDevise), 0);
  EXPECT_EQ(dflt.Message(), 90u);
  host_.table.names = 0;
  Call none = Make(1, TV_R_STRING);
  none.Long(3);
  ASSERT_EQ(none.Run(&EURO_bNomDevise), 1);
  EXPECT_EQ(none.StringResult(), "");
}

TEST_F(EuroFunctions, InitCurrency) {
  Call euro = Make(0, TV_R_NONE);
  euro.Long(0).Text("EUR").Money("2");
  EXPECT_EQ(euro.Run(&EURO_bInitDevise), 0);
  EXPECT_EQ(euro.Message(), 90u);
  EXPECT_EQ(host_.rates[0], 1000000u);

  Call one = Make(0, TV_R_NONE);
  one.Long(0).Text("EURO").Money("1");
  EXPECT_EQ(one.Run(&EURO_bInitDevise), 1);
  EXPECT_STREQ(host_.names[0], "EURO");

  Call bef = Make(0, TV_R_NONE);
  bef.Long(3).Text("LONGNAME9").Money("2500.123456");
  EXPECT_EQ(bef.Run(&EURO_bInitDevise), 1);
  EXPECT_EQ(host_.rates[3], 2500123456u);  // above the signed range, kept whole
  EXPECT_STREQ(host_.names[3], "LONGNAM");

  for (const char* bad : {"0", "-1", "4294.967296"}) {
    Call c = Make(0, TV_R_NONE);
    c.Long(4).Text("X").Money(bad);
    EXPECT_EQ(c.Run(&EURO_bInitDevise), 0) << bad;
    EXPECT_EQ(host_.rates[4], 40339900u) << bad;
    EXPECT_STREQ(host_.names[4], "LUF") << bad;
  }
  Call range = Make(0, TV_R_NONE);
  range.Long(16).Text("X").Money("1");
  EXPECT_EQ(range.Run(&EURO_bInitDevise), 0);
  EXPECT_EQ(range.Message(), 90u);
}

TvLResult TVSTD_CALL CurrencyEditProc(tv_addr_t w, uint32_t msg, TvWParam wp, TvLParam lp) {
  if (msg == 1751 && wp == 0) {
    Currency::FromMillionths(-4200).ToBytes(reinterpret_cast<void*>(lp));
    return 1;
  }
  return DeskDefWindowProc(w, msg, wp, lp);
}

TEST_F(EuroFunctions, RoundDifferenceFromTheWindow) {
  DeskCreateParams params;
  params.style = kWsPopup;
  params.proc = &CurrencyEditProc;
  DeskWnd edit = DeskCreateWindow(params);
  ASSERT_NE(edit, 0u);
  Call c = Make(0, TV_R_CURRENCY);
  c.Window(edit);
  ASSERT_EQ(c.Run(&EURO_bDifferenceArrondi), 1);
  EXPECT_EQ(c.MoneyResult(), "-0.004200");
  DeskDestroyWindow(edit);
  for (tv_addr_t none : {tv_addr_t{0}, edit}) {  // no handle, and a window gone
    Call z = Make(0, TV_R_CURRENCY);
    z.Window(none);
    ASSERT_EQ(z.Run(&EURO_bDifferenceArrondi), 1);
    EXPECT_EQ(z.MoneyResult(), "0.000000");
  }
}

TEST_F(EuroFunctions, UnknownOverloadAnswersZero) {
  Call c = Make(4, TV_R_CURRENCY);
  EXPECT_EQ(c.Run(&EURO_bVersEuro), 0);
  EXPECT_EQ(c.Message(), 0u);
  Call d = Make(-1, TV_R_REAL);
  EXPECT_EQ(d.Run(&EURO_bTauxDeChange), 0);
}

}  // namespace
}  // namespace tvstd
