// tvstd xls info | dump: the sheet the spreadsheet reader builds from a
// workbook, as a summary or as CSV, TSV or JSON. The workbook's text is in the
// ANSI code page (Windows-1252); it is written as UTF-8 unless asked otherwise.
// The sheet is read through the reader's own index, one lookup a cell, and
// written out as it goes through a buffer of bounded size.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/bridge.h"
#include "cli.h"
#include "console.h"
#include "frame/cp1252.h"
#include "xls/workbook.h"

namespace tvstd::tool {

// The record is built once, on the first call: zeroed except for language 1. Being static, it
// stays valid for the rest of the run, so a Workbook may be given its address.
const TvInstanceRecord* EnglishInstance() {
  static TvInstanceRecord record = [] {
    TvInstanceRecord r{};
    r.language = 1;
    return r;
  }();
  return &record;
}

namespace {

using xls::CellRecord;
using xls::Workbook;

// Reads the first operand without checking that there is one, so callers run args.Expect first. A
// missing file ends in kExitIo, one the reader rejects in kExitData with the reader's own message
// turned into UTF-8.
std::unique_ptr<Workbook> OpenWorkbook(const Args& args) {
  const std::string path = args.Positional()[0];
  if (!FileExists(path)) Fail(kExitIo, "cannot open " + Quote(path));
  auto w = std::make_unique<Workbook>(EnglishInstance(), 0);
  if (!w->Open(EngineName(path).c_str())) Fail(kExitData, util::Cp1252ToUtf8(w->ErrorText()));
  return w;
}

// The codes follow no formula (8 gives 5, 16 gives 8), hence the table. An unknown code gives 0,
// which RunInfo prints as BIFF0.
int VersionOf(const Workbook& w) {
  switch (w.VersionCode()) {
    case 0: return 2;
    case 2: return 3;
    case 4: return 4;
    case 8: return 5;
    case 16: return 8;
    default: return 0;
  }
}

const char* TypeName(uint16_t t) {
  switch (t) {
    case xls::kTypeString: return "string";
    case xls::kTypeDouble: return "number";
    case xls::kTypeDate: return "date";
    case xls::kTypeTime: return "time";
    default: return "none";
  }
}

// One place of the sheet: its text as the xls functions give it and its type
// (kTypeError for an empty place: no cell, or a blank one).
struct Value {
  std::string text;
  uint16_t type = xls::kTypeError;
  bool boolean = false;
};

bool IsBlank(const CellRecord& c) { return c.id_ == 0x0201 || c.id_ == 0x0001; }

// Reads place (i, j) (from 1) into v, reusing its text's storage.
void ReadValue(const Workbook& w, int32_t i, int32_t j, Value* v) {
  // All three fields are reset before the look-up, because callers reuse one Value for many cells
  // and the early returns below would otherwise leave the previous cell's data in it.
  v->text.clear();
  v->type = xls::kTypeError;
  v->boolean = false;
  const CellRecord* c = w.CellAt(i, j);
  if (!c) return;
  if (!w.CellText(*c, 32767, &v->text)) v->text.clear();
  // A blank cell leaves here with whatever text it gave but still typed kTypeError, so JSON writes
  // null for it and RunInfo ignores it when settling a column's type.
  if (IsBlank(*c)) return;
  v->type = w.TypeOf(*c);
  v->boolean = c->IsBoolean();
}

// Output written as it is made: through a buffer to a stream.
class Sink {
 public:
  Sink(std::FILE* f, std::string what) : f_(f), what_(std::move(what)) { buffer_.reserve(kSize); }
  void Add(std::string_view s) {
    buffer_.append(s);
    // The test comes after the append, so the buffer may pass kSize by one piece: 65,000 bytes
    // held plus a row of 1,000 go out as a single write of 66,000.
    if (buffer_.size() >= kSize) Flush();
  }
  void Add(char c) {
    buffer_.push_back(c);
    if (buffer_.size() >= kSize) Flush();
  }
  // Must be called once more after the last Add: there is no destructor to do it, and up to kSize
  // - 1 bytes may still be waiting. It only hands them to the C stream, whose own buffer RunDump
  // flushes or closes.
  void Flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), f_) != buffer_.size())
      Fail(kExitIo, "cannot write " + what_);
    buffer_.clear();
  }

 private:
  static constexpr size_t kSize = 1 << 16;
  // Borrowed: whoever opened the stream closes it.
  std::FILE* f_;
  std::string what_;
  std::string buffer_;
};

// The workbook's text (Windows-1252) in UTF-8, or as it is; ASCII as it is.
void AppendText(std::string& out, std::string_view t, bool utf8) {
  // The first byte from 0x80 up sends the whole text through the converter. The bytes are taken as
  // unsigned char because a signed char could never reach 0x80.
  if (utf8)
    for (unsigned char c : t)
      if (c >= 0x80) {
        out += util::Cp1252ToUtf8(t);
        return;
      }
  out.append(t);
}

void AppendJsonString(std::string& out, std::string_view s) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out += '"';
}

// "dd/mm/yyyy" as ISO 8601; other texts unchanged.
std::string IsoDate(const std::string& t) {
  // Only the length and the two slashes are tested, not the digits. "31/12/1999" is cut at 6, 3
  // and 0 into "1999-12-31".
  if (t.size() == 10 && t[2] == '/' && t[5] == '/')
    return t.substr(6, 4) + "-" + t.substr(3, 2) + "-" + t.substr(0, 2);
  return t;
}

bool IsJsonNumber(const std::string& t) {
  if (t.empty()) return false;
  char* end = nullptr;
  const double d = std::strtod(t.c_str(), &end);
  // strtod must use up the whole text, so "12 kg" fails. It also reads forms JSON lacks: the
  // letter test turns away "0x1F", "inf" and "nan", and isfinite turns away "1e999", which
  // overflows to infinity.
  return end && *end == '\0' && std::isfinite(d) && t.find_first_of("xXnNiI") == std::string::npos;
}

// The JSON value of v, appended to out; scratch holds converted text.
void AppendJsonValue(std::string& out, const Value& v, std::string& scratch) {
  // The order matters: the boolean test precedes the number test, so that a boolean cell typed as
  // a number gives true rather than 1. A number whose text fails IsJsonNumber falls through to a
  // quoted string.
  if (v.type == xls::kTypeError) {
    out += "null";
  } else if (v.boolean && (v.text == "0" || v.text == "1")) {
    out += v.text == "1" ? "true" : "false";
  } else if (v.type == xls::kTypeDouble && IsJsonNumber(v.text)) {
    out += v.text;
  } else {
    scratch.clear();
    // The conditional yields a temporary string that lives until the end of this statement, long
    // enough for the view AppendText takes of it.
    AppendText(scratch, v.type == xls::kTypeDate ? IsoDate(v.text) : v.text, true);
    AppendJsonString(out, scratch);
  }
}

// Whether s holds one of the bytes of set (a handful): one pass over s.
template <size_t N>
bool HasAny(std::string_view s, const char (&set)[N]) {
  // The bound k + 1 < N leaves out the literal's terminating NUL: for the CSV set N is 5 and four
  // bytes are compared, so a NUL inside s is no match.
  for (char c : s)
    for (size_t k = 0; k + 1 < N; ++k)
      if (c == set[k]) return true;
  return false;
}

// Appends to out, so a row grows in one string. Quotes inside a quoted field are doubled: a"b is
// written as "a""b".
void AppendCsvField(std::string& out, std::string_view s) {
  if (!HasAny(s, ",\"\r\n")) {
    out.append(s);
    return;
  }
  out += '"';
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// The backslash is escaped as well, so that a tab (written \t) stays distinct from a backslash
// followed by t in the text (written \\t).
void AppendTsvField(std::string& out, std::string_view s) {
  if (!HasAny(s, "\t\n\r\\")) {
    out.append(s);
    return;
  }
  for (char c : s) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
}

int RunInfo(const Args& args, const Common&) {
  args.Expect(1, 1);
  auto w = OpenWorkbook(args);
  const auto rows = static_cast<int32_t>(w->RowCount());
  const int32_t columns = w->ColumnCount() > 0 ? w->ColumnCount() : 0;
  std::string out;
  out += "file: " + args.Positional()[0] + "\n";
  out += "version: BIFF" + std::to_string(VersionOf(*w)) + "\n";
  out += std::string("dates: ") + (w->Is1904() ? "1904" : "1900") + " system\n";
  out += "rows: " + std::to_string(rows) + " (the first holds the titles)\n";
  out += "columns: " + std::to_string(columns) + "\n";
  Value v;
  for (int32_t j = 1; j <= columns; ++j) {
    // The type of column j is that of its values below the title row.
    uint16_t type = xls::kTypeError;
    for (int32_t i = 2; i <= rows; ++i) {
      ReadValue(*w, i, j, &v);
      if (v.type == xls::kTypeError) continue;
      // kTypeError stands for "no value yet". The first value sets the type and a differing one
      // turns it into string, which then stays, since anything else differs from it too. A date,
      // an empty cell and a number give string.
      type = type == xls::kTypeError || type == v.type ? v.type
                                                       : static_cast<uint16_t>(xls::kTypeString);
    }
    ReadValue(*w, 1, j, &v);
    // Holds only the short prefix with the column number and type; the title is appended as a
    // std::string, so its length cannot overrun the array.
    char line[64];
    std::snprintf(line, sizeof line, "  %3d  %-7s ", static_cast<int>(j), TypeName(type));
    out += line + util::Cp1252ToUtf8(v.text) + "\n";
  }
  std::fputs(out.c_str(), stdout);
  return kExitOk;
}

// The flags have no defaults, so each must be set before WriteSheet reads them.
struct DumpOptions {
  std::string format;
  bool utf8;
  bool titles;
  bool isoDates;
};

// Writes row by row, holding one row's text at a time, and leaves the final Flush to the caller.
void WriteSheet(const Workbook& w, const DumpOptions& o, Sink& sink) {
  const auto rows = static_cast<int32_t>(w.RowCount());
  const int32_t nc = w.ColumnCount() > 0 ? w.ColumnCount() : 0;
  Value v;
  std::vector<std::string> names;
  if (o.titles) {
    std::map<std::string, int> seen;
    for (int32_t j = 1; j <= nc; ++j) {
      ReadValue(w, 1, j, &v);
      std::string t;
      AppendText(t, v.text, o.utf8);
      if (t.empty()) t = "column " + std::to_string(j);
      // The count is kept per title before any suffix is added, so "Sum", "Sum", "Sum" become
      // "Sum", "Sum_2", "Sum_3". An empty title in column 3 has already become "column 3".
      if (int n = ++seen[t]; n > 1) t += "_" + std::to_string(n);
      names.push_back(t);
    }
  }
  std::string line, scratch;
  const int32_t firstRow = o.titles ? 2 : 1;
  if (o.format == "json") {
    sink.Add("[");
    for (int32_t i = firstRow; i <= rows; ++i) {
      // The comma goes in front of each row but the first, so none is left trailing and the loop
      // need not know which row is last.
      line.assign(i == firstRow ? "\n  " : ",\n  ");
      line += o.titles ? '{' : '[';
      for (int32_t j = 1; j <= nc; ++j) {
        if (j > 1) line += ", ";
        if (o.titles) {
          AppendJsonString(line, names[static_cast<size_t>(j - 1)]);
          line += ": ";
        }
        ReadValue(w, i, j, &v);
        AppendJsonValue(line, v, scratch);
      }
      line += o.titles ? '}' : ']';
      sink.Add(line);
    }
    // With no data rows the newline is left out and the output is "[]".
    sink.Add(rows >= firstRow ? "\n]\n" : "]\n");
    return;
  }
  const bool csv = o.format == "csv";
  auto field = csv ? AppendCsvField : AppendTsvField;
  const char sep = csv ? ',' : '\t';
  if (o.titles) {
    line.clear();
    for (size_t j = 0; j < names.size(); ++j) {
      if (j) line += sep;
      // The names were converted to the output encoding when collected; converting them again
      // would garble UTF-8 text.
      field(line, names[j]);
    }
    line += '\n';
    sink.Add(line);
  }
  for (int32_t i = firstRow; i <= rows; ++i) {
    line.clear();
    for (int32_t j = 1; j <= nc; ++j) {
      if (j > 1) line += sep;
      ReadValue(w, i, j, &v);
      // Done before the conversion and on the cell's type, so a string that merely looks like a
      // date keeps its form.
      if (o.isoDates && v.type == xls::kTypeDate) v.text = IsoDate(v.text);
      scratch.clear();
      AppendText(scratch, v.text, o.utf8);
      field(line, scratch);
    }
    line += '\n';
    sink.Add(line);
  }
}

int RunDump(const Args& args, const Common&) {
  args.Expect(1, 1);
  DumpOptions o;
  o.format = args.Get("format", "csv");
  if (o.format != "csv" && o.format != "tsv" && o.format != "json")
    Fail(kExitUsage, "unknown format " + Quote(o.format) + " (csv, tsv or json)");
  const std::string encoding = args.Get("encoding", "utf-8");
  if (encoding != "utf-8" && encoding != "utf8" && encoding != "ansi")
    Fail(kExitUsage, "unknown encoding " + Quote(encoding) + " (utf-8 or ansi)");
  const std::string dates = args.Get("dates", "text");
  if (dates != "text" && dates != "iso")
    Fail(kExitUsage, "unknown date form " + Quote(dates) + " (text or iso)");
  // JSON is written as UTF-8 even when ansi was asked for; AppendJsonValue converts its text
  // regardless, and the titles used as keys have to match.
  o.utf8 = encoding != "ansi" || o.format == "json";
  o.titles = args.Has("sheet-titles");
  o.isoDates = dates == "iso";
  const std::string output = args.Get("output", "-");
  if (output != "-" && !args.Has("force") && FileExists(output))
    Fail(kExitIo, Quote(output) + " already exists (use --force to replace it)");

  // Opened before any output is set up, so a bad workbook fails without the output file having
  // been started.
  auto w = OpenWorkbook(args);
  if (output == "-") {
    Sink sink(stdout, "standard output");
    WriteSheet(*w, o, sink);
    sink.Flush();
    // The last bytes may still sit in the C stream, so a failed write, on a full disk for
    // instance, may show only here.
    if (std::fflush(stdout) != 0) Fail(kExitIo, "cannot write standard output");
    return kExitOk;
  }
  OutputFile file(output);
  std::FILE* f = OpenFile(file.temp(), "wb");
  if (!f) Fail(kExitIo, "cannot create " + Quote(output));
  try {
    Sink sink(f, Quote(output));
    WriteSheet(*w, o, sink);
    sink.Flush();
  } catch (...) {
    // The stream is closed before the exception unwinds past file, which owns the temporary name.
    std::fclose(f);
    throw;
  }
  // Closing writes out what the stream still buffers, so its result is checked before Commit;
  // otherwise a truncated file could take the output's place.
  if (std::fclose(f) != 0) Fail(kExitIo, "cannot write " + Quote(output));
  file.Commit(true);
  return kExitOk;
}

}  // namespace

// In an option's entry the second value is its short letter, 0 for none, and the third says
// whether it takes a value. RunDump looks options up by these long names, so the two must change
// together.
std::vector<Command> XlsCommands() {
  std::vector<Command> commands = {
      {"xls info",
       "FILE",
       "Describe a workbook: version, date system, rows, columns.",
       "",
       {},
       RunInfo},
      {"xls dump",
       "[OPTIONS] FILE",
       "Write the sheet of a workbook (all its cells, the first row holding the titles).",
       "Options:\n"
       "      --format FMT      csv (the default), tsv or json (typed values: numbers,\n"
       "                        booleans as true or false, dates as ISO 8601 text, times\n"
       "                        as hh:mm:ss, empty cells as null)\n"
       "      --dates FORM      dates in CSV and TSV as text (dd/mm/yyyy, the default)\n"
       "                        or iso (yyyy-mm-dd); JSON always has ISO 8601\n"
       "      --sheet-titles    treat the first row as column titles: a header line in\n"
       "                        CSV and TSV, objects keyed by title in JSON\n"
       "      --encoding ENC    utf-8 (the default) or ansi (the workbook's code page,\n"
       "                        CSV and TSV only)\n"
       "  -o, --output FILE     write FILE instead of standard output\n"
       "      --force           replace an existing output file\n",
       {{"format", 0, true},
        {"sheet-titles", 0, false},
        {"encoding", 0, true},
        {"dates", 0, true},
        {"output", 'o', true},
        {"force", 0, false}},
       RunDump},
  };
  // Added after the commands above, so these come last in the list; the reference lets each one be
  // moved instead of copied.
  for (auto& c : BridgeXlsCommands()) commands.push_back(std::move(c));
  return commands;
}

}  // namespace tvstd::tool
