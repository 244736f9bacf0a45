// Faults at the file layer's host calls: while a HostFaults lives, every entry of the table of
// host calls is a wrapper that counts its calls, can make the n-th call of one kind fail with an
// errno (EINTR too: the call is then not made, except close, which frees its descriptor), can
// cut every read and write to a few bytes, and can keep a trace of the calls with the host paths
// they concern. The host's own calls are back when it ends.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host_calls.h"

namespace testing_support {

enum class HostCall {
  kOpen,
  kClose,
  kPread,
  kPwrite,
  kRead,
  kWrite,
  kFsync,
  kSyncfs,
  kFstat,
  kStat,
  kLstat,
  kRename,
  kLink,
  kUnlink,
  kMkdir,
  kRmdir,
  kTruncate,
  kOpendir,
  kReaddir,
  kClosedir,
  kStatvfs,
  kFlock,
  kFchown,
  kFchmod,
  kAccess,
};
inline constexpr size_t kHostCalls = static_cast<size_t>(HostCall::kAccess) + 1;

inline const char* HostCallName(HostCall call) {
  static constexpr const char* kNames[kHostCalls] = {
      "open",   "close",  "pread",    "pwrite",  "read",    "write",    "fsync",
      "syncfs", "fstat",  "stat",     "lstat",   "rename",  "link",     "unlink",
      "mkdir",  "rmdir",  "truncate", "opendir", "readdir", "closedir", "statvfs",
      "flock",  "fchown", "fchmod",   "access"};
  return kNames[static_cast<size_t>(call)];
}

class HostFaults {
 public:
  struct Event {
    HostCall call;
    std::string path;  // the path, or the path the descriptor was opened with (see open below)
  };

  HostFaults() {
    Active() = this;
    Install();
  }
  ~HostFaults() {
    platform::host::RestoreHostCalls();
    Active() = nullptr;
  }
  HostFaults(const HostFaults&) = delete;
  HostFaults& operator=(const HostFaults&) = delete;

  // The n-th call of that kind from now on (counted from 1) fails with `error`.
  void Fail(HostCall call, long n, int error) {
    std::lock_guard<std::mutex> lock(mutex_);
    counts_.fill(0);
    failCall_ = call;
    failAt_ = n;
    failError_ = error;
    fired_ = false;
    firedPath_.clear();
  }
  // No call fails, and the counts start again.
  void Disarm() { Fail(HostCall::kOpen, 0, 0); }
  // Every read and write takes at most this many bytes (0: as asked).
  void ShortenTo(size_t bytes) { shortTo_ = bytes; }
  void Trace(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    tracing_ = on;
    trace_.clear();
  }

  bool Fired() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fired_;
  }
  // The path of the call that failed.
  std::string FiredPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return firedPath_;
  }
  long Count(HostCall call) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return counts_[static_cast<size_t>(call)];
  }
  std::vector<Event> TraceSoFar() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return trace_;
  }

 private:
  static HostFaults*& Active() {
    static HostFaults* active = nullptr;
    return active;
  }

  // Counts a call (and traces it); true, with errno set, when it is the one to fail.
  static bool Fails(HostCall call, const std::string& path) {
    HostFaults& f = *Active();
    std::lock_guard<std::mutex> lock(f.mutex_);
    const long n = ++f.counts_[static_cast<size_t>(call)];
    if (f.tracing_) f.trace_.push_back({call, path});
    if (f.fired_ || call != f.failCall_ || n != f.failAt_) return false;
    f.fired_ = true;
    f.firedPath_ = path;
    errno = f.failError_;
    return true;
  }
  static std::string PathOf(int fd) {
    HostFaults& f = *Active();
    std::lock_guard<std::mutex> lock(f.mutex_);
    auto it = f.paths_.find(fd);
    return it == f.paths_.end() ? std::string() : it->second;
  }
  static void Opened(int fd, const std::string& path) {
    HostFaults& f = *Active();
    std::lock_guard<std::mutex> lock(f.mutex_);
    f.paths_[fd] = path;
  }
  static size_t Cut(size_t count) {
    const size_t to = Active()->shortTo_;
    return to != 0 && count > to ? to : count;
  }

  static void Install() {
    using platform::host::HostCalls;
    platform::host::Calls& t = platform::host::Table();
    t.open = [](const char* path, int flags, mode_t mode) {
      // A file without a name is traced as its folder with " (unnamed)" after it.
      const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
      if (Fails(HostCall::kOpen, std::string(path) + (unnamed ? " (unnamed)" : ""))) return -1;
      const int fd = HostCalls().open(path, flags, mode);
      // A folder's path is traced with a '/' at its end, a file opened to read with " (read)".
      const bool folder = !unnamed && (flags & O_DIRECTORY) != 0;
      const bool read = !folder && (flags & O_ACCMODE) == O_RDONLY;
      if (fd >= 0) Opened(fd, std::string(path) + (folder ? "/" : read ? " (read)" : ""));
      return fd;
    };
    t.close = [](int fd) {
      if (Fails(HostCall::kClose, PathOf(fd))) {
        // As the host does: an interrupted close has freed the descriptor all the same.
        if (errno == EINTR) HostCalls().close(fd);
        return -1;
      }
      return HostCalls().close(fd);
    };
    t.pread = [](int fd, void* buffer, size_t count, off_t at) -> ssize_t {
      if (Fails(HostCall::kPread, PathOf(fd))) return -1;
      return HostCalls().pread(fd, buffer, Cut(count), at);
    };
    t.pwrite = [](int fd, const void* bytes, size_t count, off_t at) -> ssize_t {
      if (Fails(HostCall::kPwrite, PathOf(fd))) return -1;
      return HostCalls().pwrite(fd, bytes, Cut(count), at);
    };
    t.read = [](int fd, void* buffer, size_t count) -> ssize_t {
      if (Fails(HostCall::kRead, PathOf(fd))) return -1;
      return HostCalls().read(fd, buffer, Cut(count));
    };
    t.write = [](int fd, const void* bytes, size_t count) -> ssize_t {
      if (Fails(HostCall::kWrite, PathOf(fd))) return -1;
      return HostCalls().write(fd, bytes, Cut(count));
    };
    t.syncfs = [](int fd) {
      return Fails(HostCall::kSyncfs, PathOf(fd)) ? -1 : HostCalls().syncfs(fd);
    };
    t.fsync = [](int fd) {
      return Fails(HostCall::kFsync, PathOf(fd)) ? -1 : HostCalls().fsync(fd);
    };
    t.fstat = [](int fd, struct stat* st) {
      return Fails(HostCall::kFstat, PathOf(fd)) ? -1 : HostCalls().fstat(fd, st);
    };
    t.stat = [](const char* path, struct stat* st) {
      return Fails(HostCall::kStat, path) ? -1 : HostCalls().stat(path, st);
    };
    t.lstat = [](const char* path, struct stat* st) {
      return Fails(HostCall::kLstat, path) ? -1 : HostCalls().lstat(path, st);
    };
    t.rename = [](const char* from, const char* to) {
      return Fails(HostCall::kRename, std::string(from) + " -> " + to)
                 ? -1
                 : HostCalls().rename(from, to);
    };
    t.link = [](const char* from, const char* to, int flags) {
      return Fails(HostCall::kLink, std::string(from) + " -> " + to)
                 ? -1
                 : HostCalls().link(from, to, flags);
    };
    t.unlink = [](const char* path) {
      return Fails(HostCall::kUnlink, path) ? -1 : HostCalls().unlink(path);
    };
    t.mkdir = [](const char* path, mode_t mode) {
      return Fails(HostCall::kMkdir, path) ? -1 : HostCalls().mkdir(path, mode);
    };
    t.rmdir = [](const char* path) {
      return Fails(HostCall::kRmdir, path) ? -1 : HostCalls().rmdir(path);
    };
    t.truncate = [](const char* path, off_t length) {
      return Fails(HostCall::kTruncate, path) ? -1 : HostCalls().truncate(path, length);
    };
    t.opendir = [](const char* path) -> DIR* {
      return Fails(HostCall::kOpendir, path) ? nullptr : HostCalls().opendir(path);
    };
    t.readdir = [](DIR* d) -> dirent* {
      return Fails(HostCall::kReaddir, "") ? nullptr : HostCalls().readdir(d);
    };
    t.closedir = [](DIR* d) {
      if (Fails(HostCall::kClosedir, "")) {
        HostCalls().closedir(d);
        return -1;
      }
      return HostCalls().closedir(d);
    };
    t.statvfs = [](const char* path, struct statvfs* figures) {
      return Fails(HostCall::kStatvfs, path) ? -1 : HostCalls().statvfs(path, figures);
    };
    t.flock = [](int fd, int operation) {
      return Fails(HostCall::kFlock, PathOf(fd)) ? -1 : HostCalls().flock(fd, operation);
    };
    t.fchown = [](int fd, uid_t owner, gid_t group) {
      return Fails(HostCall::kFchown, PathOf(fd)) ? -1 : HostCalls().fchown(fd, owner, group);
    };
    t.fchmod = [](int fd, mode_t mode) {
      return Fails(HostCall::kFchmod, PathOf(fd)) ? -1 : HostCalls().fchmod(fd, mode);
    };
    t.access = [](const char* path, int mode) {
      return Fails(HostCall::kAccess, path) ? -1 : HostCalls().access(path, mode);
    };
  }

  mutable std::mutex mutex_;
  std::array<long, kHostCalls> counts_{};
  HostCall failCall_ = HostCall::kOpen;
  long failAt_ = 0;
  int failError_ = 0;
  bool fired_ = false;
  std::string firedPath_;
  std::atomic<size_t> shortTo_ = 0;
  bool tracing_ = false;
  std::vector<Event> trace_;
  std::map<int, std::string> paths_;
};

}  // namespace testing_support
