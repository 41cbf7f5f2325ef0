// Drives, paths and temporary files for the T-Langage disk functions, on top
// of the file access layer.
#pragma once

#include <string>

namespace tvstd {

// The probe file a directory-rights test creates and deletes.
inline constexpr char kRightsProbeName[] = "\\F_QTZ_0X.TFW";

// 2 when a file can be created in the directory, 1 when it can be read (a
// subdirectory is found, or a bare drive letter's root answers), 0 otherwise.
int DirectoryRights(const std::string& path);
// Total bytes of the path's disk; 0.0 when the query fails, -1.0 when the
// drive is neither a letter A to Z nor a UNC share.
double DiskTotalBytes(const std::string& path);
// The selected parts (1 drive, 2 directory, 4 name, 8 extension); empty when
// the path cannot be split.
std::string ExtractPath(const std::string& path, unsigned parts);
// The 8.3 form of an existing path; empty when a component cannot be found
// or the result would exceed 260 characters.
std::string ShortPath(const std::string& path);
// The system's temporary directory, normally with a trailing backslash.
std::string TempPath();
// A new unique name in directory (the temporary directory when empty),
// reserved by creating the file, which is then deleted; empty on failure.
std::string TempFileNameFor(const std::string& prefix, const std::string& directory);

}  // namespace tvstd
