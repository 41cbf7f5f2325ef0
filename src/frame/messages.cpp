// Loading and formatting of messages, and ReportError, through which a routine
// fails with a message the host shows.
#include "frame/messages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/context.h"
#include "frame/heap.h"
#include "frame/message_file.h"
#include "frame/string_resource.h"

namespace tvstd {

const char* BuiltinMessage(int id, int language) {
  bool english = language == 1;
  if (id > 10000) {
    id -= 10000;
    english = true;
  }
  for (size_t i = 0; i < kMessageCount; ++i)
    if (kMessageTable[i].id == id) return english ? kMessageTable[i].en : kMessageTable[i].fr;
  return nullptr;
}

namespace {

// A message text's conversion as far as its argument goes: 's' takes a text,
// 'd' a number, '%' is the literal "%%" and takes nothing.
struct Conversion {
  size_t length;  // from the '%' to the conversion letter, inclusive
  char kind;
};

// Longest conversion handed to snprintf: '%', flags, width, '.', precision, letter.
constexpr size_t kMaxSpec = 16;

// Reads the conversion at p (p[0] == '%'). Only what the component's own texts
// can use is accepted: flags, a width and a precision of at most three digits
// each, and s, d or i. Anything else (%n, a width or precision taken from the
// arguments, length modifiers, positions, a text ending in '%') is refused, so
// that a text from outside never makes printf read or write what the call did
// not pass.
bool ParseConversion(const char* p, Conversion* out) {
  size_t i = 1;
  if (p[i] == '%') {
    *out = {2, '%'};
    return true;
  }
  bool onlyMinus = true;
  size_t flags = 0;
  for (; p[i] && std::strchr("-+ 0", p[i]); ++i, ++flags) {
    if (p[i] != '-') onlyMinus = false;
  }
  size_t digits = 0;
  for (; p[i] >= '0' && p[i] <= '9'; ++i) ++digits;
  if (digits > 3) return false;
  if (p[i] == '.') {
    ++i;
    digits = 0;
    for (; p[i] >= '0' && p[i] <= '9'; ++i) ++digits;
    if (digits > 3) return false;
  }
  if (flags > 4) return false;
  char kind = 0;
  if (p[i] == 's' && onlyMinus) kind = 's';
  if (p[i] == 'd' || p[i] == 'i') kind = 'd';
  if (!kind) return false;
  *out = {i + 1, kind};
  return true;
}

// The argument kinds of text's conversions, in order; false when text holds a
// conversion that is refused.
bool ConversionKinds(const char* text, std::string* kinds) {
  kinds->clear();
  for (const char* p = std::strchr(text, '%'); p; p = std::strchr(p, '%')) {
    Conversion c;
    if (!ParseConversion(p, &c)) return false;
    if (c.kind != '%') kinds->push_back(c.kind);
    p += c.length;
  }
  return true;
}

// Loads the unformatted text of id into work (size bytes, always terminated):
// the instance's message file first, then the module's string table under id
// (id + 10000 in English), then the compiled-in table. A loaded text stands
// only where its conversions are the compiled-in text's own.
void LoadWork(const TvInstanceRecord* inst, tv_addr_t module, char* work, size_t size, int id) {
  work[0] = '\0';
  int language = inst ? inst->language : 0;
  if (inst && inst->messageFile[0]) {
    char path[sizeof inst->messageFile];
    std::memcpy(path, inst->messageFile, sizeof path);
    path[sizeof path - 1] = '\0';
    if (ReadMessageFileText(path, static_cast<uint32_t>(id), work, size) &&
        MessageTextFits(work, id, language))
      return;
  }
  if (id > 0) {
    unsigned tableId = static_cast<unsigned>(id) + (language == 1 && id <= 10000 ? 10000u : 0u);
    if (LoadModuleString(module, tableId, work, size) && MessageTextFits(work, id, language))
      return;
  }
  work[0] = '\0';
  const char* text = BuiltinMessage(id, language);
  if (!text) return;
  std::snprintf(work, size, "%s", text);
}

}  // namespace

bool SameConversions(const char* text, const char* reference) {
  std::string mine, theirs;
  return text && reference && ConversionKinds(text, &mine) && ConversionKinds(reference, &theirs) &&
         mine == theirs;
}

bool MessageTextFits(const char* text, int id, int language) {
  const char* builtin = BuiltinMessage(id, language);
  return SameConversions(text, builtin ? builtin : "");
}

void FormatMessageText(char* out, size_t size, const char* format, MessageArgument arg) {
  if (!out || size == 0) return;
  size_t n = 0;
  const auto append = [&](const char* s, size_t count) {
    size_t room = size - 1 - n;
    if (count > room) count = room;
    std::memcpy(out + n, s, count);
    n += count;
  };
  bool first = true;
  char numberText[24];
  if (arg.number) std::snprintf(numberText, sizeof numberText, "%ld", *arg.number);
  for (const char* p = format ? format : ""; *p && n < size - 1;) {
    const char* percent = std::strchr(p, '%');
    if (!percent) {
      append(p, std::strlen(p));
      break;
    }
    append(p, static_cast<size_t>(percent - p));
    Conversion c;
    if (!ParseConversion(percent, &c) || c.length >= kMaxSpec) {
      append("%", 1);  // not a conversion: the character itself
      p = percent + 1;
      continue;
    }
    p = percent + c.length;
    if (c.kind == '%') {
      append("%", 1);
      continue;
    }
    char spec[kMaxSpec];
    std::memcpy(spec, percent, c.length);
    spec[c.length] = '\0';
    // Only the first conversion has an argument; a further one gets an empty
    // text or 0. A number meets a text placeholder as its digits, a text a
    // number placeholder as the number it starts with.
    char piece[kErrorTextSize];
    int written;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    if (c.kind == 's') {
      const char* text = !first ? "" : arg.number ? numberText : arg.text ? arg.text : "";
      written = std::snprintf(piece, sizeof piece, spec, text);
    } else {
      long value = !first       ? 0
                   : arg.number ? *arg.number
                   : arg.text   ? std::strtol(arg.text, nullptr, 10)
                                : 0;
      written = std::snprintf(piece, sizeof piece, spec, static_cast<int>(value));
    }
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    first = false;
    if (written > 0) append(piece, std::min(static_cast<size_t>(written), sizeof piece - 1));
  }
  out[n] = '\0';
}

bool LoadTableString(tv_addr_t module, int id, char* out, size_t size) {
  if (!out || size == 0) return false;
  out[0] = '\0';
  if (id > 0 && LoadModuleString(module, static_cast<unsigned>(id), out, size)) return true;
  const char* text = BuiltinMessage(id, 0);
  if (!text) return false;
  std::snprintf(out, size, "%s", text);
  return true;
}

std::string MessageFormat(const TvInstanceRecord* inst, tv_addr_t module, int id) {
  char work[kMessageWorkSize];
  LoadWork(inst, module, work, sizeof work, id);
  return work;
}

char* LoadMessage(const TvInstanceRecord* inst, tv_addr_t module, char* out, size_t outSize, int id,
                  const char* argument) {
  char work[kMessageWorkSize];
  LoadWork(inst, module, work, sizeof work, id);
  FormatMessageText(out, outSize, work, {argument, nullptr});
  return out;
}

std::string MessageString(const TvInstanceRecord* inst, tv_addr_t module, int id,
                          const char* argument) {
  char out[1024];
  LoadMessage(inst, module, out, sizeof out, id, argument);
  return out;
}

namespace {

struct ErrorClass {
  uint16_t kind;
  int id;
};

ErrorClass Classify(int id) {
  if (id >= 1 && id <= 35) return {1, id};
  if (id >= 79 && id <= 112) return {2, id};
  return {2, 113};
}

int Report(TvCallContext* ctx, int id, const char* text, const long* number) {
  if (id == 0) return 1;
  ErrorClass cls = Classify(id);
  const TvInstanceRecord* inst = CtxInstance(ctx);
  ctx->error.kind = cls.kind;
  ctx->error.itemCount = 1;
  ctx->error.messageId = static_cast<uint32_t>(cls.id);
  ctx->error.items = 0;
  auto* items = static_cast<TvErrorItem*>(GlobalZeroAlloc(sizeof(TvErrorItem)));
  char* block = static_cast<char*>(GlobalZeroAlloc(kErrorTextSize));
  if (items) {
    items->language = inst ? inst->language : 0;
    ctx->error.items = reinterpret_cast<tv_addr_t>(items);
  }
  if (!items || !block) {
    GlobalZeroFree(block);
    ctx->lastMessageId = static_cast<uint32_t>(id);
    return 0;
  }
  char work[kMessageWorkSize + 1];
  LoadWork(inst, CtxStringModule(ctx), work, sizeof work, cls.id);
  FormatMessageText(block, kErrorTextSize, work, {text, number});
  items->text = reinterpret_cast<tv_addr_t>(block);
  ctx->lastMessageId = static_cast<uint32_t>(id);
  return 0;
}

}  // namespace

int ReportError(TvCallContext* ctx, int id) { return Report(ctx, id, nullptr, nullptr); }
int ReportError(TvCallContext* ctx, int id, const char* argument) {
  return Report(ctx, id, argument ? argument : "", nullptr);
}
int ReportError(TvCallContext* ctx, int id, long argument) {
  return Report(ctx, id, nullptr, &argument);
}

void ReleaseErrorItems(tv_addr_t items, uint16_t count) {
  if (!items) return;
  auto* item = reinterpret_cast<TvErrorItem*>(items);
  for (uint16_t i = 0; i < count; ++i) {
    TvErrorItem it;
    std::memcpy(&it, item + i, sizeof it);
    GlobalZeroFree(reinterpret_cast<void*>(it.text));
  }
  GlobalZeroFree(item);
}

}  // namespace tvstd
