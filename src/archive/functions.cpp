// Exported routines of the archive family. Each reads the overload's
// arguments, runs one operation of the instance's archive table and turns the
// operation's code into the result, or into an error for the codes that
// denote misuse of an archive.
#include <cstdio>
#include <string>

#include "archive/archive.h"
#include "archive/module.h"
#include "frame/context.h"
#include "frame/messages.h"
#include "frame/routines.h"
#include "system/desktop.h"

using namespace tvstd;
using namespace tvstd::archive;

namespace {

// Message number of code 0; the others follow in order, so code 14 finds its text at 105. The code
// values and the message table have to keep the same order.
constexpr int kFirstCodeMessage = 91;
constexpr char kPromptCaption[] = "Tarvel";
// One byte, E9, stands for the accented letter, which makes this text single-byte Western rather
// than UTF-8. The hex escape ends there because the r after it is no hex digit. The %i takes the
// volume number, counted from 1.
constexpr char kPromptText[] = "Veuillez ins\xE9rer le volume %i";

// Codes 9 to 14, 16 and 17 are raised. Code 15 sits between them but is not, so it reaches the
// caller as a plain number, like 0 to 8.
bool IsRaised(int code) { return (code >= 9 && code <= 14) || code == 16 || code == 17; }

// The result of a code function: the code itself, or an error for the codes
// that are raised.
int Finish(TvCallContext* ctx, int code) {
  // Code 14, for example, is reported with message 105, and no numeric result is set here.
  if (IsRaised(code)) return ReportError(ctx, kFirstCodeMessage + code);
  return CtxSetLong(ctx, code);
}

// Copies the argument and turns a null pointer into an empty string, because building a
// std::string from null is undefined.
std::string Str(TvCallContext* ctx, int i) {
  const char* s = CtxArgString(ctx, i);
  return s ? s : "";
}

// Null when the instance has no table, so callers test the result before using it.
ArchiveTable* Table(TvCallContext* ctx) { return ArchiveTableOf(CtxInstance(ctx)); }

// Without a progress window the returned function is empty; otherwise each call sends the
// percentage to that window.
Progress ProgressTo(TvCallContext* ctx) {
  const tv_addr_t window = CtxProgressWindow(ctx);
  if (!window) return {};
  // The window handle is captured by value, so the function does not depend on the call context.
  return [window](int percent) {
    DeskSendMessage(window, kWmProgress, static_cast<TvWParam>(percent), 0);
  };
}

// True only for the OK button. Split and Merge ask again for as long as this returns true and the
// volume is still not usable, so Cancel is what ends their wait. The two path arguments are not
// shown to the user.
bool AskForVolume(int number, const std::string&, const std::string&) {
  // The fixed text has 27 characters and an int takes at most 11, so 64 bytes hold the longest
  // result with its terminator.
  char text[64];
  std::snprintf(text, sizeof text, kPromptText, number);
  return DeskMessageBox(DeskGetActiveWindow(), text, kPromptCaption,
                        kMbOkCancel | kMbIconWarning) == kIdOk;
}

InsertPrompt Prompt() { return AskForVolume; }

// Runs op on the named archive; 14 when there is none.
template <typename Op>
int WithArchive(TvCallContext* ctx, Op op) {
  // The archive's name is argument 1 in every routine that comes through here. A missing table and
  // an unknown name give the same code, and op runs only on an archive that was found.
  ArchiveTable* t = Table(ctx);
  Archive* a = t ? t->Get(Str(ctx, 1)) : nullptr;
  if (!a) return kNoSuchArchive;
  return op(*a);
}

// Every routine catches what the engine might throw (out of memory).
template <typename Body>
int Guard(TvCallContext* ctx, Body body) {
  // The body runs inside the try because a C++ exception must not leave a function with C linkage.
  // The lambdas passed in therefore hold all the argument reading and the engine calls.
  try {
    return body();
  } catch (...) {
    (void)ctx;
    // Sets no result, which is also how a refused overload ends.
    return 0;
  }
}

// Accepts overloads 0 to count - 1. Each routine tests this before anything else, because the
// overload number decides which arguments it may read.
bool Overload(TvCallContext* ctx, int count) {
  return CtxOverload(ctx) >= 0 && CtxOverload(ctx) < count;
}

}  // namespace

extern "C" {

// zipCrée / zipCreate
int TVSTD_CALL ZIP_bzipCree(TvCallContext* ctx) {
  if (!Overload(ctx, 1)) return 0;
  return Guard(ctx, [&] {
    ArchiveTable* t = Table(ctx);
    // With no table there is no operation to run and no code to turn into a result, so the call
    // ends with 0 and nothing set.
    if (!t) return 0;
    return Finish(ctx, t->Create(Str(ctx, 1), Str(ctx, 2)));
  });
}

// zipOuvre / zipOpen
int TVSTD_CALL ZIP_bzipOuvre(TvCallContext* ctx) {
  if (!Overload(ctx, 2)) return 0;
  return Guard(ctx, [&] {
    ArchiveTable* t = Table(ctx);
    if (!t) return 0;
    // Overload 0 opens for writing and creates the archive if needed; overload 1 passes the
    // caller's mode on as it is.
    const int mode = CtxOverload(ctx) == 0 ? kOpenWrite | kOpenCreate : CtxArgInt(ctx, 3);
    return Finish(ctx, t->Open(Str(ctx, 1), Str(ctx, 2), mode));
  });
}

// zipFerme / zipClose
int TVSTD_CALL ZIP_bzipFerme(TvCallContext* ctx) {
  if (!Overload(ctx, 1)) return 0;
  return Guard(ctx, [&] {
    ArchiveTable* t = Table(ctx);
    if (!t) return 0;
    return Finish(ctx, t->Close(Str(ctx, 1)));
  });
}

// zipAjouteFichier / zipAddFile
int TVSTD_CALL ZIP_bzipAjouteFichier(TvCallContext* ctx) {
  if (!Overload(ctx, 2)) return 0;
  return Guard(ctx, [&] {
    // Argument 3 exists only in overload 1; overload 0 falls back to the directory path mode.
    const int mode = CtxOverload(ctx) == 0 ? kPathDirectory : CtxArgInt(ctx, 3);
    return Finish(ctx, WithArchive(ctx, [&](Archive& a) {
                    return a.AddFile(Str(ctx, 2), mode, ProgressTo(ctx), true);
                  }));
  });
}

// zipAjouteRépertoire / zipAddDirectory
int TVSTD_CALL ZIP_bzipAjouteRepertoire(TvCallContext* ctx) {
  if (!Overload(ctx, 3)) return 0;
  return Guard(ctx, [&] {
    const int o = CtxOverload(ctx);
    // Recursive by default. When the argument is given only 1 turns recursion on, so 2 means not
    // recursive. The test of o comes first so that overload 0 does not read argument 3.
    const bool recursive = o == 0 || CtxArgInt(ctx, 3) == 1;
    const int mode = o == 2 ? CtxArgInt(ctx, 4) : kPathDirectory;
    return Finish(ctx, WithArchive(ctx, [&](Archive& a) {
                    return a.AddDirectory(Str(ctx, 2), recursive, mode, ProgressTo(ctx));
                  }));
  });
}

// zipExtraitFichier / zipExtractFile
int TVSTD_CALL ZIP_bzipExtraitFichier(TvCallContext* ctx) {
  if (!Overload(ctx, 10)) return 0;
  return Guard(ctx, [&] {
    const int o = CtxOverload(ctx);
    // Overloads 0-4 name the entry, 5-9 give its position; within each
    // group: current directory, directory, path mode, directory + unread
    // string, path mode + unread string.
    const EntryRef ref = o < 5 ? EntryRef::Name(Str(ctx, 2)) : EntryRef::Index(CtxArgInt(ctx, 2));
    Destination dest;
    // Overload 8, for example, gives a position because it is not below 5, and 8 % 5 = 3 selects a
    // directory taken from argument 3. Remainders 2 and 4 both reach the default and read a path
    // mode.
    switch (o % 5) {
      case 0: dest = Destination::Directory(""); break;
      case 1:
      case 3: dest = Destination::Directory(Str(ctx, 3)); break;
      default: dest = Destination::Mode(CtxArgInt(ctx, 3)); break;
    }
    return Finish(ctx, WithArchive(ctx, [&](Archive& a) {
                    return a.Extract(ref, dest, Prompt(), ProgressTo(ctx));
                  }));
  });
}

// zipExtraitTout / zipExtractAll
int TVSTD_CALL ZIP_bzipExtraitTout(TvCallContext* ctx) {
  if (!Overload(ctx, 5)) return 0;
  return Guard(ctx, [&] {
    Destination dest;
    // No entry is named here, so the destination is argument 2, one place earlier than for a
    // single extraction. Overloads 1 and 3 read a directory, 2 and 4 a path mode.
    switch (CtxOverload(ctx)) {
      case 0: dest = Destination::Mode(kPathDirectory); break;
      case 1:
      case 3: dest = Destination::Directory(Str(ctx, 2)); break;
      default: dest = Destination::Mode(CtxArgInt(ctx, 2)); break;
    }
    return Finish(ctx, WithArchive(ctx, [&](Archive& a) {
                    return a.ExtractAll(dest, Prompt(), ProgressTo(ctx));
                  }));
  });
}

// zipSupprimeFichier / zipDeleteFile
int TVSTD_CALL ZIP_bzipSupprimeFichier(TvCallContext* ctx) {
  if (!Overload(ctx, 2)) return 0;
  return Guard(ctx, [&] {
    // Overload 0 deletes by name, overload 1 by position.
    const EntryRef ref =
        CtxOverload(ctx) == 0 ? EntryRef::Name(Str(ctx, 2)) : EntryRef::Index(CtxArgInt(ctx, 2));
    return Finish(ctx, WithArchive(ctx, [&](Archive& a) { return a.Delete(ref); }));
  });
}

// zipSupprimeTout / zipDeleteAll
int TVSTD_CALL ZIP_bzipSupprimeTout(TvCallContext* ctx) {
  if (!Overload(ctx, 1)) return 0;
  return Guard(ctx, [&] {
    return Finish(ctx, WithArchive(ctx, [&](Archive& a) { return a.DeleteAll(); }));
  });
}

// zipDécoupe / zipSplit
int TVSTD_CALL ZIP_bzipDecoupe(TvCallContext* ctx) {
  if (!Overload(ctx, 6)) return 0;
  return Guard(ctx, [&] {
    ArchiveTable* t = Table(ctx);
    if (!t) return 0;
    const int o = CtxOverload(ctx);
    uint32_t size = kDefaultPartSize;
    bool multiDisk = false;
    uint32_t reserve = 0;
    // Overloads 0 and 2 keep the default size. A negative argument wraps to a huge unsigned value
    // here, and the test further down puts it back to 0, which is below the minimum part size and
    // so is refused.
    if (o == 1 || o >= 3) size = static_cast<uint32_t>(CtxArgInt(ctx, 3));
    // Any value but 0 turns this on, unlike the flags elsewhere that must equal 1.
    if (o >= 4) multiDisk = CtxArgInt(ctx, 4) != 0;
    if (o == 5) reserve = static_cast<uint32_t>(CtxArgInt(ctx, 5));
    // A negative size is no size at all.
    if ((o == 1 || o >= 3) && CtxArgInt(ctx, 3) < 0) size = 0;
    // Without this, -1 would ask for a reserve of 4294967295 bytes.
    if (o == 5 && CtxArgInt(ctx, 5) < 0) reserve = 0;
    return Finish(ctx, t->Split(Str(ctx, 1), Str(ctx, 2), size, Prompt(), multiDisk, reserve));
  });
}

// zipRegroupe / zipMerge
int TVSTD_CALL ZIP_bzipRegroupe(TvCallContext* ctx) {
  if (!Overload(ctx, 2)) return 0;
  return Guard(ctx, [&] {
    return Finish(ctx,
                  WithArchive(ctx, [&](Archive& a) { return a.Merge(Str(ctx, 2), Prompt()); }));
  });
}

// zipNbPartie / zipNbPart
int TVSTD_CALL ZIP_bzipNbPartie(TvCallContext* ctx) {
  if (!Overload(ctx, 1)) return 0;
  return Guard(ctx, [&] {
    // Stays 0 when the archive is not found: the code of WithArchive is dropped, so the caller
    // gets 0 and no error.
    int32_t n = 0;
    WithArchive(ctx, [&](Archive& a) {
      n = static_cast<int32_t>(a.partCount());
      return kOk;
    });
    return CtxSetLong(ctx, n);
  });
}

// zipNbPartieNécessaire / zipNbPartNeeded
int TVSTD_CALL ZIP_bzipNbPartieNecessaire(TvCallContext* ctx) {
  if (!Overload(ctx, 2)) return 0;
  return Guard(ctx, [&] {
    int32_t arg =
        CtxOverload(ctx) == 1 ? CtxArgInt(ctx, 2) : static_cast<int32_t>(kDefaultPartSize);
    // A negative size becomes 0, which PartsNeeded refuses as too small, instead of wrapping to a
    // very large size.
    const uint32_t size = arg < 0 ? 0 : static_cast<uint32_t>(arg);
    uint32_t n = 0;
    const int code = WithArchive(ctx, [&](Archive& a) { return a.PartsNeeded(size, 0, &n); });
    // Every failure is raised here, not just the codes Finish would raise, since a returned code
    // could be taken for a number of parts.
    if (code != kOk) return ReportError(ctx, kFirstCodeMessage + code);
    return CtxSetLong(ctx, static_cast<int32_t>(n));
  });
}

// zipNbFichier / zipNbFile
int TVSTD_CALL ZIP_bzipNbFichier(TvCallContext* ctx) {
  if (!Overload(ctx, 1)) return 0;
  return Guard(ctx, [&] {
    int32_t n = 0;
    WithArchive(ctx, [&](Archive& a) {
      n = static_cast<int32_t>(a.entries().size());
      return kOk;
    });
    return CtxSetLong(ctx, n);
  });
}

// zipInfoFichier / zipInfoFile
int TVSTD_CALL ZIP_bzipInfoFichier(TvCallContext* ctx) {
  if (!Overload(ctx, 4)) return 0;
  return Guard(ctx, [&] {
    const int o = CtxOverload(ctx);
    // Even overloads take a name and odd ones a position; 2 and 3 add the detail flag. Overload 3
    // therefore reads a position and the flag.
    const EntryRef ref =
        o % 2 == 0 ? EntryRef::Name(Str(ctx, 2)) : EntryRef::Index(CtxArgInt(ctx, 2));
    const bool detail = o >= 2 && CtxArgInt(ctx, 3) != 0;
    std::string text;
    // The code is ignored, so an unknown archive gives an empty text rather than an error.
    WithArchive(ctx, [&](Archive& a) { return a.Info(ref, detail, &text); });
    return CtxSetString(ctx, text);
  });
}

// zipListeFichier / zipListFile
int TVSTD_CALL ZIP_bzipListeFichier(TvCallContext* ctx) {
  if (!Overload(ctx, 1)) return 0;
  return Guard(ctx, [&] {
    std::string text;
    const int code = WithArchive(ctx, [&](Archive& a) {
      text = a.List();
      return kOk;
    });
    // The lambda itself cannot fail, so the code left to raise is that of an unknown archive. This
    // keeps it apart from an archive whose list is empty.
    if (code != kOk) return ReportError(ctx, kFirstCodeMessage + code);
    return CtxSetString(ctx, text);
  });
}

// zipChercheFichier / zipFindFile
int TVSTD_CALL ZIP_bzipChercheFichier(TvCallContext* ctx) {
  if (!Overload(ctx, 3)) return 0;
  return Guard(ctx, [&] {
    const int o = CtxOverload(ctx);
    const bool exact = o == 0 || CtxArgInt(ctx, 3) == 1;
    // The search starts at 1 unless overload 2 names another start.
    const int32_t first = o == 2 ? CtxArgInt(ctx, 4) : 1;
    int32_t index = -1;
    const int code =
        WithArchive(ctx, [&](Archive& a) { return a.Find(Str(ctx, 2), exact, first, &index); });
    // An unknown archive and a failed search both give -1, and neither raises an error.
    return CtxSetLong(ctx, code == kOk ? index : -1);
  });
}

// zipExtraitChemin / zipExtractPath
int TVSTD_CALL ZIP_bzipExtraitChemin(TvCallContext* ctx) {
  if (!Overload(ctx, 2)) return 0;
  return Guard(ctx, [&] {
    // By default all four low bits are set. The mask below drops higher bits of the caller's
    // value, so 31 acts like 15 and 16 like 0.
    const unsigned parts = CtxOverload(ctx) == 1 ? static_cast<unsigned>(CtxArgInt(ctx, 3)) : 15u;
    std::string text;
    const int code = WithArchive(
        ctx, [&](Archive& a) { return a.PathPart(CtxArgInt(ctx, 2), parts & 15u, &text); });
    // Only an unknown archive is raised; after another failure the caller gets the text as
    // PathPart left it.
    if (code == kNoSuchArchive) return ReportError(ctx, kFirstCodeMessage + code);
    return CtxSetString(ctx, text);
  });
}

// zipTailleFichier / zipFileSize
int TVSTD_CALL ZIP_bzipTailleFichier(TvCallContext* ctx) {
  if (!Overload(ctx, 4)) return 0;
  return Guard(ctx, [&] {
    const int o = CtxOverload(ctx);
    const EntryRef ref =
        o % 2 == 0 ? EntryRef::Name(Str(ctx, 2)) : EntryRef::Index(CtxArgInt(ctx, 2));
    // Overloads 0 and 1 ask for the uncompressed size; 2 and 3 ask for the stored size when
    // argument 3 is exactly 1.
    const bool stored = o >= 2 && CtxArgInt(ctx, 3) == 1;
    uint32_t size = 0;
    const int code = WithArchive(ctx, [&](Archive& a) { return a.EntrySize(ref, stored, &size); });
    return CtxSetLong(ctx, code == kOk ? static_cast<int32_t>(size) : -1);
  });
}

// zipTaille / zipSize
int TVSTD_CALL ZIP_bzipTaille(TvCallContext* ctx) {
  if (!Overload(ctx, 2)) return 0;
  return Guard(ctx, [&] {
    const bool stored = CtxOverload(ctx) == 1 && CtxArgInt(ctx, 2) == 1;
    uint64_t size = 0;
    WithArchive(ctx, [&](Archive& a) {
      size = a.Size(stored);
      return kOk;
    });
    // Keeps the low 32 bits of the 64-bit total: 5000000000 bytes come out as 705032704.
    return CtxSetLong(ctx, static_cast<int32_t>(static_cast<uint32_t>(size)));
  });
}

// zipEstMulti / zipIsMulti
int TVSTD_CALL ZIP_bzipEstMulti(TvCallContext* ctx) {
  if (!Overload(ctx, 1)) return 0;
  return Guard(ctx, [&] {
    bool multi = false;
    WithArchive(ctx, [&](Archive& a) {
      multi = a.multiPart();
      return kOk;
    });
    return CtxSetBool(ctx, multi ? 1 : 0);
  });
}

// zipMsgErreur / zipMsgError
int TVSTD_CALL ZIP_bzipMsgErreur(TvCallContext* ctx) {
  if (!Overload(ctx, 1)) return 0;
  return Guard(ctx, [&] {
    int code = CtxArgInt(ctx, 1);
    // Codes outside 0 to 14 get the text of code 0, so the message number stays between 91 and
    // 105.
    if (code < 0 || code >= 15) code = 0;
    const std::string text =
        MessageString(CtxInstance(ctx), CtxStringModule(ctx), kFirstCodeMessage + code);
    return CtxSetString(ctx, text);
  });
}

// zipFichierEnCours / zipCurrentFile
int TVSTD_CALL ZIP_bzipFichierErreur(TvCallContext* ctx) {
  if (!Overload(ctx, 1)) return 0;
  return Guard(ctx, [&] {
    std::string text;
    WithArchive(ctx, [&](Archive& a) {
      text = a.currentFile();
      return kOk;
    });
    return CtxSetString(ctx, text);
  });
}

// zipChangeChemin / zipChangePath
int TVSTD_CALL ZIP_bzipChangeChemin(TvCallContext* ctx) {
  if (!Overload(ctx, 2)) return 0;
  return Guard(ctx, [&] {
    // The order is the reverse of the other routines: overload 0 takes the position and overload 1
    // the name.
    const EntryRef ref =
        CtxOverload(ctx) == 0 ? EntryRef::Index(CtxArgInt(ctx, 2)) : EntryRef::Name(Str(ctx, 2));
    return Finish(ctx, WithArchive(ctx, [&](Archive& a) { return a.Rename(ref, Str(ctx, 3)); }));
  });
}

}  // extern "C"
