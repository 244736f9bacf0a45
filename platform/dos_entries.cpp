// Files by name: deleting, renaming, second names, entry names, folder flushes, sizes, and whether
// two paths name one file.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/host_calls.h"

namespace platform::dos {

using namespace internal;

namespace {

// True when two existing host paths are one file: the same device and inode; `follow`: of the
// files symbolic links lead to, else of the entries as they are.
bool SameHostFile(const std::string& a, const std::string& b, bool follow) {
  const auto call = follow ? host::Table().stat : host::Table().lstat;
  struct stat sa {};
  struct stat sb {};
  return host::Retry(call, a.c_str(), &sa) == 0 && host::Retry(call, b.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

int DeleteFile(std::string_view path) {
  return Guarded([&] {
    Resolved r;
    if (int e = Resolve(path, r, false); e != 0) return e;
    if (!r.exists) return kFileNotFound;
    if (r.isDir) return kAccessDenied;
    if (host::Retry(host::Table().unlink, JoinHost(r.parent, r.names.back()).c_str()) != 0) {
      return ErrnoToDos(errno, kFileNotFound);
    }
    FolderChanged(r.parent, r.names.back(), false);
    return 0;
  });
}

namespace {

// The host entries of a rename or link from oldPath to newPath (a bare new name stays in the old
// file's folder): 0 with src, dst and whether dst exists (as another entry, or as the same one
// spelled otherwise: sameEntry), or the DOS error.
struct EntryPair {
  std::string src, dst;
  std::string srcDir, srcName, dstDir, dstName;  // the folders and names of src and dst
  bool exists = false;
  bool isDir = false;
  bool sameEntry = false;
};
int ResolvePair(std::string_view oldPath, std::string_view newPath, EntryPair& pair) {
  Resolved from;
  if (int e = Resolve(oldPath, from, false); e != 0) return e;
  if (!from.exists || from.names.empty()) return kFileNotFound;
  Resolved to;
  if (newPath.find_first_of("\\/:") == std::string_view::npos) {
    std::string canon = CanonicalOf(from.drive, from.names);
    canon.resize(canon.rfind('\\') + 1);
    canon += newPath;
    if (int e = Resolve(canon, to, false); e != 0) return e;
  } else {
    if (int e = Resolve(newPath, to, false); e != 0) return e;
  }
  if (to.drive != from.drive) return kOtherDrive;
  if (to.names.empty()) return kFileExists;
  pair.srcDir = from.parent;
  pair.srcName = from.names.back();
  pair.dstDir = to.parent;
  pair.dstName = to.names.back();
  pair.src = JoinHost(from.parent, from.names.back());
  pair.dst = JoinHost(to.parent, to.names.back());
  // The same entry under another spelling of its name is a change of case, not a clash.
  pair.sameEntry = to.exists && to.parent == from.parent && to.names.back() == from.names.back();
  pair.exists = to.exists && !pair.sameEntry;
  pair.isDir = to.exists && to.isDir;
  if (pair.sameEntry) {
    pair.dstName = std::string(newPath.substr(newPath.find_last_of("\\/:") + 1));
    pair.dst = JoinHost(to.parent, pair.dstName);
  }
  return 0;
}

}  // namespace

namespace {

// A rename of the entry at oldPath to newPath; `over` lets it take the place of a file that
// stands under the new name (never of a folder).
int RenameEntry(std::string_view oldPath, std::string_view newPath, bool over) {
  return Guarded([&] {
    if (int e = CountOp(FaultOp::kRename); e != 0) return e;
    EntryPair pair;
    if (int e = ResolvePair(oldPath, newPath, pair); e != 0) return e;
    if (pair.exists && !over) return kFileExists;
    if (pair.exists && pair.isDir) return kAccessDenied;
    // The host leaves both names when they are two names of one file: the new name names the
    // file already, so the old name goes, as the rename would have had it.
    const bool secondName = pair.exists && SameHostFile(pair.src, pair.dst, false);
    const int done = secondName
                         ? host::Retry(host::Table().unlink, pair.src.c_str())
                         : host::Retry(host::Table().rename, pair.src.c_str(), pair.dst.c_str());
    if (done != 0) return ErrnoToDos(errno, kFileNotFound);
    FolderChanged(pair.srcDir, pair.srcName, false);
    if (!pair.exists) FolderChanged(pair.dstDir, pair.dstName, true);
    return 0;
  });
}

}  // namespace

int RenameFile(std::string_view oldPath, std::string_view newPath) {
  return RenameEntry(oldPath, newPath, false);
}

int RenameOver(std::string_view oldPath, std::string_view newPath) {
  return RenameEntry(oldPath, newPath, true);
}

int LinkFile(std::string_view existingPath, std::string_view newPath) {
  return Guarded([&] {
    if (int e = CountOp(FaultOp::kLink); e != 0) return e;
    EntryPair pair;
    if (int e = ResolvePair(existingPath, newPath, pair); e != 0) return e;
    if (pair.exists || pair.sameEntry) return kFileExists;
    if (host::Retry(host::Table().link, pair.src.c_str(), pair.dst.c_str(), 0) != 0) {
      switch (errno) {
        case EPERM:
        case EOPNOTSUPP:
        case EMLINK:
        case ENOSYS:
        case EXDEV:
          return kAccessDenied;
        default:
          return ErrnoToDos(errno, kFileNotFound);
      }
    }
    FolderChanged(pair.dstDir, pair.dstName, true);
    return 0;
  });
}

int EntryName(std::string_view path, std::string& hostName) {
  return Guarded([&] {
    if (int e = CountOp(FaultOp::kLookup); e != 0) return e;
    Resolved r;
    if (int e = Resolve(path, r, false); e != 0) return e;
    if (!r.exists) return kFileNotFound;
    if (r.names.empty()) return kAccessDenied;  // a root has no entry
    hostName = r.names.back();
    return 0;
  });
}

int FlushFolder(std::string_view path) {
  return Guarded([&] {
    if (int e = CountOp(FaultOp::kFlush); e != 0) return e;
    Resolved r;
    if (int e = Resolve(path, r, false); e != 0) return e;
    if (!r.exists || !r.isDir) return kPathNotFound;
    const int fd = host::Retry(host::Table().open, r.host.c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC, mode_t{0});
    if (fd < 0) return ErrnoToDos(errno, kPathNotFound);
    const int result = host::Retry(host::Table().fsync, fd);
    // A file system that keeps no folder on stable storage (EINVAL) has nothing to put there.
    const int e =
        result != 0 && errno != EINVAL && errno != EROFS ? ErrnoToDos(errno, kDeviceError) : 0;
    host::Table().close(fd);
    return e;
  });
}

int SameFile(std::string_view a, std::string_view b, bool& same) {
  same = false;
  return Guarded([&] {
    Resolved ra;
    Resolved rb;
    if (int e = Resolve(a, ra, false); e != 0) return e;
    if (int e = Resolve(b, rb, false); e != 0) return e;
    if (!ra.exists || !rb.exists) return 0;
    same = SameHostFile(ra.host, rb.host, true);
    return 0;
  });
}

int FileSize(std::string_view path, int64_t& size) {
  return Guarded([&] {
    Resolved r;
    if (int e = Resolve(path, r, false); e != 0) return e;
    if (!r.exists || r.isDir) return kFileNotFound;
    struct stat st {};
    if (host::Retry(host::Table().stat, r.host.c_str(), &st) != 0)
      return ErrnoToDos(errno, kFileNotFound);
    if (!S_ISREG(st.st_mode)) return kFileNotFound;  // a FIFO, a device or a socket is no file
    size = static_cast<int64_t>(st.st_size);
    return 0;
  });
}

bool LiesWithin(std::string_view path, std::string_view folder) {
  // 1 within, 0 not (a failure of the layer is kOutOfMemory or kDeviceError: not within either).
  return Guarded([&] {
           std::string host, top;
           if (HostPath(path, host) != 0 || HostPath(folder, top) != 0) return 0;
           char* realPath = ::realpath(host.c_str(), nullptr);
           char* realTop = ::realpath(top.c_str(), nullptr);
           bool within = false;
           if (realPath != nullptr && realTop != nullptr) {
             const std::string_view a(realPath), b(realTop);
             within = a.size() > b.size() && a.substr(0, b.size()) == b &&
                      (b.back() == '/' || a[b.size()] == '/');
           }
           std::free(realPath);
           std::free(realTop);
           return within ? 1 : 0;
         }) == 1;
}

}  // namespace platform::dos
