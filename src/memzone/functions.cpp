// Exported routines of the memory zone functions.
#include <cstring>

#include "frame/context.h"
#include "frame/message_ids.h"
#include "frame/messages.h"
#include "frame/routine.h"
#include "memzone/store.h"

using namespace tvstd;
using namespace tvstd::msg;

namespace {

TvInstanceRecord* Inst(TvCallContext* ctx) { return CtxInstance(ctx); }

// The zone a call designates. A name that is neither absent (nullptr), nor
// empty, nor an existing zone's sets *unknown: the routine then reports that
// the zone was never created.
Zone* Designate(TvCallContext* ctx, const char* name, bool* unknown) {
  Zone* z = ZoneFind(Inst(ctx), name);
  *unknown = !z && name && *name;
  return z;
}

int NoZone(TvCallContext* ctx, const char* name) { return ReportError(ctx, kZoneNotCreated, name); }

// A key or value from an argument of any type, with the tag its runtime type
// gives; numbers are converted in place first.
Item ArgItem(TvCallContext* ctx, int i) {
  Item it;
  void* value = CtxArgPtr(ctx, i);
  if (!value || !ctx->argTypes || !ctx->argSizes) return it;
  uint8_t* type = reinterpret_cast<uint8_t*>(ctx->argTypes) + i;
  auto* sizeAt = reinterpret_cast<uint8_t*>(ctx->argSizes) + 2 * i;
  uint16_t size;
  std::memcpy(&size, sizeAt, 2);
  uint8_t tag = kTagOther;
  switch (*type) {
    case 12:
    case 13:
    case 14:
    case TV_T_STRING: tag = kTagBytes; break;
    case TV_T_BYTE:
    case TV_T_SHORT:
    case TV_T_USHORT:
      if (CtxConvertArgument(TV_T_LONG, value, type, &size)) tag = kTagLong;
      break;
    case TV_T_LONG: tag = kTagLong; break;
    case TV_T_FLOAT:
    case TV_T_CURRENCY:
      if (CtxConvertArgument(TV_T_REAL, value, type, &size)) tag = kTagDouble;
      break;
    case TV_T_REAL:
    case 8: tag = kTagDouble; break;
    default: break;
  }
  std::memcpy(sizeAt, &size, 2);
  it.tag = tag;
  it.size = size;
  it.data = static_cast<const uint8_t*>(value);
  return it;
}

// Gives a key or value back by its tag.
int SetItem(TvCallContext* ctx, const Item& it) {
  switch (it.tag) {
    case kTagDouble:
    case kTagOther: return CtxSetReal(ctx, ItemNumber(it));
    case kTagShort: return CtxSetShort(ctx, static_cast<int16_t>(ItemNumber(it)));
    case kTagLong: return CtxSetLong(ctx, static_cast<int32_t>(ItemNumber(it)));
    default: {
      const char* s = reinterpret_cast<const char*>(it.data);
      return CtxSetString(ctx, s, static_cast<int32_t>(s ? strnlen(s, it.size) : 0));
    }
  }
}

int SetNothing(TvCallContext* ctx) { return CtxSetString(ctx, ""); }

// Routines answering a value of the designated zone: (…) the default zone,
// (name) that zone.
template <typename Op>
int ValueOfZone(TvCallContext* ctx, Op op) {
  const char* name = CtxOverload(ctx) == 1 ? CtxArgString(ctx, 1) : nullptr;
  bool unknown;
  Zone* z = Designate(ctx, name, &unknown);
  if (unknown) return NoZone(ctx, name);
  Item key, value;
  if (!z || !op(z, &key, &value)) return SetNothing(ctx);
  return SetItem(ctx, value);
}

// Routines answering a number of the designated zone, or `missing` without one.
template <typename Get, typename Set>
int ZoneFigure(TvCallContext* ctx, Get get, Set set, int32_t missing) {
  const char* name = CtxOverload(ctx) == 1 ? CtxArgString(ctx, 1) : nullptr;
  bool unknown;
  Zone* z = Designate(ctx, name, &unknown);
  if (unknown) return NoZone(ctx, name);
  return set(ctx, z ? get(z) : missing);
}

int SetLong(TvCallContext* ctx, int32_t v) { return CtxSetLong(ctx, v); }
int SetBool(TvCallContext* ctx, int32_t v) { return CtxSetBool(ctx, v ? 1 : 0); }

}  // namespace

// MemSupprime / MemDelete: (zone) its current element, (zone, position)
TVSTD_ROUTINE(MEM_bMemSupprime) {
  const int o = CtxOverload(ctx);
  const char* name = CtxArgString(ctx, 1);
  bool unknown;
  Zone* z = Designate(ctx, name, &unknown);
  if (unknown) return NoZone(ctx, name);
  if (!z) return CtxSetBool(ctx, 0);
  int32_t p = o == 1 ? CtxArgInt(ctx, 2) : z->current;
  if (o == 0 && p == 0) return CtxSetBool(ctx, 0);
  return CtxSetBool(ctx, ZoneDeleteAt(Inst(ctx), z, p) ? 1 : 0);
}

// MemPositionne / MemSetPosition: ([zone,] position)
TVSTD_ROUTINE(MEM_bMemPositionne) {
  const int o = CtxOverload(ctx);
  const char* name = o == 1 ? CtxArgString(ctx, 1) : nullptr;
  bool unknown;
  Zone* z = Designate(ctx, name, &unknown);
  if (unknown) return NoZone(ctx, name);
  int32_t p = CtxArgInt(ctx, o + 1);
  Item key, value;
  if (!z || !ZonePosition(z, p) || !ZoneRead(Inst(ctx), z, p, &key, &value)) return SetNothing(ctx);
  return SetItem(ctx, value);
}

// MemModifie / MemModify: ([zone,] key, value, position)
TVSTD_ROUTINE(MEM_bMemModifie) {
  const int o = CtxOverload(ctx);
  const char* name = o == 1 ? CtxArgString(ctx, 1) : nullptr;
  bool unknown;
  Zone* z = Designate(ctx, name, &unknown);
  if (unknown) return NoZone(ctx, name);
  if (!z) return CtxSetBool(ctx, 0);
  Item key = ArgItem(ctx, o + 1);
  Item value = ArgItem(ctx, o + 2);
  return CtxSetBool(ctx, ZoneModify(Inst(ctx), z, CtxArgInt(ctx, o + 3), key, value) ? 1 : 0);
}

// MemAjoute / MemAdd: (value) as its own key, (key, value), (zone, key, value)
TVSTD_ROUTINE(MEM_bMemAjoute) {
  const int o = CtxOverload(ctx);
  const char* name = o == 2 ? CtxArgString(ctx, 1) : nullptr;
  bool unknown;
  Designate(ctx, name, &unknown);
  if (unknown) return NoZone(ctx, name);
  Zone* z = ZoneForAdd(Inst(ctx), name);
  if (!z) return CtxSetBool(ctx, 0);
  Item key, value;
  if (o == 0) {
    key = value = ArgItem(ctx, 1);
  } else {
    key = ArgItem(ctx, o);
    value = ArgItem(ctx, o + 1);
  }
  return CtxSetBool(ctx, ZoneAdd(Inst(ctx), z, key, value) ? 1 : 0);
}

// MemRécupère / MemRetrieve: ([zone,] position); the current position stays.
TVSTD_ROUTINE(MEM_bMemRecupere) {
  const int o = CtxOverload(ctx);
  const char* name = o == 1 ? CtxArgString(ctx, 1) : nullptr;
  bool unknown;
  Zone* z = Designate(ctx, name, &unknown);
  if (unknown) return NoZone(ctx, name);
  Item key, value;
  if (!z || !ZoneRead(Inst(ctx), z, CtxArgInt(ctx, o + 1), &key, &value)) return SetNothing(ctx);
  return SetItem(ctx, value);
}

// MemRecherche / MemSeek: ([zone,] key[, option]); option 0 searches the values
// and answers the position.
TVSTD_ROUTINE(MEM_bMemRecherche) {
  const int o = CtxOverload(ctx);
  const char* name = o >= 1 ? CtxArgString(ctx, 1) : nullptr;
  const int argKey = o >= 1 ? 2 : 1;
  if (o == 2 && CtxArgInt(ctx, 3) == 0) {
    Zone* z = ZoneFind(Inst(ctx), name);
    Item value = ArgItem(ctx, argKey);
    return CtxSetLong(ctx, z ? ZoneSearchValue(Inst(ctx), z, value) : -1);
  }
  bool unknown;
  Zone* z = Designate(ctx, name, &unknown);
  if (unknown) return NoZone(ctx, name);
  Item value;
  if (!z || !ZoneSearchKey(Inst(ctx), z, ArgItem(ctx, argKey), &value)) return SetNothing(ctx);
  return SetItem(ctx, value);
}

// MemPremier / MemFirst
TVSTD_ROUTINE(MEM_bMemPremier) {
  return ValueOfZone(ctx, [&](Zone* z, Item* k, Item* v) { return ZoneFirst(Inst(ctx), z, k, v); });
}

// MemSuivant / MemNext
TVSTD_ROUTINE(MEM_bMemSuivant) {
  return ValueOfZone(ctx, [&](Zone* z, Item* k, Item* v) { return ZoneNext(Inst(ctx), z, k, v); });
}

// MemDernier / MemLast
TVSTD_ROUTINE(MEM_bMemDernier) {
  return ValueOfZone(ctx, [&](Zone* z, Item* k, Item* v) { return ZoneLast(Inst(ctx), z, k, v); });
}

// MemPrécédent / MemPrevious
TVSTD_ROUTINE(MEM_bMemPrecedent) {
  return ValueOfZone(ctx,
                     [&](Zone* z, Item* k, Item* v) { return ZonePrevious(Inst(ctx), z, k, v); });
}

// MemOccurrence / MemCount
TVSTD_ROUTINE(MEM_bMemOccurrence) {
  return ZoneFigure(
      ctx, [](Zone* z) { return static_cast<int32_t>(z->Count()); }, SetLong, -1);
}

// MemTrouve / MemFound
TVSTD_ROUTINE(MEM_bMemTrouve) {
  return ZoneFigure(
      ctx, [](Zone* z) { return static_cast<int32_t>(z->found); }, SetBool, 0);
}

// MemEnDehors / MemOut
TVSTD_ROUTINE(MEM_bMemEnDehors) {
  return ZoneFigure(
      ctx, [](Zone* z) { return static_cast<int32_t>(z->out); }, SetBool, 1);
}

// MemEncours / MemCurrent
TVSTD_ROUTINE(MEM_bMemEnCours) {
  return ZoneFigure(
      ctx, [](Zone* z) { return z->current; }, SetLong, -1);
}

// MemSupprimeTout / MemDeleteAll: () the default zone, (zone), ("*") every zone
TVSTD_ROUTINE(MEM_bMemSupprimeTout) {
  const int o = CtxOverload(ctx);
  TvInstanceRecord* inst = Inst(ctx);
  const char* name = o == 1 ? CtxArgString(ctx, 1) : nullptr;
  if (name && std::strcmp(name, "*") == 0) {
    bool any = inst->zoneFirst != 0;
    ZoneDeleteAll(inst);
    return CtxSetBool(ctx, any ? 1 : 0);
  }
  bool unknown;
  Zone* z = Designate(ctx, name, &unknown);
  if (unknown) return NoZone(ctx, name);
  if (!z) return CtxSetBool(ctx, 0);
  ZoneDelete(inst, z);
  return CtxSetBool(ctx, 1);
}

// MemTri / MemSort: (order) the default zone, (zone) ascending, (zone, order),
// (zone, order, numeric)
TVSTD_ROUTINE(MEM_bMemTri) {
  const int o = CtxOverload(ctx);
  const char* name = o >= 1 ? CtxArgString(ctx, 1) : nullptr;
  int32_t order = o == 0 ? CtxArgInt(ctx, 1) : (o >= 2 ? CtxArgInt(ctx, 2) : 1);
  bool numeric = o == 3 && CtxArgInt(ctx, 3) != 0;
  bool unknown;
  Zone* z = Designate(ctx, name, &unknown);
  if (unknown) return NoZone(ctx, name);
  if (!z) return CtxSetBool(ctx, 0);
  return CtxSetBool(ctx, static_cast<int16_t>(ZoneSort(Inst(ctx), z, order, numeric)));
}

// MemCrée / MemCreate
TVSTD_ROUTINE(MEM_bMemCree) {
  return CtxSetBool(ctx, ZoneCreate(Inst(ctx), CtxArgString(ctx, 1)) ? 1 : 0);
}

// MemExiste / MemExist
TVSTD_ROUTINE(MEM_bMemExiste) {
  return CtxSetBool(ctx, ZoneFind(Inst(ctx), CtxArgString(ctx, 1)) ? 1 : 0);
}

// MemValCle / MemKeyVal: the key of the current element.
TVSTD_ROUTINE(MEM_bMemValCle) {
  const int o = CtxOverload(ctx);
  Zone* z = ZoneFind(Inst(ctx), o == 1 ? CtxArgString(ctx, 1) : nullptr);
  Item key, value;
  if (!z || z->current == 0 || !ZoneRead(Inst(ctx), z, z->current, &key, &value) || key.size == 0)
    return ReportError(ctx, kZoneInvalidOrEmpty);
  switch (key.tag) {
    case kTagDouble:
    case kTagOther:
    case kTagShort:
    case kTagLong: return SetItem(ctx, key);
    default: break;
  }
  ResultBuffer out = CtxResultBuffer(ctx);
  uint32_t capacity = out.capacity > 65535 ? 65535 : out.capacity;
  uint32_t n = key.size < capacity ? key.size : capacity;
  std::memcpy(out.data, key.data, n);
  // The key's own terminator is not part of the text; a key cut by the
  // capacity keeps every copied character.
  uint32_t length = n && out.data[n - 1] == '\0' ? n - 1 : n;
  out.data[length] = '\0';
  return CtxSetStringLength(ctx, length);
}
