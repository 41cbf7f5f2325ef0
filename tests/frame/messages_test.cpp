// Message ids and kinds of ReportError, the message file of command 12 with
// damaged variants, and the string table (the DLL's resource on Windows).
#include "frame/messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "frame/bytes.h"
#include "frame/message_file.h"
#include "tvstd/abi.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tvstd {
namespace {

struct Reported {
  int result;
  uint16_t kind;
  uint32_t id;
  uint32_t lastId;
  std::string text;
};

// Runs one ReportError call on a fresh instance and context, so no test inherits state from an
// earlier report. A null arg selects the overload without an argument. Whatever the context holds
// is copied into the result before the items are released, so the returned text stays valid
// afterwards.
Reported Report(uint16_t language, int id, const char* arg, tv_addr_t module = 0) {
  TvInstanceRecord inst{};
  inst.language = language;
  TvCallContext ctx{};
  ctx.instance = reinterpret_cast<tv_addr_t>(&inst);
  ctx.stringModule = module;
  Reported r{};
  r.result = arg ? ReportError(&ctx, id, arg) : ReportError(&ctx, id);
  r.kind = ctx.error.kind;
  r.id = ctx.error.messageId;
  r.lastId = ctx.lastMessageId;
  // Id 0 reports nothing and the address stays zero, so text is then left empty. Otherwise the
  // item's text must be copied into the string before ReleaseErrorItems runs, because the item
  // only points to it.
  if (ctx.error.items) {
    TvErrorItem item;
    std::memcpy(&item, reinterpret_cast<void*>(ctx.error.items), sizeof item);
    EXPECT_EQ(item.language, language);
    if (item.text) r.text = reinterpret_cast<const char*>(item.text);
    ReleaseErrorItems(ctx.error.items, ctx.error.itemCount);
  }
  return r;
}

// Id 1 comes out as kind 1, while 84 and the ids 79 and 112 come out as kind 2. The context keeps
// two ids: error.messageId is the one reported and lastMessageId the one asked for.
TEST(ReportError, IdClassesKindsAndTexts) {
  Reported date = Report(0, 1, nullptr);
  EXPECT_EQ(date.result, 0);
  EXPECT_EQ(date.kind, 1);
  EXPECT_EQ(date.id, 1u);
  EXPECT_EQ(date.lastId, 1u);
  EXPECT_EQ(date.text, "Date invalide");

  Reported zone = Report(1, 84, "CLIENTS");
  EXPECT_EQ(zone.kind, 2);
  EXPECT_EQ(zone.id, 84u);
  EXPECT_EQ(zone.text, "Memory zone CLIENTS has not been created (use the function 'MemCreate').");

  for (int id : {79, 112}) {
    Reported r = Report(0, id, nullptr);
    EXPECT_EQ(r.kind, 2) << id;
    EXPECT_EQ(r.id, static_cast<uint32_t>(id));
    EXPECT_EQ(r.text, BuiltinMessage(id, 0));
  }
  // No class: reported as 113 ("%s"), the argument being the whole text.
  Reported other = Report(0, 50, "the whole message");
  EXPECT_EQ(other.kind, 2);
  // The two ids part here: the error carries 113, whose format is just the argument, while lastId
  // still shows the 50 that the caller passed.
  EXPECT_EQ(other.id, 113u);
  EXPECT_EQ(other.lastId, 50u);
  EXPECT_EQ(other.text, "the whole message");

  // Id 0 is the no-error case: the result is 1 instead of 0, and the kind stays 0.
  Reported none = Report(0, 0, nullptr);
  EXPECT_EQ(none.result, 1);
  EXPECT_EQ(none.kind, 0);
  EXPECT_EQ(none.lastId, 0u);
}

TEST(ReportError, NumberArgumentAndCutAt350) {
  TvInstanceRecord inst{};
  TvCallContext ctx{};
  ctx.instance = reinterpret_cast<tv_addr_t>(&inst);
  // The literal 7 converts to the number overload, not to the text pointer, and fills the %d of
  // message 16.
  ReportError(&ctx, 16, 7);
  TvErrorItem item;
  std::memcpy(&item, reinterpret_cast<void*>(ctx.error.items), sizeof item);
  EXPECT_NE(std::strstr(reinterpret_cast<const char*>(item.text), "handle 7."), nullptr);
  ReleaseErrorItems(ctx.error.items, ctx.error.itemCount);

  // Message 113 adds no text of its own, so the 500 characters meet the limit directly. One byte
  // of kErrorTextSize goes to the NUL, hence the size minus one.
  Reported longText = Report(0, 113, std::string(500, 'x').c_str());
  EXPECT_EQ(longText.text.size(), kErrorTextSize - 1);
}

// --- Message files.

struct Message {
  uint32_t id;
  std::string text;
};

// Grows the file when the field lies past its end.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  StoreLe32(b.data() + at, v);
}

// Header, a directory with a foreign section before the index, the index, the
// texts. *textEnd receives the end of the last text.
std::vector<uint8_t> BuildFile(const std::vector<Message>& messages, uint16_t format = 1,
                               size_t* textEnd = nullptr) {
  // Bytes 0 and 1 are a filler value, bytes 2 and 3 the format number in little-endian order.
  // Directory entries follow from offset 4, each a 32-bit section kind and a 32-bit file offset.
  std::vector<uint8_t> b = {0x34, 0x12, static_cast<uint8_t>(format),
                            static_cast<uint8_t>(format >> 8)};
  // Three directory entries of 8 bytes after the 4-byte header put the index at 28: the foreign
  // section of kind 3, the index of kind 8, and a zero entry that ends the list. The damage tests
  // patch these offsets by number, so a change of layout here must be carried over to them.
  size_t index = 4 + 3 * 8;
  Put32(b, 4, 3);
  Put32(b, 8, 0);
  Put32(b, 12, 8);
  Put32(b, 16, static_cast<uint32_t>(index));
  Put32(b, 20, 0);
  Put32(b, 24, 0);
  // The index has one 8-byte entry (id, text offset) for each message plus a zero entry at its
  // end. With one message the first text record therefore starts at 28 + 16 = 44.
  size_t at = index + (messages.size() + 1) * 8;
  for (size_t i = 0; i < messages.size(); ++i) {
    Put32(b, index + 8 * i, messages[i].id);
    Put32(b, index + 8 * i + 4, static_cast<uint32_t>(at));
    // The stored length counts the NUL, so "abc" is written as 4. This field also grows the vector
    // to exactly at + 4, which is where the characters are then inserted.
    Put32(b, at, static_cast<uint32_t>(messages[i].text.size() + 1));
    b.insert(b.begin() + static_cast<long>(at + 4), messages[i].text.begin(),
             messages[i].text.end());
    b.resize(at + 4 + messages[i].text.size());
    b.push_back(0);
    // The next record starts directly after this one's NUL, without padding. After the last
    // message this is also the value handed out through textEnd.
    at = b.size();
  }
  Put32(b, index + 8 * messages.size(), 0);
  Put32(b, index + 8 * messages.size() + 4, 0);
  if (textEnd) *textEnd = at;
  return b;
}

std::string FromMemory(const std::vector<uint8_t>& b, uint32_t id, size_t work = kMessageWorkSize) {
  // Filled with '#' instead of zeros, so the terminator that ends the returned string has to come
  // from ReadMessageText itself.
  std::vector<char> out(work, '#');
  if (!ReadMessageText(b.data(), b.size(), id, out.data(), out.size())) return "<none>";
  return out.data();
}

class MessageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    FileLayerInit();
    char dir[kMaxPath + 1];
    ASSERT_TRUE(TempDirectory(dir, sizeof dir));
    ASSERT_TRUE(TempFileName(dir, "msg", path_, sizeof path_));
    // Copies the whole path buffer, so messageFile must hold at least kMaxPath + 1 bytes.
    std::memcpy(inst_.messageFile, path_, sizeof path_);
  }
  void TearDown() override {
    // The file goes first, while the file layer is still initialised.
    FileDelete(path_);
    FileLayerTerm();
  }
  // Replaces the file's whole content, so one test can write several variants in turn. A failed
  // ASSERT here leaves only this helper; the test that called it goes on.
  void Write(const std::vector<uint8_t>& bytes) {
    FileHandle h;
    ASSERT_TRUE(FileCreate(path_, kFileWrite, &h));
    ASSERT_TRUE(FileWrite(h, bytes.data(), static_cast<uint32_t>(bytes.size())));
    ASSERT_TRUE(FileClose(h));
  }
  // Module 0 leaves just two sources for the text: the message file and the compiled-in table.
  std::string Load(int id) { return MessageFormat(&inst_, 0, id); }

  char path_[kMaxPath + 1];
  TvInstanceRecord inst_{};
};

TEST_F(MessageFiles, ValidFileAnswersBeforeTheTable) {
  Write(BuildFile({{1, "Datum ungueltig"}, {84, "Zone %s fehlt"}}));
  EXPECT_EQ(Load(1), "Datum ungueltig");
  EXPECT_EQ(Load(2), "Heure invalide");  // not in the file
  inst_.language = 1;                    // the file has one language: no + 10000
  char out[100];
  // The file's text has the same single %s as the compiled-in text of 84, so it is accepted and
  // the argument is put in.
  LoadMessage(&inst_, 0, out, sizeof out, 84, "CLIENTS");
  EXPECT_STREQ(out, "Zone CLIENTS fehlt");
  TvCallContext ctx{};
  ctx.instance = reinterpret_cast<tv_addr_t>(&inst_);
  ReportError(&ctx, 1);
  TvErrorItem item;
  std::memcpy(&item, reinterpret_cast<void*>(ctx.error.items), sizeof item);
  EXPECT_STREQ(reinterpret_cast<const char*>(item.text), "Datum ungueltig");
  ReleaseErrorItems(ctx.error.items, ctx.error.itemCount);
}

TEST_F(MessageFiles, DamagedFilesFallBackToTheTable) {
  std::vector<Message> one = {{1, "from the file"}};
  std::vector<std::vector<uint8_t>> variants;
  variants.push_back(BuildFile(one, 2));  // format 2: ignored entirely
  auto pastEnd = BuildFile(one);
  // Offset 16 is the offset field of the second directory entry: 4 for the header, 8 for the first
  // entry, 4 for the kind.
  Put32(pastEnd, 16, 0x7FFFFFF0);  // index section beyond the end
  variants.push_back(pastEnd);
  auto negative = BuildFile(one);
  Put32(negative, 16, 0xFFFFFFF0);  // an offset that is negative as a signed value
  variants.push_back(negative);
  auto textPastEnd = BuildFile(one);
  // 28 + 4 is the text offset in the first index entry. One past the file size leaves no room even
  // for the length field.
  Put32(textPastEnd, 28 + 4, static_cast<uint32_t>(textPastEnd.size() + 1));
  variants.push_back(textPastEnd);
  auto huge = BuildFile(one);
  // 28 + 16 = 44 is the length field of the only text. Adding such a length to an offset in 32
  // bits would wrap round to a small number, so a bounds check must not rely on that sum.
  Put32(huge, 28 + 16, 0xFFFFFFFF);  // a 4 GB length in a short file
  variants.push_back(huge);
  auto noIndex = BuildFile(one);
  Put32(noIndex, 12, 9);  // no section of kind 8
  variants.push_back(noIndex);
  // An empty file and one of 3 bytes, both shorter than the 4-byte header. For the empty one the
  // reader may get a null pointer with size 0.
  variants.push_back({});
  variants.push_back({0x00, 0x00, 0x01});
  for (size_t i = 0; i < variants.size(); ++i) {
    // Each variant goes through the memory reader and then through a real file, where the failed
    // lookup must end in the compiled-in text.
    EXPECT_EQ(FromMemory(variants[i], 1), "<none>") << "variant " << i;
    Write(variants[i]);
    EXPECT_EQ(Load(1), "Date invalide") << "variant " << i;
  }
  // Cut anywhere before the end of the text: never found, never outside.
  size_t end = 0;
  auto valid = BuildFile(one, 1, &end);
  // Tries each length from 0 up to one byte short of the full file. Even the last cut, which loses
  // only the final NUL, must fail, because the stored length counts that byte.
  for (size_t cut = 0; cut < valid.size(); ++cut) {
    std::vector<uint8_t> part(valid.begin(), valid.begin() + static_cast<long>(cut));
    EXPECT_EQ(FromMemory(part, 1), cut < end ? "<none>" : "from the file") << "cut " << cut;
  }
  inst_.messageFile[0] = '\0';
  FileDelete(path_);
  // The record names a path whose file has just been deleted, which tests a missing file rather
  // than an empty name.
  std::memcpy(inst_.messageFile, path_, sizeof path_);
  EXPECT_EQ(Load(1), "Date invalide");  // no file at all
}

TEST_F(MessageFiles, LongTextIsCutToTheWorkBuffer) {
  std::string text(400, 'L');
  auto bytes = BuildFile({{7, text}});
  Write(bytes);
  std::string loaded = Load(7);
  EXPECT_EQ(loaded, text.substr(0, kMessageWorkSize - 1));
  // A 16-byte buffer yields 15 characters and the NUL. A text that is too long is still found,
  // only shortened.
  EXPECT_EQ(FromMemory(bytes, 7, 16), text.substr(0, 15));
  // A length that does not count the NUL still ends in the buffer.
  auto tight = BuildFile({{7, "abc"}});
  Put32(tight, 28 + 16, 3);
  EXPECT_EQ(FromMemory(tight, 7), "abc");
}

// Corpus of the fuzz target: every input is looked up without leaving it.
TEST(MessageFileCorpus, ReplaysWithoutFault) {
  std::string dir = std::string(TVSTD_FIXTURES) + "/message_file/corpus/";
  FileLayerInit();
  int files = 0;
  for (const char* name : {"valid", "format2", "index_past_end", "length_4gb", "long_text",
                           "truncated", "text_past_end", "loop_dir"}) {
    std::string path = dir + name;
    std::vector<uint8_t> bytes;
    FileHandle h;
    ASSERT_TRUE(FileOpen(path.c_str(), kFileRead | kFileShareRead, &h)) << path;
    uint32_t size = 0;
    ASSERT_TRUE(FileGetSize(h, &size));
    bytes.resize(size);
    ASSERT_TRUE(FileRead(h, bytes.data(), size));
    FileClose(h);
    ++files;
    // Ids the corpus may or may not hold, plus the largest 32-bit value. What counts is that both
    // readers agree, not which ids are found.
    for (uint32_t id : {1u, 2u, 7u, 84u, 0xFFFFFFFFu}) {
      // Zeroed so that the string comparison below is well defined when a lookup fails and leaves
      // its buffer untouched.
      char viaMemory[kMessageWorkSize] = {};
      char viaFile[kMessageWorkSize] = {};
      bool a = ReadMessageText(bytes.data(), bytes.size(), id, viaMemory, sizeof viaMemory);
      bool b = ReadMessageFileText(path.c_str(), id, viaFile, sizeof viaFile);
      EXPECT_EQ(a, b) << name << " id " << id;
      EXPECT_STREQ(viaMemory, viaFile) << name << " id " << id;
    }
  }
  EXPECT_EQ(files, 8);
  FileLayerTerm();
}

// --- The string table.

TEST(StringTable, TableHoldsEveryIdInBothLanguages) {
  // Ids 1 to 61 and 79 to 113 give 61 + 35 = 96. The gap from 62 to 78 has no text in either
  // language.
  EXPECT_EQ(kMessageCount, 96u);
  for (int id = 1; id <= 113; ++id) {
    bool expected = id <= 61 || id >= 79;
    EXPECT_EQ(BuiltinMessage(id, 0) != nullptr, expected) << id;
    EXPECT_EQ(BuiltinMessage(id + 10000, 0) != nullptr, expected) << id;
  }
  EXPECT_STREQ(BuiltinMessage(31, 0), "Ao\xFBt");
  EXPECT_STREQ(BuiltinMessage(31, 1), "August");
  // An id above 10000 already selects the English text, even with language 0.
  EXPECT_STREQ(BuiltinMessage(10031, 0), "August");
  // "January" and its NUL fill these 8 bytes exactly.
  char out[8];
  EXPECT_TRUE(LoadTableString(0, 10024, out, sizeof out));
  EXPECT_STREQ(out, "January");
  EXPECT_FALSE(LoadTableString(0, 70, out, sizeof out));
  // A failed load empties the buffer, so the "January" of the previous call does not linger.
  EXPECT_STREQ(out, "");
}

TEST(StringTable, Command17LoadsFromTheTable) {
  char buffer[32] = "junk";
  TvStringRequest req{};
  req.id = 3;
  req.language = 1;
  req.capacity = sizeof buffer;
  req.buffer = reinterpret_cast<tv_addr_t>(buffer);
  // The command returns 1 whether or not the string exists. Only req.outcome tells the two apart,
  // as the request for id 70 shows.
  EXPECT_EQ(DLL_bCommande(TV_CMD_RAW_STRING, 0, reinterpret_cast<tv_addr_t>(&req)), 1);
  EXPECT_EQ(req.outcome, 1);
  EXPECT_STREQ(buffer, "Sunday");
  req.id = 70;
  EXPECT_EQ(DLL_bCommande(TV_CMD_RAW_STRING, 0, reinterpret_cast<tv_addr_t>(&req)), 1);
  EXPECT_EQ(req.outcome, 0);
  req.id = 13;
  req.language = 0;
  // A capacity of 11 counts the NUL, which leaves 10 characters including the trailing space.
  req.capacity = 11;
  DLL_bCommande(TV_CMD_RAW_STRING, 0, reinterpret_cast<tv_addr_t>(&req));
  EXPECT_STREQ(buffer, "Le nombre ");  // cut to the capacity
}

#ifdef _WIN32
// The DLL carries the table as its string-table resource.
class DllStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string dll = exe;
    // Drops the executable's name at the last separator and looks for the DLL one folder up.
    dll = dll.substr(0, dll.find_last_of("\\/")) + "\\..\\TV553STD.DLL";
    module_ = LoadLibraryA(dll.c_str());
    ASSERT_NE(module_, nullptr) << dll;
  }
  void TearDown() override { FreeLibrary(module_); }
  HMODULE module_ = nullptr;
};

TEST_F(DllStrings, ResourceMatchesTheCompiledInTable) {
  // LoadStringA converts the resource's Unicode text to the system's ANSI code page, while the
  // table holds Windows-1252 bytes. Accented texts such as "Ao\xFBt" can therefore be compared
  // only where that code page is 1252; pure ASCII texts match on the usual Windows code pages.
  bool ansi1252 = GetACP() == 1252;
  auto ascii = [](const char* s) {
    for (; *s; ++s)
      if (static_cast<unsigned char>(*s) >= 0x80) return false;
    return true;
  };
  auto module = reinterpret_cast<tv_addr_t>(module_);
  for (size_t i = 0; i < kMessageCount; ++i) {
    const MessageText& m = kMessageTable[i];
    char buffer[512];
    // LoadStringA returns the number of characters copied, and 0 when the module has no such
    // string, so presence is checked on every system, whatever its code page.
    ASSERT_EQ(LoadStringA(module_, m.id, buffer, sizeof buffer) > 0, true) << m.id;
    if (ansi1252 || ascii(m.fr)) {
      EXPECT_STREQ(buffer, m.fr) << m.id;
    }
    ASSERT_EQ(LoadStringA(module_, m.id + 10000, buffer, sizeof buffer) > 0, true) << m.id;
    if (ansi1252 || ascii(m.en)) {
      EXPECT_STREQ(buffer, m.en) << m.id;
    }
  }
  // Through the frame: ReportError with the context's module, and command 17.
  Reported zone = Report(1, 84, "CLIENTS", module);
  EXPECT_EQ(zone.text, "Memory zone CLIENTS has not been created (use the function 'MemCreate').");
  char out[64];
  EXPECT_TRUE(LoadTableString(module, 10003, out, sizeof out));
  EXPECT_STREQ(out, "Sunday");
  TvStringRequest req{};
  req.id = 24;
  req.language = 1;
  req.capacity = sizeof out;
  req.buffer = reinterpret_cast<tv_addr_t>(out);
  // Calls the function exported by the loaded DLL rather than the one linked into the test. The
  // step through void* avoids a direct cast between unrelated function pointer types, which some
  // compilers warn about.
  auto entry =
      reinterpret_cast<TvEntry>(reinterpret_cast<void*>(GetProcAddress(module_, "DLL_bCommande")));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(TV_CMD_RAW_STRING, module, reinterpret_cast<tv_addr_t>(&req)), 1);
  EXPECT_EQ(req.outcome, 1);
  EXPECT_STREQ(out, "January");
  // A module without the strings: the compiled-in table answers.
  EXPECT_TRUE(
      LoadTableString(reinterpret_cast<tv_addr_t>(GetModuleHandleA(nullptr)), 2, out, sizeof out));
  EXPECT_STREQ(out, "Heure invalide");
}
#endif

}  // namespace
}  // namespace tvstd
