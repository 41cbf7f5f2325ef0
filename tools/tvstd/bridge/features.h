// The commands of the optional bridges, each built with its library or as a
// stub that says it is not in this build.
#pragma once

#include "../cli.h"

namespace tvstd::tool {

int RunZipExport(const Args& args, const Common& common);
int RunZipImport(const Args& args, const Common& common);
int RunZipMount(const Args& args, const Common& common);
int RunXlsConvert(const Args& args, const Common& common);

}  // namespace tvstd::tool
