// A folder tree of the host as a whole (see host_tree.h).
#include "platform/host_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/dos_internal.h"
#include "platform/host_calls.h"

namespace platform::host_tree {
namespace {

using dos::FaultOp;
using dos::internal::CountOp;

// Walks folder trees, reads regular files and replaces files whole, turning host errno values into
// DOS numbers. Reading goes through OpenRegular, which refuses links and devices. Writing goes
// through StartNewFile, WriteAll and FinishNewFile: the bytes collect in a file beside the target,
// which is renamed over it at the end or dropped on an error. File calls go through the host
// table, realpath excepted, so tests can replace them, and a nonzero CountOp result is returned as
// if the host had failed.
int Dos(int err) {
  return dos::internal::ErrnoToDos(err, dos::kFileNotFound);
}

// A file descriptor closed when it goes.
struct Fd {
  // Below 0 means nothing to close; FileReader::Open sets it to -1 to take the descriptor over.
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) host::Table().close(fd);
  }
};

// "/a.txt" gives "/", "site/a.txt" gives "site", and a bare "a.txt" gives ".".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Expects `real` to be inside `root`, which callers check first. Root "/srv/site" and
// "/srv/site/css/a.css" give "css/a.css"; the root itself gives "". Root "/" already ends in the
// slash, so only one character is cut.
std::string Relative(const std::string& root, const std::string& real) {
  if (real.size() <= root.size()) return "";
  return real.substr(root == "/" ? 1 : root.size() + 1);
}

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kFile;
  if (S_ISDIR(mode)) return EntryKind::kFolder;
  return EntryKind::kOutside;
}

// A write may take fewer bytes than asked: if 4 of 10 are taken, the next round offers the other
// 6.
int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = host::Retry(host::Table().write, fd, static_cast<const void*>(data), size);
    if (n < 0) return Dos(errno);
    if (n == 0) return dos::kDeviceError;  // a host that takes no byte would be asked forever
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

// Atomic, so threads writing at the same time get different scratch names; the process id in the
// name separates processes.
std::atomic<uint64_t> scratchCount{0};

}  // namespace

// A new file for `path`'s bytes: without a name where the host can (so that nothing of it is
// left when the program is killed), else under a scratch name that starts with a dot.
struct NewFile {
  std::string path, scratch;
  int fd = -1;
  bool unnamed = false;
};

namespace {

int StartNewFile(const std::string& path, NewFile& file) {
  if (int e = CountOp(FaultOp::kOpen); e != 0) return e;
  file.path = path;
  const std::string folder = FolderOf(path);
  // In the target's own folder, so that the final rename stays within one file system. An unnamed
  // file needs this name too, when FinishNewFile links it.
  file.scratch = folder + "/.pagemend-" + std::to_string(::getpid()) + "-" +
                 std::to_string(scratchCount.fetch_add(1));
  file.fd =
      host::Retry(host::Table().open, folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode_t{0644});
  file.unnamed = file.fd >= 0;
  if (file.fd < 0) {
    // Whatever made the unnamed open fail, the named one is tried, and its error is the one
    // reported. O_EXCL refuses a scratch name that already exists instead of writing into it.
    file.fd = host::Retry(host::Table().open, file.scratch.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode_t{0644});
    if (file.fd < 0) return Dos(errno);
  }
  return 0;
}

// Gives the written file its name; on failure nothing of it stays.
int FinishNewFile(NewFile& file, int error) {
  if (error == 0) error = CountOp(FaultOp::kRename);
  if (error == 0 && file.unnamed) {
    // Must come before the close, since an unnamed file vanishes with its last descriptor. Linking
    // cannot replace an existing file, so the file first gets the scratch name and the rename
    // below does the replacing.
    const std::string self = "/proc/self/fd/" + std::to_string(file.fd);
    if (host::Retry(host::Table().link, self.c_str(), file.scratch.c_str(), AT_SYMLINK_FOLLOW) !=
        0) {
      error = Dos(errno);
    }
  }
  // A close can report a write error held back until now, so the rename waits for it. After EINTR
  // the descriptor is gone, and that is not taken as a failure.
  if (host::Table().close(file.fd) != 0 && errno != EINTR && error == 0) error = Dos(errno);
  file.fd = -1;
  if (error == 0 &&
      host::Retry(host::Table().rename, file.scratch.c_str(), file.path.c_str()) != 0) {
    error = Dos(errno);
  }
  // When no scratch name was ever made this finds nothing, and its result is ignored; `error`
  // keeps the first failure.
  if (error != 0) host::Retry(host::Table().unlink, file.scratch.c_str());
  return error;
}

// Opens a regular file for reading: a final link is not followed, and a device or FIFO is not
// waited on (opened without blocking, then refused with 75).
int OpenRegular(const std::string& path, Fd& in, struct stat& st) {
  if (int e = CountOp(FaultOp::kOpen); e != 0) return e;
  in.fd = host::Retry(host::Table().open, path.c_str(),
                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode_t{0});
  // O_NOFOLLOW reports a final link as ELOOP, which gets the same answer as a device.
  if (in.fd < 0) return errno == ELOOP ? dos::kAccessDenied : Dos(errno);
  if (host::Retry(host::Table().fstat, in.fd, &st) != 0) return Dos(errno);
  // Checked on the open descriptor, so the answer holds for the very file that will be read, even
  // if the path changes meanwhile.
  if (!S_ISREG(st.st_mode)) return dos::kAccessDenied;
  return CountOp(FaultOp::kRead);
}

// Goes depth first, adding a folder before its contents. An empty `rel` is the root: failing to
// list it fails the walk, while a folder further down is noted in `unreadable` and passed over.
int WalkFolder(const std::string& root, const std::string& rel, std::vector<Entry>& entries,
               std::vector<std::string>& unreadable) {
  const std::string folder = rel.empty() ? root : root + "/" + rel;
  std::vector<std::string> names;
  if (List(folder, names) != 0) {
    if (!rel.empty()) unreadable.push_back(rel);
    return rel.empty() ? 75 : 0;
  }
  for (const std::string& name : names) {
    Entry entry;
    entry.path = rel.empty() ? name : rel + "/" + name;
    const std::string host = root + "/" + entry.path;
    struct stat st {};
    if (host::Retry(host::Table().lstat, host.c_str(), &st) != 0) continue;  // gone since listed
    entry.size = st.st_size;
    entry.modified = dos::internal::Nanos(st.st_mtim);
    if (S_ISLNK(st.st_mode)) {
      std::string real;
      struct stat target {};
      // The whole chain of links is resolved before the inside test. A link to the root itself
      // counts as outside.
      if (RealPath(host, real) != 0 || !IsInside(root, real) || real == root ||
          host::Retry(host::Table().stat, real.c_str(), &target) != 0) {
        entry.kind = EntryKind::kOutside;
      } else {
        entry.kind = KindOf(target.st_mode);
        // Linked folders are never entered, so links that form a circle cannot make the walk
        // endless.
        if (entry.kind == EntryKind::kFolder) entry.kind = EntryKind::kLinkedFolder;
        entry.target = Relative(root, real);
        entry.size = target.st_size;
        entry.modified = dos::internal::Nanos(target.st_mtim);
      }
      entries.push_back(std::move(entry));
      continue;
    }
    entry.kind = KindOf(st.st_mode);
    const bool isFolder = entry.kind == EntryKind::kFolder;
    // Copied because the entry is moved away on the next line, while the recursion still needs its
    // path.
    const std::string path = entry.path;
    entries.push_back(std::move(entry));
    if (isFolder) WalkFolder(root, path, entries, unreadable);
  }
  return 0;
}

}  // namespace

// realpath allocates the result with malloc, hence the free in the deleter. `real` is left alone
// on failure.
int RealPath(const std::string& path, std::string& real) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) return Dos(errno);
  real = resolved.get();
  return 0;
}

bool IsInside(const std::string& root, const std::string& path) {
  return dos::internal::Inside(root, path);
}

int Walk(const std::string& root, std::vector<Entry>& entries,
         std::vector<std::string>& unreadable) {
  entries.clear();
  unreadable.clear();
  return WalkFolder(root, "", entries, unreadable);
}

// A link to the root gives kFolder with an empty `reached`, unlike in WalkFolder. An entry that
// vanishes after its path was resolved gives kOutside and 0.
int Follow(const std::string& root, const std::string& relative, std::string& reached,
           EntryKind& kind) {
  std::string real;
  if (int e = RealPath(root + "/" + relative, real); e != 0) return e;
  struct stat st {};
  if (!IsInside(root, real) || host::Retry(host::Table().stat, real.c_str(), &st) != 0) {
    kind = EntryKind::kOutside;
    reached.clear();
    return 0;
  }
  kind = KindOf(st.st_mode);
  reached = Relative(root, real);
  return 0;
}

// Any link is kOutside here, even one that stays in the tree, and its size and time are the link's
// own.
int Stat(const std::string& path, EntryKind& kind, int64_t& size, int64_t& modified) {
  struct stat st {};
  if (host::Retry(host::Table().lstat, path.c_str(), &st) != 0) return Dos(errno);
  kind = S_ISLNK(st.st_mode) ? EntryKind::kOutside : KindOf(st.st_mode);
  size = st.st_size;
  modified = dos::internal::Nanos(st.st_mtim);
  return 0;
}

int ReadFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  struct stat st {};
  Fd in(-1);
  if (int e = OpenRegular(path, in, st); e != 0) return e;
  try {
    // The size is only a first guess, as the file may grow or shrink while it is read.
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    for (;;) {
      // Keeps room for another read, since only a read of 0 bytes marks the end. A 100-byte file
      // fills the buffer, which grows to 65636; the next read gives 0 and the buffer is cut back
      // to 100.
      if (got == bytes.size()) bytes.resize(bytes.size() + 65536);
      const ssize_t n = host::Retry(host::Table().read, in.fd,
                                    static_cast<void*>(bytes.data() + got), bytes.size() - got);
      if (n < 0) {
        bytes.clear();
        return Dos(errno);
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
  } catch (const std::bad_alloc&) {
    bytes.clear();
    return dos::kOutOfMemory;
  }
  return 0;
}

int WriteWhole(const std::string& path, std::string_view bytes) {
  NewFile file;
  if (int e = StartNewFile(path, file); e != 0) return e;
  // From here on the file is open, so errors go through FinishNewFile, which closes and discards
  // it.
  int error = CountOp(FaultOp::kWrite);
  if (error == 0) error = WriteAll(file.fd, bytes.data(), bytes.size());
  return FinishNewFile(file, error);
}

FileReader::~FileReader() {
  if (fd_ >= 0) host::Table().close(fd_);
}

int FileReader::Open(const std::string& path, int64_t& size) {
  struct stat st {};
  Fd in(-1);
  if (int e = OpenRegular(path, in, st); e != 0) return e;
  // The earlier file is closed only once the new one is open, so a failed Open leaves the reader
  // on the old one.
  if (fd_ >= 0) host::Table().close(fd_);
  fd_ = in.fd;
  in.fd = -1;
  size = st.st_size;
  return 0;
}

// Needs a successful Open. One read may give fewer than `count` bytes before the end; only `got`
// of 0 with a return of 0 is the end.
int FileReader::Read(char* buffer, size_t count, size_t& got) {
  got = 0;
  const ssize_t n = host::Retry(host::Table().read, fd_, static_cast<void*>(buffer), count);
  if (n < 0) return Dos(errno);
  got = static_cast<size_t>(n);
  return 0;
}

// Defined here because unique_ptr can destroy a NewFile only where that type is complete.
FileWriter::FileWriter() = default;

FileWriter::~FileWriter() {
  // Finish sets the descriptor to -1 whether it succeeds or fails, so only an unfinished file is
  // dropped here.
  if (!file_ || file_->fd < 0) return;
  host::Table().close(file_->fd);
  if (!file_->unnamed) host::Retry(host::Table().unlink, file_->scratch.c_str());
}

int FileWriter::Start(const std::string& path) {
  file_ = std::make_unique<NewFile>();
  if (int e = StartNewFile(path, *file_); e != 0) return e;
  // An error here leaves the new file open; the destructor removes it.
  return CountOp(FaultOp::kWrite);
}

int FileWriter::Write(const char* p, size_t n) {
  return WriteAll(file_->fd, p, n);
}

// pread does not move the file's position, so the next Write still goes on at the end.
int FileWriter::ReadBack(int64_t position, char* buffer, size_t count, size_t& got) {
  got = 0;
  const ssize_t n = host::Retry(host::Table().pread, file_->fd, static_cast<void*>(buffer), count,
                                static_cast<off_t>(position));
  if (n < 0) return Dos(errno);
  got = static_cast<size_t>(n);
  return 0;
}

int FileWriter::Finish() {
  // Passes no error on, as the writer does not remember a failed Write. After one, the caller must
  // let the writer go instead of finishing, or the cut-off file would get its name.
  return FinishNewFile(*file_, 0);
}

int WriteWholeFrom(const std::string& path, const std::function<std::string_view()>& next) {
  NewFile file;
  if (int e = StartNewFile(path, file); e != 0) return e;
  int error = CountOp(FaultOp::kWrite);
  while (error == 0) {
    const std::string_view piece = next();
    // Ends the file, so `next` must not give an empty piece in the middle. If the first piece is
    // empty, an empty file is written.
    if (piece.empty()) break;
    error = WriteAll(file.fd, piece.data(), piece.size());
  }
  return FinishNewFile(file, error);
}

int CopyWhole(const std::string& from, const std::string& to, bool& readFailed) {
  // Set before the open so that its failure counts as the source's; cleared once the source is
  // ready, and set again if a later read fails.
  readFailed = true;
  struct stat st {};
  Fd in(-1);
  if (int e = OpenRegular(from, in, st); e != 0) return e;
  readFailed = false;
  NewFile file;
  if (int e = StartNewFile(to, file); e != 0) return e;
  int error = CountOp(FaultOp::kWrite);
  // 262144 bytes: a 600000-byte file takes at least three reads, then one that returns 0.
  std::vector<char> buffer(size_t{1} << 18);
  while (error == 0) {
    const ssize_t n =
        host::Retry(host::Table().read, in.fd, static_cast<void*>(buffer.data()), buffer.size());
    if (n < 0) {
      readFailed = true;
      error = Dos(errno);
    } else if (n == 0) {
      break;
    } else {
      error = WriteAll(file.fd, buffer.data(), static_cast<size_t>(n));
    }
  }
  return FinishNewFile(file, error);
}

int Flush(const std::string& path) {
  if (int e = CountOp(FaultOp::kFlush); e != 0) return e;
  // A read-only descriptor is enough for fsync and is the only kind a folder allows.
  Fd fd(
      host::Retry(host::Table().open, path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, mode_t{0}));
  if (fd.fd < 0) return Dos(errno);
  if (host::Retry(host::Table().fsync, fd.fd) != 0) return Dos(errno);
  return 0;
}

int FlushFileSystem(const std::string& path) {
  if (int e = CountOp(FaultOp::kFlush); e != 0) return e;
  // Follows a final link, unlike Flush: the descriptor only tells syncfs which file system is
  // meant.
  Fd fd(host::Retry(host::Table().open, path.c_str(), O_RDONLY | O_CLOEXEC, mode_t{0}));
  if (fd.fd < 0) return Dos(errno);
  if (host::Retry(host::Table().syncfs, fd.fd) != 0) return Dos(errno);
  return 0;
}

int MakeFolder(const std::string& path) {
  if (host::Retry(host::Table().mkdir, path.c_str(), mode_t{0755}) == 0) return 0;
  // Kept because lstat may change errno, and the error to report is that of mkdir. A link to a
  // folder does not pass for one.
  const int err = errno;
  struct stat st {};
  if (err == EEXIST && host::Retry(host::Table().lstat, path.c_str(), &st) == 0 &&
      S_ISDIR(st.st_mode)) {
    return 0;
  }
  return Dos(err);
}

int Remove(const std::string& path) {
  if (host::Retry(host::Table().unlink, path.c_str()) == 0 || errno == ENOENT) return 0;
  return Dos(errno);
}

// Unlike Remove, a missing folder is an error here.
int RemoveFolder(const std::string& path) {
  if (host::Retry(host::Table().rmdir, path.c_str()) == 0) return 0;
  return Dos(errno);
}

int List(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = host::RetryOpenDir(folder.c_str());
  if (dir == nullptr) return Dos(errno);
  int error = 0;
  for (;;) {
    // readdir returns nullptr both at the end and on an error, and only errno tells them apart, so
    // it is cleared before each call.
    errno = 0;
    const dirent* d = host::Table().readdir(dir);
    if (d == nullptr) {
      error = errno;  // 0 at the end of the folder
      break;
    }
    const std::string_view name = d->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  host::Table().closedir(dir);
  if (error != 0) {
    // A partial list is dropped so that it cannot pass for the whole folder.
    names.clear();
    return Dos(error);
  }
  // The host gives names in no fixed order; sorting them makes Walk's order repeatable.
  std::sort(names.begin(), names.end());
  return 0;
}

}  // namespace platform::host_tree
