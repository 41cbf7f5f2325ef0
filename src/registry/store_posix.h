// The database store under an explicit path, for tools and tests that need a
// store of their own beside the process's default one.
#pragma once

#include <memory>
#include <string>

#include "registry/store.h"

namespace tvstd::registry {

std::unique_ptr<Store> OpenDatabaseStore(const std::string& path);

}  // namespace tvstd::registry
