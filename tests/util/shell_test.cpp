// Executable facts, command lines and shell link files.
#include "util/shell.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "util/exeinfo.h"
#include "util/pe_version.h"
#include "util/shortcut.h"

namespace tvstd::util {
namespace {

std::string Fixture(const char* name) { return std::string(TVSTD_FIXTURES) + "/shell/" + name; }

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Classification works on the normalised key, so callers normalise first: the Latin-1 byte E9
// becomes a plain E and letters go to upper case. A key of no known kind is itself used as the
// version string's name, while a known one maps to its standard name.
TEST(InfoKeys, NormalisedAndClassified) {
  EXPECT_EQ(NormalizeInfoKey("soci\xE9t\xE9"), "SOCIETE");
  EXPECT_EQ(ClassifyInfoKey(NormalizeInfoKey("soci\xE9t\xE9")), InfoKey::Company);
  EXPECT_EQ(ClassifyInfoKey(NormalizeInfoKey("r\xE9pertoire")), InfoKey::Directory);
  EXPECT_EQ(ClassifyInfoKey("NAME"), InfoKey::Name);
  EXPECT_EQ(VersionStringName(InfoKey::Other, "COMMENTS"), "COMMENTS");
  EXPECT_EQ(VersionStringName(InfoKey::Version, "VERSION"), "FileVersion");
}

// The last backslash is dropped; with no backslash a drive prefix is kept, and a bare file name
// gives an empty string.
TEST(InfoKeys, DirectoryOfPath) {
  EXPECT_EQ(DirectoryOfPath("C:\\APP\\PROG.EXE"), "C:\\APP");
  EXPECT_EQ(DirectoryOfPath("C:PROG.EXE"), "C:");
  EXPECT_EQ(DirectoryOfPath("PROG.EXE"), "");
}

TEST(ExecutableMode, FromHeaders) {
  uint8_t head[64] = {'M', 'Z'};
  EXPECT_TRUE(IsMzHeader(head, 64));
  uint32_t off = 0;
  // Offset 0x18 of an MZ header holds the position of the relocation table. The value 0x1C marks a
  // plain DOS program, while 0x40 lets the new header's offset be read.
  head[0x18] = 0x1C;
  EXPECT_FALSE(NewHeaderOffset(head, 64, &off));  // reported as DOS
  head[0x18] = 0x40;
  // The offset at 0x3C is a little-endian 32-bit number; its other bytes are zero, so it reads as
  // 0x80. That lies past the 64 bytes supplied, so only the offset is reported here.
  head[0x3C] = 0x80;
  ASSERT_TRUE(NewHeaderOffset(head, 64, &off));
  EXPECT_EQ(off, 0x80u);
  const struct {
    const char* sig;
    const char* mode;
  } cases[] = {{"PE", "32"}, {"NE", "16"},  {"LE", "16"}, {"LX", "16"},
               {"W3", "16"}, {"MZ", "DOS"}, {"ZZ", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(ModeFromNewHeader(reinterpret_cast<const uint8_t*>(c.sig), 2), c.mode) << c.sig;
  const uint8_t notMz[64] = {'Z', 'M'};
  EXPECT_FALSE(IsMzHeader(notMz, 64));
}

TEST(PeVersion, ReadsTheFixture) {
  const auto bytes = ReadAll(Fixture("tvversion.dll"));
  ASSERT_FALSE(bytes.empty());
  PeVersionData data;
  ASSERT_TRUE(ParsePeVersion(bytes.data(), bytes.size(), data));
  ASSERT_EQ(data.translations.size(), 1u);
  EXPECT_EQ(data.translations[0].first, 0x040C);
  EXPECT_EQ(data.translations[0].second, 1252);
  std::string v;
  // The table name joins language and code page in hexadecimal: 0x040C and 1252, which is 0x04E4,
  // give 040C04E4. The lower-case fileversion shows that names match without regard to case.
  ASSERT_TRUE(QueryPeString(data, "\\StringFileInfo\\040C04E4\\fileversion", v));
  EXPECT_EQ(v, "1.2.3.4");
}

// Through the platform's version calls: the system's on Windows, ours elsewhere.
TEST(PeVersion, QueryAsInfoExeDoes) {
  auto res = OpenVersionResource(Fixture("tvversion.dll").c_str());
  ASSERT_TRUE(res);
  EXPECT_EQ(QueryVersionString(*res, "FileVersion"), "1.2.3.4");
  EXPECT_EQ(QueryVersionString(*res, "CompanyName"), "Soci\xE9t\xE9 Exemple");
  // The file lists only the 040C translation, so this string is found by falling back to another
  // table.
  EXPECT_EQ(QueryVersionString(*res, "OnlyEnglish"), "from the 040904E4 table");
  EXPECT_EQ(QueryVersionString(*res, "Missing"), "");
  EXPECT_EQ(QueryVersionString(*res, std::string(51, 'A')), "");
}

TEST(PeVersion, DamagedImagesHaveNoResource) {
  auto bytes = ReadAll(Fixture("tvversion.dll"));
  PeVersionData data;
  // Every truncation and a sweep of single-byte damage must fail or parse
  // without reading outside the buffer (the sanitizers watch).
  for (size_t n = 0; n < bytes.size(); n += 7) {
    // Each prefix gets a buffer of its own, so that a read past the cut leaves the allocation and
    // the sanitizers can see it.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    ParsePeVersion(cut.data(), cut.size(), data);
  }
  for (size_t i = 0; i < bytes.size(); i += 3) {
    auto damaged = bytes;
    // XOR with 0xFF changes the byte whatever its value, and the fresh copy keeps the damage to
    // one byte per round.
    damaged[i] ^= 0xFF;
    ParsePeVersion(damaged.data(), damaged.size(), data);
  }
  // The signature is right, but there is no room for the rest of the header.
  const uint8_t tiny[2] = {'M', 'Z'};
  EXPECT_FALSE(ParsePeVersion(tiny, 2, data));
}

// After a closing quote the remaining text is kept as it stands, so " -x" retains its space;
// without quotes the whole run of spaces after the program is skipped. An unterminated quote takes
// the rest of the line as the target.
TEST(CommandLines, Split) {
  const struct {
    const char* line;
    const char* target;
    const char* arguments;  // nullptr: none
    const char* directory;  // nullptr: none
  } cases[] = {
      {"\"C:\\Program Files\\App\\app.exe\" -x", "C:\\Program Files\\App\\app.exe", " -x",
       "C:\\Program Files\\App"},
      {"\"C:\\app.exe\"", "C:\\app.exe", nullptr, "C:\\"},
      {"\"C:\\unterminated", "C:\\unterminated", nullptr, "C:\\"},
      {"app.exe", "app.exe", nullptr, nullptr},
      {"app.exe /s", "app.exe", "/s", nullptr},
      {"app.exe   /a /b", "app.exe", "/a /b", nullptr},
  };
  for (const auto& c : cases) {
    const CommandLine s = SplitCommandLine(c.line);
    EXPECT_EQ(s.target, c.target) << c.line;
    EXPECT_EQ(s.arguments.has_value(), c.arguments != nullptr) << c.line;
    if (c.arguments && s.arguments) {
      EXPECT_EQ(*s.arguments, c.arguments);
    }
    // Unlike DirectoryOfPath, this keeps the backslash of a drive root, so C:\app.exe gives C:\,
    // and a name without a directory gives no value instead of an empty string.
    const auto dir = WorkingDirectoryOf(s.target);
    EXPECT_EQ(dir.has_value(), c.directory != nullptr) << c.line;
    if (c.directory && dir) {
      EXPECT_EQ(*dir, c.directory);
    }
  }
}

// Encoder and decoder are checked against each other, including an argument byte outside ASCII and
// an icon location that was never set and must come back unset.
TEST(ShellLinkFile, RoundTripsFieldByField) {
  ShellLink link;
  link.target = "C:\\Program Files\\App\\app.exe";
  link.arguments = " -x \xE9";
  link.workingDirectory = "C:\\Program Files\\App";
  const auto bytes = EncodeShellLink(link);
  ShellLink back;
  ASSERT_TRUE(DecodeShellLink(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.target, link.target);
  EXPECT_EQ(back.arguments, link.arguments);
  EXPECT_EQ(back.workingDirectory, link.workingDirectory);
  EXPECT_FALSE(back.iconLocation);
  // Each shorter length, from 0 to one byte less than the whole, must simply return; the result is
  // ignored. It runs last because the calls reuse back.
  for (size_t n = 0; n < bytes.size(); ++n) DecodeShellLink(bytes.data(), n, back);
}

}  // namespace
}  // namespace tvstd::util
