// An archive of the component opened for reading by the bridges.
#pragma once

#include <memory>
#include <string>

#include "archive/archive.h"

namespace tvstd::tool {

// Attaches the archive at a UTF-8 path for reading: missing (kExitIo), in use
// by another program (kExitBusy), damaged (kExitData) or with a part missing
// (kExitIo) fail. One another program holds is waited for `waitSeconds`.
std::unique_ptr<archive::Archive> OpenSourceArchive(const std::string& path, long long waitSeconds);
// An entry's name for other tools: UTF-8, '/' between folders, no drive or
// leading separator, no trailing separator. Empty when the name is unsafe.
std::string ExportName(const archive::ArchiveEntry& e);
bool IsFolder(const archive::ArchiveEntry& e);

}  // namespace tvstd::tool
