// tvstd xls info | dump: the sheet the spreadsheet reader builds from a
// workbook, as a summary or as CSV, TSV or JSON. The workbook's text is in the
// ANSI code page (Windows-1252); it is written as UTF-8 unless asked otherwise.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bridge/bridge.h"
#include "cli.h"
#include "console.h"
#include "frame/cp1252.h"
#include "xls/workbook.h"

namespace tvstd::tool {
namespace {

using xls::CellRecord;
using xls::Workbook;

// The rows and columns of the sheet, numbered as the xls functions number them.
struct Sheet {
  std::vector<uint16_t> rows;     // distinct rows in order of appearance
  std::vector<uint16_t> columns;  // sorted distinct columns
  std::map<uint32_t, const CellRecord*> cells;
};

Sheet MapSheet(const Workbook& w) {
  Sheet s;
  bool first = true;
  uint16_t previous = 0;
  for (const CellRecord* c : w.Cells()) {
    if (first || c->row_ != previous) s.rows.push_back(c->row_);
    first = false;
    previous = c->row_;
    s.cells.emplace((uint32_t{c->row_} << 16) | c->column_, c);
    auto it = std::lower_bound(s.columns.begin(), s.columns.end(), c->column_);
    if ((it == s.columns.end() || *it != c->column_) && s.columns.size() < xls::kMaxColumns)
      s.columns.insert(it, c->column_);
  }
  return s;
}

const TvInstanceRecord* EnglishInstance() {
  static TvInstanceRecord record = [] {
    TvInstanceRecord r{};
    r.language = 1;
    return r;
  }();
  return &record;
}

std::unique_ptr<Workbook> OpenWorkbook(const Args& args) {
  const std::string path = args.Positional()[0];
  if (!FileExists(path)) Fail(kExitIo, "cannot open " + Quote(path));
  auto w = std::make_unique<Workbook>(EnglishInstance(), 0);
  if (!w->Open(EngineName(path).c_str())) Fail(kExitData, util::Cp1252ToUtf8(w->ErrorText()));
  return w;
}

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

// One value of the sheet: its text as the xls functions give it and its type
// (kTypeError for an empty place).
struct Value {
  std::string text;
  uint16_t type = xls::kTypeError;
};

Value ValueAt(Workbook& w, const Sheet& s, size_t i, size_t j) {
  Value v;
  auto it = s.cells.find((uint32_t{s.rows[i]} << 16) | s.columns[j]);
  if (it == s.cells.end()) return v;
  if (!w.Data(static_cast<int32_t>(i + 1), static_cast<int32_t>(j + 1), 32767, &v.text))
    v.text.clear();
  v.type = w.TypeOf(*it->second);
  return v;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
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
  return out + "\"";
}

// "dd/mm/yyyy" as ISO 8601; other texts unchanged.
std::string IsoDate(const std::string& t) {
  if (t.size() == 10 && t[2] == '/' && t[5] == '/')
    return t.substr(6, 4) + "-" + t.substr(3, 2) + "-" + t.substr(0, 2);
  return t;
}

bool IsJsonNumber(const std::string& t) {
  if (t.empty()) return false;
  char* end = nullptr;
  const double d = std::strtod(t.c_str(), &end);
  return end && *end == '\0' && std::isfinite(d) && t.find_first_of("xXnNiI") == std::string::npos;
}

std::string JsonValue(const Value& v, bool utf8) {
  const std::string text = utf8 ? util::Cp1252ToUtf8(v.text) : v.text;
  if (v.type == xls::kTypeError) return "null";
  if (v.type == xls::kTypeDouble && IsJsonNumber(text)) return text;
  if (v.type == xls::kTypeDate) return JsonString(IsoDate(text));
  return JsonString(text);
}

std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string TsvField(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

int RunInfo(const Args& args, const Common&) {
  args.Expect(1, 1);
  auto w = OpenWorkbook(args);
  const Sheet s = MapSheet(*w);
  std::string out;
  out += "file: " + args.Positional()[0] + "\n";
  out += "version: BIFF" + std::to_string(VersionOf(*w)) + "\n";
  out += std::string("dates: ") + (w->Is1904() ? "1904" : "1900") + " system\n";
  out += "rows: " + std::to_string(s.rows.size()) + " (the first holds the titles)\n";
  out += "columns: " + std::to_string(s.columns.size()) + "\n";
  for (size_t j = 0; j < s.columns.size(); ++j) {
    // The type of column j is that of its values below the title row.
    uint16_t type = xls::kTypeError;
    for (size_t i = 1; i < s.rows.size(); ++i) {
      const Value v = ValueAt(*w, s, i, j);
      if (v.type == xls::kTypeError) continue;
      type = type == xls::kTypeError || type == v.type ? v.type
                                                       : static_cast<uint16_t>(xls::kTypeString);
    }
    const Value title = ValueAt(*w, s, 0, j);
    char line[64];
    std::snprintf(line, sizeof line, "  %3zu  %-7s ", j + 1, TypeName(type));
    out += line + util::Cp1252ToUtf8(title.text) + "\n";
  }
  std::fputs(out.c_str(), stdout);
  return kExitOk;
}

int RunDump(const Args& args, const Common&) {
  args.Expect(1, 1);
  const std::string format = args.Get("format", "csv");
  if (format != "csv" && format != "tsv" && format != "json")
    Fail(kExitUsage, "unknown format " + Quote(format) + " (csv, tsv or json)");
  const std::string encoding = args.Get("encoding", "utf-8");
  if (encoding != "utf-8" && encoding != "utf8" && encoding != "ansi")
    Fail(kExitUsage, "unknown encoding " + Quote(encoding) + " (utf-8 or ansi)");
  const bool utf8 = encoding != "ansi" || format == "json";
  const bool titles = args.Has("sheet-titles");
  const std::string output = args.Get("output", "-");
  if (output != "-" && !args.Has("force") && FileExists(output))
    Fail(kExitIo, Quote(output) + " already exists (use --force to replace it)");

  auto w = OpenWorkbook(args);
  const Sheet s = MapSheet(*w);
  const size_t nc = s.columns.size();
  std::vector<std::string> names;
  if (titles) {
    std::map<std::string, int> seen;
    for (size_t j = 0; j < nc; ++j) {
      std::string t = ValueAt(*w, s, 0, j).text;
      if (utf8) t = util::Cp1252ToUtf8(t);
      if (t.empty()) t = "column " + std::to_string(j + 1);
      if (int n = ++seen[t]; n > 1) t += "_" + std::to_string(n);
      names.push_back(t);
    }
  }

  std::string out;
  const size_t firstRow = titles ? 1 : 0;
  if (format == "json") {
    out += "[";
    for (size_t i = firstRow; i < s.rows.size(); ++i) {
      out += i == firstRow ? "\n  " : ",\n  ";
      out += titles ? "{" : "[";
      for (size_t j = 0; j < nc; ++j) {
        if (j) out += ", ";
        if (titles) out += JsonString(names[j]) + ": ";
        out += JsonValue(ValueAt(*w, s, i, j), true);
      }
      out += titles ? "}" : "]";
    }
    out += s.rows.size() > firstRow ? "\n]\n" : "]\n";
  } else {
    auto field = format == "csv" ? CsvField : TsvField;
    const char* sep = format == "csv" ? "," : "\t";
    if (titles) {
      for (size_t j = 0; j < nc; ++j) out += (j ? sep : "") + field(names[j]);
      out += "\n";
    }
    for (size_t i = firstRow; i < s.rows.size(); ++i) {
      for (size_t j = 0; j < nc; ++j) {
        std::string t = ValueAt(*w, s, i, j).text;
        out += (j ? sep : "") + field(utf8 ? util::Cp1252ToUtf8(t) : t);
      }
      out += "\n";
    }
  }

  if (output == "-") {
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size())
      Fail(kExitIo, "cannot write standard output");
    return kExitOk;
  }
  OutputFile file(output);
  std::FILE* f = OpenFile(file.temp(), "wb");
  if (!f) Fail(kExitIo, "cannot create " + Quote(output));
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  if (std::fclose(f) != 0 || !ok) Fail(kExitIo, "cannot write " + Quote(output));
  file.Commit(true);
  return kExitOk;
}

}  // namespace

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
       "                        dates as ISO 8601 text, times as hh:mm:ss, empty as null)\n"
       "      --sheet-titles    treat the first row as column titles: a header line in\n"
       "                        CSV and TSV, objects keyed by title in JSON\n"
       "      --encoding ENC    utf-8 (the default) or ansi (the workbook's code page,\n"
       "                        CSV and TSV only)\n"
       "  -o, --output FILE     write FILE instead of standard output\n"
       "      --force           replace an existing output file\n",
       {{"format", 0, true},
        {"sheet-titles", 0, false},
        {"encoding", 0, true},
        {"output", 'o', true},
        {"force", 0, false}},
       RunDump},
  };
  for (auto& c : BridgeXlsCommands()) commands.push_back(std::move(c));
  return commands;
}

}  // namespace tvstd::tool
