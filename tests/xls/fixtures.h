// The workbooks kept in tests/fixtures/xls, as the generator writes them. The
// fixture test checks that the files on disk are what these functions build
// (TVSTD_REGENERATE_FIXTURES=1 writes them anew) and reads them back through
// the xls routines.
#pragma once

#include <string>
#include <vector>

#include "biff_builder.h"

namespace xlstest {

// A long text of 9000 characters: its SST entry needs a CONTINUE record.
inline Text LongText() {
  Text t;
  for (int i = 0; i < 9000; ++i) t.push_back(static_cast<char16_t>(u'a' + i % 26));
  return t;
}

// BIFF8 globals and one sheet: every kind of cell, SST with a cut string,
// dates and times in built-in and custom formats, formulas.
inline Bytes Biff8Stream(bool is1904 = false) {
  Records r(Biff::k8);
  r.Bof(0x0005).DateMode(is1904);
  // XF 16 built-in date 14, 17 custom date, 18 custom time, 19 "0.00", 20 built-in time 19.
  r.Styles({14, 165, 166, 2, 19}, {{2, "0.00"}, {166, "hh:mm:ss"}, {165, "dd/mm/yyyy"}});
  r.Sst({u"Nom", u"Montant", u"Date", u"Heure", u"Texte", u"Vrai", u"Formule", u"Mixte",
         u"Caf\u00E9", u"\u20ACuro", LongText(), u"texte"});
  r.Eof();
  r.Bof();
  r.Raw(0x0200, {0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 8, 0, 0, 0});  // DIMENSIONS
  for (uint16_t c = 0; c < 8; ++c) r.LabelSst(0, c, c);
  r.LabelSst(1, 0, 8)
      .Number(1, 1, 3.5, 19)
      .Number(1, 2, 36526, 16)
      .Number(1, 3, 0.5, 18)
      .LabelSst(1, 4, 10)
      .BoolErr(1, 5, 1, false)
      .Formula(1, 6, NumberResult(7))
      .Rk(1, 7, 0x00000006);  // 1
  r.LabelSst(2, 0, 9)
      .Rk(2, 1, static_cast<uint32_t>(-12 * 4) | 2)
      .Number(2, 2, 1, 17)
      .Number(2, 3, 0.75, 20)
      .LabelSst(2, 4, 11)
      .BoolErr(2, 5, 0, false)
      .Formula(2, 6, SpecialResult(0))
      .String(u"abc")
      .LabelSst(2, 7, 11);
  r.Blank(3, 0)
      .MulRk(3, 1, {{19, 0x3FF00001}, {16, 0x00000643}})  // 0.01, then the date 4
      .Number(3, 3, 0.25, 18)
      .BoolErr(3, 4, 7, true)
      .BoolErr(3, 5, 1, false, 1)  // padded body as some writers make it
      .Formula(3, 6, SpecialResult(2, 42))
      .Label(3, 7, u"label");
  r.Eof();
  return r.bytes();
}

// BIFF5 in a "Book" stream, with a decoy "Workbook" stream that must not be read.
inline Bytes Biff5Stream(double firstValue) {
  Records r(Biff::k5);
  r.Bof(0x0005).Styles({}, {}).Eof();
  r.Bof().Label(0, 0, u"Valeur").Label(0, 1, u"Libell\u00E9");
  r.Number(1, 0, firstValue).Label(1, 1, u"\u00E9t\u00E9").Number(2, 0, 2).Label(2, 1, u"hiver");
  r.Eof();
  return r.bytes();
}

inline Bytes Biff3Plain() {
  Records r(Biff::k3);
  r.Bof().Format(0, "General").Format(0, "d/m/yy");
  r.Styles({1}, {});
  r.Label(0, 0, u"Jour").Label(0, 1, u"Nombre");
  r.Number(1, 0, 2, 16).Number(1, 1, 42).Number(2, 0, 61, 16).Rk(2, 1, 0x3FF00000).Eof();
  return r.bytes();
}

inline Bytes Biff4Plain() {
  Records r(Biff::k4);
  r.Bof().Format(0, "General").Format(0, "0.00").Format(0, "h:mm");
  r.Styles({2}, {});
  r.Label(0, 0, u"Heure").Number(1, 0, 0.5, 16).Number(2, 0, 0.25, 16).Eof();
  return r.bytes();
}

inline Bytes Biff2Plain() {
  Records r(Biff::k5);
  r.Raw(0x0009, {2, 0, 0x10, 0}).Raw(0x0003, Bytes(15, 0)).Raw(0x000A, {});
  return r.bytes();
}

struct Fixture {
  const char* name;
  Bytes (*build)();
};

inline const std::vector<Fixture>& Fixtures() {
  static const std::vector<Fixture> list = {
      {"biff8_cfb3.xls", [] { return CompoundBuilder(3).Add(u"Workbook", Biff8Stream()).Build(); }},
      {"biff8_cfb4.xls", [] { return CompoundBuilder(4).Add(u"Workbook", Biff8Stream()).Build(); }},
      {"biff8_1904.xls",
       [] { return CompoundBuilder(3).Add(u"Workbook", Biff8Stream(true)).Build(); }},
      {"biff5_book.xls",
       [] {
         return CompoundBuilder(3)
             .Add(u"Workbook", Biff5Stream(999))
             .Add(u"Book", Biff5Stream(1))
             .Build();
       }},
      {"biff3_plain.xls", Biff3Plain},
      {"biff4_plain.xls", Biff4Plain},
      {"biff2_plain.xls", Biff2Plain},
  };
  return list;
}

}  // namespace xlstest
