// The description table of the routines: what routines.def cannot say about
// each function (what it does, its parameters' names, its errors, an example).
#include "frame/routine_docs.h"

#include <cctype>

namespace tvstd::docs {

// Routine descriptions live in one table, built on the first call and scanned in order by the name
// lookup, which returns pointers into it; they stay valid because the vector is static and never
// changed.
const std::vector<RoutineDoc>& AllRoutineDocs() {
  // Fields are positional; the last holds one inner list per overload, so DateVersChaine's two
  // lists mean overloads 0 and 1.
  static const std::vector<RoutineDoc> docs = {
      {"DATE_bDateVersChaine",
       "DateVersChaine",
       "DateToString",
       "Dates and times",
       "Formats a date given as digits (YYYYMMDD) as DD/MM/YYYY, or with the format given.",
       "1",
       "DateVersChaine(\"20240101\") => \"01/01/2024\"",
       {{"date"}, {"date", "format"}}},
      {"NUM_bEstPair",
       "EstPair",
       "IsEven",
       "Numbers and text",
       "True when the integer is even.",
       "",
       "EstPair(-4) => 1",
       {{"value"}}},
      {"NUM_bEstImpair",
       "EstImpair",
       "IsOdd",
       "Numbers and text",
       "True when the integer is odd.",
       "",
       "EstImpair(7) => 1",
       {{"value"}}},
  };
  return docs;
}

namespace {

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: tolower is undefined for negative char values, which accented Windows-1252
  // bytes can be.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

// The first match wins: "iseven" fails the first row on length alone, then matches IsEven in the
// second.
const RoutineDoc* FindRoutineDoc(std::string_view name) {
  for (const RoutineDoc& d : AllRoutineDocs())
    if (SameLetters(d.symbol, name) || SameLetters(d.french, name) || SameLetters(d.english, name))
      return &d;
  return nullptr;
}

}  // namespace tvstd::docs
