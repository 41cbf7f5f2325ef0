// The registry operations behind the registry functions. Every operation opens
// what it needs, does one thing and closes it again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "registry/store.h"

namespace tvstd::registry {

struct ValueRead {
  bool ok = false;
  uint32_t type = kRegNone;
  std::vector<uint8_t> data;
};

ValueRead ReadValue(Store& store, std::string_view path, std::string_view name);
// Index 0 is the default value; n >= 1 the n-th value in enumeration order.
ValueRead ReadValueAt(Store& store, std::string_view path, uint32_t index);

bool WriteValue(Store& store, std::string_view path, std::string_view name, uint32_t type,
                const uint8_t* data, size_t size);
bool WriteValueAt(Store& store, std::string_view path, uint32_t index, uint32_t type,
                  const uint8_t* data, size_t size);

std::string FirstSubKey(Store& store, std::string_view path);
std::string NextKey(Store& store, std::string_view fullKeyPath);
bool DeleteKeyTree(Store& store, std::string_view path);
// True only when the key did not exist and was created.
bool CreateKey(Store& store, std::string_view path);

bool ValueExists(Store& store, std::string_view path, std::string_view name);
bool ValueExistsAt(Store& store, std::string_view path, uint32_t index);

// What a read gives the caller: a text (bytes) or a long integer.
struct ReadResult {
  bool isLong = false;
  int32_t number = 0;
  std::string text;
};
ReadResult InterpretValue(const ValueRead& value);

}  // namespace tvstd::registry
