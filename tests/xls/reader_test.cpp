// The BIFF record reader: record lengths and labels, strings and the SST across
// CONTINUE records, formulas with their STRING record, RK values, MULRK, and
// the loader's start and end conditions.
#include <gtest/gtest.h>

#include <cstring>

#include "biff_builder.h"
#include "xls/records.h"
#include "xls/workbook.h"

using namespace tvstd::xls;
using namespace xlstest;

namespace {

TvInstanceRecord English() {
  TvInstanceRecord inst;
  std::memset(&inst, 0, sizeof inst);
  inst.language = 1;
  return inst;
}

// Loads a record stream; the workbook and its outcome.
struct Loaded {
  // inst is declared before book, so it is filled before the workbook receives its address, and it
  // lives as long as the workbook does. Keep that member order.
  explicit Loaded(const Bytes& bytes) : inst(English()), book(&inst, 0) {
    MemoryBiffStream stream(bytes);
    ok = book.Load(stream);
  }
  // Rows and columns count from 1 here but from 0 in the record builder, so a cell written at (1,
  // 0) is read as Text(2, 1). A failed query marks the test as failed but does not stop it.
  std::string Text(int32_t row, int32_t col) {
    std::string s;
    EXPECT_TRUE(book.Data(row, col, 1000, &s)) << row << "," << col;
    return s;
  }
  TvInstanceRecord inst;
  Workbook book;
  bool ok;
};

// A BIFF8 workbook: globals with the given SST, then one sheet of cells.
Records Biff8(const std::vector<Text>& sst = {}) {
  // The builder comes back with the sheet's BOF already written. The caller adds the cells and
  // closes the sheet with its own Eof.
  Records r(Biff::k8);
  r.Bof(0x0005).Styles({}, {});
  if (!sst.empty()) r.Sst(sst);
  r.Eof().Bof();
  return r;
}

}  // namespace

TEST(BiffRecords, RkValues) {
  // The two low bits of an RK value are flags: 2 marks an integer, 1 a division by 100. 0x642
  // shifted right by two is 0x190, which is 400; 0x643 is the same number divided by 100, which is
  // 4. Without the integer flag the upper 30 bits are the top of a double, so 0x3FF00000 is 1.0.
  EXPECT_EQ(DecodeRk(0x00000642), 400.0);
  EXPECT_EQ(DecodeRk(0x00000643), 4.0);
  EXPECT_EQ(DecodeRk(0x3FF00000), 1.0);
  EXPECT_EQ(DecodeRk(0x3FF00001), 0.01);
  EXPECT_EQ(DecodeRk(0xFFFFFFFE), -1.0);  // the integer shift is arithmetic
}

TEST(BiffRecords, CellsOfEveryKind) {
  Records r = Biff8({u"first", u"\u20ACuro caf\u00E9"});
  r.Label(0, 0, u"title")
      .Number(1, 0, 3.5)
      .Rk(1, 1, 0x00000642)
      .LabelSst(1, 2, 1)
      .LabelSst(1, 3, 7)  // outside the table: empty
      .BoolErr(1, 4, 1, false)
      .BoolErr(1, 5, 7, true)
      .BoolErr(1, 6, 99, true, 1)  // a padded body is read too
      .Formula(1, 7, NumberResult(-2.25))
      .Formula(1, 8, SpecialResult(1, 1))
      .Formula(1, 9, SpecialResult(2, 42))
      .Formula(1, 10, SpecialResult(0))
      .String(u"from STRING")
      .Formula(1, 11, SpecialResult(0))  // no STRING follows: empty text
      .Formula(1, 12, SpecialResult(3))  // an empty result counts as the number 0
      .Blank(1, 13)
      .MulRk(1, 14, {{15, 0x3FF00000}, {15, 0x00000643}})
      .Eof();
  Loaded l(r.bytes());
  ASSERT_TRUE(l.ok) << l.book.ErrorText();
  // One text for each column of the second row, in column order; the MULRK record fills the last
  // two. Texts are in Windows-1252, where the euro sign is the byte 0x80. Error code 7 has a name
  // of its own, while 99 falls back to the general text.
  const char* expected[] = {"3.5",
                            "400",
                            "\x80uro caf\xE9",
                            "",
                            "1",
                            "#DIV/0!",
                            "UNDEFINED ERROR",
                            "-2.25",
                            "1",
                            "#N/A",
                            "from STRING",
                            "",
                            "0",
                            "",
                            "1",
                            "4"};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(l.Text(2, c + 1), expected[c]) << "column " << c;
  EXPECT_EQ(l.book.VersionCode(), 16);
  EXPECT_EQ(l.book.ColumnCount(), 16);
}

TEST(BiffRecords, SharedStringsJoinedAcrossContinueRecords) {
  // Cut into records of 20 bytes: 8-bit strings, 16-bit strings, and strings
  // that change width at the cut all come back whole, and so do the ones after.
  std::vector<Text> strings = {
      u"a fairly long narrow string cut more than once",
      u"\u4E2D\u6587 wide text \u20AC that is cut too",
      u"narrow start then \u20AC wide",
      u"after",
  };
  // Sizes 20 and 21 put the cuts at different bytes of the same strings. 8224 is the largest body
  // of a BIFF8 record and holds this whole table, so that pass reads it without any CONTINUE.
  for (size_t cut : {size_t{20}, size_t{21}, size_t{8224}}) {
    Records r(Biff::k8);
    r.Bof(0x0005).Styles({}, {}).Sst(strings, cut).Eof().Bof();
    for (uint16_t i = 0; i < strings.size(); ++i) r.LabelSst(0, i, i);
    r.Eof();
    Loaded l(r.bytes());
    ASSERT_TRUE(l.ok) << cut << ": " << l.book.ErrorText();
    EXPECT_EQ(l.Text(1, 1), "a fairly long narrow string cut more than once");
    // The two Chinese characters have no place in Windows-1252 and become one question mark each,
    // while the euro sign does have one.
    EXPECT_EQ(l.Text(1, 2), "?? wide text \x80 that is cut too");
    EXPECT_EQ(l.Text(1, 3), "narrow start then \x80 wide");
    EXPECT_EQ(l.Text(1, 4), "after");
  }
}

TEST(BiffRecords, SstWithoutItsContinueFailsWithoutMessage) {
  Records r(Biff::k8);
  Bytes sst;
  // The table starts with two 32-bit counts, of all uses and of distinct strings. Both promise two
  // strings but the body holds one, and the record that follows is an EOF instead of a CONTINUE,
  // so the load fails with an empty message.
  Put32(sst, 2);
  Put32(sst, 2);
  PutBiff8String(sst, u"only one");
  r.Bof(0x0005).Raw(0x00FC, sst).Eof().Bof().Eof();
  Loaded l(r.bytes());
  EXPECT_FALSE(l.ok);
  EXPECT_STREQ(l.book.ErrorText(), "");
}

TEST(BiffRecords, RichAndExtendedStringsAreSkippedCleanly) {
  Records r(Biff::k8);
  Bytes sst;
  Put32(sst, 2);
  Put32(sst, 2);
  Put16(sst, 3);
  sst.push_back(0x0C);  // rich text and extended data
  Put16(sst, 1);        // one run
  Put32(sst, 5);        // five bytes of extended data
  // After the three characters come four bytes for the one formatting run, then the five extended
  // bytes. All nine must be skipped exactly, or the header of the next string would be read from
  // the wrong place.
  sst.insert(sst.end(), {'a', 'b', 'c', 0, 0, 1, 0, 9, 9, 9, 9, 9});
  PutBiff8String(sst, u"next");
  r.Bof(0x0005).Raw(0x00FC, sst).Eof().Bof().LabelSst(0, 0, 0).LabelSst(0, 1, 1).Eof();
  Loaded l(r.bytes());
  ASSERT_TRUE(l.ok) << l.book.ErrorText();
  EXPECT_EQ(l.Text(1, 1), "abc");
  EXPECT_EQ(l.Text(1, 2), "next");
}

TEST(BiffRecords, WrongLengthsReportTheRecordLabel) {
  struct Case {
    uint16_t id;
    size_t length;
    const char* label;
  };
  // Each length is one that the record cannot have in BIFF8: a NUMBER takes 14 bytes and gets 13,
  // an EOF takes none and gets one. The XF case uses 16 bytes, the size of a BIFF5 XF, where BIFF8
  // has 20.
  const Case cases[] = {
      {0x0203, 13, "NUMBER"},  {0x027E, 11, "RKNUMBER"},   {0x0201, 7, "CELLBLANK"},
      {0x0205, 7, "BOOLERR"},  {0x0006, 21, "FORMULA"},    {0x0204, 7, "LABEL"},
      {0x00E0, 16, "XF5"},     {0x0022, 3, "1904"},        {0x0093, 3, "STYLE"},
      {0x003D, 12, "WINDOW1"}, {0x0031, 14, "FONTFORMAT"}, {0x00BD, 5, "MULTIPLERK"},
      {0x002F, 6, "PASSWORD"}, {0x0200, 10, "DIMENSION"},  {0x000A, 1, "EOF"},
  };
  for (const Case& c : cases) {
    Records r(Biff::k8);
    r.Bof().Raw(c.id, Bytes(c.length, 0)).Eof();
    Loaded l(r.bytes());
    EXPECT_FALSE(l.ok) << c.label;
    EXPECT_EQ(std::string(l.book.ErrorText()),
              std::string("Invalid data length for a ") + c.label + " BIFF Record");
  }
}

TEST(BiffRecords, UserDefinedStylesDoNotRefuseTheWorkbook) {
  // XF 21, not built in, then the style's name (BIFF8: length, flags, text).
  const Bytes style = {0x15, 0x00, 0x05, 0x00, 0x00, 'M', 'i', 'n', 'e', '!'};
  for (Biff version : {Biff::k5, Biff::k8}) {
    Records r(version);
    // A built-in STYLE always has four bytes, but a user-defined one grows with its name and has
    // ten here. The number after it shows that reading goes on past the record.
    r.Bof().Raw(0x0093, style).Number(0, 0, 1).Eof();
    Loaded l(r.bytes());
    ASSERT_TRUE(l.ok) << l.book.ErrorText();
    EXPECT_EQ(l.Text(1, 1), "1");
  }
}

TEST(BiffRecords, StartAndEndOfTheStream) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool ok;
    const char* error;
  };
  Bytes sheet = Records(Biff::k5).Bof().Number(0, 0, 1).Eof().bytes();
  auto with = [&](Bytes tail) {
    Bytes b = sheet;
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
  };
  Bytes unknownFirst = Records(Biff::k5).Raw(0x0022, {0, 0}).Eof().bytes();
  Bytes excel2 = Records(Biff::k5).Raw(0x0009, {2, 0, 0x10, 0}).Eof().bytes();
  Bytes later = Records(Biff::k5).Raw(0x6100, {1, 2}).bytes();
  // With no EOF the loader goes on to the next record and finds no bytes for its 2-byte id, hence
  // the message about 2 bytes.
  Bytes noEof = Records(Biff::k5).Bof().Number(0, 0, 1).bytes();
  Bytes cut = Records(Biff::k5).Bof().Number(0, 0, 1).Eof().bytes();
  // Dropping eight bytes removes the 4-byte EOF record and the last four of the NUMBER body's 14.
  // The byte added next leaves 11 of them.
  cut.resize(cut.size() - 8);
  cut.push_back(0x03);  // cut inside the NUMBER body
  Bytes unknownInside =
      Records(Biff::k5).Bof().Raw(0x1234, {1, 2, 3}).Number(0, 0, 1).Eof().bytes();
  Bytes unknownCut = Records(Biff::k5).Bof().Number(0, 0, 1).bytes();
  // The header announces 50 bytes of body, but only two follow.
  unknownCut.insert(unknownCut.end(), {0x34, 0x12, 50, 0, 1, 2});
  Bytes laterInside = Records(Biff::k5).Bof().Raw(0x6101, {}).Number(0, 0, 1).Eof().bytes();
  // The record after the EOF in the second case is a NUMBER with one byte of body. Reading it
  // would give a length error, so success shows that the loader stops at a record that is not a
  // BOF. The cut BOF ends after one byte of the field behind its version.
  const Case cases[] = {
      {"ends at its EOF", sheet, true, ""},
      {"non-BOF after EOF", with({0x03, 0x02, 0x01, 0x00, 0x00}), true, ""},
      {"zero padding after EOF", with(Bytes(4096, 0)), true, ""},
      {"odd byte after EOF", with({0x00}), true, ""},
      {"first record no BOF", unknownFirst, false, "File mem.xls is not an Excel File."},
      {"Excel 2", excel2, false, "Cannot Read Excel 2 File Format"},
      {"later format", later, false,
       "This Excel file format is not supported. In order to access data, use Excel to "
       "save the sheet using an older file format (such as Excel 95)."},
      {"later format inside", laterInside, false,
       "This Excel file format is not supported. In order to access data, use Excel to save "
       "the sheet using an older file format (such as Excel 95)."},
      {"no EOF", noEof, false, "Error while reading 2 Bytes in BIFF record"},
      {"body cut", cut, false, "Error while reading NUMBER BIFF record Data"},
      {"BOF cut in a 2-byte field",
       {0x09, 0x08, 0x10, 0x00, 0x00, 0x06, 0x10},
       false,
       "Error while reading 2 Bytes in BIFF record"},
      {"unknown records kept", unknownInside, true, ""},
      {"unknown record cut", unknownCut, false, "Error while reading Unknown BIFF record Data"},
      {"empty", {}, false, "File mem.xls is not an Excel File."},
  };
  for (const Case& c : cases) {
    TvInstanceRecord inst = English();
    Workbook book(&inst, 0);
    // Messages about the file name it; Open sets the name, Load keeps it.
    book.Open("mem.xls");
    MemoryBiffStream stream(c.bytes);
    EXPECT_EQ(book.Load(stream), c.ok) << c.what;
    EXPECT_STREQ(book.ErrorText(), c.error) << c.what;
  }
}

TEST(BiffRecords, LaterSubstreamsAreRead) {
  // Globals, two sheets; the second sheet restarts at row 0, and BIFF5/8 keep
  // its lower rows out of the sheet once more than 8 cells were taken.
  Records r(Biff::k5);
  r.Bof(0x0005).Eof().Bof();
  for (uint16_t row = 0; row < 5; ++row) r.Number(row, 0, row).Number(row, 1, row * 10);
  r.Eof().Bof().Number(0, 0, 100).Number(9, 0, 900).Eof();
  Loaded l(r.bytes());
  ASSERT_TRUE(l.ok) << l.book.ErrorText();
  // The first sheet gives ten cells in rows 0 to 4. Of the second sheet, row 0 is left out and row
  // 9 is taken, which makes 11 cells in six distinct rows. Rows are numbered by their place among
  // those present, so row 9 is asked for as 6.
  EXPECT_EQ(l.book.Cells().size(), 11u);
  EXPECT_EQ(l.book.RowCount(), 6u);
  EXPECT_EQ(l.Text(6, 1), "900");
}

TEST(BiffRecords, FrenchMessages) {
  TvInstanceRecord inst = English();
  // Language 0 selects the French messages, 1 the English ones used in the other tests.
  inst.language = 0;
  Workbook book(&inst, 0);
  Records r(Biff::k8);
  r.Bof().Raw(0x0203, Bytes(3, 0)).Eof();
  MemoryBiffStream stream(r.bytes());
  EXPECT_FALSE(book.Load(stream));
  // The literal is split after \xE9 because a hex escape takes every hex digit that follows, and
  // the next letter, e, is one.
  EXPECT_STREQ(book.ErrorText(),
               "Mauvaise longueur de donn\xE9"
               "es pour un enregistrment BIFF NUMBER.");
}
