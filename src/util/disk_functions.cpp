// Exported routines of the disk, path and temporary-file functions.
#include <string>

#include "frame/context.h"
#include "frame/routine.h"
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

// fRepDroit / fDirAttrib
TVSTD_ROUTINE(DIVERS_bDisqueValide) {
  return CtxSetShort(ctx, static_cast<int16_t>(DirectoryRights(BytesPathArgument(ctx, 1))));
}

// fTailleDisque / fDiskSize
TVSTD_ROUTINE(DIVERS_bTailleDisque) {
  return CtxSetReal(ctx, DiskTotalBytes(BytesPathArgument(ctx, 1)));
}

// fExtraitChemin / fExtractPath
TVSTD_ROUTINE(DIVERS_bExtraitChemin) {
  auto parts = static_cast<uint16_t>(CtxArgInt(ctx, 2));
  return CtxSetString(ctx, ExtractPath(PathArgument(ctx, 1), parts));
}

// fCheminCourt / fShortPath
TVSTD_ROUTINE(DIVERS_bCheminCourt) { return CtxSetString(ctx, ShortPath(PathArgument(ctx, 1))); }

// fRépertoireTemp / fTempPath
TVSTD_ROUTINE(FIC_bfRepTemp) { return CtxSetString(ctx, TempPath()); }

// fFichierTemp / fTempFile: (), (prefix), (prefix, directory)
TVSTD_ROUTINE(FIC_bfFicTemp) {
  const int overload = CtxOverload(ctx);
  std::string prefix = overload >= 1 ? PathArgument(ctx, 1) : std::string();
  std::string directory = overload >= 2 ? PathArgument(ctx, 2) : std::string();
  return CtxSetString(ctx, TempFileNameFor(prefix, directory));
}
