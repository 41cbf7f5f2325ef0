// Registry operations; see registry.h.
#include "registry/registry.h"

#include <mutex>

#include "frame/bytes.h"
#include "registry/path.h"

namespace tvstd::registry {

// An unopenable key and an absent value give the same result: ok false, type kRegNone and no data.
ValueRead ReadValue(Store& store, std::string_view path, std::string_view name) {
  ValueRead out;
  const RegistryPath p = SplitRegistryPath(path);
  auto key = store.Open(p.root, p.subpath, kQuery);
  if (!key) return out;
  uint32_t size = 0;
  out.ok = key->QueryValue(name, out.type, size, &out.data);
  // A failed query may have touched type or data, so the whole record is reset rather than just
  // the flag.
  if (!out.ok) out = ValueRead{};
  return out;
}

// Enumeration access is added to query access because an index of 1 or more must first be turned
// into a name.
ValueRead ReadValueAt(Store& store, std::string_view path, uint32_t index) {
  ValueRead out;
  const RegistryPath p = SplitRegistryPath(path);
  auto key = store.Open(p.root, p.subpath, kQuery | kEnumerate);
  if (!key) return out;
  uint32_t size = 0;
  if (index == 0) {
    // A key without a default value still answers: an empty text.
    if (!key->QueryValue("", out.type, size, &out.data)) {
      out.type = kRegSz;
      out.data.clear();
    }
    out.ok = true;
    return out;
  }
  std::string name;
  // Index 0 was spent on the default value, so index 1 asks for ValueName(0) and index 3 for
  // ValueName(2).
  if (!key->ValueName(index - 1, name)) return out;
  out.ok = key->QueryValue(name, out.type, size, &out.data);
  if (!out.ok) out = ValueRead{};
  return out;
}

bool Store::WriteValue(Root root, std::string_view subpath, std::string_view name, uint32_t type,
                       const uint8_t* data, size_t size) {
  auto key = Open(root, subpath, kSetValue);
  return key && key->SetValue(name, type, data, size);
}

bool WriteValue(Store& store, std::string_view path, std::string_view name, uint32_t type,
                const uint8_t* data, size_t size) {
  const RegistryPath p = SplitRegistryPath(path);
  // Goes through the virtual method, so a store can find the key and set its value in one
  // transaction, as the SQLite store does.
  return store.WriteValue(p.root, p.subpath, name, type, data, size);
}

bool WriteValueAt(Store& store, std::string_view path, uint32_t index, uint32_t type,
                  const uint8_t* data, size_t size) {
  const RegistryPath p = SplitRegistryPath(path);
  auto key = store.Open(p.root, p.subpath, kQuery | kSetValue | kEnumerate);
  if (!key) return false;
  std::string name;
  // For index 0 the name stays empty, which addresses the default value. An index past the last
  // value fails here, so this call replaces existing named values but adds none.
  if (index > 0 && !key->ValueName(index - 1, name)) return false;
  return key->SetValue(name, type, data, size);
}

// A found subkey gives at least a root name and a backslash, so an empty answer means there is no
// subkey or the key did not open.
std::string FirstSubKey(Store& store, std::string_view path) {
  const RegistryPath p = SplitRegistryPath(path);
  auto key = store.Open(p.root, p.subpath, kEnumerate);
  std::string name;
  if (!key || !key->SubkeyName(0, name)) return {};
  return FullKeyPath(p, name);
}

Sibling Key::SubkeyAfter(std::string_view name, uint32_t& hint, std::string& next) {
  std::string n;
  uint32_t i = hint;
  // The hint is trusted only if the name standing there still matches; otherwise the subkeys are
  // searched from the first.
  if (!SubkeyName(i, n) || n != name) {
    bool found = false;
    for (i = 0; !found && SubkeyName(i, n); ++i) found = n == name;
    if (!found) return Sibling::kMissing;
    // The loop increments once more after a match. With subkeys A, B, C and a stale hint, finding
    // B leaves i at 2; stepping back to 1 makes the next lookup give C and the hint 2.
    --i;
  }
  if (!SubkeyName(i + 1, next)) return Sibling::kLast;
  hint = i + 1;
  return Sibling::kNext;
}

namespace {

// Where the process's walk of the keys last was: the key NextKey gave, with
// its place among its siblings. The next step starts there.
struct WalkCursor {
  std::mutex mutex;
  Root root = Root::ClassesRoot;
  std::string parent, name;
  uint32_t index = 0;
};

// One cursor serves the whole process, so concurrent walks overwrite each other's place. That
// costs a search, not a wrong answer, since SubkeyAfter checks the hint.
WalkCursor& Cursor() {
  static WalkCursor cursor;
  return cursor;
}

}  // namespace

std::string NextKey(Store& store, std::string_view fullKeyPath) {
  const RegistryPath p = SplitRegistryPath(fullKeyPath);
  RegistryPath parent{p.root, {}};
  std::string own = p.subpath;
  // "A\B\C" splits into parent "A\B" and own name "C". Without a backslash the parent is the root
  // itself, with an empty subpath.
  if (const size_t cut = p.subpath.rfind('\\'); cut != std::string::npos) {
    parent.subpath = p.subpath.substr(0, cut);
    own = p.subpath.substr(cut + 1);
  }
  auto key = store.Open(parent.root, parent.subpath, kEnumerate);
  if (!key) return {};
  WalkCursor& cursor = Cursor();
  uint32_t hint = 0;
  {
    // The lock covers only the cursor's fields and is released before the store is asked, so a
    // slow enumeration does not block other walks.
    std::lock_guard<std::mutex> lock(cursor.mutex);
    if (cursor.root == parent.root && cursor.parent == parent.subpath && cursor.name == own)
      hint = cursor.index;
  }
  std::string next;
  switch (key->SubkeyAfter(own, hint, next)) {
    case Sibling::kNext: {
      std::lock_guard<std::mutex> lock(cursor.mutex);
      cursor.root = parent.root;
      cursor.parent = parent.subpath;
      cursor.name = next;
      cursor.index = hint;
      return FullKeyPath(parent, next);
    }
    case Sibling::kLast: return {};
    case Sibling::kMissing: break;
  }
  // A vanished key is answered with its parent's path and a trailing backslash, which tells it
  // apart from the empty text given at the end of a walk.
  return std::string(kRootNames[static_cast<int>(parent.root)]) + "\\" + parent.subpath + "\\";
}

bool DeleteKeyTree(Store& store, std::string_view path) {
  // A root can never be deleted itself: emptying it first would lose every key
  // below it for a false result.
  if (SplitRegistryPath(path).subpath.find_first_not_of('\\') == std::string::npos) return false;
  // Each pass asks for the first subkey again, because deleting the previous one moved the next
  // into its place. A failure stops at once, and subtrees already deleted stay deleted.
  for (;;) {
    const std::string child = FirstSubKey(store, path);
    if (child.empty()) break;
    if (!DeleteKeyTree(store, child)) return false;
  }
  const RegistryPath p = SplitRegistryPath(path);
  return store.DeleteKey(p.root, p.subpath);
}

bool CreateKey(Store& store, std::string_view path) {
  const RegistryPath p = SplitRegistryPath(path);
  bool created = false;
  // The && order matters: created is read only after Create has set it.
  return store.Create(p.root, p.subpath, "Toto", created) && created;
}

bool ValueExists(Store& store, std::string_view path, std::string_view name) {
  const RegistryPath p = SplitRegistryPath(path);
  auto key = store.Open(p.root, p.subpath, kQuery);
  uint32_t type = 0, size = 0;
  return key && key->QueryValue(name, type, size, nullptr);
}

bool ValueExistsAt(Store& store, std::string_view path, uint32_t index) {
  const RegistryPath p = SplitRegistryPath(path);
  auto key = store.Open(p.root, p.subpath, kQuery | kEnumerate);
  if (!key) return false;
  // Matches ReadValueAt: the default value counts as present whenever the key opens, even if none
  // is stored.
  if (index == 0) return true;
  std::string name;
  uint32_t type = 0, size = 0;
  return key->ValueName(index - 1, name) && key->QueryValue(name, type, size, nullptr);
}

ReadResult InterpretValue(const ValueRead& v) {
  ReadResult r;
  if (!v.ok) return r;
  const auto& d = v.data;
  switch (v.type) {
    case kRegSz: {
      // Text ends at the first zero byte, or at the end of the data if there is none: bytes 41 42
      // 00 43 give "AB". The types below keep all their bytes, zeros included.
      size_t n = 0;
      while (n < d.size() && d[n] != 0) ++n;
      r.text.assign(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(n));
      break;
    }
    case kRegExpandSz:
    case kRegBinary:
    case kRegMultiSz: r.text.assign(d.begin(), d.end()); break;
    case kRegDword:
    case kRegDwordBigEndian: {
      // Short data is padded with zeros at the end, so the single byte 01 reads as 1 in
      // little-endian order but as 16777216 in big-endian.
      uint8_t b[4] = {0, 0, 0, 0};
      for (size_t i = 0; i < 4 && i < d.size(); ++i) b[i] = d[i];
      const uint32_t u = v.type == kRegDword ? LoadLe32(b) : LoadBe32(b);
      r.isLong = true;
      // The result is signed: FF FF FF FF becomes -1.
      r.number = static_cast<int32_t>(u);
      break;
    }
    // Other types give an empty text, the same result as a failed read.
    default: break;
  }
  return r;
}

}  // namespace tvstd::registry
