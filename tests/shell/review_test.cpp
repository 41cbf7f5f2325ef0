// InfoEXE on the running program itself, with no path argument.
#include <gtest/gtest.h>

#include <string>

#include "fileio/fileio.h"
#include "frame/routines.h"
#include "support/call_frame.h"

namespace tvstd::util {
namespace {

using tvstd::testing::CallFrame;

// Uses the overload without a path, so the answer concerns the running test program.
std::string InfoOfHost(const char* key) {
  CallFrame f(0, TV_R_STRING, tvstd::testing::kWideResult);
  f.Str(key);
  EXPECT_EQ(f.Call(&DIVERS_bInfoEXE), 1);
  return f.String();
}

TEST(InfoExeOfHost, DirectoryIsTheNameUpToItsLastBackslash) {
  ASSERT_TRUE(FileLayerInit());
  const std::string name = InfoOfHost("NOM");
  const size_t cut = name.rfind('\\');
  // Without a backslash, substr would return the whole name and the comparisons below would expect
  // a wrong directory, so the test stops here.
  ASSERT_NE(cut, std::string::npos) << name;
  EXPECT_EQ(InfoOfHost("REPERTOIRE"), name.substr(0, cut));
  // The English key in lower case must give the same answer as the French one.
  EXPECT_EQ(InfoOfHost("directory"), name.substr(0, cut));
  FileLayerTerm();
}

}  // namespace
}  // namespace tvstd::util
