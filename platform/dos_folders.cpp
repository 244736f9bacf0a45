// The names of host folders, for the DOS view's look-ups without case: a folder is read once and
// its table of names kept while nothing in it changes, so that a look-up costs one hash look-up
// and one stat of the folder instead of a reading of the whole folder.
#include <time.h>

#include <algorithm>
#include <unordered_map>

#include "platform/dos_internal.h"
#include "platform/host_calls.h"

namespace platform::dos::internal {
namespace {

// How long a change may leave a folder's modification time as it was: the coarsest time stamps
// kept by the file systems the layer meets (two seconds on FAT). A table read within that time of
// the folder's last change could miss a change another program makes in the same tick, so it is
// read once more when that time has passed: such a change is seen at most that late.
constexpr int64_t kStampTick = 2'000'000'000;
// Folders kept at once; past that every table is dropped and read again when needed.
constexpr size_t kMaxFolders = 4096;

int64_t Now() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return Nanos(t);
}

struct Stamp {
  dev_t dev = 0;
  ino_t ino = 0;
  int64_t modified = 0;
  int64_t changed = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, Nanos(st.st_mtim), Nanos(st.st_ctim)};
}

struct Entry {
  std::string first;   // the first host name of this upper-case view, in byte order
  uint32_t count = 0;  // host names with this view
};

struct FolderNames {
  Stamp stamp;
  int64_t readAt = 0;                            // when the folder's stamp was taken
  std::unordered_map<std::string, Entry> names;  // upper-case view -> names
  // Host spellings known to be in the folder (from host paths given to the layer), tried before
  // the table is read.
  std::unordered_map<std::string, std::string> known;
};

std::unordered_map<std::string, FolderNames>& Folders() {
  static std::unordered_map<std::string, FolderNames> folders;
  return folders;
}

// True when the table is to be read again although the folder's stamp is the same: it was read
// within a tick of the folder's last change, and that tick is over now.
bool Expired(const FolderNames& f) {
  const int64_t last = std::max(f.stamp.modified, f.stamp.changed);
  return last + kStampTick > f.readAt && Now() >= last + kStampTick;
}

// Reads the folder's names into f. 0 or the DOS error.
int ReadFolder(const std::string& dir, const Stamp& stamp, FolderNames& f) {
  const int64_t readAt = Now();
  DIR* d = host::RetryOpenDir(dir.c_str());
  if (d == nullptr) return ErrnoToDos(errno, kPathNotFound);
  std::unordered_map<std::string, Entry> names;
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* e = host::Table().readdir(d);
    if (e == nullptr) {
      if (errno != 0) error = ErrnoToDos(errno, kPathNotFound);
      break;
    }
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    Entry& entry = names[UpperView(n)];
    if (entry.count == 0 || n < entry.first) entry.first = n;
    ++entry.count;
  }
  host::Table().closedir(d);
  if (error != 0) return error;
  f.names = std::move(names);
  f.stamp = stamp;
  f.readAt = readAt;
  return 0;
}

FolderNames& Slot(const std::string& dir) {
  auto& folders = Folders();
  if (folders.size() >= kMaxFolders && folders.find(dir) == folders.end()) folders.clear();
  return folders[dir];
}

// The stamp a folder has now. 0 or the DOS error.
int FolderStamp(const std::string& dir, Stamp& stamp) {
  struct stat st {};
  if (host::Retry(host::Table().stat, dir.c_str(), &st) != 0)
    return ErrnoToDos(errno, kPathNotFound);
  stamp = StampOf(st);
  return 0;
}

}  // namespace

int FindNoCase(const std::string& dir, const std::string& name, std::string& hostName) {
  FolderNames& f = Slot(dir);
  const std::string view = UpperView(name);
  if (auto k = f.known.find(view); k != f.known.end()) {
    struct stat st {};
    if (host::Retry(host::Table().lstat, JoinHost(dir, k->second).c_str(), &st) == 0) {
      hostName = k->second;
      return 0;
    }
    f.known.erase(k);
  }
  Stamp now;
  if (int e = FolderStamp(dir, now); e != 0) return e;
  const bool fresh = f.readAt != 0 && f.stamp == now && !Expired(f);
  if (!fresh) {
    if (int e = ReadFolder(dir, now, f); e != 0) {
      Folders().erase(dir);
      return e;
    }
  }
  auto it = f.names.find(view);
  if (it == f.names.end()) return kFileNotFound;
  hostName = it->second.first;
  return 0;
}

void KnownHostName(const std::string& dir, const std::string& name) {
  Slot(dir).known[UpperView(name)] = name;
}

void FolderChanged(const std::string& dir, const std::string& name, bool added) {
  auto& folders = Folders();
  auto it = folders.find(dir);
  if (it == folders.end()) return;
  FolderNames& f = it->second;
  const std::string view = UpperView(name);
  if (!added) f.known.erase(view);
  if (f.readAt == 0) return;
  // The table follows the change; the folder's new stamp is taken as if it was read now, so that
  // a change another program makes at the same time is caught once the stamp's tick is over.
  Stamp now;
  bool keep = FolderStamp(dir, now) == 0;
  if (keep && added) {
    Entry& entry = f.names[view];
    if (entry.count == 0 || name < entry.first) entry.first = name;
    ++entry.count;
  } else if (keep) {
    auto e = f.names.find(view);
    if (e != f.names.end() && e->second.count == 1 && e->second.first == name) {
      f.names.erase(e);
    } else if (e != f.names.end() && e->second.first != name) {
      --e->second.count;
    } else {
      keep = false;  // the first of several names went: which one is first now is not known
    }
  }
  if (!keep) {
    f.readAt = 0;
    f.names.clear();
    return;
  }
  f.stamp = now;
  f.readAt = Now();
}

void ForgetFolders() {
  Folders().clear();
}

}  // namespace platform::dos::internal
