// Reader of the version resource inside a Windows executable file (PE): the
// resource directory, VS_VERSIONINFO and its StringFileInfo and VarFileInfo
// blocks. The file is outside input: every offset and length is checked and a
// damaged file simply has no version resource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tvstd::util {

struct PeVersionData {
  struct Table {
    std::string key;                                           // e.g. "040904E4"
    std::vector<std::pair<std::string, std::string>> strings;  // ANSI (Windows-1252)
  };
  std::vector<std::pair<uint16_t, uint16_t>> translations;  // language, code page
  std::vector<Table> tables;
};

// Finds and parses the version resource of a PE image held in memory.
bool ParsePeVersion(const uint8_t* data, size_t size, PeVersionData& out);
// Parses a VS_VERSIONINFO block itself.
bool ParseVersionBlock(const uint8_t* data, size_t size, PeVersionData& out);

// The system's query of "\StringFileInfo\<table>\<name>" (names compared
// without regard to ASCII letter case).
bool QueryPeString(const PeVersionData& data, const std::string& subBlock, std::string& value);

}  // namespace tvstd::util
