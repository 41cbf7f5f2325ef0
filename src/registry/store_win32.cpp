// The registry store on Windows: the system registry itself.
#include <windows.h>

#include "registry/store.h"

namespace tvstd::registry {
namespace {

// The predefined root handles are always open, so callers use them directly and need not close
// them.
HKEY RootKey(Root root) {
  switch (root) {
    case Root::ClassesRoot: return HKEY_CLASSES_ROOT;
    case Root::CurrentUser: return HKEY_CURRENT_USER;
    case Root::LocalMachine: return HKEY_LOCAL_MACHINE;
    case Root::Users: return HKEY_USERS;
    case Root::PerformanceData: return HKEY_PERFORMANCE_DATA;
    case Root::CurrentConfig: return HKEY_CURRENT_CONFIG;
    case Root::DynData: return HKEY_DYN_DATA;
  }
  // Reached by a value that no case lists.
  return HKEY_CLASSES_ROOT;
}

// Translates the flags one by one: kQuery | kSetValue becomes KEY_QUERY_VALUE | KEY_SET_VALUE.
// Flags not listed here add no rights.
REGSAM Sam(unsigned access) {
  REGSAM sam = 0;
  if (access & kQuery) sam |= KEY_QUERY_VALUE;
  if (access & kSetValue) sam |= KEY_SET_VALUE;
  if (access & kEnumerate) sam |= KEY_ENUMERATE_SUB_KEYS;
  return sam;
}

// Owns the handle passed in and closes it on destruction. The methods can do only what the access
// rights of that handle allow.
class Win32Key final : public Key {
 public:
  explicit Win32Key(HKEY key) : key_(key) {}
  ~Win32Key() override { RegCloseKey(key_); }

  bool SubkeyName(uint32_t index, std::string& name) override {
    char buffer[260];
    // On input the capacity including the terminator, on output the name's length without it,
    // which is why the name is assigned by length.
    DWORD size = sizeof buffer;
    if (RegEnumKeyExA(key_, index, buffer, &size, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      return false;
    name.assign(buffer, size);
    return true;
  }

  bool ValueName(uint32_t index, std::string& name) override {
    char buffer[260];
    DWORD size = sizeof buffer;
    if (RegEnumValueA(key_, index, buffer, &size, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      return false;
    name.assign(buffer, size);
    return true;
  }

  bool QueryValue(std::string_view name, uint32_t& type, uint32_t& size,
                  std::vector<uint8_t>* data) override {
    // The view may lack a terminator, which the system call needs.
    const std::string n(name);
    DWORD t = 0, s = 0;
    // Without a buffer the call reports only the type and the size in bytes.
    if (RegQueryValueExA(key_, n.c_str(), nullptr, &t, nullptr, &s) != ERROR_SUCCESS) return false;
    type = t;
    size = s;
    if (!data) return true;
    // Filled beforehand so that bytes the system does not write are recognisable.
    data->assign(s, 0xCD);
    // The value may change between the two calls. If it shrank from 8 bytes to 5, data is cut to 5
    // and size becomes 5; if it outgrew the buffer, the second call fails and so does this method.
    // The type is taken again for the same reason.
    DWORD got = s;
    if (RegQueryValueExA(key_, n.c_str(), nullptr, &t, data->empty() ? nullptr : data->data(),
                         &got) != ERROR_SUCCESS)
      return false;
    type = t;
    if (got < data->size()) data->resize(got);
    size = got;
    return true;
  }

  bool SetValue(std::string_view name, uint32_t type, const uint8_t* data, size_t size) override {
    const std::string n(name);
    return RegSetValueExA(key_, n.c_str(), 0, type, data, static_cast<DWORD>(size)) ==
           ERROR_SUCCESS;
  }

 private:
  HKEY key_;
};

class Win32Store final : public Store {
 public:
  std::unique_ptr<Key> Open(Root root, std::string_view subpath, unsigned access) override {
    const std::string p(subpath);
    HKEY key;
    if (RegOpenKeyExA(RootKey(root), p.c_str(), 0, Sam(access), &key) != ERROR_SUCCESS)
      return nullptr;
    return std::make_unique<Win32Key>(key);
  }

  // The system call creates missing levels or opens an existing key; the disposition tells the two
  // apart. Only the key's existence matters here, so its handle is closed at once.
  bool Create(Root root, std::string_view subpath, std::string_view className,
              bool& created) override {
    const std::string p(subpath), c(className);
    HKEY key;
    DWORD disposition = 0;
    created = false;
    if (RegCreateKeyExA(RootKey(root), p.c_str(), 0, const_cast<char*>(c.c_str()),
                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
      return false;
    RegCloseKey(key);
    created = disposition == REG_CREATED_NEW_KEY;
    return true;
  }

  // The system refuses to delete a key that still has subkeys.
  bool DeleteKey(Root root, std::string_view subpath) override {
    const std::string p(subpath);
    return RegDeleteKeyA(RootKey(root), p.c_str()) == ERROR_SUCCESS;
  }
};

}  // namespace

Store& DefaultStore() {
  static Win32Store store;
  return store;
}

}  // namespace tvstd::registry
