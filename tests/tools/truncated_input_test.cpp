// A compacted file cut short by a killed or disk-full compaction: the tool
// reports it damaged and writes nothing, instead of an empty output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_support.h"

namespace {

using namespace tvstd::tooltest;
using TruncatedInputTest = ToolFixture;

TEST_F(TruncatedInputTest, UncompactRefusesAHeaderWithNothingAfterIt) {
  std::string header(284, '\0');
  header[0] = ' ';
  header.replace(1, 5, "-lh5-");
  header.replace(15, 5, "a.txt");
  WriteFile(F("a.txt.cmp"), header);
  const Result r = Run({"uncompact", P("a.txt.cmp")});
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
  EXPECT_EQ(Listing(), std::vector<std::string>{"a.txt.cmp"});
}

}  // namespace
