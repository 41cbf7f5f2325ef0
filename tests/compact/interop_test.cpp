// Our "-lh5-" code streams against real LHA tools: they must extract what we
// code, and we must decode what their encoder codes. The streams travel in a
// minimal archive built here. Skipped when a tool is not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compact_test_util.h"
#include "frame/bytes.h"
#include "support/scratch.h"

namespace tvstd::compact {
namespace {

using testing::Bytes;

#ifndef _WIN32

// Exchanges data with command-line LHA tools through std::system and compares whole files with
// bytes held in memory. In one direction a sample is coded, wrapped by LzhArchive, written to the
// scratch directory and printed back by each tool found. In the other jlha builds the archive,
// ParseLzh cuts out its first entry and our decoder expands it. Both tests draw on Samples and
// work in the fixture's dir_, reusing the same file names for each sample.
bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Bitwise CRC-16, low bit first, with the reflected polynomial 0xA001, start value 0 and no final
// inversion. The ASCII digits 123456789 give 0xBB3D.
uint16_t Crc16(const Bytes& data) {
  uint16_t crc = 0;
  for (uint8_t b : data) {
    crc ^= b;
    for (int k = 0; k < 8; ++k)
      crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

// One entry in a level-0 header, then the end mark.
Bytes LzhArchive(const std::string& name, const Bytes& coded, const Bytes& original) {
  Bytes h;
  ByteWriter w(h);
  h.push_back(0);  // header size, filled below
  h.push_back(0);  // checksum, filled below
  for (char c : std::string("-lh5-")) h.push_back(static_cast<uint8_t>(c));
  w.Le32(static_cast<uint32_t>(coded.size()));
  w.Le32(static_cast<uint32_t>(original.size()));
  w.Le32(0x2C210000);  // a DOS date and time
  h.push_back(0x20);   // attribute
  h.push_back(0);      // level
  h.push_back(static_cast<uint8_t>(name.size()));
  h.insert(h.end(), name.begin(), name.end());
  w.Le16(Crc16(original));
  // The size leaves out itself and the checksum: with the name "data.bin" the header has 22 + 8 +
  // 2 = 32 bytes, so 30 is stored. One byte has room for names of up to 233 characters.
  h[0] = static_cast<uint8_t>(h.size() - 2);
  uint8_t sum = 0;
  // The sum covers the header alone, so it is taken before the coded bytes are appended.
  for (size_t i = 2; i < h.size(); ++i) sum = static_cast<uint8_t>(sum + h[i]);
  h[1] = sum;
  h.insert(h.end(), coded.begin(), coded.end());
  h.push_back(0);
  return h;
}

struct Entry {
  std::string method;
  Bytes coded;
  uint32_t original = 0;
};

// The first entry of an archive with a level-0 or level-2 header.
bool ParseLzh(const Bytes& a, Entry* e) {
  // A level-0 header with an empty name has 24 bytes; the check also keeps the fixed reads up to
  // index 20 inside the buffer.
  if (a.size() < 24) return false;
  e->method.assign(a.begin() + 2, a.begin() + 7);
  uint32_t packed = LoadLe32(a.data() + 7);
  e->original = LoadLe32(a.data() + 11);
  // Offset of the coded bytes. Level 0 stores its size less the first two bytes, so 30 means data
  // from 32; level 2 stores the whole header size in 16 bits.
  size_t start;
  if (a[20] == 0)
    start = a[0] + 2u;
  else if (a[20] == 2)
    start = LoadLe16(a.data());
  else
    return false;
  // A packed size larger than what is left must fail here, or the copy below would run past the
  // end.
  if (start + packed > a.size()) return false;
  e->coded.assign(a.begin() + static_cast<std::ptrdiff_t>(start),
                  a.begin() + static_cast<std::ptrdiff_t>(start + packed));
  return true;
}

void WriteAll(const std::string& path, const Bytes& b) {
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // tool starts on it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
Bytes ReadAll(const std::string& path) {
  // A file that cannot be opened reads as empty, which fails the comparison because no sample is
  // empty.
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

class Interop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    dir_ = scratch_.path().string();
  }
  tvstd::testing::ScratchDir scratch_{"tvcompact-lzh"};
  std::string dir_;
};

// Inputs for both directions; the first string of a pair only labels failures.
std::vector<std::pair<const char*, Bytes>> Samples() {
  return {{"one byte", Bytes(1, 'z')},
          {"run", Bytes(70000, 0)},
          {"text", testing::Text(400000, 1)},
          {"binary", testing::Binary(300000, 2)},
          {"random", testing::Random(50000, 3)},
          {"mixed", testing::Mixed(1200000, 4)},
          // coded in pieces on several threads
          {"large", testing::Mixed(4500000, 5)}};
}

TEST_F(Interop, RealToolsExtractOurStreams) {
  std::vector<std::pair<std::string, std::string>> tools;  // name, command printing the entry
  if (HaveTool("lhasa")) tools.push_back({"lhasa", "lhasa pq %s > %s"});
  if (HaveTool("7zz")) tools.push_back({"7zz", "7zz e -so %s > %s 2>/dev/null"});
  // One installed tool is enough to run the test.
  if (tools.empty()) GTEST_SKIP() << "neither lhasa nor 7zz is installed";
  for (const auto& [name, data] : Samples()) {
    SCOPED_TRACE(name);
    Bytes coded = testing::Lh5EncodeBytes(data, {});
    std::string archive = dir_ + "/ours.lzh", out = dir_ + "/out.bin";
    WriteAll(archive, LzhArchive("data.bin", coded, data));
    for (const auto& [tool, pattern] : tools) {
      SCOPED_TRACE(tool);
      char cmd[512];
      // The pattern is the format string itself, so each must hold two %s, archive first and
      // output second.
      std::snprintf(cmd, sizeof cmd, pattern.c_str(), archive.c_str(), out.c_str());
      EXPECT_EQ(std::system(cmd), 0);
      EXPECT_TRUE(ReadAll(out) == data);
    }
  }
}

TEST_F(Interop, WeDecodeTheRealEncodersStreams) {
  if (!HaveTool("jlha")) GTEST_SKIP() << "jlha (jlha-utils) is not installed";
  int checked = 0;
  for (const auto& [name, data] : Samples()) {
    SCOPED_TRACE(name);
    std::string file = dir_ + "/in.bin", archive = dir_ + "/theirs.lzh";
    WriteAll(file, data);
    // Removed so that the first entry parsed below belongs to this sample and not to the one
    // before.
    std::remove(archive.c_str());
    // The cd happens in the shell that system starts, so the test's own working directory stays as
    // it is.
    std::string cmd = "cd " + dir_ + " && jlha ao5q theirs.lzh in.bin >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Entry e;
    ASSERT_TRUE(ParseLzh(ReadAll(archive), &e));
    ASSERT_EQ(e.original, data.size());
    if (e.method != "-lh5-") continue;  // stored: tiny or incompressible input
    Bytes back;
    ASSERT_EQ(testing::Lh5DecodeBytes(e.coded, e.original, &back), CodecStatus::kOk);
    EXPECT_TRUE(back == data);
    ++checked;
  }
  // Entries with another method were skipped above, so this floor keeps the test from passing with
  // next to nothing decoded: three of the seven samples must have gone through our decoder.
  EXPECT_GE(checked, 3);
}

#else

TEST(Interop, PosixOnly) { GTEST_SKIP() << "the LHA tools run on the Linux build"; }

#endif

}  // namespace
}  // namespace tvstd::compact
