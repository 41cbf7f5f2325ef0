// Exported routines for programs as files of the shell: facts about an
// executable, shortcuts, program items, opening a document. None reports a
// message: failures give the empty string or false.
#include <cstdio>
#include <cstring>
#include <string>

#include "fileio/fileio.h"
#include "frame/context.h"
#include "frame/routine.h"
#include "util/exeinfo.h"
#include "util/shell.h"
#include "util/shortcut.h"

using namespace tvstd;
using namespace tvstd::util;

namespace {

// Answers questions about an executable and creates links or opens documents; the exported
// routines turn context arguments into strings and set one string or boolean result. The
// information routine normalises and classifies its key, then answers from the path, the file
// header or the version resource. Both shortcut routines share one link-building helper, and the
// icon routine turns to Program Manager commands when the link cannot be saved. Nothing is kept
// between calls.
std::string ExecutableMode(const char* path) {
  FileHandle h = kNoFileHandle;
  if (!FileOpen(path, kFileRead | kFileShareAll, &h)) return {};
  std::string mode;
  uint8_t head[64];
  uint32_t offset = 0;
  if (FileRead(h, head, sizeof head) && IsMzHeader(head, sizeof head)) {
    // An MZ header without a new header offset means DOS; a failed read or a missing MZ header
    // leaves the mode empty.
    if (!NewHeaderOffset(head, sizeof head, &offset)) {
      mode = "DOS";
    } else if (offset <= 0x7FFFFFFF && FileSeek(h, static_cast<int32_t>(offset), 0)) {
      uint8_t header[64];
      uint32_t got = 0;
      // The header may lie near the end of the file, so the count actually read is passed on
      // instead of assuming 64 bytes.
      if (FileRead(h, header, sizeof header, &got) && got >= 2)
        mode = ModeFromNewHeader(header, got);
    }
  }
  FileClose(h);
  return mode;
}

std::string InfoExe(const std::string& rawKey, std::string path) {
  const std::string key = NormalizeInfoKey(rawKey);
  const InfoKey kind = ClassifyInfoKey(key);
  switch (kind) {
    case InfoKey::Name: {
      char full[kMaxPath + 1];
      return FullPathName(path.c_str(), full, sizeof full) ? full : path;
    }
    case InfoKey::Directory: return DirectoryOfPath(path);
    case InfoKey::Mode: return ExecutableMode(path.c_str());
    default: break;
  }
  // Name, directory and mode have returned by now, so they also work for files without a version
  // resource.
  auto resource = OpenVersionResource(path.c_str());
  if (!resource) return {};
  return QueryVersionString(*resource, VersionStringName(kind, key));
}

// The shortcut file of a folder and name under a location's base folder; the
// folder is created (one level) when missing.
std::string ShortcutFile(int location, const std::string& folder, const std::string& name) {
  std::string text = ShortcutBaseFolder(location) + folder;
  // A failed creation is not reported here; the caller sees only the result of saving the link.
  if (!text.empty() && !DirExists(text.c_str())) DirCreate(text.c_str());
  if (!text.empty() && text.back() != '\\') text += '\\';
  return text + name + ".lnk";
}

// For "C:\App\a.exe" /x, quotes included, the target is C:\App\a.exe, the working directory
// C:\App, and the arguments keep their leading blank. Icon and show command keep the ShellLink
// defaults.
bool MakeShortcut(const std::string& folder, int location, const std::string& name,
                  const std::string& commandLine) {
  const CommandLine split = SplitCommandLine(commandLine);
  ShellLink link;
  link.target = split.target;
  link.arguments = split.arguments;
  link.workingDirectory = WorkingDirectoryOf(split.target);
  return SaveShellLink(link, ShortcutFile(location, folder, name));
}

std::string Cut(const char* text, size_t max) { return std::string(text, strnlen(text, max)); }

}  // namespace

// InfoEXE / InfoEXE
TVSTD_ROUTINE(DIVERS_bInfoEXE) {
  const std::string path =
      CtxOverload(ctx) == 1 ? Cut(CtxArgString(ctx, 2), 260) : HostProgramPath();
  return CtxSetString(ctx, InfoExe(CtxArgString(ctx, 1), path));
}

// InstalleIcone / IconInstall
TVSTD_ROUTINE(DIVERS_bInstalleIcone) {
  const std::string group = CtxArgString(ctx, 1), title = CtxArgString(ctx, 2),
                    line = CtxArgString(ctx, 3);
  // Once the link is saved in the programs folder, the Program Manager is not contacted.
  if (MakeShortcut(group, 1, title, line)) return CtxSetBool(ctx, 1);
  // The Program Manager's own commands, one conversation each.
  char command[1024];
  std::snprintf(command, sizeof command, "[CreateGroup(%s)]", group.c_str());
  bool ok = ProgramManagerCommand(command);
  std::snprintf(command, sizeof command, "[DeleteItem(%s)]", title.c_str());
  // The call stands before the && so that the command is sent even after an earlier one failed.
  ok = ProgramManagerCommand(command) && ok;
  // A line that starts with a quote brings its own quoting; adding another pair would break the
  // command's argument list.
  if (!line.empty() && line.front() == '"') {
    std::snprintf(command, sizeof command, "[AddItem(%s,\"%s\")]", line.c_str(), title.c_str());
  } else {
    std::snprintf(command, sizeof command, "[AddItem(\"%s\",\"%s\")]", line.c_str(), title.c_str());
  }
  ok = ProgramManagerCommand(command) && ok;
  return CtxSetBool(ctx, ok ? 1 : 0);
}

// LanceAppliAssociée / ShellExecute
TVSTD_ROUTINE(DIVERS_bExecuteFichier) {
  const char* file = CtxArgString(ctx, 1);
  const std::string directory = SplitPath(file, kPartDrive | kPartDirectory);
  return CtxSetBool(ctx, OpenDocument(file, directory) ? 1 : 0);
}

// CréeRaccourci / CreateShortCut
TVSTD_ROUTINE(DIVERS_bCreeRaccourci) {
  // The location is the fourth argument of the routine but the second of the helper.
  const bool ok = MakeShortcut(CtxArgString(ctx, 1), CtxArgInt(ctx, 4), CtxArgString(ctx, 2),
                               CtxArgString(ctx, 3));
  return CtxSetBool(ctx, ok ? 1 : 0);
}
