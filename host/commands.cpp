// The shell's commands, which a line may hold instead of statements: help,
// functions and constants (read from the tables the component handed over,
// so they always match the loaded component, and from the description
// table), screenshot, quit and exit.
#include <algorithm>
#include <cstring>

#include "frame/routine_docs.h"
#include "script.h"
#include "text.h"

namespace tvhost {
namespace {

// These names steer the whole file: RunCommand recognises a line by them, CompletionWords offers
// them at the prompt, and Help answers any of them with the general text. They are compared with
// FoldName's result, so they must be written in folded form. A name added here without its own
// branch in RunCommand ends up in List and prints the constants.
constexpr const char* kCommands[] = {"help",       "functions", "constants",
                                     "screenshot", "quit",      "exit"};

// An unknown code shows as "?" so that help can still print the rest of the signature.
const char* ParamFormName(uint8_t code) {
  switch (code) {
    case TV_P_ANY: return "any";
    case TV_P_INT: return "int";
    case TV_P_LONG: return "long";
    case TV_P_REAL: return "real";
    case TV_P_CURRENCY_REF: return "currency ref";
    case TV_P_STRING: return "string";
    case TV_P_ADDRESS: return "address";
    case TV_P_BYTES: return "bytes";
    case TV_P_BOOL: return "bool";
    case TV_P_DC: return "dc";
    case TV_P_WINDOW: return "window";
    case TV_P_CURRENCY: return "currency";
    default: return "?";
  }
}

// Null means the routine gives no result, and Help then leaves out the arrow; a code not listed
// reads as "any".
const char* ResultFormName(uint8_t code) {
  switch (code) {
    case TV_R_NONE: return nullptr;
    case TV_R_SHORT: return "short";
    case TV_R_LONG: return "long";
    case TV_R_BOOL: return "bool";
    case TV_R_REAL: return "real";
    case TV_R_HANDLE: return "handle";
    case TV_R_STRING: return "string";
    case TV_R_CURRENCY: return "currency";
    default: return "any";
  }
}

// Code points, for lining up columns of UTF-8 names.
size_t Width(std::string_view s) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "é" is C3 A9 and counts as
  // one.
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Wildcards "*" and "?" over the whole folded name; without them, a part of
// it.
bool Matches(const std::string& folded, const std::string& pattern) {
  if (pattern.find_first_of("*?") == std::string::npos)
    return folded.find(pattern) != std::string::npos;
  // Iterative glob with one back-tracking point.
  size_t n = 0, p = 0, star = std::string::npos, mark = 0;
  // A mismatch goes back to the last "*" only. With "*ab" on "aab", the star first takes nothing,
  // "a" matches, then "b" fails on the second "a"; the star takes one byte and "ab" matches the
  // rest.
  while (n < folded.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == folded[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The star starts by matching nothing; mark is where the text after it is first tried.
      star = p++;
      mark = n;
    } else if (star != std::string::npos) {
      // Let the star swallow one more byte and try the rest of the pattern again from there.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, so whatever is left of the pattern apart from stars would need more text.
  return p == pattern.size();
}

// For type 12 the value is the address of code page text, with 0 shown as an empty string; for the
// others its low 32 bits are read as signed, so 0xFFFFFFFF prints as -1.
std::string ConstantValue(const TvConstant& c) {
  if (c.type == 12)
    return QuoteString(Cp1252ToUtf8(c.value ? reinterpret_cast<const char*>(c.value) : ""));
  return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(c.value)));
}

// The description table's texts: UTF-8 as written, or the code page's bytes
// as the names there.
bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the sequence. 0 marks a byte that cannot start one: a
    // continuation byte, C0 or C1, or F5 and above.
    const size_t n = c < 0x80                ? 1
                     : c >= 0xC2 && c < 0xE0 ? 2
                     : c >= 0xE0 && c < 0xF0 ? 3
                     : c >= 0xF0 && c < 0xF5 ? 4
                                             : 0;
    // Also refuses a sequence cut off by the end of the text, which keeps the loop below inside
    // it.
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// Code page text with accents rarely passes as UTF-8: its "é" is the single byte E9, which would
// need two continuation bytes after it.
std::string Shown(std::string_view text) {
  return IsUtf8(text) ? std::string(text) : Cp1252ToUtf8(text);
}

void Put(FILE* out, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
}

}  // namespace

// Null names are skipped, and a name that is the same in both languages appears twice.
std::vector<std::string> Session::CompletionWords() const {
  std::vector<std::string> words(std::begin(kCommands), std::end(kCommands));
  for (size_t k = 0; k < functionCount_; ++k) {
    if (functions_[k].nameFr) words.push_back(Cp1252ToUtf8(functions_[k].nameFr));
    if (functions_[k].nameEn) words.push_back(Cp1252ToUtf8(functions_[k].nameEn));
  }
  for (size_t k = 0; k < constantCount_; ++k) {
    if (constants_[k].nameFr) words.push_back(Cp1252ToUtf8(constants_[k].nameFr));
    if (constants_[k].nameEn) words.push_back(Cp1252ToUtf8(constants_[k].nameEn));
  }
  return words;
}

// The return value tells whether the line was a command, *ok whether the command succeeded. On
// false *ok is left untouched and nothing has been printed.
bool Session::RunCommand(std::string_view line, bool* ok) {
  const std::string_view t = TrimSpace(line);
  size_t end = 0;
  while (end < t.size() && ((t[end] >= 'a' && t[end] <= 'z') || (t[end] >= 'A' && t[end] <= 'Z')))
    ++end;
  if (end == 0) return false;
  const std::string word = FoldName(t.substr(0, end));
  if (std::find(std::begin(kCommands), std::end(kCommands), word) == std::end(kCommands))
    return false;
  std::string_view rest = TrimSpace(t.substr(end));
  // quit() and exit() as Python has them.
  const bool leave = word == "quit" || word == "exit";
  // rest is already trimmed, so "quit ()" is accepted as well as "quit()".
  if (leave && rest == "()") {
    rest = {};
  } else if (end < t.size() && t[end] != ' ' && t[end] != '\t') {
    // The word runs straight into something else, as in "help2" or "help(1)", so it is not a
    // command.
    return false;
  } else if (!rest.empty() && std::strchr("=(<>;,+", rest[0])) {
    // "help = 3" and "help (1)" stay statements about a variable or function.
    return false;
  }
  // Echoed only once the line is known to be a command.
  if (echo_) Echo(t);
  *ok = true;
  if (leave) {
    // Fail gives false, so this stores false in *ok and still returns true: the line was a
    // command, though a failed one.
    if (!rest.empty()) return !(*ok = Fail(Say(lang_, Msg::CommandTakesNoArgument, {word})));
    quit_ = true;
    return true;
  }
  if (word == "screenshot") {
    // The size test keeps a lone quote from counting as both the opening and the closing one. The
    // path is taken before comments are cut, so a "//" inside it survives.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"')
      rest = rest.substr(1, rest.size() - 2);
    if (rest.empty()) return !(*ok = Fail(Say(lang_, Msg::ScreenshotNeedsFile)));
    std::string message;
    // Without a screenshot function set, the command fails like a capture that went wrong, with an
    // empty reason.
    if (!screenshot_ || !screenshot_(std::string(rest), &message))
      return !(*ok = Fail(Say(lang_, Msg::ScreenshotFailed, {message})));
    if (!message.empty()) Put(out_, message + "\n");
    return true;
  }
  // The other commands take a name or a pattern: a comment may follow.
  const size_t comment = rest.find("//");
  if (comment != std::string_view::npos) rest = TrimSpace(rest.substr(0, comment));
  if (word == "help") {
    *ok = Help(std::string(rest));
    return true;
  }
  *ok = List(word == "functions", std::string(rest));
  return true;
}

// Fails only for a name that is neither a command, a function nor a constant. A function hides a
// constant of the same folded name.
bool Session::Help(const std::string& name) {
  const std::string key = FoldName(name);
  if (key.empty() ||
      std::find(std::begin(kCommands), std::end(kCommands), key) != std::end(kCommands)) {
    Put(out_, Say(lang_, Msg::HelpText));
    return true;
  }
  auto c = constantIndex_.find(key);
  auto f = functionIndex_.find(key);
  if (f == functionIndex_.end()) {
    if (c == constantIndex_.end()) return Fail(Say(lang_, Msg::HelpUnknown, {name}));
    const TvConstant& k = constants_[c->second];
    Put(out_, Cp1252ToUtf8(k.nameFr ? k.nameFr : "") + " / " +
                  Cp1252ToUtf8(k.nameEn ? k.nameEn : "") + ": " +
                  Say(lang_, Msg::HelpConstant, {ConstantValue(k)}) + "\n");
    return true;
  }
  const TvFunctionEntry& e = functions_[f->second];
  const std::string french = Cp1252ToUtf8(e.nameFr ? e.nameFr : "");
  const std::string english = Cp1252ToUtf8(e.nameEn ? e.nameEn : "");
  // Descriptions are looked up by the French name alone; without one, the signatures are still
  // listed.
  const tvstd::docs::RoutineDoc* doc = tvstd::docs::FindRoutineDoc(e.nameFr ? e.nameFr : "");
  std::string text = french + " / " + english + "\n" + Say(lang_, Msg::HelpOverloads) + "\n";
  for (int o = 0; o < e.overloadCount; ++o) {
    const TvSignature& sig = e.signatures[o];
    // The low seven bits hold the count, as in ChooseOverload; the cap keeps the loop within the
    // params array.
    const size_t count = std::min<size_t>(sig.count & 0x7F, std::size(sig.params));
    // Described names go by overload index. An overload without them, or with too few, falls back
    // to p1, p2 and so on.
    const std::vector<std::string_view>* names =
        doc && static_cast<size_t>(o) < doc->parameters.size() ? &doc->parameters[o] : nullptr;
    text += "  " + std::to_string(o) + "  " + french + "(";
    for (size_t k = 0; k < count; ++k) {
      if (k) text += ", ";
      if (names && k < names->size())
        text += Shown((*names)[k]);
      else
        text += "p" + std::to_string(k + 1);
      text += std::string(": ") + ParamFormName(sig.params[k].code);
    }
    text += ")";
    if (const char* result = ResultFormName(sig.result)) text += std::string(" -> ") + result;
    text += "\n";
  }
  if (doc) {
    text += Shown(doc->summary) + "\n";
    if (!doc->errors.empty()) text += Say(lang_, Msg::HelpErrors, {Shown(doc->errors)}) + "\n";
    if (!doc->example.empty()) text += Say(lang_, Msg::HelpExample, {Shown(doc->example)}) + "\n";
  } else {
    text += Say(lang_, Msg::HelpNoDescription) + "\n";
  }
  Put(out_, text);
  return true;
}

// A pattern that matches nothing is reported but is not an error, so the result is true either
// way. An empty pattern lists everything.
bool Session::List(bool functions, const std::string& pattern) {
  const std::string folded = FoldName(pattern);
  struct Row {
    std::string french, english, value;
  };
  std::vector<Row> rows;
  const size_t count = functions ? functionCount_ : constantCount_;
  for (size_t k = 0; k < count; ++k) {
    const char* fr = functions ? functions_[k].nameFr : constants_[k].nameFr;
    const char* en = functions ? functions_[k].nameEn : constants_[k].nameEn;
    Row row{Cp1252ToUtf8(fr ? fr : ""), Cp1252ToUtf8(en ? en : ""), ""};
    // One matching name, French or English, is enough to keep the row.
    if (!folded.empty() && !Matches(FoldName(row.french), folded) &&
        !Matches(FoldName(row.english), folded))
      continue;
    if (!functions) row.value = ConstantValue(constants_[k]);
    rows.push_back(std::move(row));
  }
  if (rows.empty()) {
    Put(out_, Say(lang_, Msg::NothingMatches, {pattern}) + "\n");
    return true;
  }
  // The widths need every kept row, hence a second pass for the text.
  size_t w1 = 0, w2 = 0;
  for (const Row& r : rows) {
    w1 = std::max(w1, Width(r.french));
    w2 = std::max(w2, Width(r.english));
  }
  std::string text;
  for (const Row& r : rows) {
    // Pads to the widest name plus two: with w1 at 8, a name of width 5 gets 5 spaces. The English
    // column is padded only when a value follows it.
    std::string line = r.french + std::string(w1 - Width(r.french) + 2, ' ') + r.english;
    if (!functions) line += std::string(w2 - Width(r.english) + 2, ' ') + r.value;
    text += line + "\n";
  }
  Put(out_, text);
  return true;
}

}  // namespace tvhost
