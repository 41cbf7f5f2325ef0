// The reference host's own conversions, which every script test relies on:
// Currency literals and their printed form, the code page, name folding and the
// rate table the host exports to the component.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

// The host is a program, not a library: its helpers are compiled in here.
#include "../../host/currency_text.cpp"
#include "../../host/rates.cpp"
#include "../../host/text.cpp"
#include "support/values.h"

using namespace tvhost;

namespace {

using tvstd::testing::Val;

TEST(HostCurrency, DecimalTextRoundTrip) {
  struct Row {
    const char* in;
    const char* out;  // nullptr: refused
  } rows[] = {
      {"15.24", "15.24"},
      {"100", "100"},
      {"-0.5", "-0.5"},
      {"0", "0"},
      {"-0", "0"},
      {"+3", "3"},
      {".5", "0.5"},
      {"1.", "1"},
      {"0.000001", "0.000001"},
      {"1.0000005", "1.000001"},  // the seventh decimal rounds half away from zero
      {"-1.0000005", "-1.000001"},
      {"1.0000004999", "1"},
      {"604462909807314587.353087", "604462909807314587.353087"},    // 2^79 - 1 millionths
      {"-604462909807314587.353088", "-604462909807314587.353088"},  // -2^79
      {"604462909807314587.353088", nullptr},
      {"-604462909807314587.353089", nullptr},
      {"99999999999999999999999999", nullptr},
      {"", nullptr},
      {"-", nullptr},
      {".", nullptr},
      {"abc", nullptr},
      {"1.2.3", nullptr},
      {"1e5", nullptr},
      {" 1", nullptr},
  };
  for (const Row& r : rows) {
    Currency c{};
    bool ok = CurrencyFromDecimal(r.in, &c);
    EXPECT_EQ(ok, r.out != nullptr) << r.in;
    if (ok && r.out) {
      EXPECT_EQ(CurrencyToDecimal(c), r.out) << r.in;
    }
  }
}

TEST(HostCurrency, TenByteForm) {
  Currency c{};
  ASSERT_TRUE(CurrencyFromDecimal("1", &c));
  const Currency one = {0x40, 0x42, 0x0F, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(c, one);
  ASSERT_TRUE(CurrencyFromDecimal("-1", &c));
  const Currency minusOne = {0xC0, 0xBD, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(c, minusOne);
  const Currency lowest = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80};
  EXPECT_EQ(CurrencyToDecimal(lowest), "-604462909807314587.353088");
}

TEST(HostText, CodePage) {
  EXPECT_EQ(Utf8ToCp1252("é€œŸ"), "\xE9\x80\x9C\x9F");
  EXPECT_EQ(Cp1252ToUtf8("\xE9\x80\x9C\x9F"), "é€œŸ");
  EXPECT_EQ(Utf8ToCp1252("中"), "?");
  EXPECT_EQ(Utf8ToCp1252("caf\xE9"), "caf\xE9");  // not UTF-8: taken as it is
  // Every byte, the unassigned ones included, survives the round trip.
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(HostText, FoldedNames) {
  EXPECT_EQ(FoldName("NuméroDeSemaine"), FoldName("numerodesemaine"));
  EXPECT_EQ(FoldName("zipCréationSiInexistant"), "zipcreationsiinexistant");
  EXPECT_EQ(FoldName("xlsTypeChaîne"), "xlstypechaine");
  EXPECT_EQ(FoldName(Cp1252ToUtf8("Phon\xE9tique")), "phonetique");
  EXPECT_NE(FoldName("EstPair"), FoldName("EstImpair"));
}

TEST(HostRates, TableAndSetting) {
  std::string warnings;
  InitRateTable("dkk=7.5, GBP = 0.8,XXX=1,EUR=2,SEK=bad,", &warnings);
  RateTable* t = Rates();
  ASSERT_EQ(pGetTauxDeChangeInDLLEXE(), static_cast<void*>(t));
  ASSERT_EQ(Val(t->count), 16);
  const auto* rates = reinterpret_cast<const uint32_t*>(t->rates);
  const auto* names = reinterpret_cast<const char(*)[8]>(t->names);
  struct Row {
    int index;
    const char* name;
    uint32_t rate;
  } rows[] = {{0, "EUR", 1000000},  {1, "FRF", 6559570},    {2, "ITL", 1936270000},
              {7, "DKK", 7500000},  {9, "IEP", 787564},     {12, "GBP", 800000},
              {13, "SEK", 9400000}, {14, "GRD", 340750000}, {15, "FIM", 5945730}};
  for (const Row& r : rows) {
    EXPECT_STREQ(names[r.index], r.name);
    EXPECT_EQ(rates[r.index], r.rate) << r.name;
  }
  EXPECT_NE(warnings.find("XXX=1"), std::string::npos);
  EXPECT_NE(warnings.find("EUR=2"), std::string::npos);  // the euro stays at 1
  EXPECT_NE(warnings.find("SEK=bad"), std::string::npos);

  // The host's packed layout: two addresses, the count, four unused bytes,
  // then the two default currencies.
  const size_t a = sizeof(tv_addr_t);
  EXPECT_EQ(offsetof(RateTable, count), 2 * a);
  EXPECT_EQ(offsetof(RateTable, defaultView), 2 * a + 6);
  EXPECT_EQ(offsetof(RateTable, defaultMemory), 2 * a + 8);

  InitRateTable(nullptr, nullptr);
  EXPECT_EQ(rates[7], 7460000u);
}

TEST(HostRates, ParseRate) {
  struct Row {
    const char* text;
    uint32_t millionths;  // 0: refused
  } rows[] = {{"7.46", 7460000},
              {"6.55957", 6559570},
              {"1936.27", 1936270000},
              {"0.787564", 787564},
              {"4294.967295", 4294967295u},
              {"4294.967296", 0},
              {"0", 0},
              {"1.1234567", 0},
              {"", 0},
              {"1,5", 0}};
  for (const Row& r : rows) {
    uint32_t v = 0;
    EXPECT_EQ(ParseRate(r.text, &v), r.millionths != 0) << r.text;
    if (r.millionths) {
      EXPECT_EQ(v, r.millionths) << r.text;
    }
  }
}

}  // namespace
