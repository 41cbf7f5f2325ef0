// Run-time loading of fontconfig; see fontconfig_posix.h.
#include "system/fontconfig_posix.h"

#include <dlfcn.h>

#include "system/run_time_library_posix.h"

namespace tvstd::sys {

const Fontconfig* LoadFontconfig() {
  // Runs on the first call only, and a failure is remembered too. The library handle is not
  // closed, since the bound pointers need it mapped.
  static const Fontconfig* loaded = []() -> const Fontconfig* {
    void* lib = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static Fontconfig fc;
    // The chain stops at the first missing symbol and leaves later members null, so the table is
    // handed out only when complete.
    const bool ok = Bind(lib, "FcInitLoadConfigAndFonts", fc.initLoadConfigAndFonts) &&
                    Bind(lib, "FcConfigDestroy", fc.configDestroy) &&
                    Bind(lib, "FcPatternCreate", fc.patternCreate) &&
                    Bind(lib, "FcPatternDestroy", fc.patternDestroy) &&
                    Bind(lib, "FcPatternGetString", fc.patternGetString) &&
                    Bind(lib, "FcNameParse", fc.nameParse) &&
                    Bind(lib, "FcConfigSubstitute", fc.configSubstitute) &&
                    Bind(lib, "FcDefaultSubstitute", fc.defaultSubstitute) &&
                    Bind(lib, "FcFontMatch", fc.fontMatch) &&
                    Bind(lib, "FcObjectSetBuild", fc.objectSetBuild) &&
                    Bind(lib, "FcObjectSetDestroy", fc.objectSetDestroy) &&
                    Bind(lib, "FcFontList", fc.fontList) &&
                    Bind(lib, "FcFontSetDestroy", fc.fontSetDestroy);
    return ok ? &fc : nullptr;
  }();
  return loaded;
}

}  // namespace tvstd::sys
