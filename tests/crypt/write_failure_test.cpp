// File encryption and decryption under failing writes, truncations, renames,
// opens, flushes and copies, at every call in turn: the source stays as it
// was, and an operation whose write failed never answers success.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "crypt/file_crypt.h"
#include "fileio/fileio.h"
#include "support/fault_sweep.h"
#include "support/layer_files.h"

namespace tvstd::crypt {
namespace {

namespace faults = tvstd::testing;
using Bytes = std::vector<uint8_t>;

// The kinds of call made to fail. A run without faults first encrypts "plain" into "enc" and
// supplies the reference bytes; two sweeps per case then encrypt and decrypt into "dec", with the
// fault at a different call each time. After each run the source is compared with its known
// content, and the result is judged by whether the fault fired.
constexpr unsigned kKinds =
    faults::kFaultChanges | faults::kFaultOpen | faults::kFaultFlush | faults::kFaultCopy;

class CryptWriteFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FileLayerInit());
    char tmp[kMaxPath + 1];
    ASSERT_TRUE(TempDirectory(tmp, sizeof tmp));
    // The random number makes a clash with another run's folder unlikely, and the closing
    // backslash lets P append a bare file name.
    dir_ =
        std::string(tmp) + "tvcryptfail" + std::to_string(std::random_device{}() % 1000000) + "\\";
    ASSERT_TRUE(MakePath(dir_.c_str()));
  }
  void TearDown() override {
    for (const char* n : {"plain", "enc", "dec"}) FileDelete(P(n).c_str());
    // A folder that still holds something cannot be removed, so a temporary file left behind by a
    // failed operation fails the test here.
    EXPECT_TRUE(DirRemove(dir_.c_str())) << "files left in " << dir_;
    FileLayerTerm();
  }
  std::string P(const std::string& name) const { return dir_ + name; }
  static void Write(const std::string& path, const Bytes& data) {
    ::tvstd::testing::WriteLayerFile(path, data);
  }
  static Bytes Read(const std::string& path) {
    // A missing file reads as empty, so a source that was lost differs from the expected bytes
    // instead of stopping the test.
    return ::tvstd::testing::ReadLayerFile(path).value_or(Bytes{});
  }

  std::string dir_;
};

TEST_F(CryptWriteFailure, EveryFailureIsReportedAndTheSourceKept) {
  Bytes plain(150000);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>((i * 7919) >> 3);
  const std::string src = P("plain"), enc = P("enc"), dec = P("dec");
  Write(src, plain);
  // Algorithm and format: the cipher alone, the cipher through a temporary
  // file into the text form, the text form alone, and the plain copy.
  const struct { int algorithm, format; } cases[] = {{1, 0}, {2, 1}, {0, 1}, {0, 0}};
  for (const auto& c : cases) {
    const std::string which =
        "algorithm " + std::to_string(c.algorithm) + " format " + std::to_string(c.format);
    ASSERT_EQ(CryptFile(src.c_str(), enc.c_str(), "pw", c.algorithm, c.format), 0u) << which;
    const Bytes encrypted = Read(enc);
    // Encrypting into a fresh destination.
    const int cryptRuns = faults::FaultSweep(
        kKinds,
        [&](faults::FaultInjector& f) {
          // Deleting under Quietly keeps the fault for the calls of CryptFile, and no output of an
          // earlier run can pass for this one's.
          f.Quietly([&] { FileDelete(dec.c_str()); });
          return CryptFile(src.c_str(), dec.c_str(), "pw", c.algorithm, c.format);
        },
        [&](int n, uint32_t error, bool fired) {
          const std::string what = which + " encrypting, failing at " + std::to_string(n);
          EXPECT_EQ(Read(src), plain) << what;
          // With a fault, only a nonzero error is required and the destination's content is left
          // open. Without one, the run must succeed and give the reference bytes exactly.
          if (fired) {
            EXPECT_NE(error, 0u) << what;
          } else {
            ASSERT_EQ(error, 0u) << what;
            EXPECT_EQ(Read(dec), encrypted) << what;
          }
        });
    // A single run would mean that no fault was ever injected, and the checks above would have
    // proved nothing.
    EXPECT_GT(cryptRuns, 1) << which;
    // Decrypting.
    const int uncryptRuns = faults::FaultSweep(
        kKinds,
        [&](faults::FaultInjector& f) {
          f.Quietly([&] { FileDelete(dec.c_str()); });
          return UncryptFile(enc.c_str(), dec.c_str(), "pw", c.algorithm, c.format);
        },
        [&](int n, uint32_t error, bool fired) {
          const std::string what = which + " decrypting, failing at " + std::to_string(n);
          // For decryption the encrypted file is the source that must stay unchanged.
          EXPECT_EQ(Read(enc), encrypted) << what;
          if (fired) {
            EXPECT_NE(error, 0u) << what;
          } else {
            ASSERT_EQ(error, 0u) << what;
            EXPECT_EQ(Read(dec), plain) << what;
          }
        });
    EXPECT_GT(uncryptRuns, 1) << which;
  }
}

}  // namespace
}  // namespace tvstd::crypt
