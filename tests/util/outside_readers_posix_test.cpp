// Readers of outside files named a FIFO, a device or a directory: each answers
// at once with its code for a file it cannot open, instead of blocking on the
// FIFO or reading the device without end. A watchdog turns a hang into a
// failure.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "compact/compact_file.h"
#include "crypt/errors.h"
#include "crypt/file_crypt.h"
#include "fileio/fileio.h"
#include "frame/message_file.h"
#include "system/cursors.h"
#include "tvstd/abi.h"
#include "util/exeinfo.h"
#include "xls/byte_source.h"

namespace tvstd {
namespace {

namespace fs = std::filesystem;

class OutsideReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FileLayerInit());
    native_ = ::testing::TempDir() + "tvstd-readers-XXXXXX";
    ASSERT_NE(mkdtemp(native_.data()), nullptr);
    ASSERT_EQ(mkfifo((native_ + "/pipe").c_str(), 0600), 0);
    fs::create_directory(native_ + "/folder");
    ASSERT_TRUE(LayerPath(native_.c_str(), &dir_));
    std::signal(SIGALRM, [](int) {
      static const char text[] = "a reader blocked on a FIFO or a device\n";
      (void)!write(2, text, sizeof text - 1);
      _exit(1);
    });
    alarm(20);
  }
  void TearDown() override {
    alarm(0);
    fs::remove_all(native_);
    FileLayerTerm();
  }

  // The three kinds of path no reader may take for a file.
  std::vector<std::string> NotFiles() const {
    std::vector<std::string> paths = {dir_ + "\\pipe", dir_ + "\\folder"};
    std::string device;
    if (LayerPath("/dev/zero", &device)) paths.push_back(device);
    return paths;
  }

  std::string native_, dir_;
};

TEST_F(OutsideReaders, FileLayerOpensOnlyRegularFilesForReading) {
  for (const std::string& path : NotFiles()) {
    SCOPED_TRACE(path);
    FileHandle h = kNoFileHandle;
    EXPECT_FALSE(FileOpen(path.c_str(), kFileRead | kFileShareAll, &h));
    EXPECT_EQ(FileLastError(), kErrAccessDenied);
    EXPECT_FALSE(FileOpen(path.c_str(), kFileRead | kFileWrite, &h));
    EXPECT_FALSE(FileIsRegular(path.c_str()));
    EXPECT_EQ(FileRegularSize(path.c_str()), -1);
    FileStream stream;
    EXPECT_FALSE(stream.Open(path.c_str(), 0));
  }
}

TEST_F(OutsideReaders, EveryReaderRefusesAtOnce) {
  const std::string out = dir_ + "\\out.bin";
  for (const std::string& path : NotFiles()) {
    SCOPED_TRACE(path);
    const char* p = path.c_str();
    EXPECT_EQ(util::OpenVersionResource(p), nullptr);
    TvInstanceRecord inst{};
    EXPECT_EQ(cursors::LoadFile(&inst, p, 0), 0u);
    cursors::ReleaseAll(&inst);
    EXPECT_EQ(xls::OpenFileSource(path), nullptr);
    char work[250];
    EXPECT_FALSE(ReadMessageFileText(p, 1, work, sizeof work));
    EXPECT_EQ(compact::CompactedSize(p), -1);
    EXPECT_EQ(compact::OriginalSize(p), -1);
    EXPECT_EQ(compact::CompareFiles(p, out.c_str()), -1);
    EXPECT_EQ(crypt::UncryptFile(p, out.c_str(), "password", 1, 0), crypt::kErrOpen);
    EXPECT_EQ(crypt::CryptFile(p, out.c_str(), "password", 2, 0), crypt::kErrOpen);
  }
}

}  // namespace
}  // namespace tvstd
