// The reference host's call path against a small function table of probe
// routines: the overload it picks, the argument forms, sizes and flags it
// passes, the values it copies back, and how it prints results and errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/context.h"
#include "frame/messages.h"

// The host is a program, not a library: its call shell is compiled in here
// (its helpers come with host_helpers_test.cpp).
#include "../../host/call.cpp"
#include "../../host/commands.cpp"
#include "../../host/marshal.cpp"
#include "../../host/parse.cpp"
#include "../../host/progress.cpp"
#include "../../host/progress_meter.cpp"
#include "../../host/script.cpp"
#include "../../host/wording.cpp"

using namespace tvhost;

namespace {

// What the last probe call received.
struct Seen {
  int overload = -1;
  int count = -1;
  std::vector<uint8_t> types, flags;
  std::vector<uint16_t> sizes;
  std::vector<std::vector<uint8_t>> values;  // first 16 bytes of each argument
} gSeen;

void Record(TvCallContext* ctx) {
  gSeen = Seen{};
  gSeen.overload = ctx->overload;
  gSeen.count = ctx->argCount;
  for (int i = 1; i <= ctx->argCount; ++i) {
    gSeen.types.push_back(tvstd::CtxArgType(ctx, i));
    gSeen.flags.push_back(tvstd::CtxArgFlag(ctx, i));
    gSeen.sizes.push_back(tvstd::CtxArgSize(ctx, i));
    const auto* p = static_cast<const uint8_t*>(tvstd::CtxArgPtr(ctx, i));
    gSeen.values.emplace_back(p, p + 16);
  }
}

int TVSTD_CALL Probe(TvCallContext* ctx) {
  Record(ctx);
  return tvstd::CtxSetLong(ctx, 100 + ctx->overload);
}

// Writes 1.5 into a Currency argument, or 42 into an integer one, and marks it.
int TVSTD_CALL Out(TvCallContext* ctx) {
  Record(ctx);
  void* p = tvstd::CtxArgPtr(ctx, 1);
  if (ctx->overload == 0) {
    const uint8_t oneAndAHalf[10] = {0x60, 0xE3, 0x16, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(p, oneAndAHalf, 10);
  } else {
    const int32_t v = 42;
    std::memcpy(p, &v, 4);
  }
  tvstd::CtxMarkOutput(ctx, 1);
  return 1;
}

int TVSTD_CALL Fail(TvCallContext* ctx) {
  return ctx->overload == 0 ? tvstd::ReportError(ctx, 1) : 0;
}

int TVSTD_CALL Results(TvCallContext* ctx) {
  switch (ctx->overload) {
    case 0: return tvstd::CtxSetString(ctx, "caf\xE9 \x80");
    case 1: {
      const uint8_t minusHalf[10] = {0xE0, 0x5E, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
      return tvstd::CtxSetCurrency(ctx, minusHalf);
    }
    case 2: return tvstd::CtxSetReal(ctx, 0.1);
    case 3: return tvstd::CtxSetBool(ctx, 1);
    default: return 1;  // a procedure: nothing stored
  }
}

constexpr TvSignature Sig(uint8_t result, std::initializer_list<uint8_t> params) {
  TvSignature s{};
  s.count = static_cast<uint8_t>(params.size());
  s.result = result;
  int i = 0;
  for (uint8_t p : params) s.params[i++].code = p;
  return s;
}

const TvSignature kSigs[] = {
    // Sonde / Probe
    Sig(2, {0x02}),
    Sig(2, {0x08}),
    Sig(2, {0x00}),
    Sig(2, {0x05}),
    Sig(2, {0x02, 0x02}),
    // Octets / Bytes
    Sig(2, {0x0B}),
    // Montant / Amount
    Sig(2, {0x13}),
    // Sortie / Out
    Sig(0, {0x07}),
    Sig(0, {0x02}),
    // Échec / Fail
    Sig(3, {}),
    Sig(3, {0x02}),
    // Résultats / Results
    Sig(6, {}),
    Sig(8, {0x02}),
    Sig(4, {0x05}),
    Sig(3, {0x02, 0x02}),
    Sig(0, {0x08}),
    // EstPair / IsEven
    Sig(3, {0x04}),
};

const TvFunctionEntry kFunctions[] = {
    {5, &kSigs[0], "Sonde", "Probe", &Probe, 0},
    {1, &kSigs[5], "Octets", "Bytes", &Probe, 0},
    {1, &kSigs[6], "Montant", "Amount", &Probe, 0},
    {2, &kSigs[7], "Sortie", "Out", &Out, 0},
    {2, &kSigs[9],
     "\xC9"
     "chec",
     "Fail", &Fail, 0},
    {5, &kSigs[11], "R\xE9sultats", "Results", &Results, 0},
    // Named as a function of the description table, so that help finds it.
    {1, &kSigs[16], "EstPair", "IsEven", &Probe, 0},
};

const TvConstant kConstants[] = {
    {"cSept", "cSeven", 3, 7},
    {"cUn", "cOne", 12, reinterpret_cast<tv_addr_t>("\x01")},
};

int gReleases = 0;
int TVSTD_CALL Entry(int16_t command, tv_addr_t a, tv_addr_t b) {
  if (command == TV_CMD_RELEASE_RECORD) ++gReleases;
  return DLL_bCommande(command, a, b);
}

class HostSession : public ::testing::Test {
 protected:
  HostSession() : out_(std::tmpfile()) {
    TvHostDescription d{};
    d.functionCount = sizeof kFunctions / sizeof kFunctions[0];
    d.functionTable = reinterpret_cast<tv_addr_t>(kFunctions);
    d.constantCount = 2;
    d.constantTable = reinterpret_cast<tv_addr_t>(kConstants);
    inst_.language = 0;
    // Values and diagnostics in one stream, in the order they come.
    session_ =
        std::make_unique<Session>(&Entry, reinterpret_cast<tv_addr_t>(&inst_), 0, d, out_, out_);
    session_->SetLanguage(Lang::En);
    session_->SetSourceName("t.tl");
  }
  ~HostSession() override { std::fclose(out_); }

  // Runs one line and answers what it printed.
  std::string Run(const std::string& line) {
    std::fflush(out_);
    long start = std::ftell(out_);
    session_->RunLine(line, 3);
    std::fflush(out_);
    long end = std::ftell(out_);
    std::string text(static_cast<size_t>(end - start), '\0');
    std::fseek(out_, start, SEEK_SET);
    size_t got = std::fread(text.data(), 1, text.size(), out_);
    text.resize(got);
    std::fseek(out_, end, SEEK_SET);
    return text;
  }

  FILE* out_;
  TvInstanceRecord inst_{};
  std::unique_ptr<Session> session_;
};

TEST_F(HostSession, OverloadAndArgumentForms) {
  struct Row {
    const char* line;
    const char* printed;
    int overload;
    std::vector<uint8_t> types;
    std::vector<uint16_t> sizes;
    std::vector<uint8_t> flags;
    std::vector<uint8_t> firstBytes;  // leading bytes of argument 1
  } rows[] = {
      // Integers go to the integer form; "any" comes later in the entry.
      {"Probe(-2)", "100\n", 0, {5}, {4}, {'C'}, {0xFE, 0xFF, 0xFF, 0xFF}},
      // Code 0x08 counts the terminator.
      {"sonde(\"abc\")", "101\n", 1, {15}, {4}, {'C'}, {'a', 'b', 'c', 0}},
      // A real reaches "any" in its own form: no conversion is needed there.
      {"Probe(0.5)", "102\n", 2, {9}, {8}, {'C'}, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F}},
      {"Probe(True)", "102\n", 2, {5}, {4}, {'C'}, {1, 0, 0, 0}},
      {"Probe(1, 2)", "104\n", 4, {5, 5}, {4, 4}, {'C', 'C'}, {1, 0, 0, 0}},
      // Constants are constant arguments, by either name and any case.
      {"Probe(CSEPT)", "100\n", 0, {5}, {4}, {'C'}, {7, 0, 0, 0}},
      {"Probe(cOne)", "101\n", 1, {15}, {2}, {'C'}, {1, 0}},
      // Code 0x0B: the byte count without the terminator, which still follows.
      {"Bytes(\"abc\")", "100\n", 0, {15}, {3}, {'C'}, {'a', 'b', 'c', 0}},
      // Strings reach the component in Windows-1252.
      {"Octets(\"é€\")", "100\n", 0, {15}, {2}, {'C'}, {0xE9, 0x80, 0}},
      {"Bytes(\"\")", "100\n", 0, {15}, {0}, {'C'}, {0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(Run(r.line), r.printed);
    EXPECT_EQ(gSeen.overload, r.overload);
    EXPECT_EQ(gSeen.count, static_cast<int>(r.types.size()));
    EXPECT_EQ(gSeen.types, r.types);
    EXPECT_EQ(gSeen.sizes, r.sizes);
    EXPECT_EQ(gSeen.flags, r.flags);
    ASSERT_FALSE(gSeen.values.empty());
    EXPECT_EQ(std::vector<uint8_t>(gSeen.values[0].begin(),
                                   gSeen.values[0].begin() + r.firstBytes.size()),
              r.firstBytes);
  }
}

TEST_F(HostSession, VariablesAreNotConstants) {
  EXPECT_EQ(Run("v = 3; Probe(v)"), "100\n");
  EXPECT_EQ(gSeen.flags, std::vector<uint8_t>{0});
  // A computed value is not a constant either.
  EXPECT_EQ(Run("Probe(v + 1)"), "100\n");
  EXPECT_EQ(gSeen.flags, std::vector<uint8_t>{0});
}

TEST_F(HostSession, CurrencyArguments) {
  struct Row {
    const char* line;
    std::vector<uint8_t> bytes;
  } rows[] = {
      // 15.245 as a double lies below 15.245: the literal's text is what counts.
      {"Amount(15.245)", {0xC8, 0x9E, 0xE8, 0, 0, 0, 0, 0, 0, 0}},
      {"Amount(-1)", {0xC0, 0xBD, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"Amount(Results(1))", {0xE0, 0x5E, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"x = 15.245; Amount(x)", {0xC8, 0x9E, 0xE8, 0, 0, 0, 0, 0, 0, 0}},
      {"Amount(15.2 + 0.045)", {0xC8, 0x9E, 0xE8, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(Run(r.line), "100\n");
    EXPECT_EQ(gSeen.types, std::vector<uint8_t>{10});
    EXPECT_EQ(gSeen.sizes, std::vector<uint16_t>{10});
    ASSERT_EQ(gSeen.values.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(gSeen.values[0].begin(), gSeen.values[0].begin() + 10), r.bytes);
  }
  EXPECT_EQ(Run("Amount(604462909807314587.353088)"),
            "t.tl:3: argument 1 of Amount: 604462909807314587.353088 is out of the Currency "
            "range\n");
}

TEST_F(HostSession, OutputArgumentsAreCopiedBack) {
  EXPECT_EQ(Run("m = Results(1); Out(m); m"), "1.5\n");
  // A variable not set yet may receive a Currency result.
  EXPECT_EQ(Run("Sortie(perte); perte"), "1.5\n");
  EXPECT_EQ(Run("n = 5; Out(n); n"), "42\n");
  // A literal is constant: the routine's mark is refused, nothing to copy.
  EXPECT_EQ(Run("Out(5)"), "");
  EXPECT_EQ(gSeen.flags, std::vector<uint8_t>{'C'});
}

TEST_F(HostSession, ResultsPrintedByTheirStoredType) {
  EXPECT_EQ(Run("Results()"), "café €\n");
  EXPECT_EQ(Run("Résultats(1)"), "-0.5\n");
  EXPECT_EQ(Run("resultats(0.1)"), "0.1\n");
  EXPECT_EQ(Run("Results(2, 3)"), "1\n");
  EXPECT_EQ(Run("Results(\"procedure\")"), "");
  EXPECT_EQ(Run("s = Results(); s + \"!\""), "café €!\n");
}

TEST_F(HostSession, ErrorsArePrintedAndReleased) {
  gReleases = 0;
  EXPECT_EQ(Run("Fail()"), "error 1: Date invalide\n");
  EXPECT_EQ(gReleases, 1);
  EXPECT_EQ(Run("Echec(1)"), "error\n");
  EXPECT_EQ(gReleases, 1);
  // A failed call inside an assignment leaves the variable unset.
  EXPECT_EQ(Run("z = Fail(); z"), "error 1: Date invalide\nt.tl:3: unknown name z\n");
}

TEST_F(HostSession, BadInputGivesOneLine) {
  struct Row {
    const char* line;
    const char* printed;
  } rows[] = {
      {"Nowhere(1)", "t.tl:3: unknown function Nowhere\n"},
      {"Probe(\"a\", \"b\")", "t.tl:3: Probe: no overload takes (string, string)\n"},
      {"Probe(\"abc", "t.tl:3: unterminated string\n"},
      {"Probe(1,", "t.tl:3: expected a value instead of end of statement\n"},
      {"Probe(4294967296)", "t.tl:3: argument 1 of Probe: 4294967296 does not fit in 32 bits\n"},
      {"Probe", "t.tl:3: Probe is a function: call it with ( )\n"},
      {"cSept = 1", "t.tl:3: cannot assign to the constant cSept\n"},
  };
  for (const Row& r : rows) EXPECT_EQ(Run(r.line), r.printed) << r.line;
}

TEST_F(HostSession, OperatorsAndPrecedence) {
  struct Row {
    const char* line;
    const char* printed;
  } rows[] = {
      {"1 + 2 * 3", "7\n"},
      {"(1 + 2) * 3", "9\n"},
      {"2 - 3 - 4", "-5\n"},
      {"-2 * -3", "6\n"},
      // "/" divides as reals; an exact quotient still prints as an integer.
      {"7 / 2", "3.5\n"},
      {"10 / 4 * 2", "5\n"},
      {"1.5 * 2 - 1", "2\n"},
      {"\"ab\" + \"c\" = \"abc\"", "1\n"},
      {"\"a\" < \"b\"", "1\n"},
      {"1 = 1.0", "1\n"},
      {"2 <> 2", "0\n"},
      {"3 >= 4 - 1", "1\n"},
      {"1 = Vrai", "1\n"},
      // ET binds tighter than OU; PAS looser than a comparison.
      {"Vrai OU Faux ET Faux", "1\n"},
      {"(Vrai OR False) AND False", "0\n"},
      {"PAS 1 = 2", "1\n"},
      {"not True or True", "1\n"},
      {"1 < 2 et 2 < 3", "1\n"},
      // The right side is not looked at once the left one decides.
      {"Faux ET nulle", "0\n"},
      {"Vrai OU nulle", "1\n"},
      // An integer is a truth value, as the component's short answers are.
      {"PAS 0", "1\n"},
      // "=" at the start assigns, elsewhere compares.
      {"x = 2 = 2; x", "1\n"},
      // A quotient is a real: it goes where a real does.
      {"Probe(1 + 2 * 3); Probe(10 / 4)", "100\n102\n"},
  };
  for (const Row& r : rows) EXPECT_EQ(Run(r.line), r.printed) << r.line;
}

TEST_F(HostSession, OperatorErrors) {
  struct Row {
    const char* line;
    const char* printed;
  } rows[] = {
      {"0x7FFFFFFFFFFFFFFF * 2", "t.tl:3: integer overflow\n"},
      {"-0x7FFFFFFFFFFFFFFF - 2", "t.tl:3: integer overflow\n"},
      {"1 / 0", "t.tl:3: division by zero\n"},
      {"1.5 / 0.0", "t.tl:3: division by zero\n"},
      {"1 < 2 < 3", "t.tl:3: comparisons do not chain: join them with AND\n"},
      {"\"a\" * 2", "t.tl:3: cannot multiply a string by an integer\n"},
      {"\"a\" - \"b\"", "t.tl:3: cannot subtract a string from a string\n"},
      {"\"a\" < 1", "t.tl:3: cannot compare a string and an integer\n"},
      {"1 ET \"x\"", "t.tl:3: a string is not a truth value\n"},
      {"PAS 1.5", "t.tl:3: a real is not a truth value\n"},
      {"1 +", "t.tl:3: expected a value instead of end of statement\n"},
      {"ET 1", "t.tl:3: expected a value instead of \"ET\"\n"},
      {"ou = 1", "t.tl:3: cannot assign to the constant ou\n"},
      {"1 <", "t.tl:3: expected a value instead of end of statement\n"},
  };
  for (const Row& r : rows) EXPECT_EQ(Run(r.line), r.printed) << r.line;
}

TEST_F(HostSession, MessagesFollowTheLanguage) {
  session_->SetLanguage(Lang::Fr);
  EXPECT_EQ(Run("Nowhere(1)"), "t.tl:3: fonction inconnue Nowhere\n");
  EXPECT_EQ(Run("1 + \"a\""), "t.tl:3: impossible d'additionner un entier et une cha\xC3\xAEne\n");
  EXPECT_EQ(Run("Probe(\"a\", \"b\")"),
            "t.tl:3: Probe : aucune forme n'accepte (cha\xC3\xAEne, cha\xC3\xAEne)\n");
  EXPECT_EQ(Run("Probe(4294967296)"),
            "t.tl:3: argument 1 de Probe : 4294967296 ne tient pas sur 32 bits\n");
  // At the prompt no file name: just the message.
  session_->SetSourceName("");
  EXPECT_EQ(Run("nulle"), "nom inconnu nulle\n");
}

TEST_F(HostSession, CountsWhatFailed) {
  Run("Probe(1)");
  EXPECT_EQ(session_->HostErrors(), 0);
  EXPECT_EQ(session_->RoutineErrors(), 0);
  Run("Fail(); nulle; 1 / 0");
  EXPECT_EQ(session_->HostErrors(), 2);
  EXPECT_EQ(session_->RoutineErrors(), 1);
}

TEST(HostValues, StringsQuotedAndListsSplit) {
  struct Row {
    const char* text;
    std::vector<std::string> plain, quoted;
  } rows[] = {
      {"1", {"1"}, {"\"1\""}},
      {"say \"hi\"", {"say \"hi\""}, {"\"say \"\"hi\"\"\""}},
      {"", {""}, {"\"\""}},
      // The component's lists: CR LF between and after the items.
      {"a.txt\r\nb.txt\r\n", {"a.txt", "b.txt"}, {"\"a.txt\"", "\"b.txt\""}},
      {"a\r\nb", {"a", "b"}, {"\"a\"", "\"b\""}},
      {"\r\n", {""}, {"\"\""}},
  };
  for (const Row& r : rows) {
    Value v;
    v.kind = Value::String;
    v.s = r.text;
    EXPECT_EQ(FormatValue(v, false), r.plain) << r.text;
    EXPECT_EQ(FormatValue(v, true), r.quoted) << r.text;
  }
  Value n;
  n.kind = Value::Int;
  n.i = 1;
  EXPECT_EQ(FormatValue(n, true), std::vector<std::string>{"1"});
}

TEST_F(HostSession, EchoAndQuotedValues) {
  session_->SetEcho(true);
  session_->SetQuoteStrings(true);
  EXPECT_EQ(Run("Probe(1);  s = Results() // the rest"), "> Probe(1)\n100\n> s = Results()\n");
  EXPECT_EQ(Run("s; 1"), "> s\n\"caf\xC3\xA9 \xE2\x82\xAC\"\n> 1\n1\n");
  EXPECT_EQ(Run("  // a comment"), "// a comment\n");
  EXPECT_EQ(Run(""), "\n");
  EXPECT_EQ(Run("nulle"), "> nulle\nt.tl:3: unknown name nulle\n");
  EXPECT_EQ(Run("Probe(1"),
            "> Probe(1\nt.tl:3: expected \",\" or \")\" instead of end of statement\n");
}

TEST_F(HostSession, HelpShowsBothNamesOverloadsAndDescription) {
  const tvstd::docs::RoutineDoc* doc = tvstd::docs::FindRoutineDoc("EstPair");
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->parameters.size(), 1u);
  ASSERT_EQ(doc->parameters[0].size(), 1u);
  const std::string text = Run("help estpair");
  EXPECT_EQ(text.substr(0, text.find('\n')), "EstPair / IsEven");
  EXPECT_NE(text.find("  0  EstPair(" + std::string(doc->parameters[0][0]) + ": long) -> bool\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(std::string(doc->summary) + "\n"), std::string::npos) << text;
  if (!doc->example.empty()) {
    EXPECT_NE(text.find("Example: " + std::string(doc->example)), std::string::npos) << text;
  }
  // Without a description: the overloads from the table, parameters numbered.
  const std::string probe = Run("help Sonde");
  EXPECT_NE(probe.find("  4  Sonde(p1: int, p2: int) -> long\n"), std::string::npos) << probe;
  EXPECT_NE(probe.find("(no description)"), std::string::npos) << probe;
  EXPECT_NE(Run("help Sortie").find("\n  0  Sortie(p1: currency ref)\n"), std::string::npos);
  EXPECT_EQ(Run("help cun"), "cUn / cOne: constant, value \"\x01\"\n");
  EXPECT_EQ(Run("help Nowhere"),
            "t.tl:3: Nowhere: neither a function nor a constant (try: functions Nowhere)\n");
  EXPECT_EQ(Run("help").substr(0, 9), "Commands:");
}

TEST_F(HostSession, ListsMatchEitherName) {
  struct Row {
    const char* line;
    const char* printed;
  } rows[] = {
      {"functions prob", "Sonde  Probe\n"},
      {"functions *s", "Octets     Bytes\nR\xC3\xA9sultats  Results\n"},
      {"functions ?chec",
       "\xC3\x89"
       "chec  Fail\n"},
      {"functions resultats // accents and case do not count", "R\xC3\xA9sultats  Results\n"},
      {"functions zz*", "nothing matches zz*\n"},
      {"constants", "cSept  cSeven  7\ncUn    cOne    \"\x01\"\n"},
      {"constants *sept", "cSept  cSeven  7\n"},
  };
  for (const Row& r : rows) EXPECT_EQ(Run(r.line), r.printed) << r.line;
}

TEST_F(HostSession, CommandsAndNamesApart) {
  // A command word followed by "=" or "(" is a statement.
  EXPECT_EQ(Run("help = 3; Probe(help)"), "100\n");
  EXPECT_EQ(Run("quit 1"), "t.tl:3: quit takes no argument\n");
  EXPECT_FALSE(session_->QuitRequested());
  EXPECT_EQ(Run("exit()"), "");
  EXPECT_TRUE(session_->QuitRequested());

  const std::vector<std::string> words = session_->CompletionWords();
  for (const char* w : {"functions", "help", "Sonde", "Probe", "R\xC3\xA9sultats", "cSeven"})
    EXPECT_NE(std::find(words.begin(), words.end(), w), words.end()) << w;
}

TEST_F(HostSession, ScreenshotCommand) {
  EXPECT_EQ(Run("screenshot"), "t.tl:3: screenshot: name a .png file\n");
  std::string asked;
  session_->SetScreenshot([&](const std::string& path, std::string* message) {
    asked = path;
    *message = path == "bad.png" ? "cannot write" : path + ": 4 x 3";
    return path != "bad.png";
  });
  EXPECT_EQ(Run("screenshot \"with space.png\""), "with space.png: 4 x 3\n");
  EXPECT_EQ(asked, "with space.png");
  EXPECT_EQ(Run("screenshot /tmp/a//b.png"), "/tmp/a//b.png: 4 x 3\n");
  EXPECT_EQ(Run("screenshot bad.png"), "t.tl:3: screenshot: cannot write\n");
}

}  // namespace
