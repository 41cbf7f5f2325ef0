// Exported routines of the disk, path and temporary-file functions.
#include <string>

#include "frame/context.h"
#include "frame/routines.h"
#include "util/disk.h"

using namespace tvstd;

namespace {

// A path argument declared as a NUL-terminated string.
std::string PathArgument(const TvCallContext* ctx, int i) { return CtxArgString(ctx, i); }

// A path argument declared as counted bytes: it ends at the size the host
// gives (nothing says a NUL follows), or at a NUL the size counts.
std::string BytesPathArgument(const TvCallContext* ctx, int i) {
  std::string_view bytes = CtxArgBytes(ctx, i);
  return std::string(bytes.substr(0, bytes.find('\0')));
}

}  // namespace

extern "C" {

// fRepDroit / fDirAttrib
int TVSTD_CALL DIVERS_bDisqueValide(TvCallContext* ctx) {
  if (CtxOverload(ctx) != 0) return 0;
  return CtxGuarded([&] {
    return CtxSetShort(ctx, static_cast<int16_t>(DirectoryRights(BytesPathArgument(ctx, 1))));
  });
}

// fTailleDisque / fDiskSize
int TVSTD_CALL DIVERS_bTailleDisque(TvCallContext* ctx) {
  if (CtxOverload(ctx) != 0) return 0;
  return CtxGuarded([&] { return CtxSetReal(ctx, DiskTotalBytes(BytesPathArgument(ctx, 1))); });
}

// fExtraitChemin / fExtractPath
int TVSTD_CALL DIVERS_bExtraitChemin(TvCallContext* ctx) {
  if (CtxOverload(ctx) != 0) return 0;
  return CtxGuarded([&] {
    auto parts = static_cast<uint16_t>(CtxArgInt(ctx, 2));
    return CtxSetString(ctx, ExtractPath(PathArgument(ctx, 1), parts));
  });
}

// fCheminCourt / fShortPath
int TVSTD_CALL DIVERS_bCheminCourt(TvCallContext* ctx) {
  if (CtxOverload(ctx) != 0) return 0;
  return CtxGuarded([&] { return CtxSetString(ctx, ShortPath(PathArgument(ctx, 1))); });
}

// fRépertoireTemp / fTempPath
int TVSTD_CALL FIC_bfRepTemp(TvCallContext* ctx) {
  if (CtxOverload(ctx) != 0) return 0;
  return CtxGuarded([&] { return CtxSetString(ctx, TempPath()); });
}

// fFichierTemp / fTempFile: (), (prefix), (prefix, directory)
int TVSTD_CALL FIC_bfFicTemp(TvCallContext* ctx) {
  int overload = CtxOverload(ctx);
  if (overload < 0 || overload >= 3) return 0;
  return CtxGuarded([&] {
    std::string prefix = overload >= 1 ? PathArgument(ctx, 1) : std::string();
    std::string directory = overload >= 2 ? PathArgument(ctx, 2) : std::string();
    return CtxSetString(ctx, TempFileNameFor(prefix, directory));
  });
}

}  // extern "C"
