// A zone's spill file: a private file in a temporary directory that takes the
// records the data area cannot hold. Created exclusively under a fresh name
// ("ZT" and six more characters) and readable by its owner only.
#pragma once

#include <cstdint>
#include <string>

namespace tvstd {

// The separator a directory name ends with.
extern const char kSpillSeparator;

// The system's temporary directory, ending with its separator.
bool SpillTempDirectory(std::string* dir);
// Creates a new file in dir (which ends with a separator); *handle is
// never −1 on success.
bool SpillCreate(const std::string& dir, std::string* path, intptr_t* handle);
bool SpillWrite(intptr_t handle, uint32_t offset, const void* data, uint32_t size);
// True only when exactly size bytes were read.
bool SpillRead(intptr_t handle, uint32_t offset, void* data, uint32_t size);
// Closes the handle and removes the file.
void SpillDiscard(intptr_t handle, const std::string& path);

}  // namespace tvstd
