// Exported registry routines. No registry function raises a message: failures
// are empty texts, false booleans or a 0 in the success variable.
#include <cstring>

#include "frame/context.h"
#include "frame/routine.h"
#include "registry/registry.h"

using namespace tvstd;
using namespace tvstd::registry;

namespace {

// Shared ending of the two read forms. successArg is the position of the caller's success
// variable, and 0 means the overload has none. The result is a long or a string, depending on what
// InterpretValue makes of the value read.
int SetRead(TvCallContext* ctx, const ValueRead& v, int successArg) {
  if (successArg) {
    if (int32_t* flag = static_cast<int32_t*>(CtxArgPtr(ctx, successArg))) {
      const int32_t ok = v.ok ? 1 : 0;
      // Copied as bytes, so the caller's variable need not be aligned for a 32-bit integer.
      std::memcpy(flag, &ok, sizeof ok);
      CtxMarkOutput(ctx, successArg);
    }
  }
  const ReadResult r = InterpretValue(v);
  if (r.isLong) return CtxSetLong(ctx, r.number);
  return CtxSetString(ctx, r.text);
}

}  // namespace

// RegistreLit / RegistryQueryValue
TVSTD_ROUTINE(REG_bRegistreLit) {
  // Overloads 0 and 1 take a value name in argument 2, 2 and 3 an index. The odd ones also have a
  // success variable in argument 3.
  const int o = CtxOverload(ctx);
  Store& store = DefaultStore();
  const char* path = CtxArgString(ctx, 1);
  const ValueRead v = o < 2 ? ReadValue(store, path, CtxArgString(ctx, 2))
                            : ReadValueAt(store, path, static_cast<uint32_t>(CtxArgInt(ctx, 2)));
  return SetRead(ctx, v, (o == 1 || o == 3) ? 3 : 0);
}

// RegistreEcrit / RegistrySetValue
TVSTD_ROUTINE(REG_bRegistreEcrit) {
  const int o = CtxOverload(ctx);
  // The overload number carries two choices: the remainder by 5 gives the form of the data, and 5
  // or more means argument 2 is an index. Overload 8, for example, gives k = 3, so 10 binary bytes
  // written by index.
  const int k = o % 5;
  const char* path = CtxArgString(ctx, 1);
  const uint8_t* data = static_cast<const uint8_t*>(CtxArgPtr(ctx, 3));
  uint32_t type = kRegBinary;
  size_t size = 0;
  switch (k) {
    case 0:
      type = kRegSz;
      size = CtxArgSize(ctx, 3);
      break;
    case 1:
      type = kRegDword;
      size = 4;
      break;
    case 2: size = 8; break;
    case 3: size = 10; break;
    case 4: {
      // Here argument 3 holds an address as a number, so it replaces the pointer to the argument
      // itself taken above.
      data = reinterpret_cast<const uint8_t*>(CtxArgHandle(ctx, 3));
      const int32_t count = CtxArgInt(ctx, 4);
      // Refused before the cast to size_t, where a negative count would become huge. A null
      // address passes only with a count of 0.
      if (count < 0 || (count > 0 && !data)) return CtxSetBool(ctx, 0);
      size = static_cast<size_t>(count);
      break;
    }
  }
  if (!data) data = reinterpret_cast<const uint8_t*>("");
  Store& store = DefaultStore();
  const bool ok =
      o < 5 ? WriteValue(store, path, CtxArgString(ctx, 2), type, data, size)
            : WriteValueAt(store, path, static_cast<uint32_t>(CtxArgInt(ctx, 2)), type, data, size);
  return CtxSetBool(ctx, ok ? 1 : 0);
}

// RegistrePremièreSousClé / RegistryFirstSubKey
TVSTD_ROUTINE(REG_bRegistrePremiereSousCle) {
  // Overload 0 has no path argument, so argument 1 is not read.
  const int o = CtxOverload(ctx);
  return CtxSetString(ctx, FirstSubKey(DefaultStore(), o == 0 ? "" : CtxArgString(ctx, 1)));
}

// RegistreCléSuivante / RegistryNextKey
TVSTD_ROUTINE(REG_bRegistreCleSuivante) {
  return CtxSetString(ctx, NextKey(DefaultStore(), CtxArgString(ctx, 1)));
}

// RegistreSupprimeClé / RegistryDeleteKey
TVSTD_ROUTINE(REG_bRegistreSupprimeCle) {
  return CtxSetBool(ctx, DeleteKeyTree(DefaultStore(), CtxArgString(ctx, 1)) ? 1 : 0);
}

// RegistreCréeClé / RegistryCreateKey
TVSTD_ROUTINE(REG_bRegistreCreeCle) {
  return CtxSetBool(ctx, CreateKey(DefaultStore(), CtxArgString(ctx, 1)) ? 1 : 0);
}

// RegistreExiste / RegistryExist
TVSTD_ROUTINE(REG_bRegistreExiste) {
  const int o = CtxOverload(ctx);
  Store& store = DefaultStore();
  const char* path = CtxArgString(ctx, 1);
  // Stays false for an overload number that none of the three tests matches.
  bool ok = false;
  if (o == 0) ok = ValueExists(store, path, "");
  if (o == 1) ok = ValueExists(store, path, CtxArgString(ctx, 2));
  if (o == 2) ok = ValueExistsAt(store, path, static_cast<uint32_t>(CtxArgInt(ctx, 2)));
  return CtxSetBool(ctx, ok ? 1 : 0);
}
