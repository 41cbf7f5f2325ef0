/*
 * Builds one Markdown text by appending strings, from the top heading down to the constants table.
 * RenderFunctionReference walks the families twice, first for the linked list with counts, then
 * for the sections. Routine assembles each function's section from the smaller helpers, and
 * Constants closes the text. Names and messages held in code page 1252 pass through Cp1252ToUtf8
 * on the way in. No state is kept between calls, and writing the text out is left to the caller.
 */
#include "reference.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "frame/cp1252.h"
#include "frame/messages.h"
#include "frame/routine_docs.h"
#include "frame/tables.h"

namespace tvstd::docs {
namespace {

using util::Cp1252ToUtf8;

// The language number given to BuiltinMessage, so that the reference quotes the English texts.
constexpr int kEnglish = 1;

// The heading's anchor as Markdown viewers make it: lower case, spaces to
// dashes, other punctuation dropped.
std::string Anchor(std::string_view heading) {
  // The result must equal what a viewer derives from the heading, or the links in the family list
  // lead nowhere. Dropped characters leave their neighbours' dashes in place: "Date & time"
  // becomes "date--time". Bytes above ASCII match no branch and are dropped too.
  std::string a;
  for (char c : heading) {
    if (c >= 'A' && c <= 'Z') {
      a += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      a += c;
    } else if (c == ' ') {
      a += '-';
    }
  }
  return a;
}

// The comparison is made after conversion; a function with the same name in both languages is
// headed by it once.
std::string Names(const RoutineDoc& d) {
  const std::string fr = Cp1252ToUtf8(d.french);
  const std::string en = Cp1252ToUtf8(d.english);
  return fr == en ? fr : fr + " / " + en;
}

// An id without a text gives an empty string. Trailing spaces are cut because Errors puts a
// closing quote straight after the text.
std::string ErrorText(int id) {
  const char* text = BuiltinMessage(id, kEnglish);
  std::string s = text ? Cp1252ToUtf8(text) : std::string();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// "87" or "79, 86" with each id's English text.
std::string Errors(std::string_view ids) {
  // For "79, 86" the first comma is at 2, so the first id is "79" and the next search starts at 3;
  // the piece " 86" then loses its space. Each piece must start with a number, since std::stoi
  // throws on an empty one.
  if (ids.empty()) return "none.";
  std::string out;
  size_t start = 0;
  while (start < ids.size()) {
    size_t end = ids.find(',', start);
    if (end == std::string_view::npos) end = ids.size();
    std::string_view id = ids.substr(start, end - start);
    while (!id.empty() && id.front() == ' ') id.remove_prefix(1);
    if (!out.empty()) out += "; ";
    out += std::string(id) + " \"" + ErrorText(std::stoi(std::string(id))) + "\"";
    start = end + 1;
  }
  return out + ".";
}

// Joins two tables by position: the forms give the rows and types, the description gives the
// parameter names. The row number k is the overload index the host passes, so the order of
// RoutineForms must be kept.
std::string Overloads(const RoutineDoc& d) {
  std::string out = "| Overload | Parameters | Result |\n|---|---|---|\n";
  const std::vector<OverloadForm>& forms = RoutineForms(d);
  for (size_t k = 0; k < forms.size(); ++k) {
    std::string params;
    for (size_t i = 0; i < forms[k].params.size(); ++i) {
      if (i) params += ", ";
      // Checks both levels before indexing, so a description with fewer names than the form shows
      // "?" instead of reading past its end.
      const bool named = k < d.parameters.size() && i < d.parameters[k].size();
      params += "`" + std::string(named ? d.parameters[k][i] : "?") + "` " +
                std::string(ParameterFormName(forms[k].params[i]));
    }
    if (params.empty()) params = "(none)";
    out += "| " + std::to_string(k) + " | " + params + " | " +
           std::string(ResultTypeName(forms[k].result)) + " |\n";
  }
  return out;
}

// Splits at the first arrow only; an example without one is shown as a bare statement.
std::string Example(std::string_view example) {
  constexpr std::string_view kArrow = " => ";
  const size_t at = example.find(kArrow);
  if (at == std::string_view::npos) return "`" + std::string(example) + "`";
  return "`" + std::string(example.substr(0, at)) + "` prints `" +
         std::string(example.substr(at + kArrow.size())) + "`";
}

// The blank lines matter: Markdown needs one before the table and one after it, or the
// neighbouring text runs into it.
std::string Routine(const RoutineDoc& d) {
  std::string out = "### " + Names(d) + "\n\n";
  out += std::string(d.summary) + " Routine `" + std::string(d.symbol) + "`.\n\n";
  out += Overloads(d) + "\n";
  out += "Errors: " + Errors(d.errors) + "\n\n";
  if (!d.example.empty()) out += "Example: " + Example(d.example) + ".\n\n";
  return out;
}

// For type 12 the value is the address of a zero-terminated string; other types print as signed
// 32-bit numbers, so 0xFFFFFFFF comes out as -1.
std::string ConstantValue(const TvConstant& c) {
  if (c.type != 12) return std::to_string(static_cast<int32_t>(c.value));
  // A string constant: its bytes, control characters escaped.
  std::string s = "\"";
  for (const char* p = reinterpret_cast<const char*>(static_cast<uintptr_t>(c.value)); p && *p;
       ++p) {
    // Unsigned, because a signed char of 0x80 or more would be negative and be taken for a control
    // character. A carriage return becomes \x0D.
    const unsigned char b = static_cast<unsigned char>(*p);
    if (b < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", b);
      s += esc;
    } else {
      s += Cp1252ToUtf8(std::string_view(p, 1));
    }
  }
  return s + "\"";
}

std::string Constants() {
  std::string out =
      "## Constants\n\n"
      "The named values the functions take and give, in the order of the constant table. All "
      "are integers but two strings.\n\n"
      "| French | English | Value |\n|---|---|---|\n";
  for (const TvConstant& c : kConstantTable) {
    out += "| `" + Cp1252ToUtf8(c.nameFr) + "` | `" + Cp1252ToUtf8(c.nameEn) + "` | " +
           ConstantValue(c) + " |\n";
  }
  return out;
}

}  // namespace

// A routine's family must equal an entry of RoutineFamilies exactly: the total above counts every
// description, but only matching ones get a section.
std::string RenderFunctionReference() {
  const std::vector<RoutineDoc>& docs = AllRoutineDocs();
  std::string out =
      "# Function reference\n\n"
      "<!-- Made by the build (tools/refgen) from src/frame/routines.def and "
      "src/frame/routine_docs.def; edit those, not this file. -->\n\n"
      "The " +
      std::to_string(docs.size()) +
      " functions of the component, by family, under their French and English names (a call may "
      "use either), then the constants.\n\n"
      "- An overload is one parameter list. The host picks the one the call's arguments fit and "
      "passes its index, counted from 0 in the order shown; for an index the function does not "
      "have, its routine answers 0 and leaves no error and no result.\n"
      "- Parameter forms: `integer` and `long` are 32-bit integers, `bytes` a string that may "
      "hold any byte, `any` a value of any type (memory-zone keys and values), `Currency` a "
      "fixed-point amount, `Currency variable` one the function writes into; result `short` is "
      "a 16-bit integer, `boolean` prints as 1 or 0, `any` is the type of what the function "
      "found.\n"
      "- Errors are the message ids a call may end with; the message is in the instance's "
      "language (English ids are the same plus 10000). Functions that answer a code or an empty "
      "value instead say so.\n"
      "- Examples are what `tvhost --lang en -e 'STATEMENT'` prints.\n\n"
      "## Families\n\n";
  for (std::string_view family : RoutineFamilies()) {
    int count = 0;
    // Adds 1 for each match, the comparison being a bool.
    for (const RoutineDoc& d : docs) count += d.family == family;
    out += "- [" + std::string(family) + "](#" + Anchor(family) + ") (" + std::to_string(count) +
           ")\n";
  }
  // This anchor is written by hand and must follow the "## Constants" heading in Constants.
  out += "- [Constants](#constants) (" + std::to_string(kConstantCount) + ")\n\n";
  for (std::string_view family : RoutineFamilies()) {
    out += "## " + std::string(family) + "\n\n";
    // Scanning the whole list for each family keeps the description table's order within a family.
    for (const RoutineDoc& d : docs) {
      if (d.family == family) out += Routine(d);
    }
  }
  return out + Constants();
}

}  // namespace tvstd::docs
