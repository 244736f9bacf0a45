// The host system calls of the DOS file layer, in one table that every file routine calls
// through, so that a test can put a call of its own in an entry (one that fails, is interrupted,
// or reads and writes short) and so reach every error path. The table starts with the host's
// own calls and goes back to them with RestoreHostCalls.
//
// The entries take and return what the host calls do (-1 or nullptr with errno set on failure).
// The file layer retries a call that an interrupt broke off (EINTR), except close, which frees
// its descriptor either way. Not for the library: its routines reach files through the DOS view.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <cerrno>

namespace platform::host {

struct Calls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*pread)(int fd, void* buffer, size_t count, off_t position);
  ssize_t (*pwrite)(int fd, const void* bytes, size_t count, off_t position);
  ssize_t (*read)(int fd, void* buffer, size_t count);
  ssize_t (*write)(int fd, const void* bytes, size_t count);
  int (*fsync)(int fd);
  int (*syncfs)(int fd);
  int (*fstat)(int fd, struct stat* st);
  int (*stat)(const char* path, struct stat* st);
  int (*lstat)(const char* path, struct stat* st);
  int (*rename)(const char* from, const char* to);
  // linkat from and to paths (AT_SYMLINK_FOLLOW in flags: a /proc/self/fd name's file).
  int (*link)(const char* existing, const char* added, int flags);
  int (*unlink)(const char* path);
  int (*mkdir)(const char* path, mode_t mode);
  int (*rmdir)(const char* path);
  int (*truncate)(const char* path, off_t length);
  DIR* (*opendir)(const char* path);
  // nullptr at the end of the folder (errno untouched) or on an error (errno set).
  struct dirent* (*readdir)(DIR* folder);
  int (*closedir)(DIR* folder);
  int (*statvfs)(const char* path, struct statvfs* figures);
  int (*flock)(int fd, int operation);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*fchmod)(int fd, mode_t mode);
  // Whether this program may access the file (faccessat with AT_EACCESS).
  int (*access)(const char* path, int mode);
};

// The table in use. Tests change entries while no file routine runs on another thread.
Calls& Table();
// The host's own calls.
const Calls& HostCalls();
// Puts the host's own calls back in every entry.
void RestoreHostCalls();

// A call of the table made again while an interrupt breaks it off: -1 (or nullptr) then means a
// real failure, with errno set.
template <typename Call, typename... Args>
auto Retry(Call call, Args... args) {
  for (;;) {
    auto result = call(args...);
    if (!(result == decltype(result)(-1) && errno == EINTR)) return result;
  }
}
template <typename... Args>
DIR* RetryOpenDir(Args... args) {
  for (;;) {
    DIR* d = Table().opendir(args...);
    if (d != nullptr || errno != EINTR) return d;
  }
}

}  // namespace platform::host
