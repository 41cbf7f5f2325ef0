// Registry paths as the registry functions take them: a root name, then the
// key's path below it.
#pragma once

#include <string>
#include <string_view>

#include "registry/store.h"

namespace tvstd::registry {

struct RegistryPath {
  Root root = Root::ClassesRoot;
  std::string subpath;
};

RegistryPath SplitRegistryPath(std::string_view text);

// Root name, backslash, subpath, a backslash when the subpath is not empty, name.
std::string FullKeyPath(const RegistryPath& parent, std::string_view name);

}  // namespace tvstd::registry
