// The description table, joined with the routine list: names and overloads
// come from routines.def, words from routine_docs.def. Each ROUTINE row names
// its DOC row's object, so a routine without a description does not compile.
#include "frame/routine_docs.h"

#include <initializer_list>
#include <string>

namespace tvstd::docs {
namespace {

constexpr std::string_view kDates = "Dates and times";
constexpr std::string_view kZones = "Memory zones";
constexpr std::string_view kArchives = "Archives";
constexpr std::string_view kCompaction = "Compaction";
constexpr std::string_view kEncryption = "Encryption";
constexpr std::string_view kSpreadsheets = "Spreadsheets";
constexpr std::string_view kCurrencies = "Currencies";
constexpr std::string_view kRegistry = "Registry";
constexpr std::string_view kSystem = "System and windows";
constexpr std::string_view kCursors = "Mouse cursors";
constexpr std::string_view kKeys = "Keystrokes";
constexpr std::string_view kMultimedia = "Multimedia";
constexpr std::string_view kDrawing = "Drawing strings";
constexpr std::string_view kClipboard = "Clipboard";
constexpr std::string_view kShell = "Programs and shell";
constexpr std::string_view kNumbers = "Numbers and text";
constexpr std::string_view kDisks = "Disks, paths and temporary files";

using Names = std::vector<std::string_view>;

struct Row {
  std::string_view family;
  std::string_view summary;
  std::string_view errors;
  std::string_view example;
  std::vector<Names> parameters;
};

#define P(...) Names{__VA_ARGS__},
#define DOC(symbol, family, summary, errors, example, params) \
  const Row doc_##symbol{family, summary, errors, example, {params}};
#include "frame/routine_docs.def"
#undef DOC
#undef P

OverloadForm Form(int result, std::initializer_list<int> params) { return {result, params}; }

#define EXPORT(symbol)
#define EXPORT_POSIX(symbol)
#define SIG(result, ...) Form(result, {__VA_ARGS__}),
#define WIDE(result, ...) Form(result, {__VA_ARGS__}),

std::vector<RoutineDoc> MakeDocs() {
  std::vector<RoutineDoc> docs;
#define ROUTINE(symbol, fr, en, overloads)                                              \
  docs.push_back(RoutineDoc{#symbol, fr, en, doc_##symbol.family, doc_##symbol.summary, \
                            doc_##symbol.errors, doc_##symbol.example, doc_##symbol.parameters});
#include "frame/routines.def"
#undef ROUTINE
  return docs;
}

std::vector<std::vector<OverloadForm>> MakeForms() {
  std::vector<std::vector<OverloadForm>> forms;
#define ROUTINE(symbol, fr, en, overloads) forms.push_back({overloads});
#include "frame/routines.def"
#undef ROUTINE
  return forms;
}

#undef SIG
#undef WIDE
#undef EXPORT
#undef EXPORT_POSIX

const std::vector<std::vector<OverloadForm>>& AllForms() {
  static const std::vector<std::vector<OverloadForm>> forms = MakeForms();
  return forms;
}

// Letter case of ASCII letters only: the names' other bytes are Windows-1252
// letters that a caller passes as they are.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A name typed at a UTF-8 terminal as the Windows-1252 bytes of the table:
// the accented letters of the names are all below U+0100, where the two code
// pages agree. Empty when the text holds anything else above ASCII.
std::string FromUtf8(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += s[i];
      continue;
    }
    const auto next = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
    if ((b != 0xC2 && b != 0xC3) || (next & 0xC0) != 0x80) return {};
    out += static_cast<char>(((b & 0x1F) << 6) | (next & 0x3F));
    ++i;
  }
  return out;
}

const RoutineDoc* FindExactly(std::string_view name) {
  for (const RoutineDoc& d : AllRoutineDocs()) {
    if (SameName(d.symbol, name) || SameName(d.french, name) || SameName(d.english, name)) {
      return &d;
    }
  }
  return nullptr;
}

}  // namespace

const std::vector<RoutineDoc>& AllRoutineDocs() {
  static const std::vector<RoutineDoc> docs = MakeDocs();
  return docs;
}

const RoutineDoc* FindRoutineDoc(std::string_view name) {
  if (const RoutineDoc* d = FindExactly(name)) return d;
  const std::string latin = FromUtf8(name);
  return latin.empty() || latin == name ? nullptr : FindExactly(latin);
}

const std::vector<std::string_view>& RoutineFamilies() {
  static const std::vector<std::string_view> families = {
      kDates,      kZones,     kArchives, kCompaction, kEncryption, kSpreadsheets,
      kCurrencies, kRegistry,  kSystem,   kCursors,    kKeys,       kMultimedia,
      kDrawing,    kClipboard, kShell,    kNumbers,    kDisks};
  return families;
}

const std::vector<OverloadForm>& RoutineForms(const RoutineDoc& doc) {
  const std::vector<RoutineDoc>& docs = AllRoutineDocs();
  static const std::vector<OverloadForm> none;
  if (&doc < docs.data() || &doc >= docs.data() + docs.size()) return none;
  return AllForms()[static_cast<size_t>(&doc - docs.data())];
}

std::string_view ParameterFormName(int code) {
  switch (code) {
    case 0x00: return "any";
    case 0x02: return "integer";
    case 0x04: return "long";
    case 0x05: return "real";
    case 0x07: return "Currency variable";
    case 0x08: return "string";
    case 0x09: return "address";
    case 0x0B: return "bytes";
    case 0x0C: return "boolean";
    case 0x0F: return "device context";
    case 0x10: return "window";
    case 0x13: return "Currency";
    default: return "?";
  }
}

std::string_view ResultTypeName(int code) {
  switch (code) {
    case 0: return "none";
    case 1: return "short";
    case 2: return "long";
    case 3: return "boolean";
    case 4: return "real";
    case 5: return "handle";
    case 6: return "string";
    case 8: return "Currency";
    case 9:
    case 10: return "any";
    default: return "?";
  }
}

}  // namespace tvstd::docs
