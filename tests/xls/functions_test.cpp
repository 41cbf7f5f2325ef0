// The nine xls routines on files: compound files of both versions and plain
// record files, the handle table, the failure text and the error texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "biff_builder.h"
#include "fixtures.h"
#include "frame/routines.h"
#include "support/call_frame.h"
#include "support/scratch.h"

using namespace xlstest;
using tvstd::testing::CallFrame;

namespace {

// Calls the nine xls routines through call frames and compares their answers with known workbooks.
// The helpers build one frame for each call, expect the routine to return 1 and read the result
// back from that frame. The frames of the helpers share inst_, whose language field selects the
// message language. Open records each handle of zero or more in opened_, and TearDown closes what
// is listed there. Errors are read in two places: a failed open leaves its text under handle -1,
// while a failed query leaves it under the workbook's own handle.
class XlsFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&inst_, 0, sizeof inst_);
    // Language 1 gives the English messages that most tests compare with; 0 gives the French ones.
    inst_.language = 1;
  }
  void TearDown() override {
    // This also runs after a failed ASSERT, so a test that stops early does not keep its slots in
    // the handle table.
    for (int h : opened_) Close(h);
  }

  static std::string FixturePath(const char* name) {
    return std::string(TVSTD_FIXTURES) + "/xls/" + name;
  }
  std::string TempFile(const std::string& name, const Bytes& data) {
    std::string path = scratch_.File("xls_" + name);
    WriteFile(path, data);
    return path;
  }

  int16_t Open(const std::string& path) {
    CallFrame c(inst_, 0, TV_R_SHORT, 1000);
    EXPECT_EQ(c.Str(path).Call(XLS_bxlsOuvre), 1);
    // A refused open returns -1, which is not a handle and must not reach TearDown.
    if (c.Short() >= 0) opened_.push_back(c.Short());
    return c.Short();
  }
  void Close(int h) {
    CallFrame c(inst_, 0, TV_R_NONE, 1000);
    EXPECT_EQ(c.Int(h).Call(XLS_bxlsFerme), 1);
  }
  int16_t Short(int(TVSTD_CALL* routine)(TvCallContext*), std::vector<int32_t> args) {
    CallFrame c(inst_, 0, TV_R_SHORT, 1000);
    for (int32_t a : args) c.Int(a);
    EXPECT_EQ(c.Call(routine), 1);
    return c.Short();
  }
  // The capacity limits the result: a longer cell text comes back cut, while a date that does not
  // fit comes back as the failure text.
  std::string Text(int(TVSTD_CALL* routine)(TvCallContext*), std::vector<int32_t> args,
                   uint32_t capacity = 1000) {
    CallFrame c(inst_, 0, TV_R_STRING, capacity);
    for (int32_t a : args) c.Int(a);
    EXPECT_EQ(c.Call(routine), 1);
    return c.Text();
  }
  std::string Data(int h, int row, int col, uint32_t capacity = 1000) {
    return Text(XLS_bxlsDonnee, {h, row, col}, capacity);
  }

  TvInstanceRecord inst_;
  std::vector<int> opened_;
  tvstd::testing::ScratchDir scratch_{"xls"};
};

// What one workbook must answer. Type codes are 1 for text, 2 for number, 3 for date and 4 for
// time, and rows[i] is row i + 2 of the sheet, because row 1 holds the titles.
struct Expected {
  const char* fixture;
  int16_t version;
  std::vector<const char*> titles;
  std::vector<int16_t> types;
  std::vector<std::vector<const char*>> rows;  // below the title row
};

}  // namespace

TEST_F(XlsFunctions, FixturesMatchTheirGenerator) {
  // With the variable set, each fixture is rewritten before it is compared. Without it, a changed
  // generator shows up as a byte difference from the stored file.
  bool regenerate = std::getenv("TVSTD_REGENERATE_FIXTURES") != nullptr;
  for (const Fixture& f : Fixtures()) {
    Bytes built = f.build();
    if (regenerate) WriteFile(FixturePath(f.name), built);
    EXPECT_EQ(ReadFile(FixturePath(f.name)), built) << f.name << " differs from its generator";
  }
}

TEST_F(XlsFunctions, FixturesReadBack) {
  // Data asks for 1000 characters by default, so only that much of the long text is expected. The
  // string must outlive the tables below, which keep its c_str() pointer. The type needs its
  // namespace because the fixture's own Text method hides it.
  const std::string longText = [] {
    xlstest::Text t = LongText();
    return std::string(t.begin(), t.begin() + 1000);
  }();
  const std::vector<std::vector<const char*>> biff8Rows = {
      {"Caf\xE9", "3.5", "01/01/2000", "12:00:00", longText.c_str(), "1", "7", "1"},
      {"\x80uro", "-12", "01/01/1900", "18:00:00", "texte", "0", "abc", "texte"},
      {"", "0.01", "04/01/1900", "06:00:00", "#DIV/0!", "1", "#N/A", "label"},
  };
  const std::vector<const char*> biff8Titles = {"Nom",   "Montant", "Date",    "Heure",
                                                "Texte", "Vrai",    "Formule", "Mixte"};
  // A column with both numbers and texts counts as text: Formule holds 7, abc and #N/A and has
  // type 1. Vrai holds only booleans, shown as 1 and 0, and has type 2.
  const std::vector<int16_t> biff8Types = {1, 2, 3, 4, 1, 2, 1, 1};
  // The 1904 workbook expects other dates for the same serials: 36526 is 01/01/2000 counted from
  // 1900 but 02/01/2004 counted from 1904.
  const Expected cases[] = {
      {"biff8_cfb3.xls", 8, biff8Titles, biff8Types, biff8Rows},
      {"biff8_cfb4.xls", 8, biff8Titles, biff8Types, biff8Rows},
      {"biff8_1904.xls",
       8,
       biff8Titles,
       biff8Types,
       {{"Caf\xE9", "3.5", "02/01/2004", "12:00:00", longText.c_str(), "1", "7", "1"},
        {"\x80uro", "-12", "02/01/1904", "18:00:00", "texte", "0", "abc", "texte"},
        {"", "0.01", "05/01/1904", "06:00:00", "#DIV/0!", "1", "#N/A", "label"}}},
      {"biff5_book.xls", 5, {"Valeur", "Libell\xE9"}, {2, 1}, {{"1", "\xE9t\xE9"}, {"2", "hiver"}}},
      {"biff3_plain.xls",
       3,
       {"Jour", "Nombre"},
       {3, 2},
       {{"02/01/1900", "42"}, {"01/03/1900", "1"}}},
      {"biff4_plain.xls", 4, {"Heure"}, {4}, {{"12:00:00"}, {"06:00:00"}}},
  };
  // Written by an independent writer (see make_xlwt.py beside the fixtures).
  const std::vector<const char*> xlwtTitles = {"Entier",
                                               "D\xE9"
                                               "cimal",
                                               "Texte",
                                               "Date",
                                               "Heure",
                                               "Bool\xE9"
                                               "en",
                                               "Mixte",
                                               "Vide"};
  const std::vector<std::vector<const char*>> xlwtRows = {
      {"42", "3.25", "\xC9t\xE9", "01/01/2000", "12:00:00", "1", "1", ""},
      {"-7", "-0.5", "\x80uro", "31/12/1999", "18:30:15", "0", "deux", ""},
      {"1000000", "0.1", longText.c_str(), "15/03/2023", "06:00:00", "1", "3", ""},
  };
  // Both files share one table of rows, so here the 1904 file must give the same calendar dates as
  // the other one.
  const Expected written[] = {
      {"xlwt_biff8.xls", 8, xlwtTitles, {2, 2, 1, 3, 4, 2, 1, 1}, xlwtRows},
      {"xlwt_1904.xls", 8, xlwtTitles, {2, 2, 1, 3, 4, 2, 1, 1}, xlwtRows},
  };
  std::vector<Expected> all(std::begin(cases), std::end(cases));
  all.insert(all.end(), std::begin(written), std::end(written));
  for (const Expected& e : all) {
    SCOPED_TRACE(e.fixture);
    int16_t h = Open(FixturePath(e.fixture));
    // No handle exists after a failed open, so the reason is read under -1.
    ASSERT_GE(h, 0) << Text(XLS_bxlsErreur, {-1});
    EXPECT_EQ(Short(XLS_bxlsVersion, {h}), e.version);
    int16_t columns = static_cast<int16_t>(e.titles.size());
    EXPECT_EQ(Short(XLS_bxlsNombreColonnes, {h}), columns);
    // The row count includes the title row: three expected rows give 4.
    EXPECT_EQ(Short(XLS_bxlsNombreLignes, {h}), static_cast<int16_t>(e.rows.size() + 1));
    for (int k = 1; k <= columns; ++k) {
      EXPECT_EQ(Text(XLS_bxlsTitreColonne, {h, k}), e.titles[k - 1]) << k;
      EXPECT_EQ(Short(XLS_bxlsTypeColonne, {h, k}), e.types[k - 1]) << k;
      // Row 1 read as data gives the titles, as text even in date or number columns.
      EXPECT_EQ(Data(h, 1, k), e.titles[k - 1]);
      for (size_t i = 0; i < e.rows.size(); ++i)
        EXPECT_EQ(Data(h, static_cast<int>(i + 2), k), e.rows[i][k - 1]) << i + 2 << "," << k;
    }
    // None of the queries above may have left an error text.
    EXPECT_EQ(Text(XLS_bxlsErreur, {h}), "");
  }
}

TEST_F(XlsFunctions, LongTextsAreCutAtTheCappedCapacity) {
  int16_t h = Open(FixturePath("biff8_cfb3.xls"));
  ASSERT_GE(h, 0);
  EXPECT_EQ(Data(h, 2, 5, 20000).size(), 9000u);
  // The text has 9000 characters, so a larger capacity adds nothing to it.
  EXPECT_EQ(Data(h, 2, 5, 40000).size(), 9000u);
  EXPECT_EQ(Data(h, 2, 5, 10).size(), 10u);
  // A date needs ten characters: with nine the failure text comes back.
  EXPECT_EQ(Data(h, 2, 3, 10), "01/01/2000");
  // The failure text is the single character 1, which keeps a failure distinct from an empty cell.
  EXPECT_EQ(Data(h, 2, 3, 9), "\x01");
}

TEST_F(XlsFunctions, FailedOpensLeaveTheirMessage) {
  std::string missing = ::testing::TempDir() + "no_such_workbook.xls";
  EXPECT_EQ(Open(missing), -1);
  EXPECT_EQ(Text(XLS_bxlsErreur, {-1}), "File " + missing + " not found");
  inst_.language = 0;
  EXPECT_EQ(Open(missing), -1);
  EXPECT_EQ(Text(XLS_bxlsErreur, {-1}), "Le fichier " + missing + " est introuvable.");
  inst_.language = 1;

  EXPECT_EQ(Open(FixturePath("biff2_plain.xls")), -1);
  // This format is recognised and refused with its own message, not reported as a file that is no
  // workbook.
  EXPECT_EQ(Text(XLS_bxlsErreur, {-1}), "Cannot Read Excel 2 File Format");

  std::string text = TempFile("text.xls", {'h', 'e', 'l', 'l', 'o', '\n'});
  EXPECT_EQ(Open(text), -1);
  EXPECT_EQ(Text(XLS_bxlsErreur, {-1}), "File " + text + " is not an Excel File.");

  // A damaged compound file is tried as a plain file, which it is not either.
  CfbLayout layout;
  Bytes file = CompoundBuilder(3).Add(u"Workbook", Biff8Stream()).Build(&layout);
  // FAT entries are four bytes each and name the next sector of a chain. Here the stream's first
  // sector names itself: if it were sector 5, the entry at fatOffset + 20 would hold 5, and the
  // chain would never end.
  Set32(file, layout.fatOffset + 4 * layout.startSector[0], layout.startSector[0]);
  std::string damaged = TempFile("damaged.xls", file);
  EXPECT_EQ(Open(damaged), -1);
  EXPECT_EQ(Text(XLS_bxlsErreur, {-1}), "File " + damaged + " is not an Excel File.");

  // A compound file without a workbook stream.
  std::string doc =
      TempFile("doc.xls", CompoundBuilder(3).Add(u"WordDocument", Bytes(100, 1)).Build());
  EXPECT_EQ(Open(doc), -1);
  EXPECT_EQ(Text(XLS_bxlsErreur, {-1}), "File " + doc + " is not an Excel File.");

  // The next open empties the text.
  ASSERT_GE(Open(FixturePath("biff3_plain.xls")), 0);
  EXPECT_EQ(Text(XLS_bxlsErreur, {-1}), "");
}

TEST_F(XlsFunctions, HandlesAreSlotsReused) {
  int16_t a = Open(FixturePath("biff3_plain.xls"));
  int16_t b = Open(FixturePath("biff4_plain.xls"));
  ASSERT_GE(a, 0);
  // Consecutive opens take neighbouring slots; the reuse check below starts from this.
  ASSERT_EQ(b, a + 1);
  Close(a);
  // The first entry is a, opened first. It is removed because Close was called directly, and
  // TearDown would otherwise close it again.
  opened_.erase(opened_.begin());
  // A closed handle answers 0 for numbers and the failure text for texts, and its error text stays
  // empty.
  EXPECT_EQ(Short(XLS_bxlsVersion, {a}), 0);
  EXPECT_EQ(Short(XLS_bxlsNombreColonnes, {a}), 0);
  EXPECT_EQ(Short(XLS_bxlsNombreLignes, {a}), 0);
  EXPECT_EQ(Text(XLS_bxlsTitreColonne, {a, 1}), "\x01");
  EXPECT_EQ(Data(a, 1, 1), "\x01");
  EXPECT_EQ(Text(XLS_bxlsErreur, {a}), "");
  // The freed slot is given out again before a new one, and Open lists it once more for TearDown.
  EXPECT_EQ(Open(FixturePath("biff5_book.xls")), a);
  EXPECT_EQ(Short(XLS_bxlsVersion, {a}), 5);
  Close(999);  // nothing to close: nothing happens
  Close(-1);
  // Closing handles that are not open must leave the other workbook usable.
  EXPECT_EQ(Short(XLS_bxlsVersion, {b}), 4);
}

TEST_F(XlsFunctions, ParameterErrorsGoToTheWorkbookText) {
  int16_t h = Open(FixturePath("biff3_plain.xls"));
  ASSERT_GE(h, 0);
  // The workbook has three rows, titles included, so row 4 is the first one outside.
  EXPECT_EQ(Data(h, 4, 1), "\x01");
  EXPECT_EQ(Text(XLS_bxlsErreur, {h}), "Invalid Parameter when getting Cell Data");
  // Column 4 is two past the last of two columns. One past the last would fail too, but without a
  // message.
  EXPECT_EQ(Text(XLS_bxlsTitreColonne, {h, 4}), "\x01");
  EXPECT_EQ(Text(XLS_bxlsErreur, {h}), "Invalid Parameter when getting Field Name");
  EXPECT_EQ(Data(h, 2, 3), "");  // past the last column: empty text
  EXPECT_EQ(Short(XLS_bxlsTypeColonne, {h, 3}), 0);
  EXPECT_EQ(Short(XLS_bxlsTypeColonne, {h, 0}), 0);
}

TEST_F(XlsFunctions, OtherOverloadsAreRefused) {
  int(TVSTD_CALL * routines[])(TvCallContext*) = {
      XLS_bxlsOuvre,          XLS_bxlsFerme,        XLS_bxlsVersion,
      XLS_bxlsNombreColonnes, XLS_bxlsNombreLignes, XLS_bxlsTypeColonne,
      XLS_bxlsTitreColonne,   XLS_bxlsDonnee,       XLS_bxlsErreur};
  for (auto* routine : routines) {
    // The second argument, 0 in the other tests, is the overload number. All routines get the same
    // arguments here, and each must answer 0, meaning not handled.
    CallFrame c(inst_, 1, TV_R_ANY, 1000);
    EXPECT_EQ(c.Str("x").Int(0).Int(1).Int(1).Call(routine), 0);
  }
}

// Without a result buffer the text routines answer nothing and record a
// parameter error.
TEST_F(XlsFunctions, MissingResultBufferIsAParameterError) {
  // This test works without the helpers and opened_, so it closes its handle itself at the end.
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
    // The context is taken from the frame so that its buffer can be cleared before the routine is
    // called directly.
    TvCallContext* ctx = call.Context();
    ctx->resultBuffer = 0;
    // The call still counts as handled; the failure shows only in the empty result and the error
    // text.
    EXPECT_EQ(c.routine(ctx), 1);
    EXPECT_EQ(call.ResultLength(), 0u);
    // The error text needs a frame of its own, since the first one has lost its result buffer.
    CallFrame error(inst, 0, TV_R_STRING, 1000);
    EXPECT_EQ(error.Int(h).Call(XLS_bxlsErreur), 1);
    EXPECT_EQ(error.Text(), c.error);
  }
  CallFrame close(inst, 0, TV_R_NONE, 1000);
  EXPECT_EQ(close.Int(h).Call(XLS_bxlsFerme), 1);
}
