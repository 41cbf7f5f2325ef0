// The bridges to other tools' formats: zip/tar/7z through libarchive, LHA
// archives, .xlsx workbooks through libxlsxwriter and archives mounted as
// folders through FUSE. Each library is optional; a build without one keeps
// the command, which then says it is not in this build.
#pragma once

#include <string>
#include <vector>

#include "../cli.h"
#include "tvstd/abi.h"

namespace tvstd::tool {

// Commands added to the zip and xls families.
std::vector<Command> BridgeZipCommands();
std::vector<Command> BridgeXlsCommands();

// compact --lzh OUT.lzh FILE...
int RunCompactLzh(const Args& args, const Common& common);
// Whether a file starts like an LHA archive.
bool IsLzhFile(const std::string& path);
// Extracts an LHA archive: into -o DIR, or else the archive's own directory.
void UncompactLzh(const std::string& source, const Args& args, const Common& common);

// The instance the tool's workbook readers run under: English texts.
const TvInstanceRecord* EnglishInstance();

// The --jobs option and its help line.
OptionDef JobsOption();
extern const char kJobsHelp[];
// Many inputs, N at a time: each input is done by a child run of this tool
// with the same options and that input alone (engines keep process-wide
// state, so a process each is what keeps them apart). A failure is reported
// by the child and counted; a summary follows. Answers the first failure's
// exit code, or 0. With one input or --jobs 1 the work runs here instead.
int RunEach(const std::string& command, const Args& args, const std::vector<OptionDef>& options,
            const std::vector<std::string>& inputs, const std::vector<std::string>& trailing,
            const Common& common, const std::function<void(const std::string& input)>& one);

}  // namespace tvstd::tool
