// The exported routines: overloads, result conventions, raised codes and the
// progress messages sent to the call context's window.
#include <gtest/gtest.h>

#include "archive/archive.h"
#include "archive/module.h"
#include "frame/context.h"
#include "frame/hooks.h"
#include "frame/routines.h"
#include "fs_util.h"
#include "support/call_frame.h"
#include "system/desktop.h"

using namespace tvstd;
using tvstd::testing::CallFrame;
using namespace archive_test;

namespace {

// Global because the window procedure is a plain function with no test object to write to. It
// outlives a test, so clear it before the call whose messages are to be checked.
std::vector<int> g_progress;

// Stores the WPARAM of each progress message, which the test reads as a percentage. The rest must
// go on to the default procedure, as the window still needs normal handling of its other messages.
TvLResult TVSTD_CALL RecordProgress(tv_addr_t window, uint32_t message, TvWParam w, TvLParam l) {
  if (message == kWmProgress) {
    g_progress.push_back(static_cast<int>(w));
    return 0;
  }
  return DeskDefWindowProc(window, message, w, l);
}

// Gives each test one instance record that outlives the single call frames, so an archive created
// through one frame is found by name through the next. TearDown also checks that the release sets
// the table field back to 0.
class FunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileLayerInit();
    std::memset(&inst_, 0, sizeof inst_);
    ASSERT_TRUE(ArchiveModuleCreate(&inst_));
  }
  void TearDown() override {
    ArchiveModuleRelease(&inst_);
    // EXPECT_EQ takes its arguments by reference, and a field of a packed record may not be
    // aligned for that, hence the local copy.
    const tv_addr_t table = inst_.archiveTable;  // the record is packed
    EXPECT_EQ(table, 0u);
    FileLayerTerm();
  }
  // A frame on this test's instance (the frame's own record is replaced).
  TvCallContext* On(CallFrame& f) {
    TvCallContext* ctx = f.Context();
    // The language has to be read while the context still points at the frame's own record; once
    // the pointer is replaced, the value set by f.Language() is out of reach.
    inst_.language = CtxInstance(ctx)->language;
    ctx->instance = reinterpret_cast<tv_addr_t>(&inst_);
    return ctx;
  }
  // Returns the routine's own answer, 1 for completed and 0 for a raised error. The value or the
  // error id is then read from the frame.
  int Call(CallFrame& f, TvRoutine r) { return r(On(f)); }

  ScratchDir dir;
  TvInstanceRecord inst_;
};

// The rows run in order on the one archive "z", so their order matters. Adding a.txt gives 0 the
// first time and 7 the second, and the later rows count on exactly that one entry. Its stored size
// of 8 is the 3 bytes of data plus the 5-byte header of a stored block.
TEST_F(FunctionsTest, CodesAreResultsOrRaisedErrors) {
  WriteFile(dir("a.txt"), {'a', 'b', 'c'});
  {
    CallFrame f(0, TV_R_LONG);
    f.Str("z").Str(dir("t.arc"));
    ASSERT_EQ(Call(f, ZIP_bzipCree), 1);
    EXPECT_EQ(f.Long(), 0);
  }
  struct Case {
    TvRoutine routine;
    int overload;
    std::vector<std::string> strings;  // "#n" is the integer n
    uint16_t language;
    int ok;            // routine's answer
    uint32_t errorId;  // 0: none, then `result` is the integer result
    int32_t result;
  } cases[] = {
      {ZIP_bzipCree, 0, {"z", dir("t2.arc")}, 0, 0, 104, 0},
      {ZIP_bzipCree, 0, {"z", dir("t2.arc")}, 1, 0, 104, 0},
      {ZIP_bzipFerme, 0, {"nope"}, 0, 0, 105, 0},
      {ZIP_bzipAjouteFichier, 0, {"z", dir("missing.txt")}, 0, 1, 0, 1},
      {ZIP_bzipAjouteFichier, 1, {"z", dir("a.txt"), "#0"}, 0, 1, 0, 0},
      {ZIP_bzipAjouteFichier, 1, {"z", dir("a.txt"), "#0"}, 0, 1, 0, 7},
      {ZIP_bzipNbPartieNecessaire, 1, {"z", "#100000"}, 0, 0, 103, 0},
      {ZIP_bzipNbPartieNecessaire, 0, {"z"}, 0, 1, 0, 1},
      {ZIP_bzipNbPartieNecessaire, 0, {"nope"}, 0, 0, 105, 0},
      {ZIP_bzipChercheFichier, 0, {"nope", "x"}, 0, 1, 0, -1},
      {ZIP_bzipChercheFichier, 1, {"z", "A.TXT", "#1"}, 0, 1, 0, 1},
      {ZIP_bzipTailleFichier, 0, {"nope", "a.txt"}, 0, 1, 0, -1},
      {ZIP_bzipTailleFichier, 3, {"z", "#1", "#1"}, 0, 1, 0, 8},
      {ZIP_bzipTaille, 1, {"z", "#1"}, 0, 1, 0, 69},
      {ZIP_bzipTaille, 0, {"nope"}, 0, 1, 0, 0},
      {ZIP_bzipNbFichier, 0, {"z"}, 0, 1, 0, 1},
      {ZIP_bzipNbPartie, 0, {"z"}, 0, 1, 0, 1},
      {ZIP_bzipNbPartie, 0, {"nope"}, 0, 1, 0, 0},
      {ZIP_bzipRegroupe, 0, {"z", dir("m.arc")}, 0, 0, 100, 0},
      {ZIP_bzipDecoupe, 1, {"z", dir("p.arc"), "#1000"}, 0, 0, 103, 0},
      {ZIP_bzipChangeChemin, 0, {"z", "#2", "x"}, 0, 1, 0, 1},
      {ZIP_bzipSupprimeFichier, 1, {"z", "#5"}, 0, 1, 0, 1},
  };
  for (const auto& c : cases) {
    CallFrame f(c.overload, TV_R_LONG);
    f.Language(c.language);
    for (const auto& s : c.strings) {
      // A lone "#" stays a string because of the size check; "#-1" becomes the integer -1.
      if (s.size() > 1 && s[0] == '#') {
        f.Int(std::stoi(s.substr(1)));
      } else {
        f.Str(s);
      }
    }
    const std::string what = c.strings[0] + " overload " + std::to_string(c.overload) + " " +
                             (c.strings.size() > 1 ? c.strings[1] : "");
    EXPECT_EQ(Call(f, c.routine), c.ok) << what;
    EXPECT_EQ(f.ErrorId(), c.errorId) << what;
    // A raised error leaves no integer result to compare, so the result column of those rows is
    // just a filler.
    if (!c.errorId) {
      EXPECT_EQ(f.Long(), c.result) << what;
    }
  }
  // The English text of a raised code.
  CallFrame en(0, TV_R_LONG);
  en.Language(1).Str("nope");
  EXPECT_EQ(Call(en, ZIP_bzipFerme), 0);
  EXPECT_EQ(en.ErrorId(), 105u);
  EXPECT_EQ(en.ErrorText(), "Archive does not exists");
  // Opens the file a second time under another name while "z" still holds it. The routine answers
  // 1 in either case; a lock conflict shows up in the integer, not as a raised error.
  CallFrame ro(1, TV_R_LONG);
  ro.Str("r").Str(dir("t.arc")).Int(0);
  ASSERT_EQ(Call(ro, ZIP_bzipOuvre), 1);
  // The lock of the open archive keeps the magic from being read.
  if (LocksAreEnforced(dir("probe"))) {
    EXPECT_EQ(ro.Long(), 3);
  }
}

// Index 2 is past the single entry and gives an empty text, and codes 15 and -1 both give the "no
// error" text. The last-file query returns the path of the earlier add even though that add
// succeeded.
TEST_F(FunctionsTest, TextResults) {
  WriteFile(dir("a.txt"), {'a', 'b', 'c'});
  CallFrame c(0, TV_R_LONG);
  c.Str("z").Str(dir("t.arc"));
  ASSERT_EQ(Call(c, ZIP_bzipCree), 1);
  CallFrame add(1, TV_R_LONG);
  add.Str("z").Str(dir("a.txt")).Int(0);
  ASSERT_EQ(Call(add, ZIP_bzipAjouteFichier), 1);
  struct Case {
    TvRoutine routine;
    int overload;
    std::vector<std::string> strings;
    uint16_t language;
    std::string text;
  } cases[] = {
      {ZIP_bzipListeFichier, 0, {"z"}, 0, "a.txt\r\n"},
      {ZIP_bzipInfoFichier, 0, {"z", "A.TXT"}, 0, "a.txt\t3\t8"},
      {ZIP_bzipInfoFichier, 1, {"z", "#2"}, 0, ""},
      {ZIP_bzipInfoFichier, 0, {"nope", "a.txt"}, 0, ""},
      {ZIP_bzipExtraitChemin, 1, {"z", "#1", "#4"}, 0, "a"},
      {ZIP_bzipExtraitChemin, 0, {"z", "#3"}, 0, ""},
      {ZIP_bzipMsgErreur, 0, {"#15"}, 0, "Pas d'erreur"},
      {ZIP_bzipMsgErreur, 0, {"#-1"}, 1, "No error"},
      {ZIP_bzipMsgErreur, 0, {"#11"}, 1, "Read-only archive "},
      {ZIP_bzipMsgErreur, 0, {"#7"}, 0, "Fichier d\xE9j\xE0 pr\xE9sent dans l'archive"},
      {ZIP_bzipFichierErreur, 0, {"z"}, 0, dir("a.txt")},
      {ZIP_bzipFichierErreur, 0, {"nope"}, 0, ""},
  };
  for (const auto& k : cases) {
    CallFrame f(k.overload, TV_R_STRING);
    f.Language(k.language);
    for (const auto& s : k.strings) {
      if (s.size() > 1 && s[0] == '#') {
        f.Int(std::stoi(s.substr(1)));
      } else {
        f.Str(s);
      }
    }
    EXPECT_EQ(Call(f, k.routine), 1) << k.text;
    EXPECT_EQ(f.String(), k.text);
  }
  CallFrame detail(2, TV_R_STRING);
  detail.Str("z").Str("a.txt").Int(1);
  ASSERT_EQ(Call(detail, ZIP_bzipInfoFichier), 1);
  // rfind with position 0 is a starts-with test: this overload appends a further field after the
  // sizes, and its content is left open here.
  EXPECT_EQ(detail.String().rfind("a.txt\t3\t8\t", 0), 0u);
  CallFrame unknown(0, TV_R_STRING);
  unknown.Str("nope");
  // Kept out of the table because the loop expects an answer of 1: listing an unknown archive
  // raises 105, while asking it for entry information returns an empty text.
  EXPECT_EQ(Call(unknown, ZIP_bzipListeFichier), 0);
  EXPECT_EQ(unknown.ErrorId(), 105u);
}

TEST_F(FunctionsTest, ProgressGoesToTheContextWindow) {
  WriteFile(dir("big"), TextBytes(600000, 4));
  DeskCreateParams p;
  p.title = "progress";
  p.style = kWsOverlapped;  // hidden
  p.proc = RecordProgress;
  DeskWnd window = DeskCreateWindow(p);
  ASSERT_NE(window, 0u);
  CallFrame c(0, TV_R_LONG);
  c.Str("z").Str(dir("t.arc"));
  ASSERT_EQ(Call(c, ZIP_bzipCree), 1);
  g_progress.clear();
  CallFrame add(1, TV_R_LONG);
  add.Str("z").Str(dir("big")).Int(0);
  // The window belongs to this one frame's context, so the routine is called directly on the
  // prepared context. The extraction below uses a new frame and therefore has no window.
  TvCallContext* ctx = On(add);
  ctx->progressWindow = window;
  ASSERT_EQ(ZIP_bzipAjouteFichier(ctx), 1);
  EXPECT_EQ(add.Long(), 0);
  // 33 and 66 are one and two thirds rounded down, so this input is expected to take three steps.
  // Another input size can change the list.
  EXPECT_EQ(g_progress, (std::vector<int>{0, 33, 66, 100}));
  // Without a window nothing is sent.
  g_progress.clear();
  CallFrame ex(1, TV_R_LONG);
  ex.Str("z").Str("big").Str(dir.Make("out"));
  ASSERT_EQ(Call(ex, ZIP_bzipExtraitFichier), 1);
  EXPECT_EQ(ex.Long(), 0);
  EXPECT_TRUE(g_progress.empty());
  EXPECT_EQ(ReadFile(dir("out\\big")), ReadFile(dir("big")));
  DeskDestroyWindow(window);
}

TEST_F(FunctionsTest, ReleaseClosesEveryArchive) {
  CallFrame c(0, TV_R_LONG);
  c.Str("z").Str(dir("t.arc"));
  ASSERT_EQ(Call(c, ZIP_bzipCree), 1);
  // "z" is deliberately still open here. The second create gives the reopening below a fresh table
  // and leaves TearDown one to release.
  ArchiveModuleRelease(&inst_);
  ASSERT_TRUE(ArchiveModuleCreate(&inst_));
  CallFrame o(1, TV_R_LONG);
  o.Str("again").Str(dir("t.arc")).Int(0);
  ASSERT_EQ(Call(o, ZIP_bzipOuvre), 1);
  EXPECT_EQ(o.Long(), 0);  // no lock left behind
}

// Through the routine: the absent name comes back as the integer 1, not as
// the raised read-only error.
TEST_F(FunctionsTest, ChangePathOfAnAbsentNameIsCodeOne) {
  using namespace tvstd::archive;
  WriteFile(dir("a.txt"), {'a'});
  // A local instance, separate from the fixture's, so it needs its own release at the end. The
  // archive is filled as "w", closed, and reopened with kOpenRead as "z", which makes changes to
  // it an error.
  TvInstanceRecord inst{};
  ASSERT_TRUE(ArchiveModuleCreate(&inst));
  ArchiveTable* table = ArchiveTableOf(&inst);
  ASSERT_EQ(table->Create("w", dir("t.arc")), kOk);
  ASSERT_EQ(table->Get("w")->AddFile(dir("a.txt"), kPathNone, {}, true), kOk);
  ASSERT_EQ(table->Close("w"), kOk);
  ASSERT_EQ(table->Open("z", dir("t.arc"), kOpenRead), kOk);
  auto call = [&](const std::string& entry, uint32_t* errorId) {
    tvstd::testing::CallFrame f(1, TV_R_LONG);
    f.Str("z").Str(entry).Str("b.txt");
    TvCallContext* ctx = f.Context();
    inst.language = CtxInstance(ctx)->language;
    ctx->instance = reinterpret_cast<tv_addr_t>(&inst);
    const int ok = ZIP_bzipChangeChemin(ctx);
    *errorId = f.ErrorId();
    // -1 stands for a raised error, so the absent name (1, nothing raised) and the present one (-1
    // with id 102) can be told apart. Together they show that the name is looked up before the
    // read-only state is reported.
    return ok ? f.Long() : -1;
  };
  uint32_t errorId = 0;
  EXPECT_EQ(call("missing", &errorId), 1);
  EXPECT_EQ(errorId, 0u);
  EXPECT_EQ(call("a.txt", &errorId), -1);
  EXPECT_EQ(errorId, 102u);
  ArchiveModuleRelease(&inst);
}

}  // namespace

namespace {

// Random bytes do not compress, so 400000 of them split at 307200 need a second volume, p.001.
// Renaming that file away forces the prompt.
TEST_F(FunctionsTest, MissingVolumeIsAskedForThroughAMessageBox) {
  WriteFile(dir("n.bin"), RandomBytes(400000, 8));
  auto call = [&](TvRoutine r, int overload, std::vector<std::string> args) {
    CallFrame f(overload, TV_R_LONG);
    for (const auto& s : args) {
      if (s.size() > 1 && s[0] == '#') {
        f.Int(std::stoi(s.substr(1)));
      } else {
        f.Str(s);
      }
    }
    // Each call here must complete with 1; a cancelled prompt comes back as an integer code, 3
    // from the extraction and 4 from the merge.
    EXPECT_EQ(Call(f, r), 1);
    return f.Long();
  };
  ASSERT_EQ(call(ZIP_bzipCree, 0, {"z", dir("t.arc")}), 0);
  ASSERT_EQ(call(ZIP_bzipAjouteFichier, 1, {"z", dir("n.bin"), "#0"}), 0);
  ASSERT_EQ(call(ZIP_bzipDecoupe, 1, {"z", dir("p.arc"), "#307200"}), 0);
  ASSERT_EQ(call(ZIP_bzipOuvre, 1, {"m", dir("p.arc"), "#0"}), 0);
  ASSERT_TRUE(FileRename(dir("p.001").c_str(), dir("away").c_str()));
  std::vector<std::string> texts;
  bool putBack = false;
  DeskSetMessageBoxAnswerer(
      [&](DeskWnd, const std::string& text, const std::string& caption, uint32_t type) {
        texts.push_back(text);
        EXPECT_FALSE(caption.empty());
        // The low four bits of a message box type select its buttons; the icon and other flags lie
        // above them.
        EXPECT_EQ(type & 0x0F, kMbOkCancel);
        if (!putBack) return kIdCancel;
        // Restores the volume while the prompt is still open, so that it is in place when OK makes
        // the operation try again.
        FileRename(dir("away").c_str(), dir("p.001").c_str());
        return kIdOk;
      });
  EXPECT_EQ(call(ZIP_bzipExtraitFichier, 1, {"m", "n.bin", dir.Make("out")}), 3);
  // The accented letter is the single byte E9, not UTF-8. A hex escape runs on over following hex
  // digits; here the "r" ends it.
  EXPECT_EQ(texts, std::vector<std::string>{"Veuillez ins\xE9rer le volume 2"});
  EXPECT_EQ(call(ZIP_bzipRegroupe, 0, {"m", dir("merged.arc")}), 4);
  putBack = true;
  EXPECT_EQ(call(ZIP_bzipRegroupe, 0, {"m", dir("merged.arc")}), 0);
  // One prompt from the cancelled extraction, one from the cancelled merge and one from the merge
  // answered with OK.
  EXPECT_EQ(texts.size(), 3u);
  // The answerer captures locals of this test by reference, so it must be removed before they go
  // out of scope. The last extraction needs no prompt, as p.001 is back.
  DeskSetMessageBoxAnswerer({});
  EXPECT_EQ(call(ZIP_bzipExtraitFichier, 1, {"m", "n.bin", dir("out")}), 0);
  EXPECT_EQ(ReadFile(dir("out\\n.bin")), ReadFile(dir("n.bin")));
}

}  // namespace
