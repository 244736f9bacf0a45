// Internals shared by the DOS view's source files (not for the library).
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <array>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace platform::dos::internal {

// A time stamp in nanoseconds since the epoch, in one number.
inline int64_t Nanos(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct DriveTable {
  bool loaded = false;
  std::array<std::string, 26> folder;            // lexical absolute host folder, "" unmapped
  std::array<std::vector<std::string>, 26> cwd;  // host names below the drive folder
  char current = 'C';
  Version version;
};

DriveTable& Drives();
void LoadSettings(DriveTable& table);

// A DOS path resolved to the host.
struct Resolved {
  char drive = 0;
  std::string root;                // real host path of the drive folder
  std::vector<std::string> names;  // host names of the parts (a missing last part as written)
  std::string parent;              // real host folder holding the last part
  std::string host;                // real host path of the whole (a missing last part appended)
  bool exists = false;             // the last part exists
  bool isDir = false;
};
// Resolves a DOS path. wildLast allows '*' and '?' in the last part (which then counts as
// missing). 0 or a DOS error number.
int Resolve(std::string_view path, Resolved& r, bool wildLast);
int DriveRoot(char letter, std::string& root);
std::string CanonicalOf(char drive, const std::vector<std::string>& names);

char Upper(char c);
std::string UpperView(std::string_view s);
bool SameNoCase(std::string_view a, std::string_view b);
// A host errno as a DOS error number; ENOENT becomes notFound (53 or 76).
int ErrnoToDos(int err, int notFound);
std::string LexicalHost(std::string_view path);
std::string RealHost(const std::string& path);
bool Inside(const std::string& root, const std::string& path);
std::string JoinHost(const std::string& dir, const std::string& name);
// Follows one existing entry (`entryStat`: its lstat when the caller has it).
int FollowEntry(const std::string& root, const std::string& entry, std::string& real, bool& isDir,
                const struct stat* entryStat = nullptr);

// The folder tables of dos_folders.cpp. FindNoCase: the host name a name has in a host folder
// without regard to case (the first in byte order), 0, 53 when there is none, or the DOS error.
int FindNoCase(const std::string& dir, const std::string& name, std::string& hostName);
// A host spelling of an entry of a folder, tried before the folder is read.
void KnownHostName(const std::string& dir, const std::string& name);
// The layer made or removed the entry `name` in the host folder `dir` (its table follows).
void FolderChanged(const std::string& dir, const std::string& name, bool added);
// Drops every folder table.
void ForgetFolders();

// The host descriptor of an open file number (its pending writes settled), -1 when none is open.
int HostDescriptor(int number);

// Runs one request of the file layer: memory that cannot be had is out of memory (kOutOfMemory),
// and no exception leaves.
template <typename Body>
int Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (...) {
    return kDeviceError;
  }
}

// Counts one operation for the fault injection; the DOS error of a fault armed for it, else 0.
// Safe on any thread.
int CountOp(FaultOp op);
// Makes a write past the process's file size limit fail with EFBIG (a full disk, 61) instead of
// ending the program with SIGXFSZ, unless the program has chosen an action of its own for it.
void CatchFileSizeLimit();

}  // namespace platform::dos::internal
