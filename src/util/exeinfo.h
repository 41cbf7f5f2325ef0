// Facts about executables for InfoEXE: the key names, the directory rule, the
// kind of executable from its headers and the version strings of its version
// resource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tvstd::util {

enum class InfoKey { Other, Name, Directory, Copyright, Version, Description, Mode, Company };

// 'é' (Windows-1252 0xE9, and 0xC9) becomes 'E', then ASCII upper case.
std::string NormalizeInfoKey(std::string_view key);
InfoKey ClassifyInfoKey(const std::string& normalizedKey);
// The version string name a key stands for; the key itself for other keys.
std::string VersionStringName(InfoKey key, const std::string& normalizedKey);

// Up to (not including) the last backslash; without one, up to and including
// the colon; else empty.
std::string DirectoryOfPath(std::string_view path);

// The kind of executable from its first 64 bytes and the 64 bytes at the new
// header offset (read by the caller when NewHeaderOffset says so).
bool IsMzHeader(const uint8_t* head, size_t size);
// True when the relocation offset says there is a new header; *offset then
// holds where it is.
bool NewHeaderOffset(const uint8_t* head, size_t size, uint32_t* offset);
// "32", "16", "DOS" or "" from the new header's first word.
std::string ModeFromNewHeader(const uint8_t* header, size_t size);

// A file's version resource, as the system's version calls present it.
class VersionResource {
 public:
  virtual ~VersionResource() = default;
  // The first translation: language and code page.
  virtual bool Translation(uint16_t& language, uint16_t& codePage) = 0;
  // The value of "\StringFileInfo\<table>\<name>" in the ANSI code page.
  virtual bool String(const std::string& subBlock, std::string& value) = 0;
};

// nullptr when the file has no readable version resource.
std::unique_ptr<VersionResource> OpenVersionResource(const char* path);

// The version string `name` of a resource: the first translation's table, then
// the US English / Windows-1252 one; empty when neither has it or the name is
// longer than 50 characters. At most 199 characters.
std::string QueryVersionString(VersionResource& resource, const std::string& name);

}  // namespace tvstd::util
