// Message-file texts as formats: a text from a file is used only where its
// conversions are the compiled-in text's own, on every path that formats a
// message (ReportError, LoadMessage, MessageString) and through the routines
// that show one; otherwise the compiled-in text stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "frame/bytes.h"
#include "frame/messages.h"
#include "frame/routines.h"
#include "support/call_frame.h"
#include "support/layer_files.h"
#include "tvstd/abi.h"

namespace tvstd {
namespace {

using testing::CallFrame;

TEST(SameConversions, AcceptsOnlyTheReferencesOwnConversions) {
  struct Case {
    const char* text;
    const char* reference;
    bool same;
  };
  const Case cases[] = {
      {"Zone %s fehlt", "La zone %s", true},
      {"Datei %s", "Le fichier %-.60s", true},  // flags and precision are the text's own
      {"Handle %5i", "handle %d", true},
      {"100%% sure", "no conversion", true},
      {"%-.60s to %.9s", "%s en %s", true},
      {"%s%s", "Date invalide", false},  // more placeholders than the call passes
      {"%s", "Date invalide", false},
      {"%d%n", "handle %d", false},  // %n writes through the argument list
      {"%n", "", false},
      {"Dim%s", "Dimanche", false},
      {"%d", "%s", false},  // another kind of argument
      {"%s then %d", "%d then %s", false},
      {"%*d", "%d", false},  // width and precision from the arguments
      {"%.*s", "%s", false},
      {"%ld", "%d", false},   // length modifiers
      {"%1$s", "%s", false},  // positions
      {"%9999d", "%d", false},
      {"%.1000s", "%s", false},
      {"%05s", "%s", false},  // flags a text conversion has no meaning for
      {"%#d", "%d", false},
      {"%x", "%d", false},
      {"%p", "%s", false},
      {"ends in %", "ends", false},
      {"%", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SameConversions(c.text, c.reference), c.same) << c.text << " for " << c.reference;
  // Every compiled-in text fits its own id in both languages.
  for (size_t i = 0; i < kMessageCount; ++i) {
    EXPECT_TRUE(MessageTextFits(kMessageTable[i].fr, kMessageTable[i].id, 0))
        << kMessageTable[i].id;
    EXPECT_TRUE(MessageTextFits(kMessageTable[i].en, kMessageTable[i].id, 1))
        << kMessageTable[i].id;
  }
  EXPECT_TRUE(MessageTextFits("no conversion", 70, 0));  // an id without a text of its own
  EXPECT_FALSE(MessageTextFits("%s", 70, 0));
}

TEST(FormatMessageText, OneArgumentOfEitherKindAndNothingElse) {
  const long seven = 7;
  struct Case {
    const char* format;
    MessageArgument arg;
    const char* expected;
  };
  const Case cases[] = {
      {"Zone %s", {"CLIENTS", nullptr}, "Zone CLIENTS"},
      {"[%-.3s]", {"CLIENTS", nullptr}, "[CLI]"},
      {"handle %d.", {nullptr, &seven}, "handle 7."},
      {"handle %03i.", {"12abc", nullptr}, "handle 012."},  // a text meets %d as its number
      {"file %s", {nullptr, &seven}, "file 7"},             // a number meets %s as its digits
      {"%s to %s", {"a", nullptr}, "a to "},                // a second conversion gets nothing
      {"%d and %d", {nullptr, &seven}, "7 and 0"},
      {"%s", {}, ""},
      {"100%%", {}, "100%"},
      // What is not a conversion a message may use stays as written.
      {"%n%s%*d%", {"x", nullptr}, "%nx%*d%"},
  };
  for (const Case& c : cases) {
    char out[64];
    std::memset(out, '#', sizeof out);
    FormatMessageText(out, sizeof out, c.format, c.arg);
    EXPECT_STREQ(out, c.expected) << c.format;
  }
  char small[5];
  FormatMessageText(small, sizeof small, "%s!", {"abcdefgh", nullptr});
  EXPECT_STREQ(small, "abcd");
  FormatMessageText(small, 1, "%s", {"abc", nullptr});
  EXPECT_STREQ(small, "");
}

// A message file holding the given texts, in a folder of the test's own.
class MessageFileFormats : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FileLayerInit());
    char temp[kMaxPath + 1], name[kMaxPath + 1];
    ASSERT_TRUE(TempDirectory(temp, sizeof temp));
    ASSERT_TRUE(TempFileName(temp, "msg", name, sizeof name));
    ASSERT_TRUE(FileDelete(name));
    dir_ = name;
    ASSERT_TRUE(DirCreate(dir_.c_str()));
    file_ = dir_ + "\\messages.bin";
    ASSERT_LT(file_.size(), sizeof inst_.messageFile);
    std::memcpy(inst_.messageFile, file_.c_str(), file_.size() + 1);
  }
  void TearDown() override {
    FileDelete(file_.c_str());
    DirRemove(dir_.c_str());
    FileLayerTerm();
  }

  // Header, one directory entry (the index), the index, the texts.
  void Write(const std::vector<std::pair<uint32_t, std::string>>& texts) {
    std::vector<uint8_t> b(4 + 16 + 8 * (texts.size() + 1), 0);
    StoreLe16(b.data() + 2, 1);
    StoreLe32(b.data() + 4, 8);
    StoreLe32(b.data() + 8, 20);
    for (size_t i = 0; i < texts.size(); ++i) {
      StoreLe32(b.data() + 20 + 8 * i, texts[i].first);
      StoreLe32(b.data() + 24 + 8 * i, static_cast<uint32_t>(b.size()));
      uint8_t length[4];
      StoreLe32(length, static_cast<uint32_t>(texts[i].second.size() + 1));
      b.insert(b.end(), length, length + 4);
      b.insert(b.end(), texts[i].second.begin(), texts[i].second.end());
      b.push_back(0);
    }
    testing::WriteLayerFile(file_, b);
  }

  std::string Reported(int id, const char* text) {
    TvCallContext ctx{};
    ctx.instance = reinterpret_cast<tv_addr_t>(&inst_);
    ReportError(&ctx, id, text);
    return Take(ctx);
  }
  std::string Reported(int id, long number) {
    TvCallContext ctx{};
    ctx.instance = reinterpret_cast<tv_addr_t>(&inst_);
    ReportError(&ctx, id, number);
    return Take(ctx);
  }
  static std::string Take(TvCallContext& ctx) {
    TvErrorItem item;
    std::memcpy(&item, reinterpret_cast<void*>(ctx.error.items), sizeof item);
    std::string text = item.text ? reinterpret_cast<const char*>(item.text) : "<none>";
    ReleaseErrorItems(ctx.error.items, ctx.error.itemCount);
    return text;
  }
  std::string Loaded(int id, const char* argument = nullptr) {
    char out[kErrorTextSize];
    return LoadMessage(&inst_, 0, out, sizeof out, id, argument);
  }

  std::string dir_, file_;
  TvInstanceRecord inst_{};
};

TEST_F(MessageFileFormats, TextsThatDoNotFitLeaveTheBuiltInText) {
  Write({{1, "%s%s"},
         {3, "Dim%s"},
         {16, "%d%n"},
         {84, "Zone %-.20s fehlt (100%%)"},
         {94, "%s%s%s%s"},
         {61, "%n"},
         {14, "%*s"}});
  // ReportError
  EXPECT_EQ(Reported(1, nullptr), "Date invalide");
  EXPECT_EQ(Reported(16, 7L),
            "Erreur interne: Erreur de positionnement dans le fichier de handle 7.\r\n(PDI 00014)");
  EXPECT_EQ(Reported(14, "a.txt"), "Le fichier a.txt n'est pas trouv\xE9.");
  EXPECT_EQ(Reported(84, "CLIENTS"), "Zone CLIENTS fehlt (100%)");  // this one fits
  // LoadMessage (day names, the encryption texts) and MessageString (the
  // archive texts).
  EXPECT_EQ(Loaded(3), "Dimanche");
  EXPECT_EQ(Loaded(61), BuiltinMessage(61, 0));
  EXPECT_EQ(Loaded(84, "CLIENTS"), "Zone CLIENTS fehlt (100%)");
  EXPECT_EQ(MessageString(&inst_, 0, 94), "Le fichier d'archive est corrompu");
  inst_.language = 1;  // the file's texts are checked against the instance's language
  EXPECT_EQ(Loaded(3), "Sunday");
  EXPECT_EQ(MessageString(&inst_, 0, 94), "Archive file corrupted");
}

TEST_F(MessageFileFormats, RoutinesShowTheBuiltInTextInPlaceOfAForeignFormat) {
  Write({{1, "%s%s"}, {3, "Dim%s"}, {4, "Lun."}});
  CallFrame date(inst_, 0, TV_R_ANY);
  ASSERT_EQ(date.Str("2024x").Call(DATE_bDateVersChaine), 0);
  EXPECT_EQ(date.ErrorId(), 1u);
  EXPECT_EQ(date.ErrorText(), "Date invalide");

  std::vector<std::string> names;
  for (int day = 0; day < 7; ++day) {
    CallFrame name(inst_, 0, TV_R_ANY);
    ASSERT_EQ(name.Int(day).Call(DATE_bEntierVersJourEnLettre), 1);
    names.push_back(name.String());
  }
  std::sort(names.begin(), names.end());
  const std::vector<std::string> expected = {"Dimanche", "Jeudi",  "Lun.",    "Mardi",
                                             "Mercredi", "Samedi", "Vendredi"};
  EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace tvstd
