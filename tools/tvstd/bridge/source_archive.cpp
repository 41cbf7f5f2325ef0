/*
 * Opens archives for the bridge commands and turns their entries' names into the form other tools
 * use. OpenSourceArchive hands back an attached archive or ends through Fail. Its entries then go
 * one by one through ExportName, where an empty result means the entry has no usable name, and
 * IsFolder, which takes an entry with the directory attribute but a nonzero size for a file.
 */
#include "source_archive.h"

#include <chrono>
#include <thread>

#include "../cli.h"
#include "../console.h"
#include "archive/format.h"

namespace tvstd::tool {

std::unique_ptr<archive::Archive> OpenSourceArchive(const std::string& path,
                                                    long long waitSeconds) {
  if (!FileExists(path)) Fail(kExitIo, "cannot open " + Quote(path));
  auto a = std::make_unique<archive::Archive>(EngineName(path));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
  int code = a->Attach(false);
  // The first Attach has already run, so a wait of 0 still makes one attempt. The steady clock
  // keeps the deadline right when the system time is changed.
  while (a->inUse() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    code = a->Attach(false);
  }
  if (a->inUse())
    Fail(kExitBusy,
         Quote(path) + " is in use by another program" +
             (waitSeconds ? " (waited " + std::to_string(waitSeconds) + " s)" : " (see --wait)"));
  if (code == archive::kNotFound) Fail(kExitIo, "cannot open " + Quote(path));
  if (code != archive::kOk) Fail(kExitData, Quote(path) + ": damaged archive");
  if (a->multiPart())
    for (uint32_t k = 1; k < a->partCount(); ++k) {
      const std::string part = NativeName(archive::PartName(a->path(), static_cast<int>(k)));
      if (!FileExists(part)) Fail(kExitIo, "part " + Quote(part) + " is missing");
    }
  return a;
}

bool IsFolder(const archive::ArchiveEntry& e) {
  return (e.attributes & archive::kDirectoryAttribute) && e.size == 0;
}

std::string ExportName(const archive::ArchiveEntry& e) {
  if (!archive::EntryNameIsSafe(e.name)) return "";
  std::string name = NativeName(e.name);
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.size() >= 2 && name[1] == ':') name = name.substr(2);
  size_t skip = 0;
  while (skip < name.size() && name[skip] == '/') ++skip;
  name = name.substr(skip);
  while (!name.empty() && name.back() == '/') name.pop_back();
  // Rebuilds the name from its parts, so "a//./b" comes out as "a/b". A ".." gives up the whole
  // name, even where a later part would lead back inside.
  std::string out;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "..") return "";
    if (!part.empty() && part != ".") out += (out.empty() ? "" : "/") + part;
    start = end + 1;
  }
  return out;
}

}  // namespace tvstd::tool
