// Exported routines of the compaction subsystem and the direct exports that
// the host's other components call by name.
#include "compact/compact_file.h"
#include "compact/ui.h"
#include "fileio/fileio.h"
#include "frame/context.h"
#include "frame/exports.h"
#include "frame/routine.h"

using namespace tvstd;

namespace {

// One reference on the file access layer for the duration of a call.
class FileLayerRef {
 public:
  // With take false, FileLayerInit is not called at all. When take is false or the init fails,
  // held_ stays false, so the destructor releases only a reference that was really obtained.
  explicit FileLayerRef(bool take = true) : held_(take && FileLayerInit()) {}
  ~FileLayerRef() {
    if (held_) FileLayerTerm();
  }
  // A copy would carry held_ along and call FileLayerTerm a second time for one FileLayerInit.
  FileLayerRef(const FileLayerRef&) = delete;
  FileLayerRef& operator=(const FileLayerRef&) = delete;

 private:
  bool held_;
};

// Yields 0 when the context has no instance, which nfCompacte takes as the cue to hold its own
// file layer reference.
tv_addr_t HostWord(const TvCallContext* ctx) {
  const TvInstanceRecord* inst = CtxInstance(ctx);
  return inst ? inst->hostWord : 0;
}

int Language(const TvCallContext* ctx) {
  const TvInstanceRecord* inst = CtxInstance(ctx);
  return inst ? inst->language : 0;
}

}  // namespace

// fCompacte / fCompress
TVSTD_ROUTINE(COMP_bfCompacte) {
  compact::CallWindowScope window(CtxProgressWindow(ctx));
  int32_t r = nfCompacte(HostWord(ctx), CtxArgString(ctx, 1), CtxArgString(ctx, 2));
  return CtxSetShort(ctx, static_cast<int16_t>(r));
}

// fDécompacte / fUncompress: (source), (source, destination), (source,
// destination, offset).
TVSTD_ROUTINE(COMP_bfDecompacte) {
  const int overload = CtxOverload(ctx);
  const char* source = CtxArgString(ctx, 1);
  const char* destination = overload >= 1 ? CtxArgString(ctx, 2) : nullptr;
  int32_t offset = overload >= 2 ? CtxArgInt(ctx, 3) : 0;
  int16_t r;
  {
    compact::CallWindowScope window(CtxProgressWindow(ctx));
    FileLayerRef ref;
    r = compact::DecompactFile(source, destination, static_cast<uint32_t>(offset), Language(ctx));
  }
  return CtxSetShort(ctx, r);
}

// fCompare / fCompare
TVSTD_ROUTINE(COMP_bfCompare) {
  int16_t r;
  {
    FileLayerRef ref;
    r = compact::CompareFiles(CtxArgString(ctx, 1), CtxArgString(ctx, 2));
  }
  return CtxSetShort(ctx, r);
}

// fTailleDécompacté / fSizeUncompressed
TVSTD_ROUTINE(COMP_bfTailleDecompacte) {
  int32_t r;
  {
    FileLayerRef ref;
    r = lfTailleDecompacte(HostWord(ctx), CtxArgString(ctx, 1));
  }
  return CtxSetLong(ctx, r);
}

// fTailleCompacté / fSizeCompressed
TVSTD_ROUTINE(COMP_bfTailleCompacte) {
  int32_t r;
  {
    FileLayerRef ref;
    r = lfTailleCompacte(HostWord(ctx), CtxArgString(ctx, 1));
  }
  return CtxSetLong(ctx, r);
}

// fStopCompacte / fStopCompress
TVSTD_ROUTINE(COMP_bfStopCompacte) {
  compact::RequestStop();
  return 1;
}

// Direct exports, called by name outside the function table; each keeps what
// the engine throws (out of memory) on this side and answers its failure
// value. A host word of 0 means no instance holds a reference on the file
// access layer, so the call takes its own.
extern "C" int32_t TVSTD_CALL nfCompacte(tv_addr_t hostWord, const char* source,
                                         const char* destination) {
  try {
    FileLayerRef ref(hostWord == 0);
    return compact::CompactFile(source, destination);
  } catch (...) {
    return compact::kCompactMemory;
  }
}

extern "C" int32_t TVSTD_CALL nfDecompacte(tv_addr_t, int32_t language, const char* source,
                                           const char* destination) {
  try {
    FileLayerRef ref;
    return compact::DecompactFile(source, destination, 0, language);
  } catch (...) {
    return compact::kCompactMemory;
  }
}

extern "C" int32_t TVSTD_CALL lfTailleCompacte(tv_addr_t, const char* path) {
  try {
    return compact::CompactedSize(path);
  } catch (...) {
    return -1;
  }
}

extern "C" int32_t TVSTD_CALL lfTailleDecompacte(tv_addr_t, const char* path) {
  try {
    return compact::OriginalSize(path);
  } catch (...) {
    return -1;
  }
}

// The headless desktop behind the window procedure allocates; nothing it
// throws may unwind into the system's message dispatch.
extern "C" TvLResult TVSTD_CALL WndProcFond(tv_addr_t window, uint32_t message, TvWParam w,
                                            TvLParam l) {
  try {
    return compact::BackgroundWindowProc(window, message, w, l);
  } catch (...) {
    return 0;
  }
}
