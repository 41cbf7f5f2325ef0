// A folder of the fuzz target's own for readers that take a path: made once
// through the file layer in the system's temporary directory and removed with
// what it holds when the process ends normally.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fileio/fileio.h"

namespace tvstd::fuzz {

class ScratchFolder {
 public:
  static ScratchFolder& Get() {
    static ScratchFolder folder;
    return folder;
  }

  // The layer path of a file of the folder, which goes with the folder.
  std::string Path(const char* name) {
    names_.insert(name);
    return dir_ + "\\" + name;
  }

  // Writes the bytes as the whole file; false when the folder is unusable.
  bool Write(const std::string& path, const uint8_t* data, size_t size) const {
    FileHandle h;
    if (dir_.empty() || !FileCreate(path.c_str(), kFileWrite, &h)) return false;
    const bool ok = FileWrite(h, data, static_cast<uint32_t>(size));
    FileClose(h);
    return ok;
  }

  // The file's bytes, or nothing when it cannot be read.
  static bool Read(const std::string& path, std::vector<uint8_t>* out) {
    FileHandle h;
    if (!FileOpen(path.c_str(), kFileRead | kFileShareAll, &h)) return false;
    uint32_t size = 0;
    bool ok = FileGetSize(h, &size);
    out->assign(size, 0);
    uint32_t got = 0;
    ok = ok && FileRead(h, out->data(), size, &got) && got == size;
    FileClose(h);
    return ok;
  }

  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

 private:
  ScratchFolder() {
    FileLayerInit();
    char temp[kMaxPath + 1], name[kMaxPath + 1];
    if (!TempDirectory(temp, sizeof temp) || !TempFileName(temp, "fz", name, sizeof name) ||
        !FileDelete(name) || !DirCreate(name))
      return;
    dir_ = name;
  }
  ~ScratchFolder() {
    for (const std::string& n : names_) FileDelete((dir_ + "\\" + n).c_str());
    if (!dir_.empty()) DirRemove(dir_.c_str());
  }

  std::string dir_;
  std::set<std::string> names_;
};

}  // namespace tvstd::fuzz
