// Loading and formatting of messages, and ReportError, through which a routine
// fails with a message the host shows.
#include "frame/messages.h"

#include <cstdarg>
#include <cstdio>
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

// Loads the unformatted text of id into work (size bytes, always terminated):
// the instance's message file first, then the module's string table under id
// (id + 10000 in English), then the compiled-in table.
void LoadWork(const TvInstanceRecord* inst, tv_addr_t module, char* work, size_t size, int id) {
  work[0] = '\0';
  if (inst && inst->messageFile[0]) {
    char path[sizeof inst->messageFile];
    std::memcpy(path, inst->messageFile, sizeof path);
    path[sizeof path - 1] = '\0';
    if (ReadMessageFileText(path, static_cast<uint32_t>(id), work, size)) return;
  }
  int language = inst ? inst->language : 0;
  if (id > 0) {
    unsigned tableId = static_cast<unsigned>(id) + (language == 1 && id <= 10000 ? 10000u : 0u);
    if (LoadModuleString(module, tableId, work, size)) return;
  }
  const char* text = BuiltinMessage(id, language);
  if (!text) return;
  std::snprintf(work, size, "%s", text);
}

}  // namespace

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
                  ...) {
  char work[kMessageWorkSize];
  LoadWork(inst, module, work, sizeof work, id);
  va_list ap;
  va_start(ap, id);
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
  if (outSize) std::vsnprintf(out, outSize, work, ap);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
  va_end(ap);
  return out;
}

std::string MessageString(const TvInstanceRecord* inst, tv_addr_t module, int id, ...) {
  char work[kMessageWorkSize];
  LoadWork(inst, module, work, sizeof work, id);
  char out[1024];
  va_list ap;
  va_start(ap, id);
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
  std::vsnprintf(out, sizeof out, work, ap);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
  va_end(ap);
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

// Formats one argument into the message's single placeholder. A text argument
// must meet "%s"-style placeholders and a number "%d"-style ones; a message
// whose placeholder does not match the argument kind gets the argument's text.
template <typename Arg>
void FormatOne(char* out, size_t size, const char* format, Arg arg) {
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
  std::snprintf(out, size, format, arg);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}

// The conversion letter of the first placeholder of format, or 0.
char PlaceholderKind(const char* format) {
  for (const char* p = std::strchr(format, '%'); p; p = std::strchr(p, '%')) {
    ++p;
    if (*p == '%') {
      ++p;
      continue;
    }
    while (*p && std::strchr("-+ #0123456789.l", *p)) ++p;
    return *p;
  }
  return 0;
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
  char kind = PlaceholderKind(work);
  char numberText[24];
  if (number) std::snprintf(numberText, sizeof numberText, "%ld", *number);
  // Never hand printf an argument of the wrong kind: a message used with the
  // other kind of argument sees it as text.
  if (kind == 'd' || kind == 'i' || kind == 'u' || kind == 'x' || kind == 'X') {
    long value = number ? *number : (text ? std::strtol(text, nullptr, 10) : 0);
    FormatOne(block, kErrorTextSize, work, value);
  } else if (kind == 's') {
    FormatOne(block, kErrorTextSize, work, number ? numberText : (text ? text : ""));
  } else {
    std::snprintf(block, kErrorTextSize, "%s", work);
  }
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
