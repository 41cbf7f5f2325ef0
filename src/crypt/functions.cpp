// Exported encryption routines: strings and files with a password, and the text
// of the last encryption error. Failures are recorded, not raised; only a result
// too long for the host's buffer is raised.
#include <cstring>

#include "crypt/errors.h"
#include "crypt/file_crypt.h"
#include "crypt/state.h"
#include "crypt/string_crypt.h"
#include "frame/context.h"
#include "frame/message_ids.h"
#include "frame/messages.h"
#include "frame/routine.h"

using namespace tvstd;
using namespace tvstd::crypt;
using namespace tvstd::msg;

namespace {

struct Choice {
  int algorithm;
  int format;
};

// Algorithm and format from the optional trailing integers, after `fixed`
// leading arguments.
Choice ReadChoice(const TvCallContext* ctx, int fixed, int defaultFormat) {
  Choice c{1, defaultFormat};
  const int overload = CtxOverload(ctx);
  if (overload >= 1) c.algorithm = CtxArgInt(ctx, fixed + 1);
  if (overload >= 2) c.format = CtxArgInt(ctx, fixed + 2);
  return c;
}

// The text argument's bytes: its size counts the terminator.
std::string_view TextArgument(const TvCallContext* ctx, int i) {
  const char* p = CtxArgString(ctx, i);
  const uint16_t size = CtxArgSize(ctx, i);
  if (size == 0) return {p, std::strlen(p)};
  return {p, static_cast<size_t>(size - 1)};
}

int StoreStringResult(TvCallContext* ctx, const StringResult& r) {
  if (r.error) {
    RecordError(CtxInstance(ctx), r.error);
    CtxSetString(ctx, "", 0);
    return 1;
  }
  ResultBuffer out = CtxResultBuffer(ctx);
  if (r.bytes.size() >= out.capacity) return ReportError(ctx, kStringTooLong);
  std::memcpy(out.data, r.bytes.data(), r.bytes.size());
  out.data[r.bytes.size()] = '\0';
  return CtxSetStringLength(ctx, static_cast<uint32_t>(r.bytes.size()));
}

int StringRoutine(TvCallContext* ctx, bool encrypt) {
  const Choice c = ReadChoice(ctx, 2, 1);
  const std::string_view text = TextArgument(ctx, 1);
  const char* password = CtxArgString(ctx, 2);
  return StoreStringResult(ctx, encrypt ? EncryptString(text, password, c.algorithm, c.format)
                                        : DecryptString(text, password, c.algorithm, c.format));
}

int FileRoutine(TvCallContext* ctx, bool encrypt) {
  const Choice c = ReadChoice(ctx, 3, 0);
  const char* source = CtxArgString(ctx, 1);
  const char* destination = CtxArgString(ctx, 2);
  const char* password = CtxArgString(ctx, 3);
  const uint32_t error = encrypt
                             ? CryptFile(source, destination, password, c.algorithm, c.format)
                             : UncryptFile(source, destination, password, c.algorithm, c.format);
  if (error && error != kSilentFailure) RecordError(CtxInstance(ctx), error);
  CtxSetBool(ctx, error == 0 ? 1 : 0);
  return 1;
}

}  // namespace

// fCrypte / fCrypt
TVSTD_ROUTINE(CRYPT_bfCrypte) { return FileRoutine(ctx, true); }

// fDécrypte / fUncrypt
TVSTD_ROUTINE(CRYPT_bfDecrypte) { return FileRoutine(ctx, false); }

// Crypte / Crypt
TVSTD_ROUTINE(CRYPT_bCrypte) { return StringRoutine(ctx, true); }

// Décrypte / Unrypt
TVSTD_ROUTINE(CRYPT_bDecrypte) { return StringRoutine(ctx, false); }

// CrypteMsgErreur / CryptMsgError
TVSTD_ROUTINE(CRYPT_bCrypteMsgErreur) {
  const TvInstanceRecord* inst = CtxInstance(ctx);
  const uint32_t* state = State(inst);
  if (!state || *state == 0) return CtxSetString(ctx, "", 0);
  char text[kMessageWorkSize + 1];
  LoadMessage(inst, CtxStringModule(ctx), text, sizeof text, static_cast<int>(*state));
  return CtxSetString(ctx, text);
}
