// The table of the file layer's host system calls, filled with the host's own calls.
#include "platform/host_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>

namespace platform::host {
namespace {

// Holds two tables of host system calls: a constant one, and a writable copy that callers reach
// through Table. Table hands out the copy by reference, so an entry replaced there takes effect at
// the next call through it, and RestoreHostCalls copies the constant table over it. The lambdas
// capture nothing, which is what lets them become plain function pointers. They are matched to the
// members of Calls by position alone, so a new entry must go in the same place in both.
constexpr Calls kHost = {
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    [](int fd) { return ::close(fd); },
    [](int fd, void* buffer, size_t count, off_t position) {
      return ::pread(fd, buffer, count, position);
    },
    [](int fd, const void* bytes, size_t count, off_t position) {
      return ::pwrite(fd, bytes, count, position);
    },
    [](int fd, void* buffer, size_t count) { return ::read(fd, buffer, count); },
    [](int fd, const void* bytes, size_t count) { return ::write(fd, bytes, count); },
    [](int fd) { return ::fsync(fd); },
    [](int fd) { return ::syncfs(fd); },
    [](int fd, struct stat* st) { return ::fstat(fd, st); },
    [](const char* path, struct stat* st) { return ::stat(path, st); },
    [](const char* path, struct stat* st) { return ::lstat(path, st); },
    [](const char* from, const char* to) { return ::rename(from, to); },
    [](const char* existing, const char* added, int flags) {
      return ::linkat(AT_FDCWD, existing, AT_FDCWD, added, flags);
    },
    [](const char* path) { return ::unlink(path); },
    [](const char* path, mode_t mode) { return ::mkdir(path, mode); },
    [](const char* path) { return ::rmdir(path); },
    [](const char* path, off_t length) { return ::truncate(path, length); },
    [](const char* path) { return ::opendir(path); },
    [](DIR* folder) { return ::readdir(folder); },
    [](DIR* folder) { return ::closedir(folder); },
    [](const char* path, struct statvfs* figures) { return ::statvfs(path, figures); },
    [](int fd, int operation) { return ::flock(fd, operation); },
    [](int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); },
    [](int fd, mode_t mode) { return ::fchmod(fd, mode); },
    [](const char* path, int mode) { return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS); },
};

// Copied from a constexpr object, so it is filled before dynamic initialisers run and can be used
// from them.
Calls g_table = kHost;

}  // namespace

Calls& Table() {
  return g_table;
}

const Calls& HostCalls() {
  return kHost;
}

void RestoreHostCalls() {
  g_table = kHost;
}

}  // namespace platform::host
