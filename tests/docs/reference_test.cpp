// The description table against the routine list, and the committed function
// reference against the one the table makes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "frame/message_ids.h"
#include "frame/messages.h"
#include "frame/routine_docs.h"
#include "frame/tables.h"
#include "reference.h"

namespace {

using tvstd::docs::AllRoutineDocs;
using tvstd::docs::FindRoutineDoc;
using tvstd::docs::RoutineDoc;
using tvstd::docs::RoutineForms;

// The cast matters where char is signed: a byte such as 0xE9 would be negative there and pass as
// below 0x80.
bool Ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Walks the descriptions and the host's function table by the same index, so a routine added to or
// moved in one of them alone fails here.
TEST(RoutineDocs, EveryRoutineIsDescribedWithItsOverloadsParameters) {
  const auto& docs = AllRoutineDocs();
  // An ASSERT, because the loop uses the index of docs for kFunctionTable as well.
  ASSERT_EQ(docs.size(), static_cast<size_t>(tvstd::kFunctionCount));
  std::set<std::string_view> families(tvstd::docs::RoutineFamilies().begin(),
                                      tvstd::docs::RoutineFamilies().end());
  for (size_t i = 0; i < docs.size(); ++i) {
    const RoutineDoc& d = docs[i];
    // Adds the routine's symbol to each failure inside this turn of the loop.
    SCOPED_TRACE(std::string(d.symbol));
    // The same names, in the same order, as the table the host receives.
    // (The records are packed: their fields are copied, not bound.)
    const char* const fr = tvstd::kFunctionTable[i].nameFr;
    const char* const en = tvstd::kFunctionTable[i].nameEn;
    EXPECT_EQ(d.french, fr);
    EXPECT_EQ(d.english, en);
    EXPECT_EQ(families.count(d.family), 1u) << d.family;
    EXPECT_GE(d.summary.size(), 15u) << "a description is missing";
    EXPECT_EQ(d.summary.back(), '.');
    EXPECT_TRUE(Ascii(d.summary) && Ascii(d.example));
    const auto& forms = RoutineForms(d);
    // Both sizes must hold before the inner loop, which uses one index for forms, parameters and
    // signatures.
    ASSERT_EQ(forms.size(), static_cast<size_t>(tvstd::kFunctionTable[i].overloadCount));
    ASSERT_EQ(d.parameters.size(), forms.size()) << "one name list per overload";
    for (size_t k = 0; k < forms.size(); ++k) {
      EXPECT_EQ(d.parameters[k].size(), forms[k].params.size()) << "overload " << k;
      // Only the low seven bits of the count hold the number of parameters; the top bit is masked
      // off.
      EXPECT_EQ(forms[k].params.size(), tvstd::kFunctionTable[i].signatures[k].count & 0x7F);
      for (std::string_view name : d.parameters[k]) EXPECT_FALSE(name.empty());
    }
    // An example may be missing, but one that is there must show its result after an arrow.
    if (!d.example.empty()) {
      EXPECT_NE(d.example.find(" => "), std::string_view::npos);
    }
    // Each error id is a message of the table, in both languages.
    std::istringstream ids{std::string(d.errors)};
    // Splits the comma-separated ids. An empty list makes no turn at all, and an entry that is not
    // a number makes std::stoi throw, which fails the test.
    for (std::string id; std::getline(ids, id, ',');) {
      const int n = std::stoi(id);
      EXPECT_NE(tvstd::BuiltinMessage(n, 0), nullptr) << n;
      EXPECT_NE(tvstd::BuiltinMessage(n + tvstd::msg::kEnglishOffset, 1), nullptr) << n;
    }
  }
}

// The French name, the English name and the symbol must all lead to the same record, whatever the
// case. Part of a name or an empty string finds nothing.
TEST(RoutineDocs, FoundByEitherNameOrSymbolIgnoringCase) {
  const RoutineDoc* even = FindRoutineDoc("EstPair");
  ASSERT_NE(even, nullptr);
  EXPECT_EQ(even->symbol, "NUM_bEstPair");
  EXPECT_EQ(FindRoutineDoc("iseven"), even);
  EXPECT_EQ(FindRoutineDoc("NUM_BESTPAIR"), even);
  // Names with accents are Windows-1252 bytes.
  const RoutineDoc* undo = FindRoutineDoc(
      "fd\xE9"
      "compacte");
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->english, "fUncompress");
  // The literal is split because the c of "compacte" is a hex digit and would otherwise be read as
  // part of the escape.
  EXPECT_EQ(FindRoutineDoc("fD\xC3\xA9"
                           "compacte"),
            undo);  // as typed in UTF-8
  // The first byte of the UTF-8 pair alone is neither the accented letter in Windows-1252 nor
  // complete UTF-8, so nothing may match.
  EXPECT_EQ(FindRoutineDoc("fD\xC3"
                           "compacte"),
            nullptr);
  EXPECT_EQ(FindRoutineDoc("EstPai"), nullptr);
  EXPECT_EQ(FindRoutineDoc(""), nullptr);
}

TEST(FunctionReference, CommittedCopyIsTheGeneratedOne) {
  // Binary mode keeps line endings as they are, since the comparison goes byte by byte.
  std::ifstream in(TVSTD_COMMITTED_REFERENCE, std::ios::binary);
  ASSERT_TRUE(in) << TVSTD_COMMITTED_REFERENCE << " is missing";
  const std::string committed{std::istreambuf_iterator<char>(in), {}};
  const std::string generated = tvstd::docs::RenderFunctionReference();
  // Where they part, for the message.
  size_t at = 0;
  while (at < committed.size() && at < generated.size() && committed[at] == generated[at]) ++at;
  // Compared inside EXPECT_TRUE so that a failure prints the position and not both whole texts.
  EXPECT_TRUE(committed == generated)
      << "docs/functions.md differs from the generated reference from byte " << at
      << ": copy build/native/docs/functions.md over it";
}

// Looks for each routine and constant in the text itself, so an entry the renderer drops is
// noticed even when the committed copy lacks it too.
TEST(FunctionReference, ListsEveryFunctionAndConstant) {
  const std::string text = tvstd::docs::RenderFunctionReference();
  for (const RoutineDoc& d : AllRoutineDocs()) {
    EXPECT_NE(text.find("Routine `" + std::string(d.symbol) + "`."), std::string::npos) << d.symbol;
  }
  for (const TvConstant& c : tvstd::kConstantTable) {
    const std::string en = c.nameEn;
    EXPECT_NE(text.find("| `" + en + "` |"), std::string::npos) << en;
  }
  // A control character in a constant has to appear as a visible escape, not as the raw byte.
  EXPECT_NE(text.find("| `xlsTitleError` | \"\\x01\" |"), std::string::npos);
}

}  // namespace
