// Message file reader and message formatting on arbitrary bytes: every id looked
// up must stay inside the input and leave a terminated text in the work buffer,
// and every text read is formatted as the component formats it, with each kind
// of argument a routine passes, without reading or writing outside.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "frame/message_file.h"
#include "frame/messages.h"

namespace {

// Formats text with no argument, a long text and a number, as LoadMessage and
// ReportError do, into an exact-size copy of the buffers they use.
void FormatEveryWay(const char* text) {
  static const std::string longText(400, 'A');
  const long number = -2147483647L - 1;
  const tvstd::MessageArgument args[] = {{}, {longText.c_str(), nullptr}, {nullptr, &number}};
  for (const tvstd::MessageArgument& arg : args) {
    for (size_t size : {size_t{1}, size_t{17}, tvstd::kErrorTextSize}) {
      std::string out(size, 'X');
      tvstd::FormatMessageText(out.data(), size, text, arg);
      if (std::memchr(out.data(), '\0', size) == nullptr) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The id to look up comes from the input's first bytes, so that found and
  // not-found paths are both reached.
  uint32_t id = 1;
  if (size >= 4) std::memcpy(&id, data, 4);
  for (size_t work : {size_t{1}, size_t{16}, size_t{250}}) {
    char buffer[250];
    std::memset(buffer, 'X', sizeof buffer);
    bool found = tvstd::ReadMessageText(data, size, id, buffer, work);
    if (std::memchr(buffer, '\0', work) == nullptr) __builtin_trap();
    if (!found && buffer[0] != '\0') __builtin_trap();
    tvstd::ReadMessageText(data, size, 1, buffer, work);
  }
  // Every message of the table as the component would take it from this file:
  // the file's text where it fits the compiled-in one, that one otherwise.
  const int language = size >= 5 && (data[4] & 1) ? 1 : 0;
  for (size_t i = 0; i < tvstd::kMessageCount; ++i) {
    const int messageId = tvstd::kMessageTable[i].id;
    char text[tvstd::kMessageWorkSize];
    if (!tvstd::ReadMessageText(data, size, static_cast<uint32_t>(messageId), text, sizeof text))
      continue;
    FormatEveryWay(text);  // the formatter alone, on whatever the file holds
    if (!tvstd::MessageTextFits(text, messageId, language)) continue;
    // A text that fits takes the arguments the built-in text takes.
    if (!tvstd::SameConversions(text, tvstd::BuiltinMessage(messageId, language))) __builtin_trap();
  }
  return 0;
}
