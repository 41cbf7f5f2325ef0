// Exported routines of the archive family. Each reads the overload's
// arguments, runs one operation of the instance's archive table and turns the
// operation's code into the result, or into an error for the codes that
// denote misuse of an archive.
#include <cstdio>
#include <string>

#include "archive/archive.h"
#include "archive/module.h"
#include "frame/context.h"
#include "frame/message_ids.h"
#include "frame/messages.h"
#include "frame/routine.h"
#include "system/desktop.h"

using namespace tvstd;
using namespace tvstd::archive;
using namespace tvstd::msg;

namespace {

constexpr char kPromptCaption[] = "Tarvel";
// The \xE9 escape is one byte, the é of Latin-1; it ends there because the r after it is no hex
// digit. A following letter from a to f would be swallowed into the escape.
constexpr char kPromptText[] = "Veuillez ins\xE9rer le volume %i";

// The codes that denote misuse of an archive end the call with their message.
bool IsRaised(int code) { return code >= kSingleOnly && code <= kNoSuchArchive; }

// The result of a code function: the code itself, or an error for the codes
// that are raised.
int Finish(TvCallContext* ctx, int code) {
  // Message ids run parallel to the codes, so adding the code to the first id finds its text;
  // ZIP_bzipMsgErreur relies on the same offset. Codes outside the raised range go back to the
  // program as ordinary results.
  if (IsRaised(code)) return ReportError(ctx, kArchiveFirstCode + code);
  return CtxSetLong(ctx, code);
}

// A null argument becomes an empty string, since building a std::string from a null pointer is
// undefined.
std::string Str(TvCallContext* ctx, int i) {
  const char* s = CtxArgString(ctx, i);
  return s ? s : "";
}

// Null when the instance has no table, for example because memory ran out at its creation. Callers
// must test for it.
ArchiveTable* Table(TvCallContext* ctx) { return ArchiveTableOf(CtxInstance(ctx)); }

// Without a progress window the result is an empty function. Otherwise the window is captured by
// value, so the callback does not depend on the call context.
Progress ProgressTo(TvCallContext* ctx) {
  const tv_addr_t window = CtxProgressWindow(ctx);
  if (!window) return {};
  return [window](int percent) {
    DeskSendMessage(window, kWmProgress, static_cast<TvWParam>(percent), 0);
  };
}

// Split and Merge ask again for as long as this returns true and the volume is still not usable,
// so any answer but OK is what ends their wait: Split then returns kDamaged and Merge
// kPartMissing. The two paths are not shown to the user.
bool AskForVolume(int number, const std::string&, const std::string&) {
  char text[64];
  std::snprintf(text, sizeof text, kPromptText, number);
  return DeskMessageBox(DeskGetActiveWindow(), text, kPromptCaption,
                        kMbOkCancel | kMbIconWarning) == kIdOk;
}

InsertPrompt Prompt() { return AskForVolume; }

// Runs op on the named archive; kNoSuchArchive when there is none.
template <typename Op>
int WithArchive(TvCallContext* ctx, Op op) {
  // Argument 1 names the archive. A missing table and an unknown name give the same code, and op
  // is not run then, so whatever variables the caller's lambda would fill keep their initial
  // values.
  ArchiveTable* t = Table(ctx);
  Archive* a = t ? t->Get(Str(ctx, 1)) : nullptr;
  if (!a) return kNoSuchArchive;
  return op(*a);
}

}  // namespace

// zipCrée / zipCreate
TVSTD_ROUTINE(ZIP_bzipCree) {
  ArchiveTable* t = Table(ctx);
  // Without a table the routine returns 0 and sets no result, whereas routines built on
  // WithArchive see kNoSuchArchive.
  if (!t) return 0;
  return Finish(ctx, t->Create(Str(ctx, 1), Str(ctx, 2)));
}

// zipOuvre / zipOpen
TVSTD_ROUTINE(ZIP_bzipOuvre) {
  ArchiveTable* t = Table(ctx);
  if (!t) return 0;
  // Overload 0 carries no mode argument and opens for writing, creating included.
  const int mode = CtxOverload(ctx) == 0 ? kOpenWrite | kOpenCreate : CtxArgInt(ctx, 3);
  return Finish(ctx, t->Open(Str(ctx, 1), Str(ctx, 2), mode));
}

// zipFerme / zipClose
TVSTD_ROUTINE(ZIP_bzipFerme) {
  ArchiveTable* t = Table(ctx);
  if (!t) return 0;
  return Finish(ctx, t->Close(Str(ctx, 1)));
}

// zipAjouteFichier / zipAddFile
TVSTD_ROUTINE(ZIP_bzipAjouteFichier) {
  const int mode = CtxOverload(ctx) == 0 ? kPathDirectory : CtxArgInt(ctx, 3);
  return Finish(ctx, WithArchive(ctx, [&](Archive& a) {
                  return a.AddFile(Str(ctx, 2), mode, ProgressTo(ctx), true);
                }));
}

// zipAjouteRépertoire / zipAddDirectory
TVSTD_ROUTINE(ZIP_bzipAjouteRepertoire) {
  const int o = CtxOverload(ctx);
  // Only the value 1 asks for recursion; 2, say, does not. Overload 0 has no such argument and
  // recurses.
  const bool recursive = o == 0 || CtxArgInt(ctx, 3) == 1;
  const int mode = o == 2 ? CtxArgInt(ctx, 4) : kPathDirectory;
  return Finish(ctx, WithArchive(ctx, [&](Archive& a) {
                  return a.AddDirectory(Str(ctx, 2), recursive, mode, ProgressTo(ctx));
                }));
}

// zipExtraitFichier / zipExtractFile
TVSTD_ROUTINE(ZIP_bzipExtraitFichier) {
  const int o = CtxOverload(ctx);
  // Overloads 0-4 name the entry, 5-9 give its position; within each
  // group: current directory, directory, path mode, directory + unread
  // string, path mode + unread string.
  const EntryRef ref = o < 5 ? EntryRef::Name(Str(ctx, 2)) : EntryRef::Index(CtxArgInt(ctx, 2));
  Destination dest;
  // Both groups share one destination layout, hence the remainder. Overload 8 takes a position (8
  // is not below 5) and 8 % 5 = 3, so argument 3 is a directory; overload 7 gives 2, so argument 3
  // is a path mode.
  switch (o % 5) {
    case 0: dest = Destination::Directory(""); break;
    case 1:
    case 3: dest = Destination::Directory(Str(ctx, 3)); break;
    default: dest = Destination::Mode(CtxArgInt(ctx, 3)); break;
  }
  return Finish(ctx, WithArchive(ctx, [&](Archive& a) {
                  return a.Extract(ref, dest, Prompt(), ProgressTo(ctx));
                }));
}

// zipExtraitTout / zipExtractAll
TVSTD_ROUTINE(ZIP_bzipExtraitTout) {
  Destination dest;
  // No argument names an entry here, so the destination is argument 2, not 3 as in
  // ZIP_bzipExtraitFichier.
  switch (CtxOverload(ctx)) {
    case 0: dest = Destination::Mode(kPathDirectory); break;
    case 1:
    case 3: dest = Destination::Directory(Str(ctx, 2)); break;
    default: dest = Destination::Mode(CtxArgInt(ctx, 2)); break;
  }
  return Finish(ctx, WithArchive(ctx, [&](Archive& a) {
                  return a.ExtractAll(dest, Prompt(), ProgressTo(ctx));
                }));
}

// zipSupprimeFichier / zipDeleteFile
TVSTD_ROUTINE(ZIP_bzipSupprimeFichier) {
  const EntryRef ref =
      CtxOverload(ctx) == 0 ? EntryRef::Name(Str(ctx, 2)) : EntryRef::Index(CtxArgInt(ctx, 2));
  return Finish(ctx, WithArchive(ctx, [&](Archive& a) { return a.Delete(ref); }));
}

// zipSupprimeTout / zipDeleteAll
TVSTD_ROUTINE(ZIP_bzipSupprimeTout) {
  return Finish(ctx, WithArchive(ctx, [&](Archive& a) { return a.DeleteAll(); }));
}

// zipDécoupe / zipSplit
TVSTD_ROUTINE(ZIP_bzipDecoupe) {
  ArchiveTable* t = Table(ctx);
  if (!t) return 0;
  const int o = CtxOverload(ctx);
  uint32_t size = kDefaultPartSize;
  bool multiDisk = false;
  uint32_t reserve = 0;
  // Overloads 0 and 2 keep the default size. A negative argument wraps in this cast, -1 becoming
  // 4294967295, and must be put to 0 before Split compares it with the smallest part size.
  if (o == 1 || o >= 3) size = static_cast<uint32_t>(CtxArgInt(ctx, 3));
  // When true, Split moves the data instead of copying it: parts are made from last to first, the
  // archive is shortened after each one, and its file is deleted once the first part is written.
  if (o >= 4) multiDisk = CtxArgInt(ctx, 4) != 0;
  if (o == 5) reserve = static_cast<uint32_t>(CtxArgInt(ctx, 5));
  // A negative size is no size at all.
  if ((o == 1 || o >= 3) && CtxArgInt(ctx, 3) < 0) size = 0;
  if (o == 5 && CtxArgInt(ctx, 5) < 0) reserve = 0;
  return Finish(ctx, t->Split(Str(ctx, 1), Str(ctx, 2), size, Prompt(), multiDisk, reserve));
}

// zipRegroupe / zipMerge
TVSTD_ROUTINE(ZIP_bzipRegroupe) {
  // Merging an archive that is not in parts gives kSingleOnly, which Finish raises as an error.
  return Finish(ctx, WithArchive(ctx, [&](Archive& a) { return a.Merge(Str(ctx, 2), Prompt()); }));
}

// zipNbPartie / zipNbPart
TVSTD_ROUTINE(ZIP_bzipNbPartie) {
  int32_t n = 0;
  // The code is dropped on purpose of the result's type: an unknown archive simply counts 0 parts,
  // without an error.
  WithArchive(ctx, [&](Archive& a) {
    n = static_cast<int32_t>(a.partCount());
    return kOk;
  });
  return CtxSetLong(ctx, n);
}

// zipNbPartieNécessaire / zipNbPartNeeded
TVSTD_ROUTINE(ZIP_bzipNbPartieNecessaire) {
  int32_t arg = CtxOverload(ctx) == 1 ? CtxArgInt(ctx, 2) : static_cast<int32_t>(kDefaultPartSize);
  const uint32_t size = arg < 0 ? 0 : static_cast<uint32_t>(arg);
  uint32_t n = 0;
  // The reserve is fixed at 0, so a Split that reserves room in the first part may need more parts
  // than this count.
  const int code = WithArchive(ctx, [&](Archive& a) { return a.PartsNeeded(size, 0, &n); });
  // Any failure is raised here, not just the range Finish raises, because a code returned as the
  // result would read as a number of parts.
  if (code != kOk) return ReportError(ctx, kArchiveFirstCode + code);
  return CtxSetLong(ctx, static_cast<int32_t>(n));
}

// zipNbFichier / zipNbFile
TVSTD_ROUTINE(ZIP_bzipNbFichier) {
  int32_t n = 0;
  WithArchive(ctx, [&](Archive& a) {
    n = static_cast<int32_t>(a.entries().size());
    return kOk;
  });
  return CtxSetLong(ctx, n);
}

// zipInfoFichier / zipInfoFile
TVSTD_ROUTINE(ZIP_bzipInfoFichier) {
  const int o = CtxOverload(ctx);
  // Even overloads name the entry and odd ones give its position; 2 and 3 add the detail flag as
  // argument 3.
  const EntryRef ref =
      o % 2 == 0 ? EntryRef::Name(Str(ctx, 2)) : EntryRef::Index(CtxArgInt(ctx, 2));
  const bool detail = o >= 2 && CtxArgInt(ctx, 3) != 0;
  std::string text;
  WithArchive(ctx, [&](Archive& a) { return a.Info(ref, detail, &text); });
  return CtxSetString(ctx, text);
}

// zipListeFichier / zipListFile
TVSTD_ROUTINE(ZIP_bzipListeFichier) {
  std::string text;
  const int code = WithArchive(ctx, [&](Archive& a) {
    text = a.List();
    return kOk;
  });
  // The lambda itself returns kOk, so the one code that can arrive here is kNoSuchArchive.
  if (code != kOk) return ReportError(ctx, kArchiveFirstCode + code);
  return CtxSetString(ctx, text);
}

// zipChercheFichier / zipFindFile
TVSTD_ROUTINE(ZIP_bzipChercheFichier) {
  const int o = CtxOverload(ctx);
  const bool exact = o == 0 || CtxArgInt(ctx, 3) == 1;
  // The search starts at 1 unless overload 2 passes another start.
  const int32_t first = o == 2 ? CtxArgInt(ctx, 4) : 1;
  int32_t index = -1;
  const int code =
      WithArchive(ctx, [&](Archive& a) { return a.Find(Str(ctx, 2), exact, first, &index); });
  // Any failure, an unknown archive included, gives -1 rather than an error.
  return CtxSetLong(ctx, code == kOk ? index : -1);
}

// zipExtraitChemin / zipExtractPath
TVSTD_ROUTINE(ZIP_bzipExtraitChemin) {
  // Four low bits select the parts, and 15 sets them all. Higher bits are masked off before the
  // call: 18 & 15 leaves 2.
  const unsigned parts = CtxOverload(ctx) == 1 ? static_cast<unsigned>(CtxArgInt(ctx, 3)) : 15u;
  std::string text;
  const int code = WithArchive(
      ctx, [&](Archive& a) { return a.PathPart(CtxArgInt(ctx, 2), parts & 15u, &text); });
  // Only an unknown archive is raised; after other failures the text goes back as PathPart left
  // it.
  if (code == kNoSuchArchive) return ReportError(ctx, kArchiveFirstCode + code);
  return CtxSetString(ctx, text);
}

// zipTailleFichier / zipFileSize
TVSTD_ROUTINE(ZIP_bzipTailleFichier) {
  const int o = CtxOverload(ctx);
  const EntryRef ref =
      o % 2 == 0 ? EntryRef::Name(Str(ctx, 2)) : EntryRef::Index(CtxArgInt(ctx, 2));
  const bool stored = o >= 2 && CtxArgInt(ctx, 3) == 1;
  uint32_t size = 0;
  const int code = WithArchive(ctx, [&](Archive& a) { return a.EntrySize(ref, stored, &size); });
  return CtxSetLong(ctx, code == kOk ? static_cast<int32_t>(size) : -1);
}

// zipTaille / zipSize
TVSTD_ROUTINE(ZIP_bzipTaille) {
  const bool stored = CtxOverload(ctx) == 1 && CtxArgInt(ctx, 2) == 1;
  uint64_t size = 0;
  WithArchive(ctx, [&](Archive& a) {
    size = a.Size(stored);
    return kOk;
  });
  // The result is a signed 32-bit number holding the low 32 bits of the total: 3000000000 reads as
  // -1294967296.
  return CtxSetLong(ctx, static_cast<int32_t>(static_cast<uint32_t>(size)));
}

// zipEstMulti / zipIsMulti
TVSTD_ROUTINE(ZIP_bzipEstMulti) {
  bool multi = false;
  WithArchive(ctx, [&](Archive& a) {
    multi = a.multiPart();
    return kOk;
  });
  return CtxSetBool(ctx, multi ? 1 : 0);
}

// zipMsgErreur / zipMsgError
TVSTD_ROUTINE(ZIP_bzipMsgErreur) {
  int code = CtxArgInt(ctx, 1);
  // A code outside the known range, such as one below kOk, gets the message of kOk, so the id
  // looked up stays within the archive messages.
  if (code < kOk || code > kNoSuchArchive) code = kOk;
  const std::string text =
      MessageString(CtxInstance(ctx), CtxStringModule(ctx), kArchiveFirstCode + code);
  return CtxSetString(ctx, text);
}

// zipFichierEnCours / zipCurrentFile
TVSTD_ROUTINE(ZIP_bzipFichierErreur) {
  std::string text;
  WithArchive(ctx, [&](Archive& a) {
    text = a.currentFile();
    return kOk;
  });
  return CtxSetString(ctx, text);
}

// zipChangeChemin / zipChangePath
TVSTD_ROUTINE(ZIP_bzipChangeChemin) {
  // The overloads run the other way round from ZIP_bzipSupprimeFichier: 0 takes a position, the
  // other a name.
  const EntryRef ref =
      CtxOverload(ctx) == 0 ? EntryRef::Index(CtxArgInt(ctx, 2)) : EntryRef::Name(Str(ctx, 2));
  return Finish(ctx, WithArchive(ctx, [&](Archive& a) { return a.Rename(ref, Str(ctx, 3)); }));
}
