// Opening an existing file takes only a disk file: the character devices a
// program could be handed as an input file are refused at once.
#include <gtest/gtest.h>

#include "fileio/fileio.h"

namespace tvstd::testing {
namespace {

TEST(Devices, ReadersDoNotOpenCharacterDevices) {
  ASSERT_TRUE(FileLayerInit());
  for (const char* device : {"NUL", "CON", "\\\\.\\NUL"}) {
    SCOPED_TRACE(device);
    FileHandle h = kNoFileHandle;
    EXPECT_FALSE(FileOpen(device, kFileRead | kFileShareAll, &h));
    if (h != kNoFileHandle) FileClose(h);
  }
  FileLayerTerm();
}

}  // namespace
}  // namespace tvstd::testing
