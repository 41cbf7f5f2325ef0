// tvstd zip add at the archive's size limits: a sparse source of 4 GiB or
// more, and an add that would carry a sparse archive past 4 GiB - 1, are
// refused with a message that names the limit, and the archive stays as it
// was. Sparse files of 4 GiB put this with the long tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/format.h"
#include "fileio/fileio.h"
#include "tool_support.h"

namespace tvstd::tooltest {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint64_t kGiB = uint64_t{1} << 30;

// A file of `length` bytes that takes no disk, with `head` at its start.
bool MakeSparseFile(const std::string& path, uint64_t length, const Bytes& head = {}) {
  FileStream s;
  if (!s.Open(path.c_str(), kStreamCreate | kStreamReadWrite)) return false;
  if (!head.empty()) s.Write(head.data(), static_cast<uint32_t>(head.size()));
  return s.SetLength(length) && s.GetLength() == length;
}

// Length and last bytes of a file.
std::pair<uint64_t, Bytes> Tail(const std::string& path) {
  FileStream s;
  if (!s.Open(path.c_str(), 0x0040)) return {};
  const uint64_t length = s.GetLength();
  Bytes b(static_cast<size_t>(std::min<uint64_t>(length, 4096)));
  s.Seek(static_cast<int64_t>(length - b.size()), 0);
  b.resize(s.Read(b.data(), static_cast<uint32_t>(b.size())));
  return {length, b};
}

class LargeSourceTest : public ToolFixture {};

TEST_F(LargeSourceTest, ZipAddRefusesWhatTheArchiveCannotHold) {
  WriteFile(F("small.txt"), "kept");
  ASSERT_EQ(Run({"zip", "create", P("z.tvz"), P("small.txt"), "--paths", "none"}).code, 0);
  const std::string before = ReadFile(F("z.tvz"));
  ASSERT_TRUE(MakeSparseFile(P("huge.bin"), 4 * kGiB + 100));
  Result r = Run({"zip", "add", P("z.tvz"), P("huge.bin")});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("too large for an archive"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(F("z.tvz")), before);
  fs::remove(F("huge.bin"));

  // An archive whose one entry's data (a hole) leaves less room than a
  // 1000-byte file needs.
  std::vector<archive::ArchiveEntry> entries(1);
  entries[0].name = "hole.bin";
  const uint64_t room = 1000;
  const uint64_t holeStored =
      archive::kMaxArchiveLength - archive::kDataStart - archive::DirectorySize(entries) - 4 - room;
  entries[0].size = entries[0].stored = static_cast<uint32_t>(holeStored);
  Bytes head(archive::kDataStart, 0);  // the magic and a flag byte of 0
  std::copy(archive::kMagic, archive::kMagic + archive::kMagicSize, head.begin());
  ASSERT_TRUE(MakeSparseFile(P("full.tvz"), archive::kDataStart + holeStored, head));
  {
    FileStream s;
    ASSERT_TRUE(s.Open(P("full.tvz").c_str(), kStreamReadWrite));
    const Bytes dir = archive::EncodeDirectory(entries, true);
    s.Seek(0, 2);
    s.Write(dir.data(), static_cast<uint32_t>(dir.size()));
  }
  const auto full = Tail(P("full.tvz"));
  ASSERT_EQ(full.first, archive::kMaxArchiveLength - room);
  WriteFile(F("k.bin"), std::string(1000, 'k'));
  r = Run({"zip", "add", P("full.tvz"), P("k.bin")});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("the archive would grow past 4294967295 bytes"), std::string::npos) << r.err;
  EXPECT_EQ(Tail(P("full.tvz")), full);
  r = Run({"zip", "list", P("full.tvz")});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("hole.bin"), std::string::npos);
  EXPECT_EQ(r.out.find("k.bin"), std::string::npos);
}

}  // namespace
}  // namespace tvstd::tooltest
