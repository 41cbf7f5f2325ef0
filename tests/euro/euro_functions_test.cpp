// The euro routines through a call context, over a rate table the test hosts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "euro/currency.h"
#include "euro/host_symbol.h"
#include "frame/context.h"
#include "frame/hooks.h"
#include "frame/routines.h"
#include "support/call_frame.h"
#include "system/desktop.h"

namespace tvstd {
namespace {

using tvstd::testing::CallFrame;

// The host side: sixteen currencies in the usual order.
struct HostTable {
  // Units per euro in millionths, so 6559570 means 6.55957. Entries 3 and 4 are equal on purpose:
  // a conversion between them must return the amount unchanged.
  uint32_t rates[16] = {1000000,  6559570, 1936270000, 40339900, 40339900, 1955830,
                        13760300, 7460000, 166386000,  787564,   2203710,  200482000,
                        700000,   9000000, 340750000,  5945730};
  // Eight bytes a name with the terminator, so at most seven characters fit.
  char names[16][8] = {"EUR", "FRF", "ITL", "BEF", "LUF", "DEM", "ATS", "DKK",
                       "ESP", "IEP", "NLG", "PTE", "GBP", "SEK", "GRD", "FIM"};
  TvRateTable table{};
};

// RateExport takes no arguments, so it can reach the current test's table only through this
// global. SetUp points it at the new fixture each time.
HostTable* gHost = nullptr;
int gExportCalls = 0;
bool gExportAnswersZero = false;

tv_addr_t RateExport() {
  ++gExportCalls;
  return gExportAnswersZero ? 0 : reinterpret_cast<tv_addr_t>(&gHost->table);
}

// Stands in for the search in the host module and knows a single name; any other is not found.
void* FakeLookup(tv_addr_t, const char* name) {
  return std::strcmp(name, TVSTD_RATE_EXPORT) == 0 ? reinterpret_cast<void*>(&RateExport) : nullptr;
}

class EuroFunctions : public ::testing::Test {
 protected:
  // The table holds plain addresses of arrays inside host_, so they are filled in here, once the
  // fixture object has its final place. By default amounts are shown in currency 1 (FRF), and the
  // memory currency is 0 (EUR).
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
  // Null brings back the system lookup, so that later tests do not call into a fixture that is
  // gone.
  void TearDown() override { SetHostSymbolLookup(nullptr); }

  // All frames made here share inst_, so a rate table obtained by one call is there for the next.
  CallFrame Make(int overload, uint8_t resultType) {
    return CallFrame(inst_, overload, resultType);
  }

  HostTable host_;
  TvInstanceRecord inst_{};
};

// 100 / 6.55957 is 15.244902, rounded to 15.24. Converted back, that is 99.967847, rounded to
// 99.97, and the loss is 100 - 99.97 = 0.03. The argument starts at 99 to show that it is
// overwritten.
TEST_F(EuroFunctions, ToEuroRoundsAndWritesTheLoss) {
  CallFrame c = Make(3, TV_R_CURRENCY);
  c.Money("100").Int(1).Int(2).Money("99", 0);
  ASSERT_EQ(c.Call(&EURO_bVersEuro), 1);
  EXPECT_EQ(c.MoneyResult(), "15.240000");
  EXPECT_EQ(c.MoneyArg(4), "0.030000");
  EXPECT_EQ(c.Flag(4), TV_FLAG_OUTPUT);
  EXPECT_EQ(c.ResultType(), TV_R_CURRENCY);
}

// Overloads 0 to 2 of the conversion to euro take the amount, then also the currency, then also
// the decimals. Currency 65535 or -1 means the default display currency. With 6 decimals or more
// nothing is rounded. From FRF to DEM, 100 / 6.55957 * 1.95583 is 29.816, which gives 29.82.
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
    CallFrame c = Make(k.overload, TV_R_CURRENCY);
    c.Money(k.amount);
    for (int32_t v : k.ints) c.Int(v);
    ASSERT_EQ(c.Call(k.routine), 1) << k.amount;
    EXPECT_EQ(c.MoneyResult(), k.result) << k.amount << " overload " << k.overload;
  }
}

TEST_F(EuroFunctions, ChangeCurrencyLossGoesBackThroughBothRates) {
  CallFrame c = Make(2, TV_R_CURRENCY);
  c.Money("100").Int(1).Int(5).Int(2).Money("0");
  ASSERT_EQ(c.Call(&EURO_bChangeDevise), 1);
  EXPECT_EQ(c.MoneyResult(), "29.820000");
  EXPECT_EQ(c.MoneyArg(5), "-0.010000");  // 100 − 100.011953
  EXPECT_EQ(c.Flag(5), TV_FLAG_OUTPUT);
}

// A constant passed for the loss keeps its flag and is not marked as output, and the conversion
// itself still succeeds.
TEST_F(EuroFunctions, ConstantLossIsNotMarked) {
  CallFrame c = Make(3, TV_R_CURRENCY);
  c.Money("100").Int(1).Int(2).Money("0", TV_FLAG_CONSTANT);
  ASSERT_EQ(c.Call(&EURO_bVersEuro), 1);
  EXPECT_EQ(c.Flag(4), TV_FLAG_CONSTANT);
}

// 16 is the first index past the table, while 65534 and -2 lie right beside the two values that
// mean the default currency. 70000 would still be out of range if cut to 16 bits.
TEST_F(EuroFunctions, InvalidCurrencyIsMessage90) {
  for (int32_t index : {16, 65534, 70000, -2}) {
    CallFrame c = Make(1, TV_R_CURRENCY);
    c.Money("1").Int(index);
    EXPECT_EQ(c.Call(&EURO_bVersEuro), 0) << index;
    EXPECT_EQ(c.ErrorId(), 90u) << index;
  }
  host_.table.count = 0;  // no currencies: every index is invalid
  CallFrame c = Make(0, TV_R_REAL);
  EXPECT_EQ(c.Call(&EURO_bTauxDeChange), 0);
  EXPECT_EQ(c.ErrorId(), 90u);
}

TEST_F(EuroFunctions, RateTableIsObtainedOnceOrMessage89) {
  CallFrame a = Make(0, TV_R_REAL);
  ASSERT_EQ(a.Call(&EURO_bTauxDeChange), 1);
  EXPECT_DOUBLE_EQ(a.Real(), 6.55957);
  CallFrame b = Make(1, TV_R_REAL);
  b.Int(2);
  ASSERT_EQ(b.Call(&EURO_bTauxDeChange), 1);
  EXPECT_DOUBLE_EQ(b.Real(), 1936.27);
  // Two calls on the same instance ask the host only once.
  EXPECT_EQ(gExportCalls, 1);
  // The unary plus hands EXPECT_EQ a copy of the field and not a reference to it.
  EXPECT_EQ(+inst_.euroRatesObtained, 1);
  EXPECT_EQ(+inst_.euroRateTable, reinterpret_cast<tv_addr_t>(&host_.table));

  // A new instance has no table yet, so the next call has to ask the host again.
  TvInstanceRecord fresh{};
  ASSERT_TRUE(EuroModuleCreate(&fresh));
  gExportAnswersZero = true;
  CallFrame zero(fresh, 0, TV_R_REAL);
  EXPECT_EQ(zero.Call(&EURO_bTauxDeChange), 0);
  EXPECT_EQ(zero.ErrorId(), 89u);
  // A failed attempt is not recorded as obtained.
  EXPECT_EQ(+fresh.euroRatesObtained, 0);

  SetHostSymbolLookup(nullptr);  // the system lookup, and a host that gave no module
  TvHostDescription d{};
  ASSERT_EQ(DLL_bCommande(TV_CMD_DESCRIBE, 0, reinterpret_cast<tv_addr_t>(&d)), 1);
  CallFrame none(fresh, 0, TV_R_SHORT);
  EXPECT_EQ(none.Call(&EURO_bDeviseMemoire), 0);
  EXPECT_EQ(none.ErrorId(), 89u);
}

TEST_F(EuroFunctions, DefaultCurrencies) {
  CallFrame set = Make(1, TV_R_SHORT);
  set.Int(5);
  ASSERT_EQ(set.Call(&EURO_bDeviseMemoire), 1);
  EXPECT_EQ(set.Short(), 0);  // the value before the change
  EXPECT_EQ(+host_.table.defaultMemory, 5);
  // An index outside the table is no error here: the call succeeds, returns the current value and
  // changes nothing.
  CallFrame out = Make(1, TV_R_SHORT);
  out.Int(99);
  ASSERT_EQ(out.Call(&EURO_bDeviseMemoire), 1);
  EXPECT_EQ(out.Short(), 5);
  EXPECT_EQ(+host_.table.defaultMemory, 5);
  CallFrame view = Make(0, TV_R_SHORT);
  ASSERT_EQ(view.Call(&EURO_bDeviseAffichage), 1);
  EXPECT_EQ(view.Short(), 1);
}

TEST_F(EuroFunctions, Names) {
  CallFrame def = Make(0, TV_R_STRING);
  ASSERT_EQ(def.Call(&EURO_bNomDevise), 1);
  EXPECT_EQ(def.String(), "FRF");
  // Unlike the conversions, the name routine refuses 65535 as an index; leaving the argument out
  // is the way to ask for the default.
  CallFrame dflt = Make(1, TV_R_STRING);
  dflt.Int(65535);
  EXPECT_EQ(dflt.Call(&EURO_bNomDevise), 0);
  EXPECT_EQ(dflt.ErrorId(), 90u);
  // With no name array the call still succeeds and gives an empty name.
  host_.table.names = 0;
  CallFrame none = Make(1, TV_R_STRING);
  none.Int(3);
  ASSERT_EQ(none.Call(&EURO_bNomDevise), 1);
  EXPECT_EQ(none.String(), "");
}

// Sets the name and rate of a currency. The euro may be renamed, but its rate must stay 1, and a
// refused call leaves the table as it was.
TEST_F(EuroFunctions, InitCurrency) {
  CallFrame euro = Make(0, TV_R_NONE);
  euro.Int(0).StrZ("EUR").Money("2");
  EXPECT_EQ(euro.Call(&EURO_bInitDevise), 0);
  EXPECT_EQ(euro.ErrorId(), 90u);
  EXPECT_EQ(host_.rates[0], 1000000u);

  CallFrame one = Make(0, TV_R_NONE);
  one.Int(0).StrZ("EURO").Money("1");
  EXPECT_EQ(one.Call(&EURO_bInitDevise), 1);
  EXPECT_STREQ(host_.names[0], "EURO");

  CallFrame bef = Make(0, TV_R_NONE);
  // Nine characters are cut to seven, which leaves the eighth byte for the terminator.
  bef.Int(3).StrZ("LONGNAME9").Money("2500.123456");
  EXPECT_EQ(bef.Call(&EURO_bInitDevise), 1);
  EXPECT_EQ(host_.rates[3], 2500123456u);  // above the signed range, kept whole
  EXPECT_STREQ(host_.names[3], "LONGNAM");

  // A rate must be above zero and fit in 32 unsigned bits: 4294.967296 is 4294967296 millionths,
  // one more than the largest value.
  for (const char* bad : {"0", "-1", "4294.967296"}) {
    CallFrame c = Make(0, TV_R_NONE);
    c.Int(4).StrZ("X").Money(bad);
    EXPECT_EQ(c.Call(&EURO_bInitDevise), 0) << bad;
    EXPECT_EQ(c.ErrorId(), 90u) << bad;  // the reason, not a bare failure
    EXPECT_EQ(host_.rates[4], 40339900u) << bad;
    EXPECT_STREQ(host_.names[4], "LUF") << bad;
  }
  CallFrame range = Make(0, TV_R_NONE);
  range.Int(16).StrZ("X").Money("1");
  EXPECT_EQ(range.Call(&EURO_bInitDevise), 0);
  EXPECT_EQ(range.ErrorId(), 90u);
}

// Plays a currency edit window: it answers one message by writing -4200 millionths (-0.0042) to
// the address in lp and returning 1. Everything else goes to the default procedure.
TvLResult TVSTD_CALL CurrencyEditProc(tv_addr_t w, uint32_t msg, TvWParam wp, TvLParam lp) {
  if (msg == 1751 && wp == 0) {
    Currency::FromMillionths(-4200).ToBytes(reinterpret_cast<void*>(lp));
    return 1;
  }
  return DeskDefWindowProc(w, msg, wp, lp);
}

// The routine asks the window itself for the difference. A null handle or a destroyed window is
// not an error but gives zero.
TEST_F(EuroFunctions, RoundDifferenceFromTheWindow) {
  DeskCreateParams params;
  params.style = kWsPopup;
  params.proc = &CurrencyEditProc;
  DeskWnd edit = DeskCreateWindow(params);
  ASSERT_NE(edit, 0u);
  CallFrame c = Make(0, TV_R_CURRENCY);
  c.Handle(edit, 0);
  ASSERT_EQ(c.Call(&EURO_bDifferenceArrondi), 1);
  EXPECT_EQ(c.MoneyResult(), "-0.004200");
  DeskDestroyWindow(edit);
  for (tv_addr_t none : {tv_addr_t{0}, edit}) {  // no handle, and a window gone
    CallFrame z = Make(0, TV_R_CURRENCY);
    z.Handle(none, 0);
    ASSERT_EQ(z.Call(&EURO_bDifferenceArrondi), 1);
    EXPECT_EQ(z.MoneyResult(), "0.000000");
  }
}

// Overload numbers on either side of the known ones fail without a message.
TEST_F(EuroFunctions, UnknownOverloadAnswersZero) {
  CallFrame c = Make(4, TV_R_CURRENCY);
  EXPECT_EQ(c.Call(&EURO_bVersEuro), 0);
  EXPECT_EQ(c.ErrorId(), 0u);
  CallFrame d = Make(-1, TV_R_REAL);
  EXPECT_EQ(d.Call(&EURO_bTauxDeChange), 0);
}

}  // namespace
}  // namespace tvstd
