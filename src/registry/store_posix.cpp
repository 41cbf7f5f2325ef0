// The registry store on POSIX: one SQLite database (path from TVSTD_REGISTRY,
// default $XDG_DATA_HOME/tvstd/registry.db), shared safely by several processes
// through WAL mode and a busy timeout, every write in its own transaction.
// A write that returned true survives the death of its process at any moment;
// like the system registry's lazy flush, the last writes before an operating
// system crash may be lost (WAL with normal synchronisation).
// Key and value names compare like the Windows registry's, without regard to
// letter case (ASCII upper-case folding), and subkeys enumerate in that order;
// values enumerate in creation order. Every statement binds its names as
// parameters.
#include "registry/store_posix.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "registry/store.h"

namespace tvstd::registry {
namespace {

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

std::string DatabasePath() {
  // An empty variable counts as unset, here and for the two below.
  if (const char* p = std::getenv("TVSTD_REGISTRY"); p && *p) return p;
  std::string base;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
    base = x;
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    base = std::string(h) + "/.local/share";
  } else {
    base = "/tmp";
  }
  // With only HOME=/home/u set, the result is /home/u/.local/share/tvstd/registry.db. The results
  // of mkdir are not checked: it also fails when the directory already exists, and a directory
  // that is really missing makes the open in Connect fail.
  std::string dir = base + "/tvstd";
  ::mkdir(base.c_str(), 0700);
  ::mkdir(dir.c_str(), 0700);
  return dir + "/registry.db";
}

// Owns one prepared statement for the length of a scope. A failed prepare leaves st_ null and Step
// then answers SQLITE_ERROR, so callers that compare with SQLITE_ROW or SQLITE_DONE take their
// failure path without a separate check. Parameters count from 1, result columns from 0.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
  ~Statement() { sqlite3_finalize(st_); }
  // A copy would finalize the same handle twice.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return st_ != nullptr; }
  Statement& Bind(int i, int64_t v) {
    sqlite3_bind_int64(st_, i, v);
    return *this;
  }
  Statement& Bind(int i, std::string_view s) {
    // The length is passed because a view need not end in a NUL, and SQLITE_TRANSIENT makes SQLite
    // take its own copy, so the caller's bytes need not live until Step.
    sqlite3_bind_text(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(int i, const uint8_t* d, size_t n) {
    // A null pointer would bind SQL NULL, which the NOT NULL data column refuses; a pointer to ""
    // with length 0 stores an empty blob instead.
    sqlite3_bind_blob(st_, i, n ? d : reinterpret_cast<const uint8_t*>(""), static_cast<int>(n),
                      SQLITE_TRANSIENT);
    return *this;
  }
  int Step() { return st_ ? sqlite3_step(st_) : SQLITE_ERROR; }
  int64_t Int(int c) { return sqlite3_column_int64(st_, c); }
  std::string Text(int c) {
    // The text is fetched before its byte count, because fetching may convert the column and
    // change its length.
    const auto* t = sqlite3_column_text(st_, c);
    return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st_, c)) : "";
  }
  std::vector<uint8_t> Blob(int c) {
    const auto* b = static_cast<const uint8_t*>(sqlite3_column_blob(st_, c));
    const int n = sqlite3_column_bytes(st_, c);
    // SQLite returns a null pointer for a zero-length blob, so an empty value becomes an empty
    // vector.
    return b ? std::vector<uint8_t>(b, b + n) : std::vector<uint8_t>();
  }

 private:
  sqlite3_stmt* st_ = nullptr;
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

// Refers to its key by row id and uses the store's connection and mutex, so the store must outlive
// it. The cached name lists are not guarded by that mutex; use one key object from one thread at a
// time.
class SqliteKey final : public Key {
 public:
  SqliteKey(SqliteStore& store, int64_t id) : store_(store), id_(id) {}
  bool SubkeyName(uint32_t index, std::string& name) override;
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

// One connection shared by the store and its keys, guarded by mutex_. The public operations and
// the SqliteKey methods take the lock; Begin, Commit, Rollback, Connect, Child and Find expect it
// to be held already and must not lock it again, since std::mutex is not recursive.
class SqliteStore final : public Store {
 public:
  SqliteStore() = default;
  explicit SqliteStore(std::string path) : path_(std::move(path)) {}

  std::unique_ptr<Key> Open(Root root, std::string_view subpath, unsigned) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Connect()) return nullptr;
    // Id 0 means not found; row ids of stored keys start at 1.
    int64_t id = Find(root, subpath);
    if (id == 0) return nullptr;
    return std::make_unique<SqliteKey>(*this, id);
  }

  // Walks down the path and inserts each missing level in one transaction, so a failure midway
  // leaves no partial path behind. If A exists, creating A\B\C inserts B and C, both with
  // className, and sets created.
  bool Create(Root root, std::string_view subpath, std::string_view className,
              bool& created) override {
    std::lock_guard<std::mutex> lock(mutex_);
    created = false;
    if (!Connect() || !Begin()) return false;
    int64_t id = static_cast<int64_t>(root) + 1;
    for (std::string_view part : Components(subpath)) {
      int64_t child = Child(id, part);
      if (child == 0) {
        Statement ins(db_, "INSERT INTO keys(parent, name, class) VALUES(?, ?, ?)");
        ins.Bind(1, id).Bind(2, part).Bind(3, className);
        if (ins.Step() != SQLITE_DONE) return Rollback();
        // The last row id belongs to the connection; holding mutex_ keeps another thread's insert
        // from replacing it first.
        child = sqlite3_last_insert_rowid(db_);
        created = true;
      }
      id = child;
    }
    if (!Commit()) {
      // The inserted rows were rolled back, so nothing was created after all.
      created = false;
      return false;
    }
    return true;
  }

  bool DeleteKey(Root root, std::string_view subpath) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // The write lock is taken before the checks, so no other process can add a subkey between the
    // check and the deletion.
    if (!Connect() || !Begin()) return false;
    const int64_t id = Find(root, subpath);
    // Roots cannot be deleted, nor a key that still has subkeys.
    if (id == 0 || id <= kRootCount) return Rollback();
    Statement sub(db_, "SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
    sub.Bind(1, id);
    if (sub.Step() == SQLITE_ROW) return Rollback();
    // The schema has no foreign keys, so the values must be removed explicitly, or they would stay
    // behind without their key.
    Statement dv(db_, "DELETE FROM vals WHERE key = ?");
    dv.Bind(1, id);
    Statement dk(db_, "DELETE FROM keys WHERE id = ?");
    dk.Bind(1, id);
    if (dv.Step() != SQLITE_DONE || dk.Step() != SQLITE_DONE) return Rollback();
    return Commit();
  }

  ~SqliteStore() override {
    if (db_) sqlite3_close(db_);
  }

  std::mutex mutex_;
  sqlite3* db_ = nullptr;

  // IMMEDIATE takes the write lock at the start, waiting up to the busy timeout. What a
  // transaction reads therefore stays true until it writes.
  bool Begin() {
    return sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  bool Commit() {
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
    Rollback();
    return false;
  }
  // Returns false so that failure paths can end with "return Rollback()".
  bool Rollback() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }

 private:
  // Opens the database on first use. A failed open or schema step resets db_ to null, so the next
  // operation tries again.
  bool Connect() {
    if (db_) return true;
    const std::string path = path_.empty() ? DatabasePath() : path_;
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      // SQLite usually hands out a handle even when opening fails, and it must still be closed.
      sqlite3_close(db_);
      db_ = nullptr;
      return false;
    }
    sqlite3_busy_timeout(db_, 10000);
    // Collations are not stored in the database file: each connection must register REGNAME before
    // it runs statements that compare names.
    sqlite3_create_collation(db_, "REGNAME", SQLITE_UTF8, nullptr, CompareNames);
    // UNIQUE(parent, name) and UNIQUE(key, name) take over the REGNAME collation, so names
    // differing only in case collide. AUTOINCREMENT never reuses a seq, which makes ordering by
    // seq the creation order.
    const char* schema =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL,"
        " name TEXT NOT NULL COLLATE REGNAME, class TEXT, UNIQUE(parent, name));"
        "CREATE TABLE IF NOT EXISTS vals(seq INTEGER PRIMARY KEY AUTOINCREMENT,"
        " key INTEGER NOT NULL, name TEXT NOT NULL COLLATE REGNAME, type INTEGER NOT NULL,"
        " data BLOB NOT NULL, UNIQUE(key, name));";
    if (sqlite3_exec(db_, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
      return false;
    }
    // The roots are keys 1 to 7 with parent 0.
    if (!Begin()) return true;
    // Runs on each new connection; OR IGNORE leaves existing roots alone. Index i gets id i + 1,
    // the same sum Find and Create use, so kRootNames must follow the values of Root.
    for (int i = 0; i < kRootCount; ++i) {
      Statement ins(db_, "INSERT OR IGNORE INTO keys(id, parent, name) VALUES(?, 0, ?)");
      ins.Bind(1, i + 1).Bind(2, kRootNames[i]);
      ins.Step();
    }
    Commit();
    return true;
  }

  std::string path_;

  // The column's collation makes this lookup ignore case. A failed query also gives 0, like a
  // missing child.
  int64_t Child(int64_t parent, std::string_view name) {
    Statement q(db_, "SELECT id FROM keys WHERE parent = ? AND name = ?");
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
  // Only the load takes the lock. Later indexes come from the cached list, so they stay stable
  // while other writers add or delete subkeys.
  if (!subkeysLoaded_) {
    std::lock_guard<std::mutex> lock(store_.mutex_);
    Statement q(store_.db_, "SELECT name FROM keys WHERE parent = ? ORDER BY name");
    q.Bind(1, id_);
    while (q.Step() == SQLITE_ROW) subkeys_.push_back(q.Text(0));
    subkeysLoaded_ = true;
  }
  // An index past the end leaves name untouched and tells the caller that the enumeration is over.
  if (index >= subkeys_.size()) return false;
  name = subkeys_[index];
  return true;
}

bool SqliteKey::ValueName(uint32_t index, std::string& name) {
  if (!valuesLoaded_) {
    std::lock_guard<std::mutex> lock(store_.mutex_);
    Statement q(store_.db_, "SELECT name FROM vals WHERE key = ? ORDER BY seq");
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
  Statement q(store_.db_, "SELECT type, data FROM vals WHERE key = ? AND name = ?");
  q.Bind(1, id_).Bind(2, name);
  if (q.Step() != SQLITE_ROW) return false;
  type = static_cast<uint32_t>(q.Int(0));
  std::vector<uint8_t> bytes = q.Blob(1);
  // The size is reported even without a data buffer, and must be read before the vector is moved
  // from.
  size = static_cast<uint32_t>(bytes.size());
  if (data) *data = std::move(bytes);
  return true;
}

bool SqliteKey::SetValue(std::string_view name, uint32_t type, const uint8_t* data, size_t size) {
  std::lock_guard<std::mutex> lock(store_.mutex_);
  if (!store_.Begin()) return false;
  // The key may have been deleted since it was opened.
  Statement k(store_.db_, "SELECT 1 FROM keys WHERE id = ?");
  k.Bind(1, id_);
  if (k.Step() != SQLITE_ROW) return store_.Rollback();
  // An existing value keeps its place in the enumeration order.
  Statement up(store_.db_, "UPDATE vals SET type = ?, data = ? WHERE key = ? AND name = ?");
  up.Bind(1, type).BindBlob(2, data, size).Bind(3, id_).Bind(4, name);
  if (up.Step() != SQLITE_DONE) return store_.Rollback();
  // SQLite counts rows the UPDATE matched, even if their contents stay the same, so 0 means the
  // value does not exist yet. The open transaction keeps another process from inserting it in
  // between.
  if (sqlite3_changes(store_.db_) == 0) {
    Statement ins(store_.db_, "INSERT INTO vals(key, name, type, data) VALUES(?, ?, ?, ?)");
    ins.Bind(1, id_).Bind(2, name).Bind(3, type).BindBlob(4, data, size);
    if (ins.Step() != SQLITE_DONE) return store_.Rollback();
  }
  // The next ValueName reads the list again, including a value just inserted.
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
