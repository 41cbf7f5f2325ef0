// The bridge commands added to the zip and xls families.
#include "bridge.h"
#include "features.h"

namespace tvstd::tool {

// Each entry holds the command's words, its usage line, a summary, the help text, the options it
// accepts and the function that runs it. An option is given by its long name, its letter or 0, and
// whether it takes a value. The help text is plain text apart from the option list, so a change to
// one needs the same change in the other. kJobsHelp is wrapped in std::string because two
// character arrays cannot be added with +. Only export takes --jobs here; import and mount work on
// a single archive.
std::vector<Command> BridgeZipCommands() {
  return {
      {"zip export",
       "[OPTIONS] ARCHIVE OUT | -d DIR ARCHIVE...",
       "Write an archive's entries as a .zip, .tar(.gz/.xz/.zst) or .7z.",
       "Options:\n"
       "      --format F        zip, tar, tar.gz, tar.xz, tar.zst or 7z (default: from\n"
       "                        OUT's extension; with -d: zip)\n"
       "  -d, --directory DIR   export every ARCHIVE into DIR as NAME.F\n"
       "      --force           replace existing outputs\n"
       "      --wait SECONDS    wait that long for an archive another program is using\n" +
           std::string(kJobsHelp) +
           "Names go from the ANSI code page to UTF-8 with '/' between folders; folders,\n"
           "modification times and the read-only attribute are kept. OUT '-' is standard\n"
           "output (not for 7z).\n",
       {{"format", 0, true},
        {"directory", 'd', true},
        {"force", 0, false},
        {"wait", 0, true},
        JobsOption()},
       RunZipExport},
      {"zip import",
       "[OPTIONS] IN ARCHIVE",
       "Make an archive from a zip, tar, 7z, cpio, iso... file.",
       "Options:\n"
       "      --force           replace an existing archive\n"
       "IN '-' is standard input, ARCHIVE '-' standard output. Names that leave the\n"
       "archive ('..', absolute) or that the ANSI code page cannot hold are refused;\n"
       "links, devices and pipes are skipped with a warning.\n",
       {{"force", 0, false}},
       RunZipImport},
      {"zip mount",
       "[OPTIONS] ARCHIVE DIR",
       "Show an archive as a read-only folder until unmounted.",
       "Options:\n"
       "      --wait SECONDS    wait that long for an archive another program is using\n"
       "Entries are decoded block by block as they are read. 'fusermount3 -u DIR' or\n"
       "Ctrl-C unmounts. A single-file archive is in use (locked against changes)\n"
       "for as long as it is mounted.\n",
       {{"wait", 0, true}},
       RunZipMount},
  };
}

// Built like the zip entries, with the --jobs help line and JobsOption again added as a pair. The
// usage line shows two forms, one input with a named output or many inputs with -d, and
// RunXlsConvert has to tell them apart.
std::vector<Command> BridgeXlsCommands() {
  return {
      {"xls convert",
       "[OPTIONS] IN.xls OUT.xlsx | -d DIR IN.xls...",
       "Write the sheet of a workbook as an .xlsx workbook.",
       "Options:\n"
       "  -d, --directory DIR   convert every IN into DIR as NAME.xlsx\n"
       "      --force           replace existing outputs\n" +
           std::string(kJobsHelp) +
           "The column titles become the first row; numbers stay numbers, dates and\n"
           "times become dated cells with a date or time format, text stays text.\n",
       {{"directory", 'd', true}, {"force", 0, false}, JobsOption()},
       RunXlsConvert},
  };
}

}  // namespace tvstd::tool
