// Splitting of registry paths; see path.h.
#include "registry/path.h"

namespace tvstd::registry {

// Must keep the order of the Root enumerators: SplitRegistryPath casts a position here to Root,
// and FullKeyPath uses a Root as the position.
const char* const kRootNames[kRootCount] = {
    "HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};

// Text that starts with no known root name is taken whole as a path below ClassesRoot. At most one
// backslash is dropped at each end: "HKEY_USERS\A\B\" gives Users and "A\B".
RegistryPath SplitRegistryPath(std::string_view text) {
  RegistryPath out;
  std::string_view rest = text;
  for (int i = 0; i < kRootCount; ++i) {
    const std::string_view name = kRootNames[i];
    // Exact comparison, letter case included, over the length of the name.
    if (rest.substr(0, name.size()) == name) {
      out.root = static_cast<Root>(i);
      rest.remove_prefix(name.size());
      break;
    }
  }
  if (!rest.empty() && rest.front() == '\\') rest.remove_prefix(1);
  if (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
  out.subpath.assign(rest);
  return out;
}

std::string FullKeyPath(const RegistryPath& parent, std::string_view name) {
  std::string out = kRootNames[static_cast<int>(parent.root)];
  out += '\\';
  out += parent.subpath;
  if (!parent.subpath.empty()) out += '\\';
  out += name;
  return out;
}

}  // namespace tvstd::registry
