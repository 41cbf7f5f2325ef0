// A change of an archive makes its journal's name durable before the archive
// itself changes: the folder holding both is synced once the journal is
// written, so that a power cut in the middle of the change still finds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive.h"
#include "fileio/os.h"
#include "fs_util.h"

using namespace tvstd;
using namespace tvstd::archive;
using namespace archive_test;

namespace {

std::vector<std::string> gSynced;
uint32_t RecordingSyncDir(const char* directory) {
  gSynced.emplace_back(directory);
  return fsos::PlatformOsCalls().syncDir(directory);
}

TEST(JournalDurability, TheArchivesFolderIsSyncedForEveryChange) {
  FileLayerInit();
  {
    ScratchDir dir;
    WriteFile(dir("a.bin"), RandomBytes(5000, 1));
    ArchiveTable t;
    ASSERT_EQ(t.Create("a", dir("t.arc")), kOk);
    char full[kMaxPath + 1];
    ASSERT_TRUE(FullPathName(dir().c_str(), full, sizeof full));
    std::string folder = full;
    if (folder.back() != '\\') folder += '\\';

    fsos::OsCalls calls = fsos::PlatformOsCalls();
    calls.syncDir = RecordingSyncDir;
    fsos::SetOsCalls(&calls);
    gSynced.clear();
    EXPECT_EQ(t.Get("a")->AddFile(dir("a.bin"), kPathNone, {}, true), kOk);
    EXPECT_EQ(t.Get("a")->Rename(EntryRef::Index(1), "b.bin"), kOk);
    EXPECT_EQ(t.Get("a")->Delete(EntryRef::Index(1)), kOk);
    fsos::SetOsCalls(nullptr);
    EXPECT_EQ(gSynced, std::vector<std::string>(3, folder));
  }
  FileLayerTerm();
}

TEST(JournalDurability, SyncingAMissingFolderFails) {
  FileLayerInit();
  {
    ScratchDir dir;
    EXPECT_TRUE(SyncFolderOf(dir("x.arc").c_str()));
    EXPECT_FALSE(SyncFolderOf(dir("no\\such\\x.arc").c_str()));
  }
  FileLayerTerm();
}

}  // namespace
