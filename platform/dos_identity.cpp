// Which file a name names, the folder lock that keeps two runs apart, and a file's host rights
// passed on to the file that replaces it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/host_calls.h"

namespace platform::dos {

using namespace internal;

namespace {

FileIdentity IdentityFrom(const struct stat& st) {
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// The descriptor of the locked folder, -1 when none is locked.
int g_lockedFolder = -1;

// The host facts of the file a path names (a link inside the drive followed), and its host path.
// 53 when there is no such entry, 75 for a folder.
int StatFile(std::string_view path, struct stat& st, std::string& host) {
  Resolved r;
  if (int e = Resolve(path, r, false); e != 0) return e;
  if (!r.exists) return kFileNotFound;
  if (r.isDir) return kAccessDenied;
  if (host::Retry(host::Table().stat, r.host.c_str(), &st) != 0)
    return ErrnoToDos(errno, kFileNotFound);
  host = r.host;
  return 0;
}

}  // namespace

int IdentityOf(int number, FileIdentity& identity) {
  const int fd = HostDescriptor(number);
  if (fd < 0) return kBadFileNumber;
  struct stat st {};
  if (host::Retry(host::Table().fstat, fd, &st) != 0) return ErrnoToDos(errno, kDeviceError);
  identity = IdentityFrom(st);
  return 0;
}

int IdentityAt(std::string_view path, FileIdentity& identity) {
  struct stat st {};
  std::string host;
  if (int e = StatFile(path, st, host); e != 0) return e;
  identity = IdentityFrom(st);
  return 0;
}

int TryLockFolder(std::string_view path, bool& busy, bool& locked) {
  busy = false;
  locked = false;
  Resolved r;
  if (int e = Resolve(path, r, false); e != 0) return e;
  if (!r.exists || !r.isDir) return kPathNotFound;
  UnlockFolder();
  const int fd = host::Retry(host::Table().open, r.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC,
                             mode_t{0});
  if (fd < 0) return ErrnoToDos(errno, kPathNotFound);
  const int result = host::Retry(host::Table().flock, fd, LOCK_EX | LOCK_NB);
  if (result == 0) {
    g_lockedFolder = fd;
    locked = true;
    return 0;
  }
  const int err = errno;
  host::Table().close(fd);
  if (err == EWOULDBLOCK) {
    busy = true;
    return 0;
  }
  // A file system without locks (ENOLCK, EOPNOTSUPP, EINVAL on some network file systems).
  if (err == ENOLCK || err == EOPNOTSUPP || err == EINVAL) return 0;
  return ErrnoToDos(err, kPathNotFound);
}

void UnlockFolder() {
  if (g_lockedFolder < 0) return;
  host::Table().close(g_lockedFolder);  // closing the only descriptor lets the lock go
  g_lockedFolder = -1;
}

int CheckWritable(std::string_view path) {
  struct stat st {};
  std::string host;
  if (int e = StatFile(path, st, host); e != 0) return e;
  if ((st.st_mode & 0222) == 0) return kWriteProtected;
  // Refused is write-protected; a host that cannot answer says why.
  if (host::Retry(host::Table().access, host.c_str(), W_OK) != 0)
    return ErrnoToDos(errno, kFileNotFound);
  return 0;
}

int CopyRights(int model, int number) {
  const int from = HostDescriptor(model);
  const int to = HostDescriptor(number);
  if (from < 0 || to < 0) return kBadFileNumber;
  struct stat want {};
  struct stat now {};
  if (host::Retry(host::Table().fstat, from, &want) != 0 ||
      host::Retry(host::Table().fstat, to, &now) != 0) {
    return ErrnoToDos(errno, kDeviceError);
  }
  // The owner only where the program may give it (a program run by the superuser); the group
  // also where the owner may (one of the owner's groups). Refusals leave the file as it is.
  if (now.st_uid != want.st_uid || now.st_gid != want.st_gid) {
    if (host::Retry(host::Table().fchown, to, want.st_uid, want.st_gid) != 0 &&
        now.st_gid != want.st_gid) {
      (void)host::Retry(host::Table().fchown, to, static_cast<uid_t>(-1), want.st_gid);
    }
    if (host::Retry(host::Table().fstat, to, &now) != 0) return ErrnoToDos(errno, kDeviceError);
  }
  const bool sameOwners = now.st_uid == want.st_uid && now.st_gid == want.st_gid;
  const mode_t mode = want.st_mode & (sameOwners ? 07777 : 0777);
  if (host::Retry(host::Table().fchmod, to, mode) != 0) return ErrnoToDos(errno, kWriteProtected);
  return 0;
}

}  // namespace platform::dos
