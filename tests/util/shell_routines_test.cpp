// The shell routines through a call context: a shortcut made in a folder of
// our own and read back, InfoEXE's keys on the fixture library and on the
// running program.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "frame/routines.h"
#include "support/call_frame.h"
#include "support/scratch.h"
#include "util/shortcut.h"

namespace tvstd::util {
namespace {

using tvstd::testing::CallFrame;

// Passes a folder, a link name and one command line to the routine, then decodes the file it
// wrote. The test never creates the folder itself, so finding Editor.lnk inside it also shows that
// the routine made it.
TEST(ShellRoutines, CreateShortCutWritesALinkThatReadsBack) {
  ASSERT_TRUE(FileLayerInit());
  const tvstd::testing::ScratchDir scratch("links");
  ASSERT_FALSE(scratch.Layer().empty());
  const std::string folder = scratch.Layer() + "\\tvstd-links";
  CallFrame f(0, TV_R_BOOL);
  // The quoted part is the program and the rest its arguments, so this line gives " -x", space
  // included, and the working directory C:\Program Files\App.
  f.Str(folder).Str("Editor").Str("\"C:\\Program Files\\App\\app.exe\" -x").Int(0);
  ASSERT_EQ(f.Call(&DIVERS_bCreeRaccourci), 1);
  EXPECT_EQ(f.Short(), 1);
  std::string native;
  // The routine takes the layer's path form, while std::ifstream needs the host's own.
  ASSERT_TRUE(NativePath((folder + "\\Editor.lnk").c_str(), &native));
  std::ifstream in(native, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  ShellLink link;
  ASSERT_TRUE(DecodeShellLink(bytes.data(), bytes.size(), link));
  // With value_or a field missing from the link fails the comparison instead of dereferencing an
  // empty optional.
  EXPECT_EQ(link.arguments.value_or(""), " -x");
  EXPECT_EQ(link.workingDirectory.value_or(""), "C:\\Program Files\\App");
  FileDelete((folder + "\\Editor.lnk").c_str());
  DirRemove(folder.c_str());
  FileLayerTerm();
}

// The overload numbered 1 takes the key first and the path second. Keys match in either case, with
// or without accents, and in French or English; an unknown key succeeds with an empty string.
TEST(ShellRoutines, InfoExeKeys) {
  ASSERT_TRUE(FileLayerInit());
  const std::string dll = std::string(TVSTD_FIXTURES) + "/shell/tvversion.dll";
  const struct {
    const char* key;
    const char* expected;
  } cases[] = {
      {"VERSION", "1.2.3.4"},
      {"soci\xE9t\xE9", "Soci\xE9t\xE9 Exemple"},
      {"Company", "Soci\xE9t\xE9 Exemple"},
      {"MODE", "32"},
      {"comments", "fr table"},
      {"nothing", ""},
  };
  for (const auto& c : cases) {
    CallFrame f(1, TV_R_STRING);
    f.Str(c.key).Str(dll);
    ASSERT_EQ(f.Call(&DIVERS_bInfoEXE), 1);
    EXPECT_EQ(f.String(), c.expected) << c.key;
  }
  CallFrame dir(1, TV_R_STRING);
  // The directory is cut from the path text: C:\APP\PROG.EXE gives C:\APP, without the trailing
  // backslash.
  dir.Str("REPERTOIRE").Str("C:\\APP\\PROG.EXE");
  ASSERT_EQ(dir.Call(&DIVERS_bInfoEXE), 1);
  EXPECT_EQ(dir.String(), "C:\\APP");
  CallFrame bad(2, TV_R_STRING);
  EXPECT_EQ(bad.Call(&DIVERS_bInfoEXE), 0);
  FileLayerTerm();
}

// Overload 0 takes the key alone. The check is an EXPECT because ASSERT macros return without a
// value and cannot be used in a function that returns a string.
std::string InfoOfHost(const char* key) {
  CallFrame f(0, TV_R_STRING, tvstd::testing::kWideResult);
  f.Str(key);
  EXPECT_EQ(f.Call(&DIVERS_bInfoEXE), 1);
  return f.String();
}

// InfoEXE without a path argument answers for the running program itself; its
// directory is the name up to the last backslash.
TEST(ShellRoutines, InfoExeWithoutAPathDescribesTheRunningProgram) {
  ASSERT_TRUE(FileLayerInit());
  const std::string name = InfoOfHost("NOM");
  const size_t cut = name.rfind('\\');
  // Without a backslash cut would be npos, and substr would then return the whole name as the
  // directory.
  ASSERT_NE(cut, std::string::npos) << name;
  EXPECT_EQ(InfoOfHost("REPERTOIRE"), name.substr(0, cut));
  EXPECT_EQ(InfoOfHost("directory"), name.substr(0, cut));
  FileLayerTerm();
}

}  // namespace
}  // namespace tvstd::util
