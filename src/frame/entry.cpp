// The component's life-cycle entry: instance creation and release with the
// module hooks, the tables, texts and version the host asks for, the release of
// records handed to the host, and the message language or file.
#include <cstring>

#include "frame/heap.h"
#include "frame/hooks.h"
#include "frame/messages.h"
#include "frame/tables.h"
#include "tvstd/abi.h"

namespace tvstd {
namespace {

// Written by commands 3 and 7; process-wide, last writer wins.
tv_addr_t gHostModule = 0;
// Only the address is kept, so the host's table must stay valid while SiblingFileName can be
// called. 0 selects the built-in names.
tv_addr_t gSiblingTable = 0;

// Sibling components of the host, by index. Row 6 is the host's file-functions
// component and row 10 this component itself; the others name the rest of the
// runtime's family.
const char* const kBuiltinSiblings[18] = {
    "TV550RUN.DLL", "TV550GRA.DLL", "TV550BAS.DLL", "TV550SQL.DLL", "TV550IMP.DLL", "TV550DDE.DLL",
    "TV551FIC.DLL", "TV550OLE.DLL", "TV550NET.DLL", "TV550MAI.DLL", "TV553STD.DLL", "TV550CTL.DLL",
    "TV550TAB.DLL", "TV550RPT.DLL", "TV550WEB.DLL", "TV550SCK.DLL", "TV550DBG.DLL", "TV550XML.DLL"};

const char kName[] = "Standard";
const char kDescriptionEn[] = "Functions";
const char kDescriptionFr[] = "Fonctions standard du T-Langage.";
const char kHelpFile[] = "tvlang.hlp";
const char kTraceFile[] = "c:\\TRACESTD.TXT";

// Copies bytes, so the slot needs no alignment; callers test it for null first.
template <typename T>
void WriteSlot(tv_addr_t slot, T value) {
  std::memcpy(reinterpret_cast<void*>(slot), &value, sizeof value);
}

// A create that returns false must have cleaned up after itself, because Create releases only the
// hooks before it. A null release means there is nothing to give back.
struct Hook {
  bool (*create)(TvInstanceRecord*);
  void (*release)(TvInstanceRecord*);
};

bool CryptCreate(TvInstanceRecord* inst) { return CRYPT_bInitModule(inst) != 0; }
void CryptRelease(TvInstanceRecord* inst) { CRYPT_FinModule(inst); }

// Creation order; release runs in the same order, not reversed.
const Hook kHooks[] = {
    {MemzoneModuleCreate, MemzoneModuleRelease},   {MciModuleCreate, MciModuleRelease},
    {SystemModuleCreate, SystemModuleRelease},     {CursorModuleCreate, CursorModuleRelease},
    {RegistryModuleCreate, RegistryModuleRelease}, {EuroModuleCreate, nullptr},
    {ArchiveModuleCreate, ArchiveModuleRelease},   {CryptCreate, CryptRelease},
};

int Create(tv_addr_t appInstance, tv_addr_t slot) {
  auto* inst = static_cast<TvInstanceRecord*>(GlobalZeroAlloc(sizeof(TvInstanceRecord)));
  if (!inst) return 0;
  // Counts the hooks that succeeded. If the third one fails, done is 2 and only rows 0 and 1 are
  // released.
  size_t done = 0;
  for (const Hook& h : kHooks) {
    if (!h.create(inst)) {
      // Give back what the hooks that ran had taken.
      for (size_t i = 0; i < done; ++i)
        if (kHooks[i].release) kHooks[i].release(inst);
      GlobalZeroFree(inst);
      return 0;
    }
    ++done;
  }
  // Filled after the hooks have run, so a create hook cannot rely on hostInstance.
  inst->hostInstance = appInstance;
  inst->messageFile[0] = '\0';
  if (slot) WriteSlot<tv_addr_t>(slot, reinterpret_cast<tv_addr_t>(inst));
  return 1;
}

int Release(tv_addr_t record) {
  auto* inst = reinterpret_cast<TvInstanceRecord*>(record);
  if (!inst) return 1;
  for (const Hook& h : kHooks)
    if (h.release) h.release(inst);
  GlobalZeroFree(inst);
  return 1;
}

// The record carries data both ways: the host receives the tables and trace settings, and its
// hostModule is read back for HostModuleHandle. The tables are handed out by address and stay
// owned by the component.
int Describe(tv_addr_t record) {
  auto* d = reinterpret_cast<TvHostDescription*>(record);
  if (!d) return 1;
  d->functionCount = kFunctionCount;
  d->functionTable = reinterpret_cast<tv_addr_t>(kFunctionTable);
  d->constantCount = kConstantCount;
  d->constantTable = reinterpret_cast<tv_addr_t>(kConstantTable);
  d->traceKind = 8;
  // Clearing the whole field first supplies the terminator that the copy leaves out.
  std::memset(d->traceFile, 0, sizeof d->traceFile);
  std::memcpy(d->traceFile, kTraceFile, sizeof kTraceFile - 1);
  d->traceTerminator = 0;
  gHostModule = d->hostModule;
  return 1;
}

// Frees the items but not the record itself, which is zeroed so that no stale item pointer stays
// in it.
int ReleaseRecord(tv_addr_t record) {
  if (!record) return 1;
  auto* r = reinterpret_cast<TvErrorRecord*>(record);
  ReleaseErrorItems(r->items, r->itemCount);
  std::memset(r, 0, sizeof *r);
  return 1;
}

// The items are released whatever the value of a; a decides only whether an answer is written and
// whether the call reports 1.
int AnswerAndRelease(tv_addr_t a, tv_addr_t record) {
  if (!record) return a == 0 || a == 1;
  auto* r = reinterpret_cast<TvReleaseRecord*>(record);
  // The answer must go out before the record is cleared, since its address is stored in that
  // record.
  if (a == 1 && r->answer) {
    TvCommand8Answer answer{0, 3, 2, 1, 0};
    std::memcpy(reinterpret_cast<void*>(r->answer), &answer, sizeof answer);
  }
  ReleaseErrorItems(r->items, r->itemCount);
  std::memset(r, 0, sizeof *r);
  return a == 0 || a == 1;
}

// The first argument has two meanings: 0 and 1 are language numbers, any other value is the
// address of a message file name. Setting one leaves the other as it was, and a name too long for
// the field is cut to leave room for the terminator.
int Language(tv_addr_t a, tv_addr_t record) {
  auto* inst = reinterpret_cast<TvInstanceRecord*>(record);
  if (!inst) return 1;
  if (a == 0 || a == 1) {
    inst->language = static_cast<uint16_t>(a);
  } else {
    const char* path = reinterpret_cast<const char*>(a);
    size_t n = strnlen(path, sizeof inst->messageFile - 1);
    std::memcpy(inst->messageFile, path, n);
    inst->messageFile[n] = '\0';
  }
  return 1;
}

// The call itself answers 1 in every case; success is told by outcome, which is cleared first so
// that a missing buffer or zero capacity reads as failure.
int RawString(tv_addr_t module, tv_addr_t b) {
  auto* req = reinterpret_cast<TvStringRequest*>(b);
  if (!req) return 1;
  req->outcome = 0;
  char* buffer = reinterpret_cast<char*>(req->buffer);
  if (!buffer || req->capacity == 0) return 1;
  // Texts for language 1 sit 10000 higher in the string table: id 25 is loaded as 10025.
  int id = req->id + (req->language == 1 ? 10000 : 0);
  req->outcome = LoadTableString(module, id, buffer, req->capacity) ? 1 : 0;
  return 1;
}

}  // namespace

tv_addr_t HostModuleHandle() { return gHostModule; }
tv_addr_t SiblingTableAddress() { return gSiblingTable; }

// A table from the host replaces the built-in list completely, with no fallback for single rows.
// An index out of range gives an empty string, never null.
const char* SiblingFileName(int index) {
  if (gSiblingTable) {
    TvSiblingTable t;
    std::memcpy(&t, reinterpret_cast<const void*>(gSiblingTable), sizeof t);
    if (index < 0 || index >= t.count || !t.entries) return "";
    return reinterpret_cast<const TvSiblingEntry*>(t.entries)[index].fileName;
  }
  if (index < 0 || index > 17) return "";
  return kBuiltinSiblings[index];
}

}  // namespace tvstd

using namespace tvstd;

// The meaning of a and b depends on the command: an instance record arrives in a for release but
// in b for the language. Queries write their answer through the address in b and still return 1
// when it is null; an unknown command returns 0.
extern "C" int TVSTD_CALL DLL_bCommande(int16_t command, tv_addr_t a, tv_addr_t b) {
  switch (command) {
    case TV_CMD_CREATE: return Create(a, b);
    case TV_CMD_RELEASE: return Release(a);
    case TV_CMD_DESCRIBE: return Describe(b);
    case TV_CMD_NAME:
      if (b) WriteSlot<tv_addr_t>(b, reinterpret_cast<tv_addr_t>(kName));
      return 1;
    case TV_CMD_DESCRIPTION:
      if (b)
        WriteSlot<tv_addr_t>(b,
                             reinterpret_cast<tv_addr_t>(a == 1 ? kDescriptionEn : kDescriptionFr));
      return 1;
    case TV_CMD_HELPFILE:
      if (b) WriteSlot<tv_addr_t>(b, reinterpret_cast<tv_addr_t>(kHelpFile));
      return 1;
    // Passing 0 brings the built-in names back.
    case TV_CMD_SIBLINGS: gSiblingTable = a; return 1;
    case TV_CMD_ANSWER_RELEASE: return AnswerAndRelease(a, b);
    case TV_CMD_RELEASE_RECORD: return ReleaseRecord(b);
    case TV_CMD_VERSION:
      if (b) WriteSlot<uint32_t>(b, 5);
      return 1;
    case TV_CMD_LANGUAGE: return Language(a, b);
    case TV_CMD_RAW_STRING: return RawString(a, b);
    default: return 0;
  }
}
