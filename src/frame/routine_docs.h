// What each routine does, in words: the description table the function
// reference (docs/functions.md) and tvhost's `help NAME` are both made from.
// The names, overloads and parameter forms come from routines.def; this table
// adds only what the routine list cannot know. It has no dependencies, so the
// host, which links none of the component, compiles it too.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace tvstd::docs {

struct RoutineDoc {
  std::string_view symbol;  // as in routines.def, e.g. "DATE_bDateSys"
  std::string_view french;  // Windows-1252 bytes, as in routines.def
  std::string_view english;
  std::string_view family;   // heading the reference groups it under
  std::string_view summary;  // what it does, one or two sentences (English)
  std::string_view errors;   // error ids it may report, e.g. "44, 45"; empty if none
  std::string_view example;  // one tvhost statement, "=>", its printed value; may be empty
  // Parameter names of each overload, in the order of routines.def's SIGs.
  std::vector<std::vector<std::string_view>> parameters;
};

// Every routine of routines.def, in its order.
const std::vector<RoutineDoc>& AllRoutineDocs();

// By symbol, French or English name (letter case ignored); null when unknown.
// A French name may also be given in UTF-8.
const RoutineDoc* FindRoutineDoc(std::string_view name);

// The families in the order the reference presents them; every RoutineDoc's
// family is one of these.
const std::vector<std::string_view>& RoutineFamilies();

// One overload as routines.def declares it: the result code and the
// parameter codes (the codes of the host's signature records).
struct OverloadForm {
  int result = 0;
  std::vector<int> params;
};

// The overloads of a routine of AllRoutineDocs(), in overload order (the host's
// overload index is the position in this list, counted from 0).
const std::vector<OverloadForm>& RoutineForms(const RoutineDoc& doc);

// Words for the codes: "string", "integer", ... for a parameter code, and
// "none", "short", "boolean", ... for a result code; "?" for a code the table
// does not use.
std::string_view ParameterFormName(int code);
std::string_view ResultTypeName(int code);

}  // namespace tvstd::docs
