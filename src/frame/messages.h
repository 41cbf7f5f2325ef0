// The message table and the two ways a text reaches the host: LoadMessage for
// texts a routine puts in its result, ReportError for a failure with a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tvstd/abi.h"

namespace tvstd {

struct MessageText {
  int id;
  const char* fr;  // Windows-1252
  const char* en;
};
extern const MessageText kMessageTable[];
extern const size_t kMessageCount;

// Size of the work buffer a text is loaded into before formatting.
constexpr size_t kMessageWorkSize = 250;
// The error text block handed to the host.
constexpr size_t kErrorTextSize = 351;

// Raw text of id in the given language (1 = English) from the compiled-in table;
// nullptr when the table has no such id. Ids above 10000 are English ids.
const char* BuiltinMessage(int id, int language);

// Raw string id of the table (English ids are id + 10000): the module's
// string table first, then the compiled-in one. False when neither has it.
bool LoadTableString(tv_addr_t module, int id, char* out, size_t size);

// The unformatted text of id for an instance: its message file first, then the
// table in the instance's language. Empty when neither has it.
std::string MessageFormat(const TvInstanceRecord* inst, tv_addr_t module, int id);

// Loads a message and formats it into out with its one argument (none, or a
// text); returns out.
char* LoadMessage(const TvInstanceRecord* inst, tv_addr_t module, char* out, size_t outSize, int id,
                  const char* argument = nullptr);
// Same, as a string.
std::string MessageString(const TvInstanceRecord* inst, tv_addr_t module, int id,
                          const char* argument = nullptr);

// What a message's placeholder receives: a text, a number, or neither.
struct MessageArgument {
  const char* text = nullptr;
  const long* number = nullptr;
};

// True when text may stand in place of reference: every conversion of text is
// one a message may use (s, d or i with flags and at most three-digit width and
// precision; no %n, no width from the arguments) and they take the same kinds
// of argument in the same order as reference's.
bool SameConversions(const char* text, const char* reference);
// The same against the compiled-in text of id (an id without one has none).
bool MessageTextFits(const char* text, int id, int language);

// Formats a message text into out (cut to size - 1, terminated): its first
// conversion gets arg, a further one an empty text or 0; what is not a
// conversion a message may use is copied as it stands.
void FormatMessageText(char* out, size_t size, const char* format, MessageArgument arg);

// Fails a routine with a message: fills the context's error record and the id
// at offset 39. Returns 0, or 1 for id 0 (no error).
int ReportError(TvCallContext* ctx, int id);
int ReportError(TvCallContext* ctx, int id, const char* argument);
int ReportError(TvCallContext* ctx, int id, long argument);
inline int ReportError(TvCallContext* ctx, int id, int argument) {
  return ReportError(ctx, id, static_cast<long>(argument));
}

// Frees what ReportError allocated in a 12-byte record and zeroes it (command 9).
void ReleaseErrorItems(tv_addr_t items, uint16_t count);

}  // namespace tvstd
