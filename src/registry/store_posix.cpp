// The registry store on POSIX: one SQLite database (path from TVSTD_REGISTRY,
// default $XDG_DATA_HOME/tvstd/registry.db, its folders made owner-only when
// missing), shared safely by several processes through WAL mode and a busy
// timeout, every write in its own transaction.
// A write that returned true survives the death of its process at any moment;
// like the system registry's lazy flush, the last writes before an operating
// system crash may be lost (WAL with normal synchronisation).
// Key and value names compare like the Windows registry's, without regard to
// letter case (ASCII upper-case folding), and subkeys enumerate in that order;
// values enumerate in creation order. Every statement binds its names as
// parameters.
//
// The database's file I/O goes through the file layer's system primitives,
// like every other file of the component, so that the failures tests inject
// there reach it too: a small VFS wraps the default one, keeping its locks
// and shared memory and sending reads, writes, truncations, syncs, sizes and
// deletions of the named files to the primitives. Each such file is open
// twice, once by the default VFS (for its locks) and once by the primitives.
// Closing any descriptor of a file drops every POSIX lock the process holds
// on it, so the primitives' handle of a database stays open (idle, for the
// next connection) while another connection of the process has the database
// open. A file the layer cannot name (no mapped drive reaches it) keeps the
// default VFS's own I/O.
#include "registry/store_posix.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "fileio/os.h"
#include "registry/store.h"

namespace tvstd::registry {
namespace {

// ---------------------------------------------------------------------------
// The VFS over the file layer's primitives.

constexpr char kVfsName[] = "tvstd-layer";

struct LayerFile {
  sqlite3_file base;
  sqlite3_file* inner;  // the default VFS's file, right after this record
  fsos::OsHandle handle;
  bool database;  // a main database: its handle is shared out through gIdle
  bool readOnly;
  dev_t device;  // of a main database
  ino_t inode;
  // Where the handle stands after this file's last read or write, -1 when
  // unknown: a read or write that continues there needs no seek first.
  sqlite3_int64 position;
};

sqlite3_vfs* DefaultVfs(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }
LayerFile* Layer(sqlite3_file* f) { return reinterpret_cast<LayerFile*>(f); }
sqlite3_file* Inner(sqlite3_file* f) { return Layer(f)->inner; }

// The primitives' handles of the open databases of the process.
struct OpenDatabase {
  int connections = 0;
  std::vector<std::pair<fsos::OsHandle, bool>> idle;  // handle, read-only
};
std::mutex gIdleMutex;
std::map<std::pair<dev_t, ino_t>, OpenDatabase> gIdle;

fsos::OsHandle TakeDatabaseHandle(const std::pair<dev_t, ino_t>& node, bool readOnly,
                                  const std::string& path) {
  std::lock_guard<std::mutex> lock(gIdleMutex);
  OpenDatabase& d = gIdle[node];
  fsos::OsHandle h = fsos::kNoOsHandle;
  for (auto it = d.idle.begin(); it != d.idle.end(); ++it) {
    if (it->second == readOnly) {
      h = it->first;
      d.idle.erase(it);
      break;
    }
  }
  if (h == fsos::kNoOsHandle) {
    const uint16_t mode = kFileRead | (readOnly ? 0 : kFileWrite) | kFileShareAll | kFileMustExist;
    if (fsos::Open(path.c_str(), mode, &h) != kErrNone) h = fsos::kNoOsHandle;
  }
  if (h != fsos::kNoOsHandle) {
    ++d.connections;
  } else if (d.connections == 0 && d.idle.empty()) {
    gIdle.erase(node);
  }
  return h;
}

void GiveDatabaseHandle(const std::pair<dev_t, ino_t>& node, bool readOnly, fsos::OsHandle h) {
  std::lock_guard<std::mutex> lock(gIdleMutex);
  OpenDatabase& d = gIdle[node];
  d.idle.emplace_back(h, readOnly);
  if (--d.connections > 0) return;
  for (const auto& [idle, ro] : d.idle) fsos::Close(idle);
  gIdle.erase(node);
}

int LayerClose(sqlite3_file* f) {
  LayerFile* p = Layer(f);
  if (p->handle != fsos::kNoOsHandle) {
    if (p->database)
      GiveDatabaseHandle({p->device, p->inode}, p->readOnly, p->handle);
    else
      fsos::Close(p->handle);
    p->handle = fsos::kNoOsHandle;
  }
  int rc = SQLITE_OK;
  if (p->inner->pMethods) rc = p->inner->pMethods->xClose(p->inner);
  p->inner->pMethods = nullptr;
  return rc;
}

bool SeekTo(LayerFile* p, sqlite3_int64 offset) {
  const bool there = offset >= 0 && offset == p->position;
  // Unknown until the read or write that follows has gone through.
  p->position = -1;
  if (there) return true;
  uint64_t at = 0;
  return offset >= 0 && fsos::Seek(p->handle, offset, 0, &at) == kErrNone &&
         at == static_cast<uint64_t>(offset);
}

int LayerRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  LayerFile* p = Layer(f);
  const fsos::OsHandle h = p->handle;
  if (h == fsos::kNoOsHandle) return Inner(f)->pMethods->xRead(Inner(f), buffer, amount, offset);
  if (!SeekTo(p, offset)) return SQLITE_IOERR_READ;
  auto* bytes = static_cast<uint8_t*>(buffer);
  uint32_t total = 0;
  const auto want = static_cast<uint32_t>(amount);
  while (total < want) {
    uint32_t done = 0;
    const uint32_t code = fsos::Read(h, bytes + total, want - total, &done);
    total += done;
    if (code == 997 || code == 162) continue;  // pending: the rest follows
    if (code != kErrNone) return SQLITE_IOERR_READ;
    if (done == 0) break;
  }
  p->position = offset + total;
  if (total < want) {
    std::memset(bytes + total, 0, want - total);
    return SQLITE_IOERR_SHORT_READ;
  }
  return SQLITE_OK;
}

int LayerWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  LayerFile* p = Layer(f);
  const fsos::OsHandle h = p->handle;
  if (h == fsos::kNoOsHandle) return Inner(f)->pMethods->xWrite(Inner(f), buffer, amount, offset);
  if (!SeekTo(p, offset)) return SQLITE_IOERR_WRITE;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  uint32_t total = 0;
  const auto want = static_cast<uint32_t>(amount);
  while (total < want) {
    uint32_t done = 0;
    const uint32_t code = fsos::Write(h, bytes + total, want - total, &done);
    total += done;
    if (code == kErrDiskFull) return SQLITE_FULL;
    if (code != kErrNone) return SQLITE_IOERR_WRITE;
    if (done == 0) return SQLITE_FULL;
  }
  p->position = offset + total;
  return SQLITE_OK;
}

int LayerTruncate(sqlite3_file* f, sqlite3_int64 size) {
  LayerFile* p = Layer(f);
  const fsos::OsHandle h = p->handle;
  if (h == fsos::kNoOsHandle) return Inner(f)->pMethods->xTruncate(Inner(f), size);
  // The end is set at the handle's position: a real seek, whatever is known.
  p->position = -1;
  if (!SeekTo(p, size) || fsos::SetEnd(h) != kErrNone) return SQLITE_IOERR_TRUNCATE;
  p->position = size;
  return SQLITE_OK;
}

// The default VFS's sync follows, for what it adds (the directory of a new
// journal); its descriptor has nothing of its own left to write.
int LayerSync(sqlite3_file* f, int flags) {
  const fsos::OsHandle h = Layer(f)->handle;
  if (h != fsos::kNoOsHandle && fsos::Flush(h) != kErrNone) return SQLITE_IOERR_FSYNC;
  return Inner(f)->pMethods->xSync(Inner(f), flags);
}

int LayerFileSize(sqlite3_file* f, sqlite3_int64* size) {
  const fsos::OsHandle h = Layer(f)->handle;
  if (h == fsos::kNoOsHandle) return Inner(f)->pMethods->xFileSize(Inner(f), size);
  uint64_t value = 0;
  if (fsos::Size(h, &value) != kErrNone) return SQLITE_IOERR_FSTAT;
  *size = static_cast<sqlite3_int64>(value);
  return SQLITE_OK;
}

int LayerLock(sqlite3_file* f, int level) { return Inner(f)->pMethods->xLock(Inner(f), level); }
int LayerUnlock(sqlite3_file* f, int level) { return Inner(f)->pMethods->xUnlock(Inner(f), level); }
int LayerCheckReservedLock(sqlite3_file* f, int* out) {
  return Inner(f)->pMethods->xCheckReservedLock(Inner(f), out);
}
int LayerFileControl(sqlite3_file* f, int op, void* arg) {
  return Inner(f)->pMethods->xFileControl(Inner(f), op, arg);
}
int LayerSectorSize(sqlite3_file* f) { return Inner(f)->pMethods->xSectorSize(Inner(f)); }
int LayerDeviceCharacteristics(sqlite3_file* f) {
  return Inner(f)->pMethods->xDeviceCharacteristics(Inner(f));
}
int LayerShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return Inner(f)->pMethods->xShmMap(Inner(f), page, size, extend, out);
}
int LayerShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Inner(f)->pMethods->xShmLock(Inner(f), offset, n, flags);
}
void LayerShmBarrier(sqlite3_file* f) { Inner(f)->pMethods->xShmBarrier(Inner(f)); }
int LayerShmUnmap(sqlite3_file* f, int deleteFlag) {
  return Inner(f)->pMethods->xShmUnmap(Inner(f), deleteFlag);
}
// No memory mapping: every page is read through the primitives.
int LayerFetch(sqlite3_file*, sqlite3_int64, int, void** out) {
  *out = nullptr;
  return SQLITE_OK;
}
int LayerUnfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

const sqlite3_io_methods kLayerMethods = {
    3,
    LayerClose,
    LayerRead,
    LayerWrite,
    LayerTruncate,
    LayerSync,
    LayerFileSize,
    LayerLock,
    LayerUnlock,
    LayerCheckReservedLock,
    LayerFileControl,
    LayerSectorSize,
    LayerDeviceCharacteristics,
    LayerShmMap,
    LayerShmLock,
    LayerShmBarrier,
    LayerShmUnmap,
    LayerFetch,
    LayerUnfetch,
};

// The layer's name of a system path, when it leads back to that path.
bool LayerName(const char* native, std::string* out) {
  return native && fsos::LayerPath(native, out);
}

int VfsOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  LayerFile* p = Layer(file);
  p->base.pMethods = nullptr;
  p->inner = reinterpret_cast<sqlite3_file*>(p + 1);
  p->inner->pMethods = nullptr;
  p->handle = fsos::kNoOsHandle;
  p->database = false;
  p->readOnly = false;
  p->position = -1;  // a handle taken from the idle ones stands anywhere
  int innerFlags = 0;
  sqlite3_vfs* def = DefaultVfs(vfs);
  int rc = def->xOpen(def, name, p->inner, flags, &innerFlags);
  if (rc != SQLITE_OK) {
    if (p->inner->pMethods) p->inner->pMethods->xClose(p->inner);
    p->inner->pMethods = nullptr;
    return rc;
  }
  if (outFlags) *outFlags = innerFlags;
  std::string layerName;
  const bool named = name && !(flags & SQLITE_OPEN_DELETEONCLOSE) &&
                     (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL));
  file->pMethods = &kLayerMethods;
  // Temporary files and names the layer cannot reach keep the default I/O.
  if (!named || !LayerName(name, &layerName)) return SQLITE_OK;
  p->readOnly = (innerFlags & SQLITE_OPEN_READONLY) != 0;
  p->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  struct stat st {};
  if (p->database && stat(name, &st) != 0) p->database = false;
  if (p->database) {
    p->device = st.st_dev;
    p->inode = st.st_ino;
    p->handle = TakeDatabaseHandle({p->device, p->inode}, p->readOnly, layerName);
  } else {
    const uint16_t mode =
        kFileRead | (p->readOnly ? 0 : kFileWrite) | kFileShareAll | kFileMustExist;
    if (fsos::Open(layerName.c_str(), mode, &p->handle) != kErrNone) p->handle = fsos::kNoOsHandle;
  }
  if (p->handle == fsos::kNoOsHandle) {
    p->inner->pMethods->xClose(p->inner);
    p->inner->pMethods = nullptr;
    file->pMethods = nullptr;
    return SQLITE_CANTOPEN;
  }
  return SQLITE_OK;
}

int VfsDelete(sqlite3_vfs* vfs, const char* name, int syncDirectory) {
  std::string layerName;
  if (!LayerName(name, &layerName))
    return DefaultVfs(vfs)->xDelete(DefaultVfs(vfs), name, syncDirectory);
  const uint32_t code = fsos::Delete(layerName.c_str());
  if (code == kErrFileNotFound || code == kErrPathNotFound) return SQLITE_IOERR_DELETE_NOENT;
  if (code != kErrNone) return SQLITE_IOERR_DELETE;
  if (syncDirectory) {
    std::string directory(name);
    const size_t slash = directory.rfind('/');
    directory = slash == std::string::npos ? "." : slash == 0 ? "/" : directory.substr(0, slash);
    const int fd = ::open(directory.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      const int synced = ::fsync(fd);
      ::close(fd);
      if (synced != 0) return SQLITE_IOERR_DIR_FSYNC;
    }
  }
  return SQLITE_OK;
}

int VfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return DefaultVfs(vfs)->xAccess(DefaultVfs(vfs), name, flags, out);
}
int VfsFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return DefaultVfs(vfs)->xFullPathname(DefaultVfs(vfs), name, size, out);
}
void* VfsDlOpen(sqlite3_vfs* vfs, const char* name) {
  return DefaultVfs(vfs)->xDlOpen(DefaultVfs(vfs), name);
}
void VfsDlError(sqlite3_vfs* vfs, int size, char* out) {
  DefaultVfs(vfs)->xDlError(DefaultVfs(vfs), size, out);
}
void (*VfsDlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void) {
  return DefaultVfs(vfs)->xDlSym(DefaultVfs(vfs), library, symbol);
}
void VfsDlClose(sqlite3_vfs* vfs, void* library) {
  DefaultVfs(vfs)->xDlClose(DefaultVfs(vfs), library);
}
int VfsRandomness(sqlite3_vfs* vfs, int size, char* out) {
  return DefaultVfs(vfs)->xRandomness(DefaultVfs(vfs), size, out);
}
int VfsSleep(sqlite3_vfs* vfs, int microseconds) {
  return DefaultVfs(vfs)->xSleep(DefaultVfs(vfs), microseconds);
}
int VfsCurrentTime(sqlite3_vfs* vfs, double* out) {
  return DefaultVfs(vfs)->xCurrentTime(DefaultVfs(vfs), out);
}
int VfsGetLastError(sqlite3_vfs* vfs, int size, char* out) {
  return DefaultVfs(vfs)->xGetLastError(DefaultVfs(vfs), size, out);
}
int VfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return DefaultVfs(vfs)->xCurrentTimeInt64(DefaultVfs(vfs), out);
}

// Registers the VFS once (not as the default); false when SQLite has no
// default VFS to wrap.
bool RegisterLayerVfs() {
  static const bool registered = [] {
    sqlite3_vfs* def = sqlite3_vfs_find(nullptr);
    if (!def || def->iVersion < 2) return false;
    static sqlite3_vfs vfs{};
    vfs.iVersion = 2;
    vfs.szOsFile = static_cast<int>(sizeof(LayerFile)) + def->szOsFile;
    vfs.mxPathname = def->mxPathname;
    vfs.zName = kVfsName;
    vfs.pAppData = def;
    vfs.xOpen = VfsOpen;
    vfs.xDelete = VfsDelete;
    vfs.xAccess = VfsAccess;
    vfs.xFullPathname = VfsFullPathname;
    vfs.xDlOpen = VfsDlOpen;
    vfs.xDlError = VfsDlError;
    vfs.xDlSym = VfsDlSym;
    vfs.xDlClose = VfsDlClose;
    vfs.xRandomness = VfsRandomness;
    vfs.xSleep = VfsSleep;
    vfs.xCurrentTime = VfsCurrentTime;
    vfs.xGetLastError = VfsGetLastError;
    vfs.xCurrentTimeInt64 = VfsCurrentTimeInt64;
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
  }();
  return registered;
}

// Compares byte by byte after upper-case folding; when the shared prefix is equal, the shorter
// name sorts first. So "run" equals "RUN", and "Run" comes before "RunOnce". The unique indexes on
// names are built in this order, so changing it would make existing databases disagree with their
// own indexes.
int CompareNames(void*, int n1, const void* p1, int n2, const void* p2) {
  const auto* a = static_cast<const unsigned char*>(p1);
  const auto* b = static_cast<const unsigned char*>(p2);
  const int n = n1 < n2 ? n1 : n2;
  for (int i = 0; i < n; ++i) {
    const int ca = std::toupper(a[i]), cb = std::toupper(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

// Creates each missing folder of an absolute path, readable by its owner only;
// folders that exist keep their modes. An empty answer, or the reason the
// chain could not be made.
std::string MakeFolderChain(const std::string& folder) {
  for (size_t cut = folder.find('/', 1);; cut = folder.find('/', cut + 1)) {
    const std::string level = folder.substr(0, cut);
    if (!level.empty() && ::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
      return "cannot create the folder " + level + ": " + std::strerror(errno);
    if (cut == std::string::npos) return {};
  }
}

// The default database lives under the user's data folder, which a new user or
// a container may not have yet: the folders are made on the way.
std::string DatabasePath(std::string* problem) {
  if (const char* p = std::getenv("TVSTD_REGISTRY"); p && *p) return p;
  std::string base;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') {
    base = x;
  } else if (const char* h = std::getenv("HOME"); h && *h == '/') {
    base = std::string(h) + "/.local/share";
  } else {
    base = "/tmp";
  }
  const std::string dir = base + "/tvstd";
  *problem = MakeFolderChain(dir);
  return dir + "/registry.db";
}

// The connection's prepared statements, one per SQL text (the texts are
// literals, known by their address): a statement is compiled once, not for
// every operation.
class StatementCache {
 public:
  sqlite3_stmt* Get(sqlite3* db, const char* sql) {
    for (auto& [text, st] : entries_)
      if (text == sql) return st;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
      sqlite3_finalize(st);
      return nullptr;
    }
    entries_.emplace_back(sql, st);
    return st;
  }
  // Before the connection closes.
  void Clear() {
    for (auto& [text, st] : entries_) sqlite3_finalize(st);
    entries_.clear();
  }

 private:
  std::vector<std::pair<const char*, sqlite3_stmt*>> entries_;
};

// One use of a statement. A cached statement is reset when the use ends, so
// that it holds no read transaction open between operations.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
  Statement(StatementCache& cache, sqlite3* db, const char* sql)
      : st_(cache.Get(db, sql)), cached_(true) {}
  ~Statement() {
    if (!cached_) {
      sqlite3_finalize(st_);
    } else if (st_) {
      sqlite3_reset(st_);
      sqlite3_clear_bindings(st_);
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return st_ != nullptr; }
  Statement& Bind(int i, int64_t v) {
    sqlite3_bind_int64(st_, i, v);
    return *this;
  }
  Statement& Bind(int i, std::string_view s) {
    sqlite3_bind_text(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(int i, const uint8_t* d, size_t n) {
    sqlite3_bind_blob(st_, i, n ? d : reinterpret_cast<const uint8_t*>(""), static_cast<int>(n),
                      SQLITE_TRANSIENT);
    return *this;
  }
  int Step() { return st_ ? sqlite3_step(st_) : SQLITE_ERROR; }
  int64_t Int(int c) { return sqlite3_column_int64(st_, c); }
  std::string Text(int c) {
    const auto* t = sqlite3_column_text(st_, c);
    return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st_, c)) : "";
  }
  std::vector<uint8_t> Blob(int c) {
    const auto* b = static_cast<const uint8_t*>(sqlite3_column_blob(st_, c));
    const int n = sqlite3_column_bytes(st_, c);
    return b ? std::vector<uint8_t>(b, b + n) : std::vector<uint8_t>();
  }

 private:
  sqlite3_stmt* st_ = nullptr;
  bool cached_ = false;
};

// Splits a subpath into its components, ignoring empty ones.
std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> out;
  size_t start = 0;
  // For A\\B (size 4), the passes give A from 0 to 1, nothing at 2, B from 3 to 4, then start is 5
  // and the loop ends. An empty path yields no components and so stands for the root itself. The
  // views point into path and must not outlive its characters.
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) out.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

class SqliteStore;

class SqliteKey final : public Key {
 public:
  SqliteKey(SqliteStore& store, int64_t id) : store_(store), id_(id) {}
  bool SubkeyName(uint32_t index, std::string& name) override;
  Sibling SubkeyAfter(std::string_view name, uint32_t& hint, std::string& next) override;
  bool ValueName(uint32_t index, std::string& name) override;
  bool QueryValue(std::string_view name, uint32_t& type, uint32_t& size,
                  std::vector<uint8_t>* data) override;
  bool SetValue(std::string_view name, uint32_t type, const uint8_t* data, size_t size) override;

 private:
  SqliteStore& store_;
  int64_t id_;
  std::vector<std::string> subkeys_, values_;
  bool subkeysLoaded_ = false, valuesLoaded_ = false;
};

class SqliteStore final : public Store {
 public:
  SqliteStore() = default;
  explicit SqliteStore(std::string path) : path_(std::move(path)) {}

  std::unique_ptr<Key> Open(Root root, std::string_view subpath, unsigned) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Connect()) return nullptr;
    // The components of a path are looked up in one read transaction: one
    // snapshot of the tree, taken and released once.
    const bool reading = Statement(cache_, db_, "BEGIN").Step() == SQLITE_DONE;
    int64_t id = Find(root, subpath);
    if (reading) Statement(cache_, db_, "COMMIT").Step();
    if (id == 0) return nullptr;
    return std::make_unique<SqliteKey>(*this, id);
  }

  bool Create(Root root, std::string_view subpath, std::string_view className,
              bool& created) override {
    std::lock_guard<std::mutex> lock(mutex_);
    created = false;
    if (!Connect() || !Begin()) return false;
    int64_t id = static_cast<int64_t>(root) + 1;
    for (std::string_view part : Components(subpath)) {
      int64_t child = Child(id, part);
      if (child == 0) {
        Statement ins(cache_, db_, "INSERT INTO keys(parent, name, class) VALUES(?, ?, ?)");
        ins.Bind(1, id).Bind(2, part).Bind(3, className);
        if (ins.Step() != SQLITE_DONE) return Rollback();
        child = sqlite3_last_insert_rowid(db_);
        created = true;
      }
      id = child;
    }
    if (!Commit()) {
      created = false;
      return false;
    }
    return true;
  }

  // The key found and its value set in one write transaction.
  bool WriteValue(Root root, std::string_view subpath, std::string_view name, uint32_t type,
                  const uint8_t* data, size_t size) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Connect() || !Begin()) return false;
    const int64_t id = Find(root, subpath);
    if (id == 0 || !PutValue(id, name, type, data, size)) return Rollback();
    return Commit();
  }

  // Inside a write transaction: an existing value keeps its place in the
  // enumeration order, a new one comes last.
  bool PutValue(int64_t key, std::string_view name, uint32_t type, const uint8_t* data,
                size_t size) {
    Statement up(cache_, db_, "UPDATE vals SET type = ?, data = ? WHERE key = ? AND name = ?");
    up.Bind(1, type).BindBlob(2, data, size).Bind(3, key).Bind(4, name);
    if (up.Step() != SQLITE_DONE) return false;
    if (sqlite3_changes(db_) != 0) return true;
    Statement ins(cache_, db_, "INSERT INTO vals(key, name, type, data) VALUES(?, ?, ?, ?)");
    ins.Bind(1, key).Bind(2, name).Bind(3, type).BindBlob(4, data, size);
    return ins.Step() == SQLITE_DONE;
  }

  bool DeleteKey(Root root, std::string_view subpath) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Connect() || !Begin()) return false;
    const int64_t id = Find(root, subpath);
    // Roots cannot be deleted, nor a key that still has subkeys.
    if (id == 0 || id <= kRootCount) return Rollback();
    Statement sub(cache_, db_, "SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
    sub.Bind(1, id);
    if (sub.Step() == SQLITE_ROW) return Rollback();
    Statement dv(cache_, db_, "DELETE FROM vals WHERE key = ?");
    dv.Bind(1, id);
    Statement dk(cache_, db_, "DELETE FROM keys WHERE id = ?");
    dk.Bind(1, id);
    if (dv.Step() != SQLITE_DONE || dk.Step() != SQLITE_DONE) return Rollback();
    return Commit();
  }

  ~SqliteStore() override {
    cache_.Clear();
    if (db_) sqlite3_close(db_);
  }

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  StatementCache cache_;

  bool Begin() { return Statement(cache_, db_, "BEGIN IMMEDIATE").Step() == SQLITE_DONE; }
  bool Commit() {
    if (Statement(cache_, db_, "COMMIT").Step() == SQLITE_DONE) return true;
    Rollback();
    return false;
  }
  bool Rollback() {
    // Without a transaction (a failed BEGIN) there is nothing to roll back.
    if (!sqlite3_get_autocommit(db_)) Statement(cache_, db_, "ROLLBACK").Step();
    return false;
  }

 private:
  // A store that cannot be opened answers like an inaccessible key, and says
  // why on standard error, once until it opens again.
  bool Failed(const std::string& path, const std::string& why) {
    cache_.Clear();
    if (db_) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
    if (!reported_) {
      std::fprintf(stderr, "tvstd: the registry store %s cannot be opened: %s\n", path.c_str(),
                   why.c_str());
      std::fflush(stderr);
      reported_ = true;
    }
    return false;
  }

  // SQLite's text of the connection's last error, with the system's reason.
  std::string DatabaseError() const {
    std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    if (const int e = db_ ? sqlite3_system_errno(db_) : 0; e != 0)
      why += std::string(" (") + std::strerror(e) + ")";
    return why;
  }

  bool Connect() {
    if (db_) return true;
    std::string problem;
    const std::string path = path_.empty() ? DatabasePath(&problem) : path_;
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        RegisterLayerVfs() ? kVfsName : nullptr) != SQLITE_OK)
      return Failed(path, problem.empty() ? DatabaseError() : problem);
    sqlite3_busy_timeout(db_, 10000);
    sqlite3_create_collation(db_, "REGNAME", SQLITE_UTF8, nullptr, CompareNames);
    const char* schema =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL,"
        " name TEXT NOT NULL COLLATE REGNAME, class TEXT, UNIQUE(parent, name));"
        "CREATE TABLE IF NOT EXISTS vals(seq INTEGER PRIMARY KEY AUTOINCREMENT,"
        " key INTEGER NOT NULL, name TEXT NOT NULL COLLATE REGNAME, type INTEGER NOT NULL,"
        " data BLOB NOT NULL, UNIQUE(key, name));";
    if (sqlite3_exec(db_, schema, nullptr, nullptr, nullptr) != SQLITE_OK)
      return Failed(path, DatabaseError());
    reported_ = false;
    // The roots are keys 1 to 7 with parent 0.
    if (!Begin()) return true;
    for (int i = 0; i < kRootCount; ++i) {
      Statement ins(cache_, db_, "INSERT OR IGNORE INTO keys(id, parent, name) VALUES(?, 0, ?)");
      ins.Bind(1, i + 1).Bind(2, kRootNames[i]);
      ins.Step();
    }
    Commit();
    return true;
  }

  std::string path_;
  bool reported_ = false;

  int64_t Child(int64_t parent, std::string_view name) {
    Statement q(cache_, db_, "SELECT id FROM keys WHERE parent = ? AND name = ?");
    q.Bind(1, parent).Bind(2, name);
    return q.Step() == SQLITE_ROW ? q.Int(0) : 0;
  }

  int64_t Find(Root root, std::string_view subpath) {
    int64_t id = static_cast<int64_t>(root) + 1;
    for (std::string_view part : Components(subpath)) {
      id = Child(id, part);
      if (id == 0) return 0;
    }
    return id;
  }
};

// A key is opened for one operation: its subkey and value names are read once,
// in enumeration order, when the first index is asked for.
bool SqliteKey::SubkeyName(uint32_t index, std::string& name) {
  if (index == 0 && !subkeysLoaded_) {
    // The first subkey alone (a walk's start, a tree deletion's every step)
    // needs no list of them all.
    std::lock_guard<std::mutex> lock(store_.mutex_);
    Statement q(store_.cache_, store_.db_,
                "SELECT name FROM keys WHERE parent = ? ORDER BY name LIMIT 1");
    q.Bind(1, id_);
    if (q.Step() != SQLITE_ROW) return false;
    name = q.Text(0);
    return true;
  }
  if (!subkeysLoaded_) {
    std::lock_guard<std::mutex> lock(store_.mutex_);
    Statement q(store_.cache_, store_.db_, "SELECT name FROM keys WHERE parent = ? ORDER BY name");
    q.Bind(1, id_);
    while (q.Step() == SQLITE_ROW) subkeys_.push_back(q.Text(0));
    subkeysLoaded_ = true;
  }
  if (index >= subkeys_.size()) return false;
  name = subkeys_[index];
  return true;
}

// Two lookups in the index of names: the subkey itself (its stored name must
// be the one asked for, letter case and all), then the first name above it.
Sibling SqliteKey::SubkeyAfter(std::string_view name, uint32_t& hint, std::string& next) {
  std::lock_guard<std::mutex> lock(store_.mutex_);
  Statement own(store_.cache_, store_.db_, "SELECT name FROM keys WHERE parent = ? AND name = ?");
  own.Bind(1, id_).Bind(2, name);
  if (own.Step() != SQLITE_ROW || own.Text(0) != name) return Sibling::kMissing;
  Statement after(store_.cache_, store_.db_,
                  "SELECT name FROM keys WHERE parent = ? AND name > ? ORDER BY name LIMIT 1");
  after.Bind(1, id_).Bind(2, name);
  if (after.Step() != SQLITE_ROW) return Sibling::kLast;
  next = after.Text(0);
  ++hint;
  return Sibling::kNext;
}

bool SqliteKey::ValueName(uint32_t index, std::string& name) {
  if (!valuesLoaded_) {
    std::lock_guard<std::mutex> lock(store_.mutex_);
    Statement q(store_.cache_, store_.db_, "SELECT name FROM vals WHERE key = ? ORDER BY seq");
    q.Bind(1, id_);
    while (q.Step() == SQLITE_ROW) values_.push_back(q.Text(0));
    valuesLoaded_ = true;
  }
  if (index >= values_.size()) return false;
  name = values_[index];
  return true;
}

bool SqliteKey::QueryValue(std::string_view name, uint32_t& type, uint32_t& size,
                           std::vector<uint8_t>* data) {
  std::lock_guard<std::mutex> lock(store_.mutex_);
  Statement q(store_.cache_, store_.db_, "SELECT type, data FROM vals WHERE key = ? AND name = ?");
  q.Bind(1, id_).Bind(2, name);
  if (q.Step() != SQLITE_ROW) return false;
  type = static_cast<uint32_t>(q.Int(0));
  std::vector<uint8_t> bytes = q.Blob(1);
  size = static_cast<uint32_t>(bytes.size());
  if (data) *data = std::move(bytes);
  return true;
}

bool SqliteKey::SetValue(std::string_view name, uint32_t type, const uint8_t* data, size_t size) {
  std::lock_guard<std::mutex> lock(store_.mutex_);
  if (!store_.Begin()) return false;
  // The key may have been deleted since it was opened.
  Statement k(store_.cache_, store_.db_, "SELECT 1 FROM keys WHERE id = ?");
  k.Bind(1, id_);
  if (k.Step() != SQLITE_ROW || !store_.PutValue(id_, name, type, data, size))
    return store_.Rollback();
  valuesLoaded_ = false;
  values_.clear();
  return store_.Commit();
}

}  // namespace

// Does not touch the database yet: the first operation opens it, so a bad path shows up there. An
// empty path selects the default location.
std::unique_ptr<Store> OpenDatabaseStore(const std::string& path) {
  return std::make_unique<SqliteStore>(path);
}

Store& DefaultStore() {
  static SqliteStore store;
  return store;
}

}  // namespace tvstd::registry
