// zip mount: an archive as a read-only folder through libfuse3. The file
// system runs in the foreground on one thread (the archive engine keeps
// process-wide state); each open file reads its entry through EntryBlocks,
// which decodes only the blocks a read covers and keeps the last few.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <sys/stat.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "../../console.h"
#include "../features.h"
#include "../names.h"
#include "../source_archive.h"
#include "archive/entry_blocks.h"

namespace tvstd::tool {
namespace {

struct Node {
  bool folder = true;
  size_t index = 0;  // entry, for files and stored folders
  bool stored = false;
  uint64_t size = 0;
  int64_t mtime = 0;
  bool readOnly = false;
  std::set<std::string> children;
};

struct Mounted {
  std::unique_ptr<archive::Archive> archive;
  std::map<std::string, Node> nodes;  // "/" and "/a/b"
  int64_t mountTime = 0;
};

Mounted* State() { return static_cast<Mounted*>(fuse_get_context()->private_data); }

void Build(Mounted& m) {
  m.nodes["/"] = Node{};
  for (size_t i = 0; i < m.archive->entries().size(); ++i) {
    const archive::ArchiveEntry& e = m.archive->entries()[i];
    const std::string name = ExportName(e);
    if (name.empty()) continue;  // unsafe names are not shown
    std::string path = "/" + name;
    // Its folders, made when no entry of their own has come yet.
    std::string parent = "/";
    for (size_t at = 1; (at = path.find('/', at)) != std::string::npos; ++at) {
      const std::string folder = path.substr(0, at);
      m.nodes[parent].children.insert(folder.substr(folder.rfind('/') + 1));
      Node& f = m.nodes[folder];
      if (!f.stored && f.mtime == 0) f.mtime = UnixFromFileTime(e.lastWriteTime);
      parent = folder;
    }
    Node& n = m.nodes[path];
    m.nodes[parent].children.insert(path.substr(path.rfind('/') + 1));
    n.folder = IsFolder(e);
    n.index = i;
    n.stored = true;
    n.size = n.folder ? 0 : e.size;
    n.mtime = UnixFromFileTime(e.lastWriteTime);
    n.readOnly = (e.attributes & 1) != 0;
  }
}

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
  Mounted* m = State();
  auto it = m->nodes.find(path);
  if (it == m->nodes.end()) return -ENOENT;
  const Node& n = it->second;
  std::memset(st, 0, sizeof *st);
  st->st_mode = n.folder ? (S_IFDIR | 0555) : (S_IFREG | (n.readOnly ? 0444 : 0644));
  st->st_nlink = n.folder ? 2 : 1;
  st->st_size = static_cast<off_t>(n.size);
  st->st_mtime = st->st_atime = st->st_ctime = n.mtime ? n.mtime : m->mountTime;
  st->st_uid = getuid();
  st->st_gid = getgid();
  return 0;
}

int ReadDir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
  Mounted* m = State();
  auto it = m->nodes.find(path);
  if (it == m->nodes.end()) return -ENOENT;
  if (!it->second.folder) return -ENOTDIR;
  fill(buf, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  fill(buf, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  for (const std::string& c : it->second.children)
    fill(buf, c.c_str(), nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  return 0;
}

int Open(const char* path, fuse_file_info* fi) {
  Mounted* m = State();
  auto it = m->nodes.find(path);
  if (it == m->nodes.end()) return -ENOENT;
  if (it->second.folder) return -EISDIR;
  if ((fi->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  auto blocks = std::make_unique<archive::EntryBlocks>(*m->archive, it->second.index, 4);
  if (blocks->Open() != archive::kOk) return -EIO;
  fi->fh = reinterpret_cast<uint64_t>(blocks.release());
  fi->keep_cache = 1;
  return 0;
}

int Read(const char*, char* buf, size_t size, off_t offset, fuse_file_info* fi) {
  auto* blocks = reinterpret_cast<archive::EntryBlocks*>(fi->fh);
  if (offset < 0) return -EINVAL;
  const long long n =
      blocks->ReadAt(static_cast<uint64_t>(offset), reinterpret_cast<uint8_t*>(buf), size);
  return n < 0 ? -EIO : static_cast<int>(n);
}

int Release(const char*, fuse_file_info* fi) {
  delete reinterpret_cast<archive::EntryBlocks*>(fi->fh);
  return 0;
}

}  // namespace

int RunZipMount(const Args& args, const Common&) {
  args.Expect(2, 2);
  const std::string source = args.Positional()[0];
  const std::string dir = args.Positional()[1];
  std::error_code ec;
  if (!std::filesystem::is_directory(PathOf(dir), ec))
    Fail(kExitIo, Quote(dir) + " is not a directory");
  Mounted m;
  m.archive = OpenSourceArchive(source, args.Integer("wait", 0, 0, 86400));
  m.mountTime = static_cast<int64_t>(time(nullptr));
  Build(m);
  fuse_operations ops{};
  ops.getattr = GetAttr;
  ops.readdir = ReadDir;
  ops.open = Open;
  ops.read = Read;
  ops.release = Release;
  // Foreground and one thread. The tool's own interrupt handling (which
  // removes temporary files; a mount makes none) gives way to the file
  // system's, which ends the loop on SIGINT, SIGTERM and SIGHUP and unmounts;
  // fusermount3 also unmounts when the process dies.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, SIG_DFL);
  std::vector<std::string> argv = {"tvstd", "-o", "ro,auto_unmount,fsname=tvstd,subtype=tvstd"};
  std::vector<char*> raw;
  for (auto& a : argv) raw.push_back(a.data());
  fuse_args fargs = FUSE_ARGS_INIT(static_cast<int>(raw.size()), raw.data());
  fuse* fs = fuse_new(&fargs, &ops, sizeof ops, &m);
  if (!fs) Fail(kExitIo, "cannot start the file system");
  std::unique_ptr<fuse, void (*)(fuse*)> owner(fs, fuse_destroy);
  if (fuse_mount(fs, dir.c_str()) != 0)
    Fail(kExitIo, "cannot mount " + Quote(source) + " on " + Quote(dir));
  fuse_session* session = fuse_get_session(fs);
  if (fuse_set_signal_handlers(session) != 0) {
    fuse_unmount(fs);
    Fail(kExitIo, "cannot mount " + Quote(source) + " on " + Quote(dir));
  }
  const int r = fuse_loop(fs);
  fuse_remove_signal_handlers(session);
  fuse_unmount(fs);
  fuse_opt_free_args(&fargs);
  if (r < 0) Fail(kExitIo, Quote(dir) + ": the file system failed");
  return kExitOk;
}

}  // namespace tvstd::tool
