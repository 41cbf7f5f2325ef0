// Faults found in review of the spreadsheet reader: dates late in the year,
// column queries that must answer for the column asked, parameter checks of
// the routines.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "biff_builder.h"
#include "frame/routines.h"
#include "support/call_frame.h"
#include "xls/workbook.h"

using namespace tvstd::xls;
using namespace xlstest;
using tvstd::testing::CallFrame;

namespace {

struct Sheet {
  explicit Sheet(const Records& r) : book(&inst, 0) {
    std::memset(&inst, 0, sizeof inst);
    inst.language = 1;
    MemoryBiffStream stream(r.bytes());
    ok = book.Load(stream);
  }
  std::string Title(int k) {
    std::string s;
    if (!book.ColumnTitle(k, 1000, &s)) return "<fail>";
    return s;
  }
  std::string Text(int32_t row, int32_t col) {
    std::string s;
    if (!book.Data(row, col, 1000, &s)) return "<fail>";
    return s;
  }
  TvInstanceRecord inst;
  Workbook book;
  bool ok;
};

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

TEST(XlsReview, DatesFollowTheCalendarEveryDay) {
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

TEST(XlsReview, ColumnQueriesAnswerForTheColumnAsked) {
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

TEST(XlsReview, MissingResultBufferIsAParameterError) {
  TvInstanceRecord inst;
  std::memset(&inst, 0, sizeof inst);
  inst.language = 1;
  CallFrame open(inst, 0, TV_R_SHORT, 1000);
  ASSERT_EQ(open.Str(std::string(TVSTD_FIXTURES) + "/xls/biff3_plain.xls").Call(XLS_bxlsOuvre), 1);
  const int16_t h = open.Short();
  ASSERT_GE(h, 0);
  struct Case {
    int(TVSTD_CALL* routine)(TvCallContext*);
    std::vector<int32_t> args;
    const char* error;
  } cases[] = {
      {XLS_bxlsDonnee, {h, 1, 1}, "Invalid Parameter when getting Cell Data"},
      {XLS_bxlsTitreColonne, {h, 1}, "Invalid Parameter when getting Field Name"},
  };
  for (const Case& c : cases) {
    CallFrame call(inst, 0, TV_R_STRING, 1000);
    for (int32_t a : c.args) call.Int(a);
    TvCallContext* ctx = call.Context();
    ctx->resultBuffer = 0;
    EXPECT_EQ(c.routine(ctx), 1);
    EXPECT_EQ(call.ResultLength(), 0u);
    CallFrame error(inst, 0, TV_R_STRING, 1000);
    EXPECT_EQ(error.Int(h).Call(XLS_bxlsErreur), 1);
    EXPECT_EQ(error.Text(), c.error);
  }
  CallFrame close(inst, 0, TV_R_NONE, 1000);
  EXPECT_EQ(close.Int(h).Call(XLS_bxlsFerme), 1);
}
