// The registry as the registry functions see it: keys under seven predefined
// roots, opened for one operation and closed again, with typed values and
// enumeration by index. Windows answers from its own registry; elsewhere a
// durable database plays its part.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tvstd::registry {

enum class Root {
  ClassesRoot,
  CurrentUser,
  LocalMachine,
  Users,
  PerformanceData,
  CurrentConfig,
  DynData
};

constexpr int kRootCount = 7;
// Root names, in the order a path's first component is matched against them.
extern const char* const kRootNames[kRootCount];

enum Access : unsigned { kQuery = 1, kSetValue = 2, kEnumerate = 4, kAllAccess = 7 };

constexpr uint32_t kRegNone = 0, kRegSz = 1, kRegExpandSz = 2, kRegBinary = 3, kRegDword = 4,
                   kRegDwordBigEndian = 5, kRegMultiSz = 7;

enum class Sibling { kNext, kLast, kMissing };

class Key {
 public:
  virtual ~Key() = default;
  virtual bool SubkeyName(uint32_t index, std::string& name) = 0;
  // The subkey that follows the subkey `name` (compared exactly) in
  // enumeration order: kNext with it in next, kLast when name is the last,
  // kMissing when there is no such subkey. hint is where name stood when a
  // walk last saw it (a guess: anything may have changed since) and becomes
  // where next stands, so that a walk does not search from the first subkey
  // at every step. By default, enumeration by index from the hint.
  virtual Sibling SubkeyAfter(std::string_view name, uint32_t& hint, std::string& next);
  virtual bool ValueName(uint32_t index, std::string& name) = 0;
  // Type and size of a value; data (when given) receives its bytes.
  virtual bool QueryValue(std::string_view name, uint32_t& type, uint32_t& size,
                          std::vector<uint8_t>* data) = 0;
  virtual bool SetValue(std::string_view name, uint32_t type, const uint8_t* data, size_t size) = 0;
};

class Store {
 public:
  virtual ~Store() = default;
  // nullptr when the key does not exist or cannot be opened.
  virtual std::unique_ptr<Key> Open(Root root, std::string_view subpath, unsigned access) = 0;
  // Creates the key and any missing parent; `created` tells whether it is new.
  virtual bool Create(Root root, std::string_view subpath, std::string_view className,
                      bool& created) = 0;
  // Deletes a key that has no subkeys, with its values.
  virtual bool DeleteKey(Root root, std::string_view subpath) = 0;
  // Sets a value of an existing key: by default the key opened for it, then
  // its SetValue.
  virtual bool WriteValue(Root root, std::string_view subpath, std::string_view name, uint32_t type,
                          const uint8_t* data, size_t size);
};

// The process's store (the system registry, or the database named by the
// TVSTD_REGISTRY setting).
Store& DefaultStore();

}  // namespace tvstd::registry
