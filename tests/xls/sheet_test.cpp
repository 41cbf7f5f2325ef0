// The sheet built from the cells: titles, column types by XF and FORMAT,
// rows and columns, cell texts of numbers, dates and times; column queries
// answer for the column asked.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "biff_builder.h"
#include "xls/workbook.h"

using namespace tvstd::xls;
using namespace xlstest;

namespace {

struct Sheet {
  explicit Sheet(const Records& r) : book(&inst, 0) {
    std::memset(&inst, 0, sizeof inst);
    inst.language = 1;
    MemoryBiffStream stream(r.bytes());
    ok = book.Load(stream);
  }
  std::string Text(int32_t row, int32_t col, size_t capacity = 1000) {
    std::string s;
    if (!book.Data(row, col, capacity, &s)) return "<fail>";
    return s;
  }
  std::string Title(int k) {
    std::string s;
    if (!book.ColumnTitle(k, 1000, &s)) return "<fail>";
    return s;
  }
  TvInstanceRecord inst;
  Workbook book;
  bool ok;
};

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

TEST(SheetModel, TextsOfValues) {
  struct Number {
    double v;
    const char* text;
  } numbers[] = {{3.5, "3.5"},           {2, "2"},    {0.1, "0.1"}, {-7.25, "-7.25"}, {0, "0"},
                 {1234567.0, "1234567"}, {1e-7, "0"}, {100, "100"}};
  for (const Number& n : numbers) EXPECT_EQ(NumberText(n.v), n.text) << n.v;

  struct Date {
    double serial;
    bool is1904;
    const char* text;
  } dates[] = {
      {1, false, "01/01/1900"},     {58, false, "27/02/1900"},      {59, false, "27/02/1900"},
      {60, false, "28/02/1900"},    {61, false, "01/03/1900"},      {36525, false, "31/12/1999"},
      {36526, false, "01/01/2000"}, {0, false, "31/12/1899"},       {0, true, "01/01/1904"},
      {1, true, "02/01/1904"},      {45000.75, false, "15/03/2023"}};
  for (const Date& d : dates) EXPECT_EQ(DateText(d.serial, d.is1904), d.text) << d.serial;
  EXPECT_EQ(DateText(1e300, false), "");
  EXPECT_EQ(DateText(std::nan(""), false), "");

  struct Time {
    double v;
    const char* text;
  } times[] = {{0.5, "12:00:00"}, {0.75, "18:00:00"},       {36526.25, "06:00:00"},
               {0, "00:00:00"},   {0.99999999, "00:00:00"}, {1.0 / 86400 * 61, "00:01:01"}};
  for (const Time& t : times) EXPECT_EQ(TimeText(t.v), t.text) << t.v;
  EXPECT_EQ(TimeText(std::nan("")), "??:??:??");
}

// The number text is "%lf" with its trailing zeros cut, to the last digit:
// checked against the C library on values of every kind, a seeded random
// sweep over all bit patterns and over decimals near the rounding boundary.
TEST(SheetModel, NumberTextIsTheCLibrarysText) {
  auto reference = [](double v) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%lf", v);
    std::string s = buffer;
    if (s.find('.') != std::string::npos) {
      while (!s.empty() && s.back() == '0') s.pop_back();
      if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
  };
  std::vector<double> values = {0.0,
                                -0.0,
                                1e-7,
                                -1e-7,
                                5e-7,
                                -5e-7,
                                4.9999999e-7,
                                0.0000005000000000001,
                                0.0000015,
                                0.0000025,
                                0.1234565,
                                2.5,
                                1e15,
                                1e16,
                                1e22,
                                1e23,
                                9007199254740991.0,
                                9007199254740992.0,
                                9007199254740993.0,
                                -9007199254740992.0,
                                4503599627370495.5,
                                1.7976931348623157e308,
                                -1.7976931348623157e308,
                                2.2250738585072014e-308,
                                4.9406564584124654e-324,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::nan(""),
                                -std::nan("")};
  uint64_t x = 0x9E3779B97F4A7C15ull;
  auto next = [&] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  };
  for (int i = 0; i < 100000; ++i) {
    uint64_t bits = next();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    values.push_back(d);
    // Decimals of a sheet: integers of up to 12 digits over a power of ten,
    // and halves of the sixth decimal.
    const auto n = static_cast<int64_t>(next() % 1000000000000ull) - 500000000000ll;
    values.push_back(static_cast<double>(n) / std::pow(10.0, static_cast<int>(next() % 12)));
    values.push_back((static_cast<double>(next() % 2000000) + 0.5) / 1e6);
  }
  for (double v : values) ASSERT_EQ(NumberText(v), reference(v)) << std::hexfloat << v;
}

TEST(SheetModel, TitlesTypesAndMixedColumns) {
  Records r(Biff::k8);
  r.Bof(0x0005)
      .Styles({14, 164, 165, 2}, {{164, "dd/mm/yyyy"}, {165, "hh:mm"}, {2, "0.00"}})
      .Eof()
      .Bof()
      .Label(0, 0, u"Name")
      .Label(0, 1, u"Born")
      .Label(0, 2, u"Start")
      .Label(0, 3, u"Amount")
      .Label(0, 4, u"Mixed")
      .Label(1, 0, u"Ann")
      .Number(1, 1, 36526, 16)
      .Number(1, 2, 0.5, 18)
      .Number(1, 3, 12.5, 19)
      .Number(1, 4, 1)
      .Label(2, 0, u"Bob")
      .Number(2, 1, 1, 17)
      .Number(2, 2, 0.75, 18)
      .Number(2, 3, -3, 19)
      .Label(2, 4, u"text")
      .Eof();
  Sheet s(r);
  ASSERT_TRUE(s.ok) << s.book.ErrorText();
  EXPECT_EQ(s.book.ColumnCount(), 5);
  EXPECT_EQ(s.book.RowCount(), 3u);
  const uint16_t types[] = {kTypeString, kTypeDate, kTypeTime, kTypeDouble, kTypeString};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(s.book.ColumnType(k), types[k - 1]) << k;
  EXPECT_EQ(s.book.ColumnType(0), 0);
  EXPECT_EQ(s.book.ColumnType(6), 0);
  const char* titles[] = {"Name", "Born", "Start", "Amount", "Mixed"};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(s.Title(k), titles[k - 1]);
  EXPECT_EQ(s.Text(1, 2), "Born");  // row 1 is the title row
  EXPECT_EQ(s.Text(2, 2), "01/01/2000");
  EXPECT_EQ(s.Text(3, 2), "01/01/1900");
  EXPECT_EQ(s.Text(2, 3), "12:00:00");
  EXPECT_EQ(s.Text(3, 4), "-3");
  EXPECT_EQ(s.Text(2, 5), "1");
  EXPECT_EQ(s.Text(3, 5), "text");
  // Dates need 10 characters, times 8.
  EXPECT_EQ(s.Text(2, 2, 10), "01/01/2000");
  EXPECT_EQ(s.Text(2, 2, 9), "<fail>");
  EXPECT_EQ(s.Text(2, 3, 7), "<fail>");
  EXPECT_EQ(s.Text(2, 1, 2), "An");
  // Outside the sheet: no column is an empty success, no row an error.
  EXPECT_EQ(s.Text(2, 6), "");
  EXPECT_EQ(s.Text(2, 0), "");
  EXPECT_EQ(s.Text(4, 1), "<fail>");
  EXPECT_STREQ(s.book.ErrorText(), "Invalid Parameter when getting Cell Data");
  EXPECT_EQ(s.Text(0, 1), "<fail>");
  EXPECT_EQ(s.Title(7), "<fail>");
  EXPECT_STREQ(s.book.ErrorText(), "Invalid Parameter when getting Field Name");
  EXPECT_EQ(s.Title(6), "<fail>");  // one past the last: no title, no message
}

TEST(SheetModel, FormatsFoundByTheirIndex) {
  // FORMAT records in an order that is not their index order: the cell's
  // format is the record that carries its index. XF 15 is always a number.
  Records r(Biff::k8);
  r.Bof(0x0005)
      .Styles({164, 5, 165, 20},
              {{5, "#,##0 \"F\""}, {165, "[$-40C]d mmmm yyyy"}, {164, "0.000"}, {6, "hh:mm"}})
      .Eof()
      .Bof()
      .Label(0, 0, u"a")
      .Label(0, 1, u"b")
      .Label(0, 2, u"c")
      .Label(0, 3, u"d")
      .Label(0, 4, u"e")
      .Number(1, 0, 2.5, 16)
      .Number(1, 1, 2.5, 17)
      .Number(1, 2, 40000, 18)
      .Number(1, 3, 40000, 19)  // built-in 20 without a FORMAT record: a number
      .Number(1, 4, 40000, 15)
      .Eof();
  Sheet s(r);
  ASSERT_TRUE(s.ok) << s.book.ErrorText();
  const uint16_t types[] = {kTypeDouble, kTypeDouble, kTypeDate, kTypeDouble, kTypeDouble};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(s.book.ColumnType(k), types[k - 1]) << k;
  EXPECT_EQ(s.Text(2, 3), "06/07/2009");
}

TEST(SheetModel, Biff3FormatsByPosition) {
  for (Biff v : {Biff::k3, Biff::k4}) {
    Records r(v);
    r.Bof().Format(0, "General").Format(0, "0.00").Format(0, "d/m/yy").Format(0, "h:mm");
    r.Styles({2, 3, 1}, {});
    r.Label(0, 0, u"date").Label(0, 1, u"time").Label(0, 2, u"num");
    r.Number(1, 0, 2, 16).Number(1, 1, 0.25, 17).Number(1, 2, 0.25, 18).Eof();
    Sheet s(r);
    ASSERT_TRUE(s.ok) << s.book.ErrorText();
    EXPECT_EQ(s.book.ColumnType(1), kTypeDate);
    EXPECT_EQ(s.book.ColumnType(2), kTypeTime);
    EXPECT_EQ(s.book.ColumnType(3), kTypeDouble);
    EXPECT_EQ(s.Text(2, 1), "02/01/1900");
    EXPECT_EQ(s.Text(2, 2), "06:00:00");
    EXPECT_EQ(s.book.VersionCode(), v == Biff::k3 ? 2 : 4);
  }
}

TEST(SheetModel, OneRowSheetAndEmptySheet) {
  Records r(Biff::k5);
  r.Bof().Label(0, 2, u"x").Number(0, 5, 4).Eof();
  Sheet s(r);
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.book.ColumnCount(), 2);
  EXPECT_EQ(s.book.RowCount(), 1u);
  EXPECT_EQ(s.book.ColumnType(1), 0);
  EXPECT_EQ(s.Title(1), "x");
  EXPECT_EQ(s.Title(2), "4");
  EXPECT_EQ(s.Text(1, 2), "4");

  Records none(Biff::k5);
  none.Bof().Eof();
  Sheet e(none);
  EXPECT_FALSE(e.ok);
  EXPECT_STREQ(e.book.ErrorText(), "No Cell found in sheet");
  EXPECT_EQ(e.book.ColumnCount(), -1);
}

TEST(SheetModel, TitlesSkipEmptyTextAndStopAtTheColumnCount) {
  Records r(Biff::k5);
  r.Bof().Label(0, 0, u"").Label(0, 1, u"B").Label(1, 0, u"A from row 2").Number(1, 1, 2).Eof();
  Sheet s(r);
  ASSERT_TRUE(s.ok);
  // The empty title is skipped, so column A takes its title from row 2; the
  // first two titles taken end the walk. Titles come in column order.
  EXPECT_EQ(s.Title(1), "A from row 2");
  EXPECT_EQ(s.Title(2), "B");
}

TEST(SheetModel, QueriesAnswerAsTheCellScanDoes) {
  // A query scans the cells in order and gives up at the first row above the
  // one asked for: a cell behind a higher row is not found.
  Records r(Biff::k3);
  r.Bof().Number(0, 0, 1).Number(2, 0, 3).Number(1, 1, 2).Number(1, 0, 9).Eof();
  Sheet s(r);
  ASSERT_TRUE(s.ok);
  ASSERT_EQ(s.book.RowCount(), 3u);  // rows 0, 2, 1 in order of appearance
  EXPECT_EQ(s.Text(2, 1), "3");
  EXPECT_EQ(s.Text(3, 2), "");  // row 1 column 1 stands after row 2
  EXPECT_EQ(s.Text(3, 1), "");
}

TEST(SheetModel, QueriesFindTheFirstCellOfAPlace) {
  // Columns out of order within a row, a place given twice (the first one
  // counts) and a row that comes back after a lower one.
  Records r(Biff::k3);
  r.Bof().Number(0, 0, 1).Number(0, 2, 3).Number(0, 1, 2).Number(0, 1, 99);
  r.Number(1, 0, 5).Number(1, 0, 6).Number(1, 3, 7).Number(1, 2, 8).Eof();
  Sheet s(r);
  ASSERT_TRUE(s.ok);
  ASSERT_EQ(s.book.RowCount(), 2u);
  ASSERT_EQ(s.book.ColumnCount(), 4);
  const char* expected[2][4] = {{"1", "2", "3", ""}, {"5", "", "8", "7"}};
  for (int32_t i = 1; i <= 2; ++i)
    for (int32_t j = 1; j <= 4; ++j)
      EXPECT_EQ(s.Text(i, j), expected[i - 1][j - 1]) << i << "," << j;
  EXPECT_EQ(s.book.CellAt(1, 4), nullptr);
  EXPECT_EQ(s.book.CellAt(3, 1), nullptr);
  EXPECT_EQ(s.book.CellAt(1, 5), nullptr);
  EXPECT_EQ(s.book.CellAt(0, 1), nullptr);
  ASSERT_NE(s.book.CellAt(2, 3), nullptr);
  EXPECT_EQ(s.book.CellAt(2, 3)->GetValue(), 8);
}

TEST(SheetModel, FormulaStringAfterSharedFormulaRecord) {
  Records r(Biff::k8);
  r.Bof(0x0005).Styles({}, {}).Eof().Bof().Label(0, 0, u"f");
  r.Formula(1, 0, SpecialResult(0)).Raw(0x04BC, Bytes(10, 0)).String(u"shared result").Eof();
  Sheet s(r);
  ASSERT_TRUE(s.ok) << s.book.ErrorText();
  EXPECT_EQ(s.Text(2, 1), "shared result");
}

TEST(SheetModel, ColumnsBeyondTheSheetAreIgnored) {
  Records r(Biff::k8);
  r.Bof(0x0005).Styles({}, {}).Eof().Bof();
  r.Label(0, 0, u"a").Label(0, 300, u"far").Number(1, 0, 1).Number(1, 65535, 2).Eof();
  Sheet s(r);
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.book.ColumnCount(), 1);
  EXPECT_EQ(s.Text(2, 1), "1");
}

TEST(SheetModel, Dates1904) {
  Records r(Biff::k8);
  r.Bof(0x0005).DateMode(true).Styles({14}, {}).Eof().Bof();
  r.Label(0, 0, u"d").Number(1, 0, 0, 16).Number(2, 0, 1, 16).Eof();
  Sheet s(r);
  ASSERT_TRUE(s.ok);
  EXPECT_TRUE(s.book.Is1904());
  EXPECT_EQ(s.Text(2, 1), "01/01/1904");
  EXPECT_EQ(s.Text(3, 1), "02/01/1904");
}

TEST(SheetModel, DatesFollowTheCalendarEveryDay) {
  // Every day from 1 March 1900 to the end of 2199, counted one by one.
  const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int day = 1, month = 3, year = 1900;
  for (int serial = 61; year < 2200; ++serial) {
    char expected[48];
    std::snprintf(expected, sizeof expected, "%02d/%02d/%04d", day, month, year);
    ASSERT_EQ(DateText(serial, false), expected) << serial;
    ASSERT_EQ(DateText(serial - 1462 + 0.75, true), expected) << serial;
    int length = lengths[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
    if (++day > length) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
  // The first two months of 1900 keep the sheet's own count, and the days
  // before it go back on the calendar.
  struct Case {
    double serial;
    const char* text;
  } cases[] = {{1, "01/01/1900"},    {59, "27/02/1900"},     {60, "28/02/1900"},
               {0, "31/12/1899"},    {-30, "01/12/1899"},    {-31, "30/11/1899"},
               {-366, "30/12/1898"}, {2958465, "31/12/9999"}};
  for (const Case& c : cases) EXPECT_EQ(DateText(c.serial, false), c.text) << c.serial;
}

TEST(SheetModel, ColumnQueriesAnswerForTheColumnAsked) {
  // Column B has a title and nothing below it; column D has only empty cells,
  // so no title. Neither may shift the answers for the columns after them.
  Records r(Biff::k5);
  r.Bof()
      .Label(0, 0, u"A")
      .Label(0, 1, u"B")
      .Label(0, 2, u"C")
      .Blank(0, 3)
      .Label(0, 4, u"E")
      .Number(1, 0, 1)
      .Label(1, 2, u"c")
      .Blank(1, 3)
      .Number(1, 4, 5)
      .Eof();
  Sheet s(r);
  ASSERT_TRUE(s.ok) << s.book.ErrorText();
  ASSERT_EQ(s.book.ColumnCount(), 5);
  const uint16_t types[] = {kTypeDouble, kTypeError, kTypeString, kTypeString, kTypeDouble};
  const char* titles[] = {"A", "B", "C", "<fail>", "E"};
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(s.book.ColumnType(k), types[k - 1]) << k;
    EXPECT_EQ(s.Title(k), titles[k - 1]) << k;
    EXPECT_EQ(s.Text(1, k), k == 4 ? "" : titles[k - 1]) << k;
  }
  EXPECT_EQ(s.book.ColumnType(6), 0);
  EXPECT_STREQ(s.book.ErrorText(), "");  // an untitled column fails without message
  EXPECT_EQ(s.Title(6), "<fail>");
  EXPECT_STREQ(s.book.ErrorText(), "");
  EXPECT_EQ(s.Title(INT_MIN), "<fail>");
  EXPECT_EQ(s.Title(INT_MAX), "<fail>");
  EXPECT_STREQ(s.book.ErrorText(), "Invalid Parameter when getting Field Name");
}
